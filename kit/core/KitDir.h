#pragma once

#include <QString>

// The kit's own folder and the kit's stored paths.
namespace kit {

// The kit's per-user folder, $ORVEL_ROOT/kit, created and seeded from the installed data on first
// use. Never the process's current folder. No trailing "/".
QString KitDir();

// A path as the kit stores it, made usable on disk: a path that begins with "\" is relative to the
// kit folder; backslashes become "/". Any other path is returned with its separators converted.
QString KitPath(const QString& stored);

// One of the kit's installed programs (the player "Builder", the setup programs): <folder>/<name>, the
// folder being the running program's own unless SetKitProgramFolder chose another.
QString KitProgram(const QString& name);

// Sets the folder KitProgram looks in; an empty path returns to the running program's folder.
void SetKitProgramFolder(const QString& path);

} // namespace kit
