#pragma once

#include "platform/ui/ControlInfo.h"

#include <QList>
#include <QString>
#include <QTabWidget>

namespace platform::ui {

// The tabbed dialog control: pages with the window's controls on them, tabs numbered from 0, captions
// that code may change while the window is open. Each change of the current tab, by the user or by
// code, raises clicked with the tab that was current before.
class TabbedDialog : public QTabWidget, public HasItemTexts {
    Q_OBJECT
public:
    explicit TabbedDialog(QWidget* parent = nullptr);

    int tabCount() const { return count(); }
    // The current tab, -1 while there is none.
    int tab() const { return currentIndex(); }
    // An index outside 0..tabCount()-1 throws std::out_of_range.
    void setTab(int index);
    QString tabCaption(int index) const;
    void setTabCaption(int index, const QString& caption);

    // HasItemTexts: one entry per tab, index 0-based; tabs carry no tool tips here.
    QList<ItemText> itemTexts() const override;
    void setItemCaption(int index, const QString& caption) override { setTabCaption(index, caption); }
    void setItemToolTip(int, const QString&) override {}

signals:
    void clicked(int previousTab);

private:
    int checked(int index) const;

    int m_current = -1;
};

} // namespace platform::ui
