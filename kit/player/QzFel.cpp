#include "kit/player/QzFel.h"

#include "kit/skin/KitUtils.h"

namespace kit {

void QzIndexError(qsizetype index) {
    throw KitError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

void QzSkipBlock(const QStringList& lines, qsizetype& index) {
    int depth = 0;
    for (;;) {
        if (index >= lines.size())
            QzIndexError(index);
        const QString& line = lines.at(index);
        if (line.startsWith(QLatin1String("Object=")))
            ++depth;
        else if (line == QLatin1String("end") && --depth == 0)
            return;
        ++index;
    }
}

TQzFel::TQzFel(TXFBuilder* window, QObject* owner) : QObject(owner), m_window(window) {}

void TQzFel::ReadObject(const QStringList& lines, qsizetype& index, int mode) {
    for (;;) {
        ++index;
        if (index >= lines.size())
            QzIndexError(index);
        const QString& line = lines.at(index);
        if (line == QLatin1String("end"))
            return;
        ReadProperty(line, mode);
    }
}

void TQzFel::ReadProperty(const QString& line, int mode) {
    Q_UNUSED(line);
    Q_UNUSED(mode);
}

void TQzState::ReadObject(const QStringList& lines, qsizetype& index, int mode) {
    Q_UNUSED(mode);
    for (;;) {
        ++index;
        if (index >= lines.size())
            QzIndexError(index);
        const QString& line = lines.at(index);
        if (line == QLatin1String("endState"))
            return;
        Lines << line;
    }
}

} // namespace kit
