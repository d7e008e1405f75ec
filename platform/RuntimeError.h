#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// The run time's error object: a number, a description and the source that raised it. Run-time
// helpers throw it where the forms run time raised an error; a procedure with an error trap catches
// it and writes description() to its log.
namespace platform {

namespace errors {
constexpr int InvalidProcedureCall = 5;
constexpr int Overflow = 6;
constexpr int OutOfMemory = 7;
constexpr int SubscriptOutOfRange = 9;
constexpr int DivisionByZero = 11;
constexpr int TypeMismatch = 13;
constexpr int BadFileNameOrNumber = 52;
constexpr int FileNotFound = 53;
constexpr int FileAlreadyOpen = 55;
constexpr int DeviceIoError = 57;
constexpr int FileAlreadyExists = 58;
constexpr int DiskFull = 61;
constexpr int InputPastEndOfFile = 62;
constexpr int PermissionDenied = 70;
constexpr int PathFileAccessError = 75;
constexpr int PathNotFound = 76;
constexpr int ObjectNotSet = 91;
constexpr int InvalidUseOfNull = 94;
constexpr int InvalidPropertyValue = 380;
constexpr int ObjectRequired = 424;
constexpr int DuplicateKey = 457;
} // namespace errors

// The run time's text for a standard error number; "Application-defined or object-defined error" for
// any number it does not know.
QString standardErrorDescription(int number);

class RuntimeError : public std::exception {
public:
    // A standard error: the description is the run time's text for `number`.
    explicit RuntimeError(int number, QString source = {});
    RuntimeError(int number, QString description, QString source);

    int number() const noexcept { return m_number; }
    const QString& description() const noexcept { return m_description; }
    const QString& source() const noexcept { return m_source; }

    // The description in UTF-8.
    const char* what() const noexcept override { return m_what.constData(); }

    static RuntimeError invalidProcedureCall(QString source = {}) {
        return RuntimeError(errors::InvalidProcedureCall, std::move(source));
    }
    static RuntimeError overflow(QString source = {}) { return RuntimeError(errors::Overflow, std::move(source)); }
    static RuntimeError subscriptOutOfRange(QString source = {}) {
        return RuntimeError(errors::SubscriptOutOfRange, std::move(source));
    }
    static RuntimeError typeMismatch(QString source = {}) {
        return RuntimeError(errors::TypeMismatch, std::move(source));
    }
    static RuntimeError duplicateKey(QString source = {}) {
        return RuntimeError(errors::DuplicateKey, std::move(source));
    }

private:
    int m_number;
    QString m_description;
    QString m_source;
    QByteArray m_what;
};

// The text an error trap logs for any exception: a run-time error's description, else what() (UTF-8).
QString describe(const std::exception& e);

} // namespace platform
