#pragma once

#include "lumora/engine/AddressBook.h"

#include <QSet>
#include <QString>

#include <array>
#include <cstdint>

// Filling the address book from two other mail programs' address books: a comma-separated export
// with a header line, and a nickname file of "alias" and "note" lines. People are only ever added:
// a person whose address is already in the book is left as it is and not added again.
namespace lumora {

// A line longer than this ends the import ("Line was too long!").
inline constexpr qsizetype kImportMaxLine = 3000;
// A larger file is refused before anything is read: a real address book export is far smaller.
inline constexpr qint64 kImportMaxFileBytes = 32 * 1024 * 1024;
// Every imported text is cut to this length.
inline constexpr qsizetype kImportMaxField = 127;
// Header fields after this many are ignored.
inline constexpr int kImportMaxColumns = 256;

// What one import run keeps between lines: the texts of the person being read, the column meaning of
// the export's header, and the book's addresses for the "already there" test.
class AddressBookImport {
public:
    explicit AddressBookImport(AddressBook& book);

    AddressBook& book;
    PersonTexts texts;
    QString firstName;
    QString lastName;
    std::array<std::int8_t, kImportMaxColumns> columns{};
    int columnCount = 0;
    bool aliasSeen = false; // a note line adds somebody only after an alias line

    bool hasAddress(const QString& address) const;
    void addPerson();

private:
    QSet<QString> m_addresses; // case-folded, as the book compares addresses without case
};

// Adds the people of a comma-separated export (its first line names the columns) and returns the number
// added. A file that cannot be opened, is larger than the cap, holds a zero byte or a line longer than
// 3000 characters shows a box and adds nobody (0).
int AddressBook_ImportOutlook(AddressBook& book, const QString& path);
// One line: the header when `headerFlag` is 1, else a data line; 1 when it added a person.
int AddressBook_ImportOutlookLine(AddressBookImport& import, int headerFlag, const QString& line);

// Adds the people of a nickname file, as above.
int AddressBook_ImportEudora(AddressBook& book, const QString& path);
// One line; 1 when it added a person (at a "note" line that follows the person's "alias" line).
int AddressBook_ImportEudoraLine(AddressBookImport& import, const QString& line);

} // namespace lumora
