#include "vl/foundation/modGlobals.h"

#include "platform/Folders.h"

namespace vl {

QString ProgramFolder() {
    const QString folder = platform::programFolder(QStringLiteral("vl"));
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

QString WindowsFolder() { return platform::windowsFolder(); }

} // namespace vl
