/*
 * Turns error numbers into their standard texts and carries number, text and source in one
 * exception. The shorter constructor looks the text up with standardErrorDescription and hands
 * over to the longer one, which also keeps a UTF-8 copy for what(). For logging, describe takes
 * the text from such an error or from another std::exception.
 */
#include "platform/RuntimeError.h"

namespace platform {

QString standardErrorDescription(int number) {
    switch (number) {
    case errors::InvalidProcedureCall:
        return QStringLiteral("Invalid procedure call or argument");
    case errors::Overflow:
        return QStringLiteral("Overflow");
    case errors::OutOfMemory:
        return QStringLiteral("Out of memory");
    case errors::SubscriptOutOfRange:
        return QStringLiteral("Subscript out of range");
    case errors::DivisionByZero:
        return QStringLiteral("Division by zero");
    case errors::TypeMismatch:
        return QStringLiteral("Type mismatch");
    case errors::BadFileNameOrNumber:
        return QStringLiteral("Bad file name or number");
    case errors::FileNotFound:
        return QStringLiteral("File not found");
    case errors::FileAlreadyOpen:
        return QStringLiteral("File already open");
    case errors::DeviceIoError:
        return QStringLiteral("Device I/O error");
    case errors::FileAlreadyExists:
        return QStringLiteral("File already exists");
    case errors::DiskFull:
        return QStringLiteral("Disk full");
    case errors::InputPastEndOfFile:
        return QStringLiteral("Input past end of file");
    case errors::PermissionDenied:
        return QStringLiteral("Permission denied");
    case errors::PathFileAccessError:
        return QStringLiteral("Path/File access error");
    case errors::PathNotFound:
        return QStringLiteral("Path not found");
    case errors::ObjectNotSet:
        return QStringLiteral("Object variable or With block variable not set");
    case errors::InvalidUseOfNull:
        return QStringLiteral("Invalid use of Null");
    case errors::InvalidPropertyValue:
        return QStringLiteral("Invalid property value");
    case errors::ObjectRequired:
        return QStringLiteral("Object required");
    case errors::DuplicateKey:
        return QStringLiteral("This key is already associated with an element of this collection");
    default:
        return QStringLiteral("Application-defined or object-defined error");
    }
}

// A second argument on its own is the source, not the description: RuntimeError(11, s) reads
// "Division by zero" and has s as its source.
RuntimeError::RuntimeError(int number, QString source)
    : RuntimeError(number, standardErrorDescription(number), std::move(source)) {}

// m_what is built from the member because the parameter has been moved from by then, which needs
// m_description declared before m_what. The pointer that what() gives lives as long as the object.
RuntimeError::RuntimeError(int number, QString description, QString source)
    : m_number(number), m_description(std::move(description)), m_source(std::move(source)),
      m_what(m_description.toUtf8()) {}

// The cast looks at the object's real type, so the error must get here by reference; caught by
// value as std::exception it would have lost its description.
QString describe(const std::exception& e) {
    if (const auto* runtime = dynamic_cast<const RuntimeError*>(&e))
        return runtime->description();
    return QString::fromUtf8(e.what());
}

} // namespace platform
