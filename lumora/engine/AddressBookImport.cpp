/*
 * Adds people to an address book from two kinds of text export, one comma-separated with a header
 * line, the other made of alias and note lines. Both go through importFile, which checks the file,
 * cuts it into lines and hands them in order to a line function that returns how many people it
 * added. What has to last from line to line, such as the column layout, the texts of the current
 * person and the set of known addresses, lives in one AddressBookImport per file. A failure while
 * reading undoes all additions of that file.
 */
#include "lumora/engine/AddressBookImport.h"

#include "lumora/engine/MessageSink.h"
#include "lumora/engine/Strings.h"

#include "platform/Text.h"

#include <QFile>
#include <QHash>
#include <QStringList>

#include <algorithm>
#include <optional>

namespace lumora {

namespace {

// kNone marks a column whose values are skipped. First and last name have no place in PersonTexts
// and are kept in the import itself until they are joined.
enum Column : std::int8_t {
    kNone,
    kName,
    kFirstName,
    kLastName,
    kAddress,
    kStreet,
    kTown,
    kZip,
    kCounty,
    kCountry,
    kPhone,
    kFax,
    kWebsite,
};

// The header has to match exactly, including case. Home and Business headers lead to the same
// field; as empty values are not stored, the last filled one of the two in a row wins.
Column columnOf(const QString& header) {
    static const QHash<QString, Column> table = {
        {QStringLiteral("Name"), kName},
        {QStringLiteral("First Name"), kFirstName},
        {QStringLiteral("Last Name"), kLastName},
        {QStringLiteral("E-mail Address"), kAddress},
        {QStringLiteral("Home Street"), kStreet},
        {QStringLiteral("Business Street"), kStreet},
        {QStringLiteral("Home City"), kTown},
        {QStringLiteral("Business City"), kTown},
        {QStringLiteral("Home Postal Code"), kZip},
        {QStringLiteral("Business Postal Code"), kZip},
        {QStringLiteral("Home State"), kCounty},
        {QStringLiteral("Business State"), kCounty},
        {QStringLiteral("Home Country/Region"), kCountry},
        {QStringLiteral("Business Country/Region"), kCountry},
        {QStringLiteral("Home Phone"), kPhone},
        {QStringLiteral("Business Phone"), kPhone},
        {QStringLiteral("Home Fax"), kFax},
        {QStringLiteral("Business Fax"), kFax},
        {QStringLiteral("Home Web Page"), kWebsite},
        {QStringLiteral("Business Web Page"), kWebsite},
    };
    return table.value(header, kNone);
}

// The pointer leads into the import's own texts, so writing through it fills the current person.
// Null means the column is not imported.
QString* fieldOf(AddressBookImport& import, Column column) {
    PersonTexts& t = import.texts;
    switch (column) {
    case kName:
        return &t.name;
    case kFirstName:
        return &import.firstName;
    case kLastName:
        return &import.lastName;
    case kAddress:
        return &t.emailAddress;
    case kStreet:
        return &t.street;
    case kTown:
        return &t.town;
    case kZip:
        return &t.zip;
    case kCounty:
        return &t.county;
    case kCountry:
        return &t.country;
    case kPhone:
        return &t.phone;
    case kFax:
        return &t.fax;
    case kWebsite:
        return &t.website;
    case kNone:
        break;
    }
    return nullptr;
}

// The field a note key fills; `onlyWhenEmpty` for the second ("...2") form of a key.
QString* noteField(PersonTexts& t, const QString& key, bool& onlyWhenEmpty) {
    // The keys are compared with case. "phone2" leads to the same field as "phone" but may only
    // fill a gap, while "phone22" matches nothing.
    static const struct {
        const char* key;
        QString PersonTexts::*field;
    } table[] = {
        {"address", &PersonTexts::street}, {"city", &PersonTexts::town},       {"state", &PersonTexts::county},
        {"zip", &PersonTexts::zip},        {"country", &PersonTexts::country}, {"phone", &PersonTexts::phone},
        {"mobile", &PersonTexts::mobile},  {"fax", &PersonTexts::fax},         {"web", &PersonTexts::website},
    };
    for (const auto& entry : table) {
        const QLatin1StringView name(entry.key);
        if (key == name) {
            onlyWhenEmpty = false;
            return &(t.*entry.field);
        }
        if (key.size() == name.size() + 1 && key.startsWith(name) && key.back() == u'2') {
            onlyWhenEmpty = true;
            return &(t.*entry.field);
        }
    }
    return nullptr;
}

// Clears what belongs to one person. The columns, the known addresses and aliasSeen outlast a
// person and are left alone.
void clearTexts(AddressBookImport& import) {
    import.texts = PersonTexts();
    import.firstName.clear();
    import.lastName.clear();
}

void problem(const QString& text) {
    showMessage(QStringLiteral("Problem"), text, MessageIcon::Warning);
}

// The file's bytes, or nothing after the box that says why the file cannot be imported.
std::optional<QByteArray> readImportFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        showMessage(QStringLiteral("Couldn't open"), path, MessageIcon::Warning);
        return std::nullopt;
    }
    if (file.size() > kImportMaxFileBytes) {
        problem(QStringLiteral("This file is too big to be an address book:\n\n") + path);
        return std::nullopt;
    }
    // The limit is tested again on the bytes really read, as the file may have grown or its
    // reported size may be wrong. Asking for one byte more than allowed is enough to notice this
    // without loading the rest.
    QByteArray bytes = file.read(kImportMaxFileBytes + 1);
    if (bytes.size() > kImportMaxFileBytes) {
        problem(QStringLiteral("This file is too big to be an address book:\n\n") + path);
        return std::nullopt;
    }
    // A zero byte never stands in a text export: the file is something else, or a 16-bit text.
    if (bytes.contains('\0')) {
        problem(QStringLiteral("This file isn't a text file:\n\n") + path);
        return std::nullopt;
    }
    return bytes;
}

// Reads the file's lines (each ended by CR LF, up to a line of "." alone) into `handle`. The people it
// adds stay only when the whole file could be read: after a failure the book is as it was, so the
// count of 0 the caller reports is true.
template <typename Handle> int importFile(AddressBook& book, const QString& path, Handle handle) {
    const std::optional<QByteArray> bytes = readImportFile(path);
    if (!bytes)
        return 0;
    // These two values are all that is needed to undo the import, because people are only appended
    // and ids only counted up.
    const std::size_t peopleBefore = book.people.size();
    const std::int32_t nextIdBefore = book.nextId;
    AddressBookImport import(book);
    int added = 0;
    int lineNumber = 0;
    // A byte-order mark that begins the file is no part of its first line.
    qsizetype start = bytes->startsWith("\xEF\xBB\xBF") ? 3 : 0;
    for (;;) {
        const qsizetype end = bytes->indexOf("\r\n", start);
        // A remainder without a line end is measured too, so a long file with bare LF line ends is
        // reported as too long.
        const qsizetype length = (end < 0 ? bytes->size() : end) - start;
        if (length > kImportMaxLine) {
            book.people.resize(peopleBefore);
            book.nextId = nextIdBefore;
            problem(QStringLiteral("Line was too long!"));
            return 0;
        }
        if (end < 0) // bytes after the last line end are not a line
            break;
        const QByteArrayView line = QByteArrayView(*bytes).sliced(start, length);
        if (line == ".")
            break;
        // Line numbers start at 0, which is how the comma-separated import recognizes its header
        // line.
        added += handle(import, lineNumber++, platform::text::decode(line));
        start = end + 2;
    }
    return added;
}

} // namespace

// Collects the addresses case-folded in a set, so that the duplicate check for each imported
// person needs no walk through the whole book.
AddressBookImport::AddressBookImport(AddressBook& book) : book(book) {
    for (const Person& p : book.people)
        m_addresses.insert(p.emailAddress.toCaseFolded());
}

bool AddressBookImport::hasAddress(const QString& address) const {
    return m_addresses.contains(address.toCaseFolded());
}

// Imported people all get the same picture, sound and folder number. The address goes into the set
// at once, so a second entry with it later in the same file is recognized as a duplicate.
void AddressBookImport::addPerson() {
    AddressBook_AddPerson(book, texts, 0, 2, QStringLiteral("Boing"), 4);
    m_addresses.insert(texts.emailAddress.toCaseFolded());
}

// A header line sets up the columns and adds nobody; later lines are read by that layout, so the
// header has to come first.
int AddressBook_ImportOutlookLine(AddressBookImport& import, int headerFlag, const QString& line) {
    // The export is read without quoting rules: a comma inside quotes splits the field too.
    const QStringList fields = line.split(u',');
    // Removes at most one quote from each end, so "Leeds" in quotes becomes Leeds; quotes further
    // inside stay.
    const auto unquoted = [](QString field) {
        if (field.startsWith(u'"'))
            field.remove(0, 1);
        if (field.endsWith(u'"'))
            field.chop(1);
        return field;
    };
    if (headerFlag == 1) {
        import.columns.fill(kNone);
        import.columnCount = int(std::min<qsizetype>(fields.size(), kImportMaxColumns));
        for (int i = 0; i < import.columnCount; ++i)
            import.columns[std::size_t(i)] = columnOf(unquoted(fields[i]));
        return 0;
    }
    clearTexts(import);
    // A row may be shorter or longer than the header: missing fields stay empty and surplus ones
    // are ignored.
    const int count = int(std::min<qsizetype>(fields.size(), import.columnCount));
    for (int i = 0; i < count; ++i) {
        const QString value = unquoted(fields[i]);
        QString* field = fieldOf(import, Column(import.columns[std::size_t(i)]));
        if (field && !value.isEmpty())
            *field = value.left(kImportMaxField);
    }
    PersonTexts& t = import.texts;
    if (t.name.isEmpty())
        t.name = (import.firstName + u' ' + import.lastName).left(kImportMaxField);
    // The address must contain an @ and be new to both the book and the rows already imported;
    // otherwise the row is skipped without a message.
    if (t.name.isEmpty() || t.emailAddress.isEmpty() || !t.emailAddress.contains(u'@') ||
        import.hasAddress(t.emailAddress))
        return 0;
    import.addPerson();
    return 1;
}

int AddressBook_ImportOutlook(AddressBook& book, const QString& path) {
    return importFile(book, path, [](AddressBookImport& import, int lineNumber, const QString& line) {
        return AddressBook_ImportOutlookLine(import, lineNumber == 0 ? 1 : 0, line);
    });
}

// A person is spread over two lines: the alias line starts one and fills in name and address, and
// the following note line adds the details and puts the person into the book. A note line goes
// with the latest alias line, whatever nickname it carries.
int AddressBook_ImportEudoraLine(AddressBookImport& import, const QString& line) {
    PersonTexts& t = import.texts;
    if (line.startsWith(QLatin1StringView("alias \""))) {
        clearTexts(import);
        import.aliasSeen = true;
        // The position of the opening quote in the prefix tested above.
        constexpr qsizetype open = 6;
        const qsizetype close = line.indexOf(u'"', open + 1);
        if (close >= 0) {
            t.name = line.mid(open + 1, close - open - 1).left(kImportMaxField);
            QString name, address;
            // What follows the nickname is split into a display name and an address. The nickname
            // becomes the person's name; the display name goes to fullName.
            Util_SplitNameAndAddress(name, address, line.mid(close));
            t.emailAddress = address.left(kImportMaxField);
            t.fullName = name.left(kImportMaxField);
        }
        return 0;
    }
    if (!line.startsWith(QLatin1StringView("note \"")))
        return 0;
    qsizetype open = line.indexOf(u'<', line.indexOf(u'"') + 1);
    if (open < 0)
        return 0;
    qsizetype close = -1; // the first ">" after the last ":", kept so a line of many items is read once
    // Walks through items of the form <key:value>. In "<phone:123><fax:456>", counted from its
    // first bracket, the colon at 6 and the end at 10 give phone = 123; the search then goes on at
    // 7 and finds the next item at 11.
    for (;;) {
        const qsizetype colon = line.indexOf(u':', open + 1);
        if (colon < 0)
            return 0;
        if (close <= colon)
            close = line.indexOf(u'>', colon + 1);
        if (close < 0)
            return 0;
        const QString key = line.mid(open + 1, colon - open - 1);
        bool onlyWhenEmpty = false;
        // A plain key overwrites and a "2" key does not, so "phone2" followed by "phone" ends with
        // the value of "phone", as does the reverse order.
        if (QString* field = noteField(t, key, onlyWhenEmpty); field && (!onlyWhenEmpty || field->isEmpty()))
            *field = line.mid(colon + 1, close - colon - 1).left(kImportMaxField);
        open = line.indexOf(u'<', colon + 1);
        if (open < 0)
            break;
    }
    // A note line before any alias line belongs to nobody.
    if (!import.aliasSeen || import.hasAddress(t.emailAddress))
        return 0;
    import.addPerson();
    return 1;
}

// This format has no header line, so the line number is not used.
int AddressBook_ImportEudora(AddressBook& book, const QString& path) {
    return importFile(book, path, [](AddressBookImport& import, int, const QString& line) {
        return AddressBook_ImportEudoraLine(import, line);
    });
}

} // namespace lumora
