#pragma once

#include <QString>

// The player's favourites: Internet shortcut files ("<name>.url") in the favourites folder, which the
// favourites list of the player window shows.
namespace kit {

// The longest name a favourite's file takes, without ".url"; longer names are cut.
inline constexpr int kMaxFavoriteName = 200;

// A favourite's file name (without folder) for `name`: characters that cannot stand in a file name
// here or on the desktop that made the shortcut format ("/", "\", ":", "*", "?", "\"", "<", ">", "|" and
// control characters) become "_", blanks around it go, it is cut to kMaxFavoriteName, and ".url" follows.
// An empty name gives "Untitled.url".
QString FavoriteFileName(const QString& name);

// Writes the favourite `name` for `url` into `folder` (created when missing), replacing one of the same name,
// in one atomic write: "[InternetShortcut]", "URL=" + url, lines ending in CR LF. False, with `error`,
// when the address is empty or holds a line break, or the file cannot be written.
bool AddFavorite(const QString& folder, const QString& name, const QString& url, QString* error = nullptr);

} // namespace kit
