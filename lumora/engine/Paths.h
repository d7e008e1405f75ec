#pragma once

#include <QString>

// Where the mail client's stores lie. The program folder is the per-user folder of the program in every
// start mode; each account keeps its files in a folder of its own under "Accounts".
namespace lumora {

// $ORVEL_ROOT/lumora (created and seeded on first use).
QString programFolder();

// <program folder>/Accounts
QString accountsFolder(const QString& programFolder);

// <program folder>/Accounts/<account folder>; "" when the stored folder name is not one plain folder
// name (empty, ".", "..", or holding a slash or backslash), so that a damaged store never points a
// read or a write outside the accounts folder.
QString accountFolderPath(const QString& programFolder, const QString& accountFolder);

} // namespace lumora
