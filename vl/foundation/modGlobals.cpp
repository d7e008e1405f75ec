#include "vl/foundation/modGlobals.h"

#include <QDir>
#include <QStandardPaths>

namespace vl {

namespace {
QString orvelRoot() {
    QString root = qEnvironmentVariable("ORVEL_ROOT");
    if (root.isEmpty())
        root = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/orvel";
    return root;
}

QString ensureFolder(const QString& path) {
    QDir().mkpath(path);
    return path.endsWith('/') ? path : path + '/';
}
} // namespace

QString ProgramFolder() { return ensureFolder(orvelRoot() + "/vl"); }

QString WindowsFolder() { return ensureFolder(orvelRoot() + "/windows"); }

} // namespace vl
