#pragma once

#include <QString>

// This program as the desktop's e-mail client: a desktop entry that opens "mailto:" links, made the
// default handler of x-scheme-handler/mailto in the user's mimeapps.list (XDG folders).
namespace lumora {

inline constexpr char kDesktopEntryId[] = "lumora-email.desktop";
inline constexpr char kMailtoMimeType[] = "x-scheme-handler/mailto";

// $XDG_DATA_HOME/applications/lumora-email.desktop
QString DefaultClient_DesktopEntryPath();
// $XDG_CONFIG_HOME/mimeapps.list, where the default is written.
QString DefaultClient_MimeAppsPath();

// The desktop entries the user's lists name as the "mailto:" default ("" when none does): the first of
// $XDG_CONFIG_HOME/mimeapps.list and $XDG_DATA_HOME/applications/mimeapps.list that names one.
QString DefaultClient_CurrentHandler();
// True when that default is this program's entry (by its id, wherever the entry points).
bool DefaultClient_IsDefault();

// Writes the desktop entry starting `program` with the link, and makes it the default in mimeapps.list
// (other keys and sections kept). False, with `error`, when a file cannot be written.
bool DefaultClient_Write(const QString& program, QString* error = nullptr);

} // namespace lumora
