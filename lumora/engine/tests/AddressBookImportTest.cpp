#include "EngineTest.h"

#include "lumora/engine/AddressBook.h"
#include "lumora/engine/AddressBookImport.h"

#include <QDir>
#include <QFile>

#include <random>

#include <gtest/gtest.h>

using namespace lumora;

// The expected people below name only the fields they fill.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

void expectPeople(const AddressBook& book, std::size_t first, const std::vector<PersonTexts>& expected) {
    ASSERT_EQ(book.people.size(), first + expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const Person& p = book.people[first + i];
        SCOPED_TRACE(expected[i].emailAddress.toStdString());
        EXPECT_EQ(static_cast<const PersonTexts&>(p), expected[i]);
        EXPECT_EQ(p.pictureColumn, 0);
        EXPECT_EQ(p.pictureRow, 2);
        EXPECT_EQ(p.sound, "Boing");
        EXPECT_EQ(p.dismissFolderId, 4);
    }
}

AddressBook bookWith(const QString& name, const QString& address) {
    AddressBook book;
    book.nextId = 20;
    PersonTexts t;
    t.name = name;
    t.emailAddress = address;
    AddressBook_AddPerson(book, t, 5, 5, "Chime", 1);
    return book;
}

} // namespace

class AddressBookImportTest : public EngineStoreTest {};

TEST_F(AddressBookImportTest, ExportImportsItsPeopleOnce) {
    AddressBook book = bookWith("Kim", "KIM@x.example");
    const QString path = ORVEL_TEST_DATA_DIR "/contacts.csv";
    EXPECT_EQ(AddressBook_ImportOutlook(book, path), 4);
    expectPeople(book, 1,
                 {
                     {.name = "Ann Lee", .emailAddress = "ann@x.example"},
                     // The business columns come later in the line: where filled they win.
                     {.name = "Bob Ray",
                      .emailAddress = "bob@x.example",
                      .street = "9 Mill Lane",
                      .town = "Leeds",
                      .county = "Yorks",
                      .zip = "LS1 1AA",
                      .country = "UK",
                      .phone = "0113 496 0002",
                      .fax = "0113 496 0001",
                      .website = "http://bob.example/"},
                     // "Smith, Carl" splits at its comma and moves the address out of its column: nobody.
                     // No "@", an address already imported (other case) and one already in the book: nobody.
                     {.name = " ", .emailAddress = "nobody@x.example"},
                     {.name = QString::fromUtf8("Lou é"), .emailAddress = "lou@x.example"},
                     // The last line has no line end and is not read.
                 });
    EXPECT_EQ(book.people[1].id, 21);
    EXPECT_EQ(book.nextId, 25);
    EXPECT_TRUE(boxes.isEmpty());

    const std::vector<Person> before = book.people;
    EXPECT_EQ(AddressBook_ImportOutlook(book, path), 0);
    EXPECT_EQ(book.people, before);
    EXPECT_EQ(book.nextId, 25);
}

TEST_F(AddressBookImportTest, NicknameFileAddsAPersonAtTheNoteAfterTheAlias) {
    AddressBook book;
    const QString path = ORVEL_TEST_DATA_DIR "/NNdbase.txt";
    EXPECT_EQ(AddressBook_ImportEudora(book, path), 3);
    // A note before any alias, an alias without note, a note without a complete item, an alias
    // without quotes and everything after the "." line add nobody.
    expectPeople(book, 0,
                 {
                     // "address2" and "city2" lose to filled fields, "web2" fills an empty one; "Address"
                     // and unknown keys are ignored.
                     {.name = "Fay Green",
                      .emailAddress = "fay@x.example",
                      .street = "2 Low Rd",
                      .town = "York",
                      .fullName = "Fay Green",
                      .phone = "01904 000000",
                      .website = "http://fay.example/"},
                     {.name = "Gil",
                      .emailAddress = "gil@x.example",
                      .street = "Flat 3",
                      .zip = "YO1 7HH",
                      .fullName = "gil@x.example"},
                     {.name = "Hal", .emailAddress = "hal@x.example", .fullName = "Hal H.", .mobile = "07700 900001"},
                 });
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_EQ(AddressBook_ImportEudora(book, path), 0);
    EXPECT_EQ(book.count(), 3);
}

TEST_F(AddressBookImportTest, NoteItemsWithoutTheirOwnEndShareTheNextOne) {
    AddressBook book;
    AddressBookImport import(book);
    EXPECT_EQ(AddressBook_ImportEudoraLine(import, "alias \"Max\" max@x.example"), 0);
    // Items without their own ">" share the next one: each value ends there.
    QString note = "note \"Max\" ";
    for (int i = 0; i < 1000; ++i)
        note += "<k:";
    note += "<phone:1><fax:2>";
    EXPECT_EQ(AddressBook_ImportEudoraLine(import, note), 1);
    ASSERT_EQ(book.count(), 1);
    EXPECT_EQ(book.people[0].phone, "1");
    EXPECT_EQ(book.people[0].fax, "2");
}

TEST_F(AddressBookImportTest, BadFilesShowWhyAndAddNobody) {
    const QString dir = tempPath("import");
    ASSERT_TRUE(QDir().mkpath(dir));
    const QByteArray good = "Name,E-mail Address\r\nAnn,ann@x.example\r\n";
    const QString tooBig = dir + "/big.csv";
    {
        QFile f(tooBig);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(good);
        ASSERT_TRUE(f.resize(kImportMaxFileBytes + 1));
    }
    struct Case {
        const char* file;
        QByteArray bytes; // not written when empty
        QString title, text;
    } cases[] = {
        {"missing.csv", {}, "Couldn't open", dir + "/missing.csv"},
        {"", {}, "Couldn't open", dir + "/"},
        {"big.csv", {}, "Problem", "This file is too big to be an address book:\n\n" + tooBig},
        {"utf16.csv", QByteArray("N\0a\0m\0e\0\r\0\n\0", 12), "Problem",
         "This file isn't a text file:\n\n" + dir + "/utf16.csv"},
        {"long.csv", good + QByteArray(3001, 'x') + "\r\nBo,bo@x.example\r\n", "Problem", "Line was too long!"},
        {"longtail.csv", good + QByteArray(3001, 'x'), "Problem", "Line was too long!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = dir + "/" + c.file;
        if (!c.bytes.isEmpty())
            writeBytes(path, c.bytes);
        AddressBook book = bookWith("Kim", "kim@x.example");
        EXPECT_EQ(AddressBook_ImportOutlook(book, path), 0);
        EXPECT_EQ(book.count(), 1);
        EXPECT_EQ(book.nextId, 21);
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(boxes[0].title, c.title);
        EXPECT_EQ(boxes[0].text, c.text);
        EXPECT_EQ(boxes[0].icon, MessageIcon::Warning);
        boxes.clear();
    }

    // A line of exactly 3000 characters is still read.
    writeBytes(dir + "/edge.txt", "alias \"Ed\" ed@x.example\r\nnote \"Ed\" <web:" + QByteArray(2984, 'w') + ">\r\n");
    AddressBook book;
    EXPECT_EQ(AddressBook_ImportEudora(book, dir + "/edge.txt"), 1);
    ASSERT_EQ(book.count(), 1);
    EXPECT_EQ(book.people[0].website, QString(127, 'w'));
    EXPECT_TRUE(boxes.isEmpty());
}

// Damaged copies of both fixtures, made with a fixed seed: every import ends, and reports the people it
// really added.
TEST_F(AddressBookImportTest, DamagedFilesNeverBreakTheImport) {
    const QByteArray fixtures[] = {readFile(ORVEL_TEST_DATA_DIR "/contacts.csv"),
                                   readFile(ORVEL_TEST_DATA_DIR "/NNdbase.txt")};
    const QByteArray specials = "\"<>:,@\r\n.\x01\xff ";
    std::mt19937 random(20261215);
    const QString path = tempPath("fuzz.txt");
    // Fifty, each with up to a dozen edits of every kind: a reader that loses count or fails to end does
    // so on these as on thousands.
    for (int round = 0; round < 50; ++round) {
        QByteArray bytes = fixtures[round % 2];
        const int edits = 1 + int(random() % 12);
        for (int i = 0; i < edits; ++i) {
            const qsizetype at = qsizetype(random() % std::uint32_t(bytes.size() + 1));
            switch (random() % 4) {
            case 0:
                bytes.insert(at, specials[qsizetype(random() % std::uint32_t(specials.size()))]);
                break;
            case 1:
                bytes.remove(at, qsizetype(random() % 20));
                break;
            case 2:
                bytes.insert(at, bytes.mid(qsizetype(random() % std::uint32_t(bytes.size())), 40));
                break;
            default:
                if (at < bytes.size())
                    bytes[at] = char(random() % 256);
            }
        }
        writeBytes(path, bytes);
        AddressBook book = bookWith("Kim", "kim@x.example");
        const int added = round % 2 == 0 ? AddressBook_ImportOutlook(book, path) : AddressBook_ImportEudora(book, path);
        ASSERT_EQ(book.count(), 1 + added) << round;
        ASSERT_EQ(book.nextId, 21 + added) << round;
        boxes.clear();
    }
}
