#pragma once

#include <QString>
#include <QStringList>

#include <ostream>

// GoogleTest prints Qt's text types readably in a failure's message. One definition for every test file, so that
// files compiled together in one batch do not define it twice.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& list, std::ostream* os) {
    *os << '[' << list.join(QStringLiteral("|")).toStdString() << ']';
}
