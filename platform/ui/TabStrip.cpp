/*
 * Wraps a QTabBar as a row of tabs without pages and turns its 0-based positions into the 1-based
 * indexes callers use. Captions and tool tips live in the bar while keys live in a parallel list
 * here, so both must keep the same order and length. Index arguments go through checked(), which
 * throws or converts them. The bar's currentChanged drives clicked, whether the user or
 * setSelectedIndex caused it.
 */
#include "platform/ui/TabStrip.h"

#include <QTabBar>
#include <QVBoxLayout>

#include <stdexcept>

namespace platform::ui {

TabStrip::TabStrip(QWidget* parent) : QWidget(parent), m_bar(new QTabBar(this)) {
    setControlKind(this, QStringLiteral("TabStrip"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_bar);
    m_bar->setExpanding(false);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(m_bar, &QTabBar::currentChanged, this, [this](int index) {
        const int previous = m_current;
        m_current = index;
        // The first tab added becomes selected by itself; that is no click.
        if (previous >= 0 && index >= 0)
            emit clicked();
    });
}

int TabStrip::addTab(const QString& key, const QString& caption, const QString& toolTip) {
    if (!key.isEmpty() && indexOfKey(key) != 0)
        throw std::invalid_argument("TabStrip " + objectName().toStdString() + ": the key \"" + key.toStdString() +
                                    "\" is already present");
    // The key goes in first: for the first tab the bar emits currentChanged inside addTab, and
    // tabKey reads this list after a check against the bar's count.
    m_keys.append(key);
    const int i = m_bar->addTab(caption);
    m_bar->setTabToolTip(i, toolTip);
    return i + 1;
}

int TabStrip::tabCount() const {
    return m_bar->count();
}

int TabStrip::indexOfKey(const QString& key) const {
    // Tabs without a key are stored with an empty one, so an empty search must not match the first
    // of them.
    if (key.isEmpty())
        return 0;
    for (int i = 0; i < m_keys.size(); ++i) {
        if (m_keys[i].compare(key, Qt::CaseInsensitive) == 0)
            return i + 1;
    }
    return 0;
}

int TabStrip::checked(int index) const {
    if (index < 1 || index > tabCount())
        throw std::out_of_range("TabStrip " + objectName().toStdString() + ": no tab with the index " +
                                std::to_string(index));
    return index - 1;
}

QString TabStrip::tabKey(int index) const {
    return m_keys[checked(index)];
}

QString TabStrip::tabCaption(int index) const {
    return m_bar->tabText(checked(index));
}

void TabStrip::setTabCaption(int index, const QString& caption) {
    m_bar->setTabText(checked(index), caption);
}

QString TabStrip::tabToolTip(int index) const {
    return m_bar->tabToolTip(checked(index));
}

void TabStrip::setTabToolTip(int index, const QString& toolTip) {
    m_bar->setTabToolTip(checked(index), toolTip);
}

int TabStrip::selectedIndex() const {
    // The bar reports -1 when nothing is selected, which becomes 0 here.
    return m_bar->currentIndex() + 1;
}

void TabStrip::setSelectedIndex(int index) {
    m_bar->setCurrentIndex(checked(index));
}

QList<ItemText> TabStrip::itemTexts() const {
    QList<ItemText> items;
    for (int i = 0; i < tabCount(); ++i)
        items.append({i + 1, m_bar->tabText(i), m_bar->tabToolTip(i)});
    return items;
}

} // namespace platform::ui
