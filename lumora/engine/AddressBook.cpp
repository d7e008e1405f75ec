/*
 * Holds an address book in memory, moves it to and from its binary file, edits and searches its
 * people and builds the sorted list that is shown. Loading passes through AddressBook_Parse and
 * saving through AddressBook_Serialize, which must agree on the order of the fields; both walk the
 * texts through kTextFields. People are reached by their index in the vector, which shifts on
 * deletion, or by an id taken from the growing nextId, which does not. The last function joins
 * these parts: for the listed accounts it loads the book, recounts the emails of its people and
 * saves it again.
 */
#include "lumora/engine/AddressBook.h"

#include "lumora/engine/AccountFiles.h"
#include "lumora/engine/Accounts.h"
#include "lumora/engine/Folders.h"
#include "lumora/engine/Settings.h"
#include "lumora/engine/StoreIO.h"
#include "lumora/engine/Strings.h"

#include "platform/Conversion.h"

#include <utility>

namespace lumora {

namespace {

// The fewest bytes a person takes in the file: the id, 15 empty texts (length and zero byte), four
// numbers, and the two counters from version 3000 on.
constexpr qsizetype kMinPersonBytes = 4 + 15 * 5 + 3 * 4;
// Comes to 99 bytes, against 91 for the older versions. AddressBook_Parse divides by these sizes
// to bound the people count, so a value above the true minimum would make it refuse good books.
constexpr qsizetype kMinPersonBytes3000 = kMinPersonBytes + 2 * 4;

// The order is the file format: parsing and serializing both follow it, so moving an entry would
// put the texts of existing books into the wrong fields. The fifteenth text, the sound, is not in
// the table because it comes after the picture numbers.
constexpr QString PersonTexts::*kTextFields[] = {
    &PersonTexts::name,     &PersonTexts::emailAddress, &PersonTexts::street, &PersonTexts::street2,
    &PersonTexts::town,     &PersonTexts::county,       &PersonTexts::zip,    &PersonTexts::country,
    &PersonTexts::fullName, &PersonTexts::reservedText, &PersonTexts::phone,  &PersonTexts::mobile,
    &PersonTexts::fax,      &PersonTexts::website};

// The editing functions ask this first and do nothing when it fails, so the -1 of a failed lookup
// can be handed to them without changing the book.
bool validIndex(const AddressBook& book, int index) {
    return index >= 0 && index < book.count();
}

} // namespace

std::unique_ptr<AddressBook> AddressBook_Create() {
    return std::make_unique<AddressBook>();
}

void AddressBook_Destroy(std::unique_ptr<AddressBook>& holder) {
    holder.reset();
}

// On failure neither the book nor the version is touched, which AddressBook_Load relies on to keep
// its book empty after a refusal. The version pointer may be null.
bool AddressBook_Parse(const QByteArray& bytes, AddressBook& book, int* version) {
    StoreReader r(bytes);
    const std::int32_t v = r.int32();
    // Every book ever written is version 1000, 2000 or 3000; anything else is not one of ours.
    if (!r.ok() || v < 1000 || v > kAddressBookVersion)
        return false;
    // Everything is read into a local book, so a file that breaks off halfway leaves no
    // half-filled book with the caller.
    AddressBook read;
    const std::int32_t count = r.int32();
    read.nextId = r.int32();
    // Version 1000 lacks these two numbers; they keep their default of 0, which means sorted by
    // name and names shown as written.
    if (v >= 2000) {
        read.sortOrder = r.int32();
        read.surnameFirst = r.int32();
    }
    // The count is checked against the bytes left before any memory is reserved for it. With 500
    // bytes left in version 3000, 500 / 99 allows 5 people, so a count of 6 is refused. Dividing
    // instead of multiplying avoids overflow.
    if (!r.ok() || count < 0 || qsizetype(count) > r.remaining() / (v >= 3000 ? kMinPersonBytes3000 : kMinPersonBytes))
        return false;
    read.people.reserve(std::size_t(count));
    for (std::int32_t n = 0; n < count && r.ok(); ++n) {
        Person p;
        p.id = r.int32();
        for (auto field : kTextFields)
            p.*field = r.text();
        // The text still has to be read, since the fields after it would otherwise start at the
        // wrong byte; only its value is dropped.
        p.reservedText.clear();
        p.pictureColumn = r.int32();
        p.pictureRow = r.int32();
        p.sound = r.text();
        p.dismissFolderId = r.int32();
        if (v >= 3000) {
            p.emailsSent = r.int32();
            p.emailsReceived = r.int32();
        }
        // A damaged file may hold anything here; what lies outside the picture sheet or below zero is read as
        // the first picture and no emails, so that every use of them stays in range.
        if (p.pictureColumn < 0 || p.pictureColumn >= kPictureColumns || p.pictureRow < 0 ||
            p.pictureRow >= kPictureRows) {
            // One bad coordinate resets both: column 12 with row 5 becomes column 0, row 0.
            p.pictureColumn = 0;
            p.pictureRow = 0;
        }
        p.emailsSent = qMax(p.emailsSent, 0);
        p.emailsReceived = qMax(p.emailsReceived, 0);
        read.people.push_back(std::move(p));
    }
    if (!r.ok())
        return false;
    // Replaces the whole book, including refusedFile, which is false again after a successful
    // parse.
    book = std::move(read);
    if (version)
        *version = v;
    return true;
}

// Writes the current version whatever version was read, so saving an older book upgrades it. The
// sequence of writes mirrors the reads in AddressBook_Parse, and a change to one needs the same
// change in the other.
QByteArray AddressBook_Serialize(const AddressBook& book) {
    StoreWriter w;
    w.int32(kAddressBookVersion);
    w.int32(book.count());
    w.int32(book.nextId);
    w.int32(book.sortOrder);
    w.int32(book.surnameFirst);
    for (const Person& p : book.people) {
        w.int32(p.id);
        for (auto field : kTextFields)
            w.text(p.*field);
        w.int32(p.pictureColumn);
        w.int32(p.pictureRow);
        w.text(p.sound);
        w.int32(p.dismissFolderId);
        w.int32(p.emailsSent);
        w.int32(p.emailsReceived);
    }
    return w.data();
}

// The holder gets a fresh book before the file is looked at, so it is never null afterwards, even
// on refusal. Pointers into the previous book are invalid from here on.
int AddressBook_Load(std::unique_ptr<AddressBook>& holder, const QString& programFolder, const QString& accountFolder) {
    holder = AddressBook_Create();
    int version = kAddressBookVersion; // a missing file is an empty book of the current version
    switch (loadAccountStore(programFolder, accountFolder, kAddressBookFile,
                             [&](const QByteArray& bytes) { return AddressBook_Parse(bytes, *holder, &version); })) {
    case StoreFileLoad::Missing:
    case StoreFileLoad::Read:
        return version;
    case StoreFileLoad::Refused:
        break;
    }
    // Remembered in the book so that AddressBook_Save can pass it on when the refused file is
    // about to be replaced.
    holder->refusedFile = true;
    return kStoreRefused;
}

int AddressBook_Save(AddressBook& book, const QString& programFolder, const QString& accountFolder) {
    return saveAccountStore(programFolder, accountFolder, kAddressBookFile, AddressBook_Serialize(book),
                            book.refusedFile);
}

void AddressBook_AddPerson(AddressBook& book, const PersonTexts& texts, std::int32_t pictureColumn,
                           std::int32_t pictureRow, const QString& sound, std::int32_t dismissFolderId) {
    Person p;
    // Assigns just the PersonTexts part; the email counters keep their initial 0.
    static_cast<PersonTexts&>(p) = texts;
    // nextId only grows here and deletion does not lower it, so the id of a deleted person is not
    // handed out again.
    p.id = book.nextId++;
    p.pictureColumn = pictureColumn;
    p.pictureRow = pictureRow;
    p.sound = sound;
    p.dismissFolderId = dismissFolderId;
    book.people.push_back(std::move(p));
}

// The people behind the deleted one move down by one, so indices held elsewhere, such as
// PersonListEntry::person, have to be rebuilt. Ids stay valid.
void AddressBook_DeletePerson(AddressBook& book, int index) {
    if (validIndex(book, index))
        book.people.erase(book.people.begin() + index);
}

// Replaces all fourteen texts at once, empty ones included, while id, picture, sound, folder and
// counters stay as they are.
void AddressBook_SetPersonFields(AddressBook& book, int index, const PersonTexts& texts) {
    if (validIndex(book, index))
        static_cast<PersonTexts&>(book.people[std::size_t(index)]) = texts;
}

void AddressBook_SetPersonName(AddressBook& book, int index, const QString& name) {
    if (validIndex(book, index))
        book.people[std::size_t(index)].name = name;
}

void AddressBook_SetPersonSound(AddressBook& book, int index, const QString& sound) {
    if (validIndex(book, index))
        book.people[std::size_t(index)].sound = sound;
}

// Scans from the front, so among people who share an address the one created first is found.
int AddressBook_FindByAddress(const AddressBook* book, const QString& address) {
    if (!book)
        return -1;
    for (int i = 0; i < book->count(); ++i)
        if (platform::textEquals(book->people[std::size_t(i)].emailAddress, address))
            return i;
    return -1;
}

// A null book is covered as well: the lookup answers -1 for it, and the pointer is not used then.
std::int32_t AddressBook_GetIdByAddress(const AddressBook* book, const QString& address) {
    const int i = AddressBook_FindByAddress(book, address);
    return i < 0 ? -1 : book->people[std::size_t(i)].id;
}

int AddressBook_FindById(const AddressBook* book, std::int32_t id) {
    if (!book)
        return -1;
    for (int i = 0; i < book->count(); ++i)
        if (book->people[std::size_t(i)].id == id)
            return i;
    return -1;
}

// When a person is being edited, skipIndex keeps that person from counting as their own duplicate;
// -1 skips nobody.
int AddressBook_HasNameAndAddress(const AddressBook* book, const QString& name, const QString& address, int skipIndex) {
    if (!book)
        return 0;
    for (int i = 0; i < book->count(); ++i) {
        const Person& p = book->people[std::size_t(i)];
        if (i != skipIndex && platform::textEquals(p.name, name) && platform::textEquals(p.emailAddress, address))
            return 1;
    }
    return 0;
}

// Numbers run down the six rows of a column, then across the twelve columns, then on to the next
// page. Column 3, row 14 lies on page 2 in its row 2: 2 * 72 + 3 * 6 + 2 = 164. The last picture,
// column 11, row 35, is 431.
std::int32_t AddressBook_IconNumber(const Person& person) {
    const std::int32_t page = person.pictureRow / 6;
    return page * 72 + person.pictureColumn * 6 + person.pictureRow % 6;
}

namespace {

bool textGreater(const PersonListEntry& a, const PersonListEntry& b) {
    return platform::textCompare(a.text, b.text) > 0;
}

// Text decides among equal keys, so people with the same icon or the same count appear by name.
bool keyGreater(const PersonListEntry& a, const PersonListEntry& b) {
    if (a.key != b.key)
        return a.key > b.key;
    return textGreater(a, b);
}

// The partition sort the list has always used: the middle element is the pivot, parked at the end
// while the rest is split. Its order among equal elements is part of what the list shows, so it is
// kept as it is rather than replaced by a library sort. The larger side is looped on, not recursed
// into, so a long list cannot exhaust the stack.
template <typename Greater> void partitionSort(std::vector<PersonListEntry>& v, int first, int last, Greater greater) {
    // A range outside the vector is left unsorted. An empty list arrives as 0..-1, passes this
    // test and ends at the loop condition.
    if (first < 0 || last >= int(v.size()))
        return;
    while (first < last) {
        if (last - first == 1) {
            if (greater(v[std::size_t(first)], v[std::size_t(last)]))
                std::swap(v[std::size_t(first)], v[std::size_t(last)]);
            return;
        }
        const int mid = (first + last) / 2;
        // This has to be a copy, because the swap below moves another element into the middle
        // slot.
        const PersonListEntry pivot = v[std::size_t(mid)];
        std::swap(v[std::size_t(mid)], v[std::size_t(last)]);
        int i = first;
        int j = last - 1;
        for (;;) {
            // Elements equal to the pivot stay on the left side. Both scans also stop when i
            // passes j, which keeps them inside the range when all elements belong to one side.
            while (i <= j && !greater(v[std::size_t(i)], pivot))
                ++i;
            while (i <= j && greater(v[std::size_t(j)], pivot))
                --j;
            if (i >= j)
                break;
            std::swap(v[std::size_t(i)], v[std::size_t(j)]);
        }
        // i is now the first element greater than the pivot, or last if there is none, so this
        // swap puts the pivot in its final place between the two sides.
        std::swap(v[std::size_t(i)], v[std::size_t(last)]);
        // The recursive call gets at most half of the range, so its depth grows with the logarithm
        // of the list's length.
        if (i - first < last - i) {
            partitionSort(v, first, i - 1, greater);
            first = i + 1;
        } else {
            partitionSort(v, i + 1, last, greater);
            last = i - 1;
        }
    }
}

} // namespace

void AddressBook_SortByText(std::vector<PersonListEntry>& entries, int first, int last) {
    partitionSort(entries, first, last, textGreater);
}

void AddressBook_SortByKey(std::vector<PersonListEntry>& entries, int first, int last) {
    partitionSort(entries, first, last, keyGreater);
}

// The people themselves are not moved; each entry carries the index that leads back to its person.
// Sorting sees the shortened text, so names that differ only after 63 characters count as equal.
std::vector<PersonListEntry> AddressBook_ListOrder(const AddressBook& book) {
    std::vector<PersonListEntry> entries;
    entries.reserve(book.people.size());
    for (int i = 0; i < book.count(); ++i) {
        const Person& p = book.people[std::size_t(i)];
        PersonListEntry e;
        // The list's slots hold 63 characters.
        e.text = (book.surnameFirst ? AddressBook_SurnameFirst(p.name) : p.name).left(63);
        e.person = i;
        switch (book.sortOrder) {
        case 1:
            e.key = AddressBook_IconNumber(p);
            break;
        case 3:
            // Negated so that the ascending sort puts the highest count first: 12 and 3 become -12
            // and -3. Counters read from a file are at least 0, so the negation cannot overflow.
            e.key = -p.emailsSent;
            break;
        case 4:
            e.key = -p.emailsReceived;
            break;
        default:
            break;
        }
        entries.push_back(std::move(e));
    }
    const int last = int(entries.size()) - 1;
    switch (book.sortOrder) {
    case 0:
        AddressBook_SortByText(entries, 0, last);
        break;
    case 1:
    case 3:
    case 4:
        AddressBook_SortByKey(entries, 0, last);
        break;
    default: // 2: the order in which the people were created
        break;
    }
    return entries;
}

// Takes the last word before a closing bracketed remark as the surname: "John Smith (work)"
// becomes "Smith, John (work)". A name of one word, or one that is nothing but a remark, comes
// back trimmed but otherwise unchanged.
QString AddressBook_SurnameFirst(const QString& name) {
    QString trimmed = name.left(127);
    Util_Trim(trimmed);
    if (trimmed.isEmpty() || !trimmed.contains(u' '))
        return trimmed;
    qsizetype nameEnd = trimmed.size(); // the name part is trimmed[0, nameEnd)
    QString tail;
    if (trimmed.endsWith(u')')) {
        const qsizetype open = trimmed.lastIndexOf(u'(', trimmed.size() - 2);
        if (open < 0)
            return trimmed;
        // Steps back over the blanks before the bracket so that they go into the tail. In "John
        // Smith (work)" the bracket is at 11, nameEnd becomes 10 and the tail is " (work)".
        qsizetype k = open;
        while (k > 0 && trimmed[k - 1] == u' ')
            --k;
        if (k == 0)
            return trimmed;
        nameEnd = k;
        tail = trimmed.mid(nameEnd);
    }
    const qsizetype blank = trimmed.lastIndexOf(u' ', nameEnd - 1);
    if (blank < 0)
        return trimmed;
    const QString given = trimmed.left(blank);
    const QString surname = trimmed.mid(blank + 1, nameEnd - blank - 1);
    // A last word that begins with a small letter a to z is not taken for a surname, so "Reading
    // group" stays as it is.
    if (!surname.isEmpty() && surname[0] >= u'a' && surname[0] <= u'z')
        return trimmed;
    if (given.isEmpty())
        return surname + tail;
    return surname + QStringLiteral(", ") + given + tail;
}

void AddressBook_CountEmailsPerPerson(int countFlag, const AccountList& accounts, const QString& programFolder,
                                      MailboxEmailSource& source) {
    for (const Account& entry : accounts.accounts) {
        UserSettings settings;
        UserSettings_Load(settings, programFolder, entry.folder);
        // The book and folders are those of the folder named in the settings, which need not be
        // the folder the settings were loaded from.
        const QString account = settings.accountFolder;
        std::unique_ptr<AddressBook> book;
        if (AddressBook_Load(book, programFolder, account) == kStoreRefused)
            continue;
        // Done even when countFlag is 0, so the counters then end up as 0. Without it a recount
        // would add to the old numbers.
        for (Person& p : book->people) {
            p.emailsSent = 0;
            p.emailsReceived = 0;
        }
        if (countFlag) {
            FolderList folders;
            Folders_Load(folders, programFolder, account);
            for (int f = 0; f < folders.count(); ++f) {
                if (f == kJunkFolder || f == kSearchFolder) // they hold no exchange with the people
                    continue;
                const auto emails = source.emails(programFolder, account, folders.folders[std::size_t(f)].stem);
                for (const EmailAddresses& e : emails) {
                    if (e.received) {
                        // A received email counts for one person, the first with that address; a
                        // sent one counts below for everyone whose address is among the
                        // recipients.
                        const int i = AddressBook_FindByAddress(book.get(), e.address);
                        if (i >= 0)
                            ++book->people[std::size_t(i)].emailsReceived;
                        continue;
                    }
                    for (Person& p : book->people)
                        for (const QString& to : e.recipients)
                            if (platform::textEquals(p.emailAddress, to)) {
                                ++p.emailsSent;
                                // Ends the search through the recipients, so an email that lists
                                // the same address twice still counts once for this person.
                                break;
                            }
                }
            }
        }
        AddressBook_Save(*book, programFolder, account);
    }
}

} // namespace lumora
