#pragma once

#include "platform/Registry.h"
#include "vl/foundation/clsPreference.h"

#include <QString>
#include <QStringList>

namespace orvel::test {

// The server paths of the parts of cut uploads noted for deletion, whatever their account.
inline QStringList notedFtpParts() {
    using namespace platform;
    const QString leftovers = clsPreference::PreferenceKey() + "\\FTPLeftovers";
    QStringList paths;
    for (const QString& key : registry::subKeys(RegistryRoot::CurrentUser, leftovers))
        paths << registry::queryValue(RegistryRoot::CurrentUser, leftovers + '\\' + key, "Path").value.text;
    return paths;
}

} // namespace orvel::test
