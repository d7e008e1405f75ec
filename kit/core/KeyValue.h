#pragma once

#include <QString>

// The kit's "key=value" lines (Setup.ini, setup.log): widget-free, so the setup log's library reads them
// with the same split as the rest of the kit.
namespace kit {

// The characters before the first "="; "" when the line has none.
inline QString GetKey(const QString& line) {
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    return equals < 0 ? QString() : line.left(equals);
}

// The characters after the first "=" to the end; the whole line when it has none.
inline QString GetValue(const QString& line) {
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    return equals < 0 ? line : line.mid(equals + 1);
}

} // namespace kit
