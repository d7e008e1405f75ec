#pragma once

#include <QByteArray>
#include <QString>
#include <exception>
#include <utility>

namespace kit {

// The error the kit's routines and components raise: a message text and nothing else. Callers show
// or log message().
class KitError : public std::exception {
public:
    explicit KitError(QString message) : m_message(std::move(message)), m_what(m_message.toUtf8()) {}
    const QString& message() const noexcept { return m_message; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    QString m_message;
    QByteArray m_what;
};

} // namespace kit
