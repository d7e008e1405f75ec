/*
 * Adds range-checked, 0-based tab access and a click signal to QTabWidget. Because currentChanged
 * carries the new index only, m_current remembers the last one so that clicked can report the tab
 * just left. Index arguments pass checked() before they reach the base class.
 */
#include "platform/ui/TabbedDialog.h"

#include <stdexcept>

namespace platform::ui {

TabbedDialog::TabbedDialog(QWidget* parent) : QTabWidget(parent) {
    setControlKind(this, QStringLiteral("SSTab"));
    connect(this, &QTabWidget::currentChanged, this, [this](int index) {
        const int previous = m_current;
        // Updated before the signal goes out, so a slot that switches tabs again still gets the
        // right previous tab.
        m_current = index;
        // The first page added becomes current by itself; that is no click.
        if (previous >= 0 && index >= 0)
            emit clicked(previous);
    });
}

int TabbedDialog::checked(int index) const {
    if (index < 0 || index >= count())
        throw std::out_of_range("TabbedDialog " + objectName().toStdString() + ": no tab with the index " +
                                std::to_string(index));
    return index;
}

void TabbedDialog::setTab(int index) {
    setCurrentIndex(checked(index));
}

QString TabbedDialog::tabCaption(int index) const {
    return tabText(checked(index));
}

void TabbedDialog::setTabCaption(int index, const QString& caption) {
    setTabText(checked(index), caption);
}

QList<ItemText> TabbedDialog::itemTexts() const {
    QList<ItemText> items;
    for (int i = 0; i < count(); ++i)
        items.append({i, tabText(i), {}});
    return items;
}

} // namespace platform::ui
