#pragma once

#include <QString>

// The folders the designer deletes: only ever inside the kit's per-user folder, whatever the current
// folder is.
namespace kit {

// True when `path` (made absolute and cleaned of "." and "..") lies inside the kit folder.
bool IsInsideKitFolder(const QString& kitDir, const QString& path);

// Deletes the folder `name` of the kit folder with everything in it and makes it again, empty. A name
// that leaves the kit folder ("..", an absolute path) or names the kit folder itself raises KitError
// and deletes nothing.
void RenewKitFolder(const QString& kitDir, const QString& name);

} // namespace kit
