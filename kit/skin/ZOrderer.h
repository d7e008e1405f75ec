#pragma once

#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace kit {

// Restores the stacking of a design's controls from their "ZOrder=" numbers: while a design or a state
// is read every object hands over its control and number; Restack then raises the controls in
// ascending order of their numbers, so the highest ends on top. Equal numbers keep their reading order.
class TZOrderer {
public:
    void Add(QWidget* control, int number);
    void Clear();
    void Restack();

    // (number as decimal text, control) in the order they were added; a control deleted since is null.
    const QList<QPair<QString, QPointer<QWidget>>>& Entries() const { return m_entries; }

private:
    QList<QPair<QString, QPointer<QWidget>>> m_entries;
};

} // namespace kit
