#pragma once

#include <QString>
#include <optional>

// The player's registry key, which keeps the text of every edit of style "Registry Buffered" across
// starts: HKEY_CURRENT_USER "Software\Vovivero\<program file name>\", one string value per edit,
// named after it.
namespace kit {

// "Software\Vovivero\" followed by the running program's file name and "\".
QString PlayerRegistryKey();

// The text kept for the edit; nothing when the key or the value is missing or unreadable. The key is
// created when missing.
std::optional<QString> LoadEditText(const QString& editName);

// Keeps `text` for the edit, creating the key when missing. False, with `error`, when the store
// refuses the write.
bool SaveEditText(const QString& editName, const QString& text, QString* error = nullptr);

} // namespace kit
