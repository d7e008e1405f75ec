#pragma once

#include "platform/Registry.h"

#include <QString>
#include <QVariant>

// The main program's registry access: values addressed by root, key path, value name and a type code.
namespace RegistryAPI {

using platform::RegistryRoot;
inline constexpr RegistryRoot HKEY_CURRENT_USER = RegistryRoot::CurrentUser;
inline constexpr RegistryRoot HKEY_LOCAL_MACHINE = RegistryRoot::LocalMachine;
inline constexpr RegistryRoot HKEY_CLASSES_ROOT = RegistryRoot::ClassesRoot;

inline constexpr int REG_SZ = 1;
inline constexpr int REG_BINARY = 3;
inline constexpr int REG_DWORD = 4;

// A string needing more than 1,024 bytes (with its NUL) reads as missing; binary data more than 4,096.
inline constexpr int kStringBufferBytes = 1024;
inline constexpr int kBinaryBufferBytes = 4096;

// The value (QString, QByteArray or quint32 by type code), or `defaultValue` when the key or value is
// missing or too long. An unsupported type code logs "Unsupported value type" and gives the default.
QVariant GetRegistryValue(RegistryRoot root, const QString& keyPath, const QString& valueName, int type,
                          const QVariant& defaultValue);
// Convenience for the common case of a text value.
QString GetRegistryString(RegistryRoot root, const QString& keyPath, const QString& valueName,
                          const QString& defaultValue);

// Creates missing keys on the way. A failure is logged; an unsupported type code writes nothing.
void SetRegistryValue(RegistryRoot root, const QString& keyPath, const QString& valueName, int type,
                      const QVariant& value);

// True when the key already existed; False when it was created or could not be.
bool CreateRegistryKey(RegistryRoot root, const QString& keyPath);

// Reports nothing either way.
void DeleteRegistryValue(RegistryRoot root, const QString& keyPath, const QString& valueName);

} // namespace RegistryAPI
