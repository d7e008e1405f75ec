/*
 * Reads and writes registry values through platform::registry under a type code the caller picks.
 * A read checks the key, chooses a size limit by the code, queries the value and converts what is
 * stored to the type asked for, through rawData where the two may differ. Reads and writes catch
 * standard exceptions and log them, so a caller sees a failed read only as its default value.
 */
#include "vl/foundation/RegistryAPI.h"

#include "platform/Conversion.h"
#include "platform/RuntimeError.h"
#include "platform/Text.h"
#include "vl/foundation/modLog.h"

#include <QtEndian>

namespace RegistryAPI {

namespace registry = platform::registry;
using platform::RegistryStatus;
using platform::RegistryType;

namespace {
// The value's data as the bytes a caller's buffer would receive, whatever type it was stored as.
QByteArray rawData(const platform::RegistryValue& value) {
    switch (value.type) {
    case RegistryType::String:
        // The added NUL counts as data: "AB" read as REG_BINARY gives three bytes, 41 42 00.
        return platform::text::encode(value.text) + QByteArray(1, '\0');
    case RegistryType::Binary:
        return value.bytes;
    case RegistryType::DWord: {
        QByteArray bytes(4, '\0');
        // Fixed byte order whatever the machine: 1 becomes 01 00 00 00. The REG_DWORD read below
        // undoes it with the matching call.
        qToLittleEndian<quint32>(value.number, bytes.data());
        return bytes;
    }
    }
    return {};
}
} // namespace

QVariant GetRegistryValue(RegistryRoot root, const QString& keyPath, const QString& valueName, int type,
                          const QVariant& defaultValue) {
    try {
        if (!registry::keyExists(root, keyPath))
            return defaultValue;
        int buffer = 0;
        switch (type) {
        case REG_SZ:
            buffer = kStringBufferBytes;
            break;
        case REG_BINARY:
            buffer = kBinaryBufferBytes;
            break;
        case REG_DWORD:
            buffer = 4;
            break;
        default:
            // Caught at the end of this function, so the caller gets the default and the log gets
            // the message.
            throw platform::RuntimeError(1001, QStringLiteral("Unsupported value type"), QStringLiteral("RegistryAPI"));
        }
        const platform::RegistryRead read = registry::queryValue(root, keyPath, valueName, buffer);
        if (read.status != RegistryStatus::Ok)
            return defaultValue;
        const QByteArray data = rawData(read.value);
        // For a stored number the last byte is dropped whatever it holds: 0x00434241 is 41 42 43
        // 00 and reads as "ABC". Empty data is tested first, having no last byte to drop.
        if (type == REG_SZ) {
            if (read.value.type == RegistryType::String)
                return read.value.text;
            // Stored as another type: the bytes without the last one, as a string read of them gives.
            return data.isEmpty() ? defaultValue : QVariant(platform::text::decode(data.left(data.size() - 1)));
        }
        if (type == REG_BINARY)
            return data;
        // Data of another type can be shorter than a number: the text "AB" is three bytes with its
        // NUL and gives the default.
        if (data.size() < 4)
            return defaultValue;
        return QVariant::fromValue<quint32>(qFromLittleEndian<quint32>(data.constData()));
    } catch (const std::exception& e) {
        vl::WriteErrorLog(QStringLiteral("RegistryAPI_GetRegistryValue: ") + QString::fromUtf8(e.what()));
        return defaultValue;
    }
}

QString GetRegistryString(RegistryRoot root, const QString& keyPath, const QString& valueName,
                          const QString& defaultValue) {
    return GetRegistryValue(root, keyPath, valueName, REG_SZ, defaultValue).toString();
}

void SetRegistryValue(RegistryRoot root, const QString& keyPath, const QString& valueName, int type,
                      const QVariant& value) {
    try {
        QString error;
        bool ok = true;
        switch (type) {
        case REG_SZ:
            ok = registry::setString(root, keyPath, valueName, value.toString(), &error);
            break;
        case REG_BINARY:
            ok = registry::setBinary(root, keyPath, valueName, value.toByteArray(), &error);
            break;
        case REG_DWORD: {
            const qint32 number = value.typeId() == QMetaType::QString ? platform::CLng(value.toString())
                                                                       : platform::CLng(value.toDouble());
            // The cast keeps the bits: -1 is stored as 4294967295, and GetRegistryValue gives it
            // back as that unsigned number.
            ok = registry::setDWord(root, keyPath, valueName, quint32(number), &error);
            break;
        }
        default:
            return;
        }
        // A refused write is logged rather than passing for success.
        if (!ok)
            vl::WriteErrorLog(QStringLiteral("RegistryAPI_SetRegistryValue:  ") + error);
    } catch (const std::exception& e) {
        vl::WriteErrorLog(QStringLiteral("RegistryAPI_SetRegistryValue:  ") + QString::fromUtf8(e.what()));
    }
}

bool CreateRegistryKey(RegistryRoot root, const QString& keyPath) {
    bool existed = false;
    QString error;
    if (!registry::createKey(root, keyPath, &existed, &error)) {
        // The log line is what tells a failure from a newly created key, as both return false.
        vl::WriteErrorLog(QStringLiteral("RegistryAPI_CreateRegistryKey:  ") + error);
        return false;
    }
    return existed;
}

void DeleteRegistryValue(RegistryRoot root, const QString& keyPath, const QString& valueName) {
    registry::deleteValue(root, keyPath, valueName);
}

} // namespace RegistryAPI
