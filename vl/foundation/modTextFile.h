#pragma once

#include <QString>

// Whole text files as the main program reads and writes them: UTF-8 (a file of an earlier run reads as Windows-1252),
// with the hourglass meanwhile and a warning box when a file cannot be read or written.
namespace vl {

// The whole file, unchanged; "" without a message when no file has the name. A file that cannot be
// read gives "" after a warning box titled "Open File".
QString OpenTextFile(const QString& fileName);

// Replaces the file by `text` followed by CR LF (nothing for an empty name). With `promptForReplace`
// an existing file is replaced only when the user answers Yes. A failed write leaves the old file as
// it was and shows a warning box titled "Save File".
void SaveTextFile(const QString& fileName, const QString& text, bool promptForReplace = false);

// The words of a save that failed: the file it was for and why ("No space left on device").
QString SaveFailureText(const QString& fileName, const QString& reason);
// Says a failed save in a warning box titled "Save File", naming the file and the reason.
void ShowSaveFailure(const QString& fileName, const QString& reason);

} // namespace vl
