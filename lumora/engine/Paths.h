#pragma once

#include <QString>

// Where the mail client's stores lie. The program folder is the per-user folder of the program in every
// start mode; each account keeps its files in a folder of its own under "Accounts".
namespace lumora {

// $ORVEL_ROOT/lumora (created and seeded on first use, also with the files the build makes).
QString programFolder();

// A read-only file that the build makes rather than takes from data/lumora ("Dictionary.dat", made from
// the packaged word list): the installed data folder's copy, else the build tree's; "" when neither
// exists.
QString builtDataFile(const QString& name);

// <program folder>/Accounts
QString accountsFolder(const QString& programFolder);

// <program folder>/Accounts/<account folder>; "" when the stored folder name is not one plain folder
// name (empty, ".", "..", or holding a slash or backslash), so that a damaged store never points a
// read or a write outside the accounts folder.
QString accountFolderPath(const QString& programFolder, const QString& accountFolder);

} // namespace lumora
