#include "kit/skin/ZOrderer.h"

#include <algorithm>

namespace kit {

void TZOrderer::Add(QWidget* control, int number) {
    m_entries.append({QString::number(number), control});
}

void TZOrderer::Clear() {
    m_entries.clear();
}

void TZOrderer::Restack() {
    // A stable sort: equal numbers keep the order in which they were read.
    std::stable_sort(m_entries.begin(), m_entries.end(),
                     [](const auto& a, const auto& b) { return a.first.toInt() < b.first.toInt(); });
    for (const auto& entry : std::as_const(m_entries)) {
        if (entry.second)
            entry.second->raise();
    }
}

} // namespace kit
