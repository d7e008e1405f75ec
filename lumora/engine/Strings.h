#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <array>
#include <functional>

// Small text routines used all over the mail client, and the names of the people pictures. Texts are
// the stores' 8-bit texts decoded to QString; a routine that looks at character codes takes them
// through the one Windows-1252 table. No routine keeps state.
namespace lumora {

// One clickable area of the email pane. Edges are inclusive.
struct HotArea {
    int raised = 1; // 1 raised, 0 pressed
    int active = 1; // 1: takes part in hit tests
    int command = 0;
    int parameter = 0;
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    QString hoverText; // up to 256 characters
};

// Removes blanks (spaces only) from both ends; tabs and other white space stay.
void Util_Trim(QString& text);

// The text when it fits `width` units, else its beginning followed by "...". Capitals A-Z, digits
// and "=" count 1.5 units, every other character 1 (a surrogate pair is one character, never cut in two),
// the end of the text 1. Returns the result's length.
int Util_AbbreviateText(QString& out, const QString& text, int width);

// The sum of the widths of the text's characters: a character of the 8-bit code page by its code (0..255) in
// the width table of the font that will draw it; any other (a surrogate pair is one) by `otherWidth`, given
// the whole character, or without it as the table's "?".
int Util_GetTextWidth(const std::array<int, 256>& widths, const QString& text,
                      const std::function<int(QStringView)>& otherWidth = {});

// From the first "@" to the end, the "@" included; "" without an "@".
QString Util_SplitAddress(const QString& address);

// Splits at the last backslash: the folder with its trailing backslash, and the file name after it.
// Without a backslash the folder is empty and the file name is the whole path.
void Util_SplitPath(QString& folder, QString& fileName, const QString& path);

// True for a name without any "." and for a name whose first four characters from its last "." are
// one of the program and script extensions (any case); false for an empty name.
bool Util_IsExecutable(const QString& fileName);

// The index of the first active area whose rectangle holds the point, or -1. `point` packs x in its
// low and y in its high 16 bits, both signed, as mouse messages carry them.
int Util_HitTest(const QList<HotArea>& areas, int count, int point);

// Splits a display name and an address ("Name" <user@host>). Without "@" both are the text after its
// leading blanks and tabs; when no name stands before the address, both are the address.
void Util_SplitNameAndAddress(QString& name, QString& address, const QString& text);

// Where `pattern` first occurs in `text`, letters compared without case; -1 when it does not.
qsizetype Util_FindNoCase(const QString& text, const QString& pattern);

// The people picture sheet: 6 pages of 6 rows by 12 columns.
inline constexpr int kIconCount = 432;

// The picture name of an icon number (page * 72 + column * 6 + row); "" outside 0..431.
QString Util_GetIconName(int iconNumber);

} // namespace lumora
