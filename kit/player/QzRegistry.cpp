/*
 * Keeps edit texts as string values under one per-user key derived from the running program's file
 * name, so a text saved by one run is found by the next as long as the program file keeps its
 * name.
 */
#include "kit/player/QzRegistry.h"

#include "platform/Registry.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace kit {

using platform::RegistryRoot;
namespace reg = platform::registry;

QString PlayerRegistryKey() {
    return QStringLiteral("Software\\Vovivero\\") + QFileInfo(QCoreApplication::applicationFilePath()).fileName() +
           '\\';
}

std::optional<QString> LoadEditText(const QString& editName) {
    const QString key = PlayerRegistryKey();
    if (!reg::createKey(RegistryRoot::CurrentUser, key))
        return std::nullopt;
    const platform::RegistryRead read = reg::queryValue(RegistryRoot::CurrentUser, key, editName);
    // A value of a type other than string counts as missing, just as a failed read does.
    if (read.status != platform::RegistryStatus::Ok || read.value.type != platform::RegistryType::String)
        return std::nullopt;
    return read.value.text;
}

bool SaveEditText(const QString& editName, const QString& text, QString* error) {
    return reg::setString(RegistryRoot::CurrentUser, PlayerRegistryKey(), editName, text, error);
}

} // namespace kit
