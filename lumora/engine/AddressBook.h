#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

// The account's address book: its people, the file "AddressBook.dat" in three versions, the lookups
// by address and id, the list order and the surname-first form of names.
namespace lumora {

struct AccountList;

// The fourteen texts of a person, in the order of the file.
struct PersonTexts {
    QString name;
    QString emailAddress;
    QString street;
    QString street2;
    QString town;
    QString county;
    QString zip;
    QString country;
    QString fullName;     // the display name an imported nickname brought; never shown
    QString reservedText; // written as it stands; every read empties it
    QString phone;
    QString mobile;
    QString fax;
    QString website;

    bool operator==(const PersonTexts&) const = default;
};

// The people picture sheet: twelve columns, and six pages of six rows.
inline constexpr std::int32_t kPictureColumns = 12;
inline constexpr std::int32_t kPictureRows = 36;

struct Person : PersonTexts {
    std::int32_t id = 0;
    std::int32_t pictureColumn = 0; // 0..11
    std::int32_t pictureRow = 0;    // 0..35: six pages of six rows
    std::int32_t emailsSent = 0;
    std::int32_t emailsReceived = 0;
    QString sound;
    std::int32_t dismissFolderId = 0;

    bool operator==(const Person&) const = default;
};

struct AddressBook {
    std::int32_t nextId = 0;
    std::int32_t sortOrder = 0; // 0 name, 1 icon, 2 when created, 3 emails sent, 4 emails received
    std::int32_t surnameFirst = 0;
    std::vector<Person> people; // in creation order
    // The last load refused the file on disk: the next save keeps a copy of it first.
    bool refusedFile = false;

    std::int32_t count() const { return std::int32_t(people.size()); }
};

inline constexpr std::int32_t kAddressBookVersion = 3000;
inline const QString kAddressBookFile = QStringLiteral("AddressBook.dat");

std::unique_ptr<AddressBook> AddressBook_Create();
void AddressBook_Destroy(std::unique_ptr<AddressBook>& holder);

// Puts a new book into the holder and reads the account's file into it. Returns the version read,
// 3000 when there is no file (an empty book), or kStoreRefused when the file is damaged: then the
// "out of date or corrupt" box has been shown, the book is empty and the file is left as it is.
int AddressBook_Load(std::unique_ptr<AddressBook>& holder, const QString& programFolder, const QString& accountFolder);
// Writes the file anew as version 3000; 0 and the "Couldn't save" box when it cannot be written.
int AddressBook_Save(AddressBook& book, const QString& programFolder, const QString& accountFolder);

// The file's bytes for a book, and a book from a file's bytes (false when the bytes are damaged).
QByteArray AddressBook_Serialize(const AddressBook& book);
bool AddressBook_Parse(const QByteArray& bytes, AddressBook& book, int* version);

void AddressBook_AddPerson(AddressBook& book, const PersonTexts& texts, std::int32_t pictureColumn,
                           std::int32_t pictureRow, const QString& sound, std::int32_t dismissFolderId);
void AddressBook_DeletePerson(AddressBook& book, int index);
void AddressBook_SetPersonFields(AddressBook& book, int index, const PersonTexts& texts);
void AddressBook_SetPersonName(AddressBook& book, int index, const QString& name);
void AddressBook_SetPersonSound(AddressBook& book, int index, const QString& sound);

// Lookups; -1 when nothing matches or there is no book. Addresses are compared without regard to case.
int AddressBook_FindByAddress(const AddressBook* book, const QString& address);
std::int32_t AddressBook_GetIdByAddress(const AddressBook* book, const QString& address);
int AddressBook_FindById(const AddressBook* book, std::int32_t id);
// 1 when a person other than the one at `skipIndex` has both this name and this address.
int AddressBook_HasNameAndAddress(const AddressBook* book, const QString& name, const QString& address, int skipIndex);

// page * 72 + column * 6 + (row mod 6), page = row div 6.
std::int32_t AddressBook_IconNumber(const Person& person);

// One row of the address book list: the shown text (at most 63 characters), its sort key and the
// person's index in the book.
struct PersonListEntry {
    QString text;
    std::int32_t key = 0;
    int person = 0;
};
// Sort the range first..last of the entries by text without regard to case, or by key and then text.
// Neither sort is stable.
void AddressBook_SortByText(std::vector<PersonListEntry>& entries, int first, int last);
void AddressBook_SortByKey(std::vector<PersonListEntry>& entries, int first, int last);
// The people in the order of the book's sortOrder, each with the text the list shows.
std::vector<PersonListEntry> AddressBook_ListOrder(const AddressBook& book);

// "Smith, John" for "John Smith" (see the source for the whole rule).
QString AddressBook_SurnameFirst(const QString& name);

// The addresses of one email of a mailbox, as the count of emails per person needs them.
struct EmailAddresses {
    bool received = false;
    QString address;        // the icon's address: the sender of a received email
    QStringList recipients; // of an email written here
};
// The emails of a folder's mailbox, deleted ones included.
class MailboxEmailSource {
public:
    virtual ~MailboxEmailSource() = default;
    virtual QList<EmailAddresses> emails(const QString& programFolder, const QString& accountFolder,
                                         const QString& folderStem) = 0;
};

// The upgrade of older address books: for every account of the list, in order, the people's counters
// are set anew, counted from the mailboxes of the folder the account's user settings name when
// `countFlag` is set, and the book is written as version 3000. A book whose file is refused as damaged
// is left alone. The caller shows the wait cursor.
void AddressBook_CountEmailsPerPerson(int countFlag, const AccountList& accounts, const QString& programFolder,
                                      MailboxEmailSource& source);

} // namespace lumora
