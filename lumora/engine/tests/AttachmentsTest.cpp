/*
 * Tests how attachments are opened, saved and added, using real files in a per-test folder. A test
 * puts a file on disk and in the email's list, then calls the engine, whose message boxes come
 * back to the fixture's own `show`, which records them and plays back scripted answers. Whether a
 * file opens depends on both its type and its sender, so one table crosses the two. The stub
 * script has to be first on PATH before a test body runs, and the old PATH is put back afterwards
 * because the whole process shares it.
 */
#include "EngineTest.h"

#include "lumora/engine/AddressBook.h"
#include "lumora/engine/Attachments.h"
#include "lumora/engine/Email.h"
#include "lumora/engine/Filing.h"
#include "lumora/engine/MessageParser.h"
#include "lumora/engine/tests/FeedMessage.h"

#include "platform/Random.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>

using namespace lumora;

namespace {

// Attachment files in a folder of the test's root, and "xdg-open" on PATH replaced by a script that only
// records what it was asked to open.
class AttachmentsTest : public AccountStoreTest {
protected:
    void SetUp() override {
        AccountStoreTest::SetUp();
        folder = root() + "/files";
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString bin = root() + "/bin";
        ASSERT_TRUE(QDir().mkpath(bin));
        writeBytes(bin + "/xdg-open", "#!/bin/sh\necho \"$1\" >> \"" + QFile::encodeName(root()) + "/opened\"\n");
        // The search along PATH passes over a file that can't be executed, so without the owner's
        // execute bit the stub would not be found.
        QFile::setPermissions(bin + "/xdg-open", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_oldPath = qgetenv("PATH");
        // The stub folder goes in front of the old value, so xdg-open resolves to the script while
        // other programs are still found.
        qputenv("PATH", QFile::encodeName(bin) + ":" + m_oldPath);
        // The default is a received email whose sender is not in the empty `book`, so a test that
        // changes nothing runs under the rules for strangers.
        Email_Clear(email);
        email.received = 1;
        email.senderAddress = "stranger@x.example";
    }
    void TearDown() override {
        qputenv("PATH", m_oldPath);
        AccountStoreTest::TearDown();
    }
    // `program` is a folder inside the test's root, so its parent is the root. cleanPath removes
    // the ".." so that paths built from it compare equal as plain strings.
    QString root() const { return QDir::cleanPath(program + "/.."); }

    // Attaches a file of the folder, creating it.
    void attach(const QString& name, const QByteArray& bytes = "data") {
        writeBytes(folder + "/" + name, bytes);
        // The list holds the folder with backslashes and one at the end, so "/r/files" is stored
        // as "\r\files\". The size is that of the bytes just written.
        email.attachments.append({name, QString(folder).replace('/', '\\') + "\\", std::int32_t(bytes.size())});
    }

    // Records the box and then answers it. With no scripted answer left it returns 1. Otherwise
    // one answer is used up by each box, but it is returned only when `buttons` is 4, the Yes/No
    // question; a warning in between would consume an answer and still get 1.
    int show(const QString& title, const QString& text, MessageIcon icon, int buttons) override {
        boxes.append({title, text, icon});
        if (answers.empty())
            return 1;
        const int a = answers.front();
        answers.pop_front();
        return buttons == 4 ? a : 1;
    }

    QString folder;
    Email email;
    AddressBook book;
    std::deque<int> answers;

private:
    QByteArray m_oldPath;
};

} // namespace

// Punctuation such as ":" and "!" is dropped, while spaces, apostrophes, underscores and hyphens
// stay. A subject with nothing left becomes "email", 40 letters are cut to 32, and both kinds of
// slash go, so a subject can't name another folder.
TEST(AttachmentsNames, ProposedTextFileName) {
    struct Case {
        QString subject, name;
    } cases[] = {
        {"Re: Q3 plans!", "Re Q3 plans"},     {"?!:;.,", "email"}, {"", "email"}, {"it's a_b-c", "it's a_b-c"},
        {QString(40, 'x'), QString(32, 'x')}, {"a/b\\c", "abc"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Email_ProposedTextFileName(c.subject), c.name) << c.subject.toStdString();
}

TEST(AttachmentsNames, BoundaryHasThreeFourDigitNumbers) {
    platform::Random random(7);
    const QString boundary = Email_MakeBoundary(random);
    EXPECT_TRUE(QRegularExpression("^======Boundary=\\d{4}=\\d{4}=\\d{4}======$").match(boundary).hasMatch())
        << boundary.toStdString();
}

TEST_F(AttachmentsTest, OpeningAsksByProgramAndSender) {
    Person friendPerson;
    friendPerson.emailAddress = "friend@x.example";
    book.people.push_back(friendPerson);
    // One row per combination of sender and file. `received` is 1 for mail that came in and 0 for
    // mail written here, where the address book plays no part. An empty `boxStart` accepts any
    // text, since every string starts with the empty one.
    struct Case {
        const char* what;
        int received;
        QString sender;
        QString file;
        int answer; // to a question, 6 Yes 7 No
        bool opened;
        MessageIcon box; // None: no box
        QString boxStart;
    } cases[] = {
        {"stranger's program never opens", 1, "stranger@x.example", "tool.exe", 6, false, MessageIcon::Warning,
         "                tool.exe\n\nIs an executable file sent by someone not in your address book."},
        {"no dot is a program", 1, "stranger@x.example", "README", 6, false, MessageIcon::Warning, ""},
        {"stranger's document after Yes", 1, "stranger@x.example", "page.html", 6, true, MessageIcon::Question,
         "The person who sent you this file is not in your address book.\nAre you absolutely sure you want to open "
         "the file:\n\n          page.html\n\n"},
        {"stranger's document, No", 1, "stranger@x.example", "b.pdf", 7, false, MessageIcon::Question, ""},
        {"friend's program after Yes", 1, "FRIEND@x.example", "report.exe1", 6, true, MessageIcon::Question,
         "                report.exe1\n\nis an executable file and although it's been sent by someone in your"},
        {"own program, No", 1, "me@home.example", "run.bat", 7, false, MessageIcon::Question, ""},
        {"friend's document opens at once", 1, "friend@x.example", "c.pdf", 6, true, MessageIcon::None, ""},
        {"written program asks", 0, "me@home.example", "s.cmd", 6, true, MessageIcon::Question,
         "                s.cmd\n\nis an executable file. Are you absolutely sure you want\nto run it?"},
        {"written document opens", 0, "me@home.example", "d.txt", 6, true, MessageIcon::None, ""},
        // What this desktop launches counts as a program too.
        {"stranger's desktop entry never opens", 1, "stranger@x.example", "offer.desktop", 6, false,
         MessageIcon::Warning, "                offer.desktop\n\nIs an executable file sent by someone not in your"},
        {"friend's script, No", 1, "friend@x.example", "setup.SH", 7, false, MessageIcon::Question,
         "                setup.SH\n\nis an executable file and although"},
        {"friend's Python after Yes", 1, "friend@x.example", "tool.py", 6, true, MessageIcon::Question, ""},
        {"written AppImage asks", 0, "me@home.example", "app.AppImage", 6, true, MessageIcon::Question, ""},
        {"stranger's jar never opens", 1, "stranger@x.example", "game.jar", 6, false, MessageIcon::Warning, ""},
        {"stranger's installer never opens", 1, "stranger@x.example", "get.run", 6, false, MessageIcon::Warning, ""},
        {"a name merely holding a type is a document", 1, "friend@x.example", "notes.sh.txt", 6, true,
         MessageIcon::None, ""},
    };
    // All rows share one email and one recorder, so the attachments, the scripted answer and the
    // boxes are set afresh each time. A row that shows no box leaves its answer unused, and
    // assigning `answers` discards it before the next row.
    for (const auto& c : cases) {
        email.attachments.clear();
        email.received = c.received;
        email.senderAddress = c.sender;
        attach(c.file);
        answers = {c.answer};
        boxes.clear();
        EXPECT_EQ(Attachments_Open(email, 0, &book, "ME@home.example"), c.opened) << c.what;
        if (c.box == MessageIcon::None) {
            EXPECT_TRUE(boxes.isEmpty()) << c.what;
            continue;
        }
        // Stops the test here on a wrong count, because the checks below index the first box.
        ASSERT_EQ(boxes.size(), 1) << c.what;
        EXPECT_EQ(boxes[0].icon, c.box) << c.what;
        EXPECT_EQ(boxes[0].title, "Lumora Email");
        EXPECT_TRUE(boxes[0].text.startsWith(c.boxStart)) << c.what << ": " << boxes[0].text.toStdString();
    }
}

// The refusal tells the user where to find the program: the folder the received parts really are saved in.
TEST_F(AttachmentsTest, ARefusedProgramNamesTheFolderItWasSavedIn) {
    const QByteArray message = "From: stranger@x.example\r\n"
                               "Subject: a tool\r\n"
                               "MIME-Version: 1.0\r\n"
                               "Content-Type: multipart/mixed; boundary=\"b\"\r\n"
                               "\r\n"
                               "--b\r\n"
                               "Content-Type: text/plain\r\n"
                               "\r\n"
                               "hello\r\n"
                               "--b\r\n"
                               "Content-Type: application/octet-stream; name=\"tool.exe\"\r\n"
                               "Content-Disposition: attachment; filename=\"tool.exe\"\r\n"
                               "Content-Transfer-Encoding: base64\r\n"
                               "\r\n"
                               "TVpQAA==\r\n"
                               "--b--\r\n";
    Email received;
    std::unique_ptr<MimePart> root = test::FeedMessage(received, message, program);
    ASSERT_NE(root, nullptr);
    // Saves the parsed parts as files and lists them in `received`. Only after that is the email
    // marked as received, which puts the opening below under the rules for strangers.
    Filing_KeepAttachments(received, root.get(), nullptr);
    received.received = 1;
    // Looks the program up by name instead of assuming its position, as the list may hold other
    // parts. The -1 start makes the assertion after the loop fail before it could be used as an
    // index.
    int tool = -1;
    for (int i = 0; i < received.attachments.size(); ++i)
        if (received.attachments[i].fileName == "tool.exe")
            tool = i;
    ASSERT_GE(tool, 0);
    const QFileInfo saved(Attachments_FilePath(received.attachments[tool]));
    ASSERT_TRUE(saved.exists()) << saved.filePath().toStdString();

    EXPECT_FALSE(Attachments_Open(received, tool, &book, "me@home.example"));
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].icon, MessageIcon::Warning);
    // The expected folder name is taken from the path the file was really saved under, so the test
    // fails if the text names a folder other than the one in use.
    const QString named = QStringLiteral("go to the %1 folder").arg(saved.dir().dirName());
    EXPECT_TRUE(boxes[0].text.contains(named)) << boxes[0].text.toStdString();
}

// The sender is a stranger and the file a document, which would normally bring up a question. The
// single Information box shows that the missing file is noticed before anything is asked.
TEST_F(AttachmentsTest, AMissingFileIsReported) {
    attach("gone.pdf");
    QFile::remove(folder + "/gone.pdf");
    EXPECT_FALSE(Attachments_Open(email, 0, &book, "me@home.example"));
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].icon, MessageIcon::Information);
    EXPECT_TRUE(boxes[0].text.startsWith("Couldn't find that file. This may be because:\n\n- you deleted or moved"));
}

TEST_F(AttachmentsTest, SavingACopyReplacesTheTarget) {
    // The length is given because the data starts with a zero byte, at which a plain C string
    // would end: 2 control bytes and 7 letters make 9.
    attach("a.bin", QByteArray("\x00\x01payload", 9));
    const QString target = root() + "/copy.bin";
    // The old contents are longer than the 9 new bytes, so a copy that overwrote without
    // shortening the file would leave a tail and fail the comparison.
    writeBytes(target, "older and longer contents");
    ASSERT_TRUE(Attachments_Save(email, 0, target));
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("\x00\x01payload", 9));
    // Closed here because the same QFile is opened again below, and opening one that is already
    // open fails.
    f.close();

    // A copy that fails leaves the target as it was, without a word.
    QFile::remove(folder + "/a.bin");
    EXPECT_FALSE(Attachments_Save(email, 0, target));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("\x00\x01payload", 9));
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(AttachmentsTest, ASavedCopyHasNoExecuteBits) {
    attach("run.sh", "#!/bin/sh\n");
    // The source is executable too, so a copy that took over the permissions of its source would
    // fail as surely as one that kept those of the target.
    QFile::setPermissions(folder + "/run.sh", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString target = root() + "/run-copy.sh";
    // Replacing a program keeps none of its execute bits.
    writeBytes(target, "old");
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeGroup |
                                      QFile::ExeOther | QFile::ReadGroup);
    ASSERT_TRUE(Attachments_Save(email, 0, target));
    const QFileDevice::Permissions permissions = QFile::permissions(target);
    EXPECT_FALSE(permissions & (QFile::ExeOwner | QFile::ExeUser | QFile::ExeGroup | QFile::ExeOther));
    EXPECT_TRUE(permissions & QFile::ReadOwner);
    // A new copy has none either.
    const QString fresh = root() + "/fresh.sh";
    ASSERT_TRUE(Attachments_Save(email, 0, fresh));
    EXPECT_FALSE(QFile::permissions(fresh) & (QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther));
}

TEST_F(AttachmentsTest, AddingTheSameFileTwiceAttachesItOnce) {
    email.attachments.clear();
    writeBytes(folder + "/notes.txt", "12345");
    ASSERT_TRUE(Attachments_Add(email, folder + "/notes.txt"));
    // The second call also reports success, though the list stays at one entry: a file that is
    // already attached is not an error.
    ASSERT_TRUE(Attachments_Add(email, folder + "/notes.txt"));
    ASSERT_EQ(email.attachments.size(), 1);
    EXPECT_EQ(email.attachments[0].fileName, "notes.txt");
    EXPECT_EQ(email.attachments[0].folder, QString(folder).replace('/', '\\') + "\\");
    EXPECT_EQ(email.attachments[0].size, 5);
    // Turning the stored entry back into a path has to undo the backslash form and give exactly
    // the path that was added.
    EXPECT_EQ(Attachments_FilePath(email.attachments[0]), folder + "/notes.txt");

    // A file that can't be read returns false with one warning and leaves the list as it was.
    EXPECT_FALSE(Attachments_Add(email, folder + "/missing.txt"));
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].text, "Couldn't attach that file. Is it open in another application?\nIf so, close it down "
                             "there and try again.");
    EXPECT_EQ(boxes[0].icon, MessageIcon::Warning);
    EXPECT_EQ(email.attachments.size(), 1);
}
