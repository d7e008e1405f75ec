#pragma once

#include <QString>
#include <QtGlobal>

// The suite's loadable modules: code with heavy libraries behind it (the web engine, sound output) that a
// program loads the first time it needs it, not at its start. A module lies in <prefix>/lib/orvel beside
// the programs' <prefix>/bin, or where the build put it.
namespace platform {

// Loads the module `fileName` (from the programs' lib/orvel folder, else from `builtPath`) and gives its
// function `entry`: nullptr, with `error`, when neither loads or has it. Every symbol is bound at once,
// so that a module that does not fit fails here and not when a function of it first runs.
QFunctionPointer loadModuleEntry(const QString& fileName, const char* entry, const QString& builtPath,
                                 QString* error = nullptr);

} // namespace platform
