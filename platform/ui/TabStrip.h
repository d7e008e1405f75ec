#pragma once

#include "platform/ui/ControlInfo.h"

#include <QList>
#include <QString>
#include <QWidget>

class QTabBar;

namespace platform::ui {

// A row of tabs that carries no pages of its own: the window shows what belongs to the selected tab.
// Tabs are numbered from 1 and may carry a key (compared without case) and a tool tip. Selecting a
// tab, by the user or by code, raises clicked.
class TabStrip : public QWidget, public HasItemTexts {
    Q_OBJECT
public:
    explicit TabStrip(QWidget* parent = nullptr);

    // Appends a tab and gives its index. A key already present (in any case) throws
    // std::invalid_argument; an empty key leaves the tab reachable by index only.
    int addTab(const QString& key, const QString& caption, const QString& toolTip = {});
    int tabCount() const;
    // 1-based index of the tab with this key, 0 when there is none.
    int indexOfKey(const QString& key) const;

    // By index; an index outside 1..tabCount() throws std::out_of_range.
    QString tabKey(int index) const;
    QString tabCaption(int index) const;
    void setTabCaption(int index, const QString& caption);
    QString tabToolTip(int index) const;
    void setTabToolTip(int index, const QString& toolTip);

    // The selected tab, 0 while there is none.
    int selectedIndex() const;
    void setSelectedIndex(int index);

    // HasItemTexts: one entry per tab, index 1-based.
    QList<ItemText> itemTexts() const override;
    void setItemCaption(int index, const QString& caption) override { setTabCaption(index, caption); }
    void setItemToolTip(int index, const QString& toolTip) override { setTabToolTip(index, toolTip); }

signals:
    void clicked();

private:
    int checked(int index) const;

    QTabBar* m_bar = nullptr;
    QList<QString> m_keys;
    int m_current = -1;
};

} // namespace platform::ui
