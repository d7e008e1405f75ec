#include "kit/player/QzFel.h"

#include "kit/core/KitUtils.h"

namespace kit {

void QzIndexError(qsizetype index) {
    throw KitError(QStringLiteral("List index out of bounds (%1)").arg(index));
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
        if (!ReadNestedBlock(lines, index, mode))
            ReadProperty(line, mode);
    }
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
