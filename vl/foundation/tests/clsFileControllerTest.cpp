/*
 * Exercises a file controller against real files in a temporary folder: reading and writing whole
 * texts, filling and saving list widgets, and choosing paths through dialogs. Dialogs never wait
 * for a user. A test queues the answer first, makes the call, then inspects what DialogSeam
 * recorded, and the fixture checks at the end that no answer is left over. The controllers share
 * one progress window, reachable through frmFileController::loaded(), so many tests also check
 * whether it is still loaded after a call.
 */
#include "vl/foundation/clsFileController.h"

#include "platform/Cp1252.h"
#include "platform/ui/DialogSeam.h"
#include "platform/ui/Forms.h"
#include "tests/support/OrvelTest.h"
#include "vl/foundation/modGlobals.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QTimer>
#include <QWidget>

#include <memory>

using namespace vl;
using namespace platform;
using namespace platform::ui;

namespace {

class clsFileControllerTest : public orvel::test::OrvelTest {
protected:
    // The base class prepares first, then the dialog record is emptied, so counts such as
    // shown().size() start from zero in each test.
    void SetUp() override {
        OrvelTest::SetUp();
        DialogSeam::reset();
    }
    // The checks read the dialog state before reset() starts it afresh. They are EXPECTs, so a
    // failure still lets reset() and the base TearDown() run. A queued answer that no dialog took
    // fails the test here, which is how a warning that never appeared is noticed even without
    // expectWarning(). The pointer check catches a call that returns with a busy cursor still set.
    void TearDown() override {
        EXPECT_TRUE(DialogSeam::unexpected().isEmpty()) << DialogSeam::unexpected().join("; ").toStdString();
        EXPECT_EQ(DialogSeam::pendingAnswers(), 0);
        EXPECT_EQ(mousePointer(), int(vbDefault));
        DialogSeam::reset();
        OrvelTest::TearDown();
    }

    static QStringList entries(const QListWidget& list) {
        QStringList out;
        for (int i = 0; i < list.count(); ++i)
            out << list.item(i)->text();
        return out;
    }

    // Looks only at the most recent dialog, so call it directly after the action under test. The
    // message wording is left open and must merely not be empty; title and icon are fixed.
    void expectWarning(const QString& title) {
        const ShownDialog shown = DialogSeam::lastShown();
        EXPECT_EQ(shown.kind, DialogKind::MessageBox);
        EXPECT_EQ(shown.title, title);
        EXPECT_EQ(shown.icon, MsgBoxIcon::Exclamation);
        EXPECT_FALSE(shown.text.isEmpty());
    }
};

// ---- Whole text files ----------------------------------------------------------------------------

TEST_F(clsFileControllerTest, OpenTextFileReadsEveryByteUnchanged) {
    // All 256 byte values plus 12 more with mixed line ends: 268 bytes must give 268 characters. A
    // text-mode read that folds "\r\n" into "\n" would come out shorter.
    QByteArray bytes;
    for (int b = 0; b < 256; ++b)
        bytes.append(char(b));
    bytes.append("\r\nlast\n\rline");
    const QString path = writeFile("all.bin", bytes);
    clsFileController files;
    const QString text = files.openTextFile(path);
    EXPECT_EQ(text.size(), bytes.size());
    EXPECT_EQ(text, platform::cp1252::decode(bytes));
    // The zero byte comes first, so treating the data as a C string would give an empty text.
    EXPECT_EQ(text.at(0), QChar(0));
    EXPECT_EQ(text.at(0x80), QChar(0x20AC)); // the euro sign of Windows-1252
    EXPECT_TRUE(DialogSeam::shown().isEmpty());
}

TEST_F(clsFileControllerTest, OpenTextFileOfNoFileIsEmptyAndSilent) {
    clsFileController files;
    EXPECT_EQ(files.openTextFile(tempPath("missing.txt")), "");
    EXPECT_EQ(files.openTextFile(""), "");
    EXPECT_TRUE(DialogSeam::shown().isEmpty());
}

TEST_F(clsFileControllerTest, OpenTextFileThatCannotBeReadWarns) {
    // A folder under the file's name exists but cannot be read as a file. That separates this case
    // from a missing file, which stays silent.
    QDir().mkpath(tempPath("folder.txt"));
    DialogSeam::queueButton(vbOK);
    clsFileController files;
    EXPECT_EQ(files.openTextFile(tempPath("folder.txt")), "");
    expectWarning("Open File");
}

TEST_F(clsFileControllerTest, SaveTextFileWritesTheTextAndOneLineEnd) {
    // The line end is added without looking at the text: empty text gives a two-byte file, and
    // "a\r\nb\r\n" ends up with two line ends.
    const struct {
        QString text;
        QByteArray bytes;
    } cases[] = {
        {"", "\r\n"},
        {"one line", "one line\r\n"},
        {"a\r\nb\r\n", "a\r\nb\r\n\r\n"},
        {QString::fromUtf8("caf\u00e9 \u20ac \u4e2d"), "caf\xc3\xa9 \xe2\x82\xac \xe4\xb8\xad\r\n"}, // UTF-8
    };
    clsFileController files;
    for (const auto& c : cases) {
        // Every case writes to the same path, so from the second one on the save also replaces an
        // existing file.
        const QString path = tempPath("out.txt");
        files.saveTextFile(path, c.text);
        EXPECT_EQ(readFile(path), c.bytes) << c.text.toStdString();
    }
    EXPECT_TRUE(DialogSeam::shown().isEmpty());
}

TEST_F(clsFileControllerTest, SaveTextFileReplacesALongerFile) {
    // 5000 old bytes against 7 new ones: without truncation the tail of "x" characters would
    // remain.
    const QString path = writeFile("report.htm", QByteArray(5000, 'x'));
    clsFileController files;
    files.saveTextFile(path, "short");
    EXPECT_EQ(readFile(path), "short\r\n");
}

TEST_F(clsFileControllerTest, SaveTextFileWithoutANameDoesNothing) {
    // An empty name could end up as something in the current folder, so its listing is compared
    // before and after.
    const QStringList before = QDir::current().entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    clsFileController files;
    // Asking for the question changes nothing here: the empty name ends the call before any
    // dialog.
    files.saveTextFile("", "text", true);
    EXPECT_EQ(QDir::current().entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    EXPECT_TRUE(DialogSeam::shown().isEmpty());
}

TEST_F(clsFileControllerTest, SaveTextFileAsksBeforeReplacingOnlyWhenTold) {
    const QString path = writeFile("page.htm", "old");
    clsFileController files;

    // Answering No must leave the old bytes untouched, so the question has to come before the file
    // is opened for writing.
    DialogSeam::queueButton(vbNo);
    files.saveTextFile(path, "new", true);
    EXPECT_EQ(readFile(path), "old");
    ASSERT_EQ(DialogSeam::shown().size(), 1);
    const ShownDialog asked = DialogSeam::lastShown();
    EXPECT_EQ(asked.text, "The file " + path + " already exists, do you want to replace it?");
    EXPECT_EQ(asked.title, "Save File");
    EXPECT_EQ(asked.icon, MsgBoxIcon::Question);
    EXPECT_EQ(asked.buttons, QList<int>({vbYes, vbNo}));

    DialogSeam::queueButton(vbYes);
    files.saveTextFile(path, "new", true);
    EXPECT_EQ(readFile(path), "new\r\n");

    files.saveTextFile(path, "newer", false);
    EXPECT_EQ(readFile(path), "newer\r\n");
    files.saveTextFile(tempPath("fresh.htm"), "fresh", true); // no file yet: no question
    EXPECT_EQ(readFile(tempPath("fresh.htm")), "fresh\r\n");
    // Four saves, two questions: only the saves that passed true and met an existing file asked.
    EXPECT_EQ(DialogSeam::shown().size(), 2);
}

TEST_F(clsFileControllerTest, SaveTextFileThatCannotBeWrittenWarnsAndLeavesNoFile) {
    clsFileController files;
    DialogSeam::queueButton(vbOK);
    files.saveTextFile(tempPath("no/such/folder/out.txt"), "text");
    expectWarning("Save File");
    // Missing parent folders are not created on the way to the failure.
    EXPECT_FALSE(QFileInfo::exists(tempPath("no")));

    // A folder in the file's place stays a folder with its content.
    writeFile("taken/inner.txt", "kept");
    DialogSeam::queueButton(vbOK);
    files.saveTextFile(tempPath("taken"), "text");
    expectWarning("Save File");
    EXPECT_EQ(readFile(tempPath("taken/inner.txt")), "kept");
    // Lists plain files only, so the folder "taken" does not count. Anything found would be a
    // leftover of one of the failed saves.
    EXPECT_EQ(QDir(tempPath()).entryList(QDir::Files), QStringList());
}

// ---- List files ----------------------------------------------------------------------------------

TEST_F(clsFileControllerTest, OpenListFileStopsAfter32001Entries) {
    // 40000 lines are well past the limit, so the count of 32001 comes from the cap and not from
    // the end of the file.
    QByteArray bytes;
    for (int i = 1; i <= 40000; ++i)
        bytes += "http://site" + QByteArray::number(i) + ".example.com/\r\n";
    const QString path = writeFile("urls.txt", bytes);
    QListWidget list;
    // Disabled beforehand so that the later check proves the load enables the list itself.
    list.setEnabled(false);
    clsFileController files;
    files.openListFile(path, &list);
    // An ASSERT, because item(32000) returns null on a shorter list and the lines below
    // dereference it.
    ASSERT_EQ(list.count(), 32001);
    EXPECT_EQ(list.item(0)->text(), "http://site1.example.com/");
    EXPECT_EQ(list.item(32000)->text(), "http://site32001.example.com/");
    EXPECT_TRUE(list.isEnabled());
    EXPECT_EQ(frmFileController::loaded(), nullptr);
}

TEST_F(clsFileControllerTest, OpenListFileCountsTheEntriesAlreadyListed) {
    QListWidget list;
    // The cap applies to the widget's total, not to the lines read: 31999 old entries leave room
    // for 2 of the 5 lines, giving 32001.
    for (int i = 0; i < 31999; ++i)
        list.addItem(QStringLiteral("old"));
    clsFileController files;
    files.openListFile(writeFile("five.txt", "1\r\n2\r\n3\r\n4\r\n5\r\n"), &list);
    ASSERT_EQ(list.count(), 32001);
    EXPECT_EQ(list.item(31999)->text(), "1");
    EXPECT_EQ(list.item(32000)->text(), "2");
}

TEST_F(clsFileControllerTest, OpenListFileTakesOneEntryPerLine) {
    // Commas and spaces do not split a line, a bare "\n" ends one, a blank line in the middle is
    // an entry, and a final line end adds none. The byte E9 alone is not valid UTF-8 yet still
    // loads as é, while the save test below reads a UTF-8 euro sign back, so the loader has to
    // cope with both.
    const struct {
        QByteArray bytes;
        QStringList entries;
    } cases[] = {
        {"a,b,c\r\nd e\r\n", {"a,b,c", "d e"}},
        {"lf\nonly\n", {"lf", "only"}},
        {"no final line end", {"no final line end"}},
        {"first\r\n\r\nthird", {"first", "", "third"}},
        {"caf\xe9\r\n", {QString::fromUtf8("caf\u00e9")}},
        {"", {}},
    };
    clsFileController files;
    for (const auto& c : cases) {
        // A new list for each case, since loading appends to what is already there.
        QListWidget list;
        files.openListFile(writeFile("list.txt", c.bytes), &list);
        EXPECT_EQ(entries(list), c.entries) << c.bytes.toStdString();
    }
}

TEST_F(clsFileControllerTest, OpenListFileShowsItsProgressWhileItReads) {
    const QByteArray bytes = "one\r\ntwo\r\n";
    const QString path = writeFile("list.txt", bytes);
    QString label;
    // Starting values that cannot pass: if the timer never fires during the load, the checks below
    // fail.
    int maximum = -1;
    bool visible = false;
    // Runs in the one round of pending events right after the progress window shows.
    QTimer::singleShot(0, [&] {
        // The timer fires only when events are processed, so this runs inside openListFile(). It
        // copies the values out because the window is gone once that call returns.
        if (frmFileController* window = frmFileController::loaded()) {
            visible = window->isVisible();
            label = window->lblTitle->text();
            maximum = window->ProgressBar1->maximum();
        }
    });
    QListWidget list;
    clsFileController files;
    files.openListFile(path, &list);
    EXPECT_TRUE(visible);
    EXPECT_EQ(label, "Please wait for loading file ......");
    // The bar is scaled in bytes, not lines: 10 for these two entries.
    EXPECT_EQ(maximum, bytes.size());
    EXPECT_EQ(frmFileController::loaded(), nullptr);
}

// The list's window closes while the progress window shows (a handler already waiting runs then): the
// load stops with nothing left to fill, the save still writes the list as it was asked to.
TEST_F(clsFileControllerTest, TheListsWindowClosingWhileTheProgressShowsIsNoFault) {
    const QString path = writeFile("list.txt", "a\r\nb\r\n");
    // Open must go first: the save overwrites the same file with other entries.
    for (const bool save : {false, true}) {
        SCOPED_TRACE(save ? "save" : "open");
        // The list is a child of owner, so resetting owner deletes it as well, and the raw pointer
        // must not be used after the call.
        auto owner = std::make_unique<QWidget>();
        auto* list = new QListWidget(owner.get());
        if (save)
            list->addItems({"one", "two"});
        QTimer::singleShot(0, [&] { owner.reset(); });
        clsFileController files;
        if (save)
            files.saveListFile(path, list);
        else
            files.openListFile(path, list);
        // Proves the handler ran during the call; otherwise the round would pass without testing
        // anything.
        EXPECT_FALSE(owner) << "the window closed meanwhile";
        EXPECT_EQ(frmFileController::loaded(), nullptr);
        EXPECT_EQ(readFile(path), save ? "one\r\ntwo\r\n" : "a\r\nb\r\n");
    }
    EXPECT_TRUE(DialogSeam::shown().isEmpty());
}

TEST_F(clsFileControllerTest, OpenListFileOfNoFileIsSilent) {
    QListWidget list;
    list.addItem("kept");
    // Even when there is no file to read, the list comes back enabled and keeps its entries.
    list.setEnabled(false);
    clsFileController files;
    files.openListFile(tempPath("missing.txt"), &list);
    EXPECT_EQ(entries(list), QStringList{"kept"});
    EXPECT_TRUE(list.isEnabled());
    EXPECT_TRUE(DialogSeam::shown().isEmpty());
    ASSERT_NE(frmFileController::loaded(), nullptr); // loaded by the controller, never shown
    EXPECT_FALSE(frmFileController::loaded()->isVisible());
}

TEST_F(clsFileControllerTest, SaveListFileReplacesTheWholeFile) {
    const QString path = writeFile("list.txt", QByteArray(4096, 'z'));
    QListWidget list;
    // The comma gets no quoting and the empty entry becomes a blank line, which the loader turns
    // back into an empty entry.
    list.addItems({"http://a.example.com/", "b, with comma", "", QString::fromUtf8("\u20ac")});
    clsFileController files;
    files.saveListFile(path, &list);
    EXPECT_EQ(readFile(path), "http://a.example.com/\r\nb, with comma\r\n\r\n\xe2\x82\xac\r\n");
    EXPECT_EQ(frmFileController::loaded(), nullptr);

    // Written and read back, the list is the same.
    QListWidget again;
    files.openListFile(path, &again);
    EXPECT_EQ(entries(again), entries(list));

    QListWidget empty;
    // No entries give a file of zero bytes, unlike saveTextFile(), which adds a line end even to
    // empty text.
    files.saveListFile(path, &empty);
    EXPECT_EQ(readFile(path), "");
    EXPECT_TRUE(DialogSeam::shown().isEmpty());
}

TEST_F(clsFileControllerTest, SaveListFileThatCannotBeWrittenWarns) {
    QListWidget list;
    list.addItem("entry");
    clsFileController files;
    DialogSeam::queueButton(vbOK);
    files.saveListFile(tempPath("missing/list.txt"), &list);
    expectWarning("Save List File");
    EXPECT_FALSE(QFileInfo::exists(tempPath("missing")));
    // The progress window is unloaded on the failing path too.
    EXPECT_EQ(frmFileController::loaded(), nullptr);
}

// ---- Dialogs -------------------------------------------------------------------------------------

TEST_F(clsFileControllerTest, GetFileNameGivesEachDialogItsFlagsTitleAndFolder) {
    const QString programFolder = ProgramFolder();
    const QString existing = writeFile("root/vl/urls.txt", "x");
    const QString filter = "Text files (*.txt)|*.txt|All files (*.*)|*.*";
    // Type 0 opens and type 1 saves. An empty caption falls back to a title that depends on the
    // type; a given caption replaces the title and leaves the flags alone.
    const struct {
        int type;
        QString caption;
        DialogAnswer answer;
        DialogKind kind;
        int flags;
        QString title;
    } cases[] = {
        {0, "", DialogAnswer::openFile(existing), DialogKind::OpenFile, 0x81004, "Open File"},
        {1, "", DialogAnswer::saveFile(tempPath("new.txt")), DialogKind::SaveFile, 0x80006, "Save File"},
        {1, "Save selected engines to File.", DialogAnswer::saveFile(tempPath("e.txt")), DialogKind::SaveFile, 0x80006,
         "Save selected engines to File."},
    };
    clsFileController files;
    for (const auto& c : cases) {
        DialogSeam::queue(c.answer);
        // The folder is passed by reference: empty on entry, it is filled with the program folder,
        // which the dialog also starts in.
        QString folder;
        const QString chosen = files.GetFileName(c.type, filter, nullptr, folder, "name.txt", "txt", 2, c.caption);
        EXPECT_EQ(chosen, c.answer.text);
        EXPECT_EQ(folder, programFolder) << "an empty initial folder is handed back";
        const ShownDialog shown = DialogSeam::lastShown();
        EXPECT_EQ(shown.kind, c.kind);
        EXPECT_EQ(shown.flags, c.flags);
        EXPECT_EQ(shown.title, c.title);
        EXPECT_EQ(shown.folder, programFolder);
        EXPECT_EQ(shown.filterIndex, 2);
        EXPECT_EQ(shown.defaultText, "name.txt");
        EXPECT_EQ(shown.defaultExtension, "txt");
        // The filter string alternates description and pattern, separated by "|". Only the
        // descriptions remain as names, with "*.*" turned into "*".
        EXPECT_EQ(shown.nameFilters, QStringList({"Text files (*.txt)", "All files (*)"}));
    }
}

TEST_F(clsFileControllerTest, GetFileNameKeepsAGivenFolderAndReturnsEmptyOnCancelOrAnotherType) {
    clsFileController files;
    QString folder = tempPath();
    DialogSeam::queueCancel(DialogKind::OpenFile);
    EXPECT_EQ(files.GetFileName(0, "All|*.*", nullptr, folder, "", "", 0, ""), "");
    EXPECT_EQ(folder, tempPath());
    EXPECT_EQ(DialogSeam::lastShown().folder, tempPath());

    // No answer is queued for this call, and the count stays at 1 from the cancelled dialog above.
    EXPECT_EQ(files.GetFileName(2, "All|*.*", nullptr, folder, "", "", 1, ""), "");
    EXPECT_EQ(DialogSeam::shown().size(), 1) << "type 2 shows no dialog";
}

TEST_F(clsFileControllerTest, GetFileNameXUsesTheProgressWindowsDialog) {
    clsFileController files;
    ASSERT_NE(frmFileController::loaded(), nullptr);
    const QString filter = "Text files (*.txt)|*.txt|HTML|*.htm|All files (*.*)|*.*";

    // The 2 is the filter the simulated user picks. The dialog opens with filter 3 and the
    // variable comes back as 2.
    DialogSeam::queue(DialogAnswer::saveFile(tempPath("out.htm"), 2));
    int filterIndex = 3;
    EXPECT_EQ(files.GetFileNameX(1, filter, "out.htm", filterIndex), tempPath("out.htm"));
    EXPECT_EQ(filterIndex, 2);
    ShownDialog shown = DialogSeam::lastShown();
    EXPECT_EQ(shown.kind, DialogKind::SaveFile);
    EXPECT_EQ(shown.folder, ProgramFolder());
    EXPECT_EQ(shown.filterIndex, 3);
    EXPECT_EQ(shown.defaultText, "out.htm");
    EXPECT_EQ(frmFileController::loaded(), nullptr) << "the window is unloaded after the dialog";

    const QString existing = writeFile("in.txt", "x");
    DialogSeam::queue(DialogAnswer::openFile(existing));
    filterIndex = 1;
    // The previous call unloaded the window, so this one works only if the controller loads it
    // again. The suggested name is dropped when opening.
    EXPECT_EQ(files.GetFileNameX(0, filter, "ignored.txt", filterIndex), existing);
    EXPECT_EQ(DialogSeam::lastShown().defaultText, "");

    DialogSeam::queueCancel(DialogKind::OpenFile);
    EXPECT_EQ(files.GetFileNameX(0, filter, "", filterIndex), "");
    EXPECT_EQ(frmFileController::loaded(), nullptr);
}

TEST_F(clsFileControllerTest, SelectFold) {
    clsFileController files;
    QDir().mkpath(tempPath("site"));
    DialogSeam::queue(DialogAnswer::folderChosen(tempPath("site")));
    EXPECT_EQ(files.SelectFold(nullptr, "Select Folder"), tempPath("site"));
    EXPECT_EQ(DialogSeam::lastShown().kind, DialogKind::Folder);
    EXPECT_EQ(DialogSeam::lastShown().text, "Select Folder");

    DialogSeam::queueCancel(DialogKind::Folder);
    EXPECT_EQ(files.SelectFold(nullptr, "Select a folder."), "");
}

// ---- The shared progress window -------------------------------------------------------------------

TEST_F(clsFileControllerTest, TheProgressWindowFollowsTheNewestControllerAndGoesWithAny) {
    EXPECT_EQ(frmFileController::loaded(), nullptr);
    // Held by pointer so that the test decides which controller goes first.
    auto first = std::make_unique<clsFileController>();
    frmFileController* window = frmFileController::loaded();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->controller(), first.get());
    EXPECT_EQ(window->windowTitle(), "Open/Save File");
    EXPECT_EQ(window->lblTitle->text(), "Please wait while process file ...");
    EXPECT_FALSE(window->isVisible());

    auto second = std::make_unique<clsFileController>();
    // The second controller takes over the existing window instead of creating another.
    ASSERT_EQ(frmFileController::loaded(), window);
    EXPECT_EQ(window->controller(), second.get());

    // The window now points at the second controller, yet destroying the first still unloads it.
    // Code must not assume the window lives as long as its own controller.
    first.reset();
    EXPECT_EQ(frmFileController::loaded(), nullptr);

    // The survivor loads the window again when it needs it.
    QListWidget list;
    list.addItem("x");
    second->saveListFile(tempPath("x.txt"), &list);
    EXPECT_EQ(readFile(tempPath("x.txt")), "x\r\n");
    second.reset();
    EXPECT_EQ(frmFileController::loaded(), nullptr);
}

} // namespace
