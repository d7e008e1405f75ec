/*
 * Gives the player's objects their common way to read a block: each line is offered to
 * ReadNestedBlock first and reaches ReadProperty only when that declines it.
 */
#include "kit/player/QzFel.h"

#include "kit/core/DesignText.h"

namespace kit {

void QzIndexError(qsizetype index) {
    XFIndexError(index);
}

TQzFel::TQzFel(TXFBuilder* window, QObject* owner) : QObject(owner), m_window(window) {}

void TQzFel::ReadObject(const QStringList& lines, qsizetype& index, int mode) {
    // The reader and the lambda share `index`: a nested block that moves it to its own "end" makes
    // this loop go on after it.
    XFReadBlock(lines, index, QLatin1StringView("end"), [&](const QString& line) {
        if (!ReadNestedBlock(lines, index, mode))
            ReadProperty(line, mode);
    });
}

bool TQzFel::ReadNestedBlock(const QStringList& lines, qsizetype& index, int mode) {
    Q_UNUSED(lines);
    Q_UNUSED(index);
    Q_UNUSED(mode);
    return false;
}

void TQzFel::ReadProperty(const QString& line, int mode) {
    Q_UNUSED(line);
    Q_UNUSED(mode);
}

void TQzState::ReadObject(const QStringList& lines, qsizetype& index, int mode) {
    Q_UNUSED(mode);
    XFReadBlock(lines, index, QLatin1StringView("endState"), [this](const QString& line) { Lines << line; });
}

} // namespace kit
