/*
 * Drives the folders dialog against real files in an account folder and checks three things after
 * each step: the widgets, the lists in the running client, and what is on disk. The fixture writes
 * folders, people and one email, starts the window on them, then opens the dialog on the client's
 * own lists, so edits reach those lists directly. An edited name is taken over when the user
 * leaves the folder, by OK, New or a click on another row, and a rename also moves the mailbox
 * file. Message boxes are answered from a queue that must be filled before the step that raises
 * them.
 */
#include "lumora/windows/FoldersDialog.h"

#include "lumora/windows/Dialogs.h"

#include "lumora/engine/MailboxView.h"
#include "lumora/windows/tests/ListDialogFixture.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace lumora {
namespace {

using test::DialogSeam;

// Indexes and ids must be kept apart here. currentFolder() and folders[n] go by position, while
// dismissFolderId holds an id. At the start the two agree (Friends is index 5 with id 5), but a
// deletion shifts the positions and leaves the ids alone.
class FoldersDialogTest : public test::ListDialogTest {
protected:
    // Friends (id 5) with one email, Work (id 6); Ann and Bo dismissed to Friends, Cy and Di to Done.
    void SetUp() override {
        // The order matters: the folders, book and email have to be on disk before start(),
        // because the window loads them from there. ASSERT_NO_FATAL_FAILURE is needed around the
        // helpers, since a failed ASSERT inside one only returns from that helper and the set-up
        // would otherwise go on.
        ListDialogTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(writeFolders({"Friends", "Work"}));
        ASSERT_NO_FATAL_FAILURE(writeBook({{"Ann Lee", 5}, {"Bo Ray", 5}, {"Cy Doe", 4}, {"Di Fox", 4}}));
        ASSERT_NO_FATAL_FAILURE(storeEmail("Friends", "Hello friends"));
        ASSERT_NO_FATAL_FAILURE(start());
        dialog = open();
        dialog->show();
    }
    // The dialog on the window's account, as the window opens it.
    std::unique_ptr<FoldersDialog> open() const {
        // The dialog gets references to the client's folders and address book, so it must not
        // outlive the window's client. The pictures pointer is null when the window has no
        // graphics.
        MailClient& mail = window->client();
        return std::make_unique<FoldersDialog>(window.get(), *mail.folders(), *mail.addressBook(), mail.mailboxView(),
                                               window->programFolder(), mail.userSettings().accountFolder,
                                               window->graphics() ? &window->graphics()->pictures : nullptr);
    }
    void TearDown() override {
        // The dialog goes before the base class tears down, because it works on references into
        // the window's client. Tests that restart the window reset the dialog first for the same
        // reason.
        dialog.reset();
        ListDialogTest::TearDown();
    }

    // Gives the user folders in memory as "name|stem", where the stem is the mailbox file's name
    // without ".box". The first five entries are the built-in folders and are skipped, so item 0
    // of the result is folder index 5.
    QStringList folderNames() const {
        QStringList out;
        for (const Folder& f : window->client().folders()->folders)
            out << f.name + "|" + f.stem;
        return out.mid(5);
    }
    // Loads the list afresh from disk, so a test can tell what was written from what has only
    // changed in memory. All folders are kept here, which puts the first user folder at index 5
    // and makes the count five more than folderNames() gives.
    FolderList savedFolders() const {
        FolderList list;
        Folders_Load(list, program, "Main");
        return list;
    }
    // Takes the position in the book, not a person's id: 0 is Ann, 1 Bo, 2 Cy and 3 Di, as SetUp
    // wrote them. The answer is a folder id read back from the file.
    std::int32_t savedDismissal(int person) const {
        std::unique_ptr<AddressBook> book;
        AddressBook_Load(book, program, "Main");
        return book->people[std::size_t(person)].dismissFolderId;
    }

    std::unique_ptr<FoldersDialog> dialog;
};

TEST_F(FoldersDialogTest, OpensOnTheFirstUserFolderWithItsPeople) {
    EXPECT_EQ(dialog->windowTitle(), "Folders");
    // Centred on the main window.
    const QPoint offset = dialog->frameGeometry().center() - window->frameGeometry().center();
    // A small distance is allowed because the centre of a frame with an even width or height falls
    // between two pixels and is rounded.
    EXPECT_LE(offset.manhattanLength(), 2) << offset.x() << "," << offset.y();
    EXPECT_EQ(rows(dialog->folderList()), (QStringList{"Friends", "Work"}));
    EXPECT_EQ(dialog->currentFolder(), 5);
    EXPECT_EQ(dialog->nameEdit()->text(), "Friends");
    EXPECT_EQ(dialog->nameEdit()->maxLength(), 255);
    EXPECT_EQ(rows(dialog->donePeopleList()), (QStringList{"Cy Doe", "Di Fox"}));
    EXPECT_EQ(rows(dialog->folderPeopleList()), (QStringList{"Ann Lee", "Bo Ray"}));
    QStringList labels;
    for (const QLabel* label : dialog->findChildren<QLabel*>())
        labels << label->text();
    EXPECT_TRUE(labels.contains("Folder name"));
    EXPECT_TRUE(labels.contains("People assigned to be dismissed to folder 'Done'"));
    EXPECT_TRUE(labels.contains("People assigned to be dismissed to this folder"));
    // The buttons are looked up by object name, so renaming one of these objects in the dialog
    // breaks the test even if the button looks the same.
    for (const char* name : {"cmdNew", "cmdDelete", "cmdAdd", "cmdRemove", "cmdOK", "cmdCancel"})
        EXPECT_TRUE(dialog->findChild<QPushButton*>(name)) << name;
}

TEST_F(FoldersDialogTest, RenamingMovesTheMailboxFileAndKeepsItsMail) {
    // The bytes are kept before the rename so that the moved file can be compared whole. "Old
    // pals!" gives the stem "Old pals": the exclamation mark stays in the shown name but is left
    // out of the file name. The id stays 5, so people dismissed to the folder still point to it.
    const QByteArray box = readFile(accountFile("Friends.box"));
    ASSERT_FALSE(box.isEmpty());
    dialog->nameEdit()->setText("Old pals!");
    dialog->cmdOK_Click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_FALSE(QFile::exists(accountFile("Friends.box")));
    EXPECT_EQ(readFile(accountFile("Old pals.box")), box);
    EXPECT_EQ(folderNames(), (QStringList{"Old pals!|Old pals", "Work|Work"}));
    const FolderList saved = savedFolders();
    EXPECT_EQ(saved.folders[5].name, "Old pals!");
    EXPECT_EQ(saved.folders[5].id, 5);

    // The renamed folder opens with its email.
    Mailbox_OpenFolder(window->client().mailboxView(), 5);
    ASSERT_EQ(window->client().mailbox()->count(), 1);
    EXPECT_EQ(window->client().mailbox()->icons[0].subject(), "Hello friends");
}

TEST_F(FoldersDialogTest, TheCommandsEntryOpensItModallyAndEnterConfirms) {
    // The fixture's dialog is closed first, since runFoldersDialog() makes its own. The call
    // blocks until that dialog closes, so the steps to run inside it have to be registered with
    // whenShown() beforehand. It returns 1 when confirmed and 0 when left with Escape.
    dialog.reset();
    whenShown<FoldersDialog>([](FoldersDialog* d) {
        d->nameEdit()->selectAll();
        QTest::keyClicks(d->nameEdit(), "Mates");
        QTest::keyClick(d->nameEdit(), Qt::Key_Return);
    });
    EXPECT_EQ(runFoldersDialog(*window), 1);
    EXPECT_TRUE(QFile::exists(accountFile("Mates.box")));
    EXPECT_EQ(savedFolders().folders[5].name, "Mates");
    whenShown<FoldersDialog>([](FoldersDialog* d) { QTest::keyClick(d, Qt::Key_Escape); });
    EXPECT_EQ(runFoldersDialog(*window), 0);
}

TEST_F(FoldersDialogTest, ARenameByClickingAnotherFolderMovesTheFileAndWritesTheListAtOnce) {
    dialog->nameEdit()->setText("Pals");
    // The click does two things in order: it takes over the pending name "Pals" for folder 5,
    // moving the file and saving the list, and only then shows Work. No OK is pressed, yet the new
    // name is already on disk.
    clickRow(dialog->folderList(), "Work");
    EXPECT_TRUE(QFile::exists(accountFile("Pals.box")));
    EXPECT_EQ(savedFolders().folders[5].name, "Pals");
    EXPECT_EQ(dialog->currentFolder(), 6);
    EXPECT_EQ(dialog->nameEdit()->text(), "Work");
    EXPECT_EQ(selectedRows(dialog->folderList()), QStringList{"Work"});
    // Renamed before "New...", the folder keeps its mail under its new name before the new one comes.
    dialog->nameEdit()->setText("Job");
    dialog->cmdNew_Click();
    EXPECT_FALSE(QFile::exists(accountFile("Work.box")));
    EXPECT_EQ(folderNames(), (QStringList{"Pals|Pals", "Job|Job", "A new folder|A new folder"}));
    // Seven is the five built-in folders plus Pals and Job. Memory holds eight by now, so the list
    // on disk dates from the rename and not from the addition.
    EXPECT_EQ(savedFolders().count(), 7); // written before the new folder came
}

TEST_F(FoldersDialogTest, ClashingNamesAreRefusedAndTheEditFallsBack) {
    // Names clash by what is left for the file, not by how they look: "work" differs from "Work"
    // only in case, and "Work." and "W!ork" only in punctuation. An empty or blank name is refused
    // with the same message.
    const struct { const char* name; } cases[] = {{"work"}, {"Work."}, {"W!ork"}, {""}, {"  "}};
    for (const auto& c : cases) {
        // The seam is reset in each round so that boxTexts() holds just the box of this case;
        // otherwise the texts would add up and the comparison with a single one would fail from
        // the second case on.
        DialogSeam::reset();
        DialogSeam::queueButton(platform::vbOK);
        dialog->nameEdit()->setText(c.name);
        dialog->cmdOK_Click();
        EXPECT_EQ(boxTexts(), QStringList{"There is already a folder with that name"}) << c.name;
        EXPECT_EQ(DialogSeam::lastShown().title, window->windowTitle());
        EXPECT_EQ(dialog->nameEdit()->text(), "Friends") << c.name;
        EXPECT_TRUE(dialog->isVisible()) << c.name;
    }
    // A refused rename by a click keeps the folder current and selected.
    DialogSeam::reset();
    DialogSeam::queueButton(platform::vbOK);
    dialog->nameEdit()->setText("WORK");
    // The click asks for Work while the edit holds a name that Work already has. The refusal must
    // also undo the list's own move of the selection, or the highlighted row and the folder being
    // edited would differ.
    clickRow(dialog->folderList(), "Work");
    EXPECT_EQ(boxTexts(), QStringList{"There is already a folder with that name"});
    EXPECT_EQ(dialog->currentFolder(), 5);
    EXPECT_EQ(selectedRows(dialog->folderList()), QStringList{"Friends"});
    EXPECT_TRUE(QFile::exists(accountFile("Friends.box")));
}

TEST_F(FoldersDialogTest, AMoveThatWouldOverwriteAFileIsReportedAndTheFolderKeepsItsFile) {
    // A file left under the new name: it is not written over, and the folder goes on naming its own.
    {
        QFile stray(accountFile("Pals.box"));
        ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
        stray.write("someone else's");
    }
    const QByteArray box = readFile(accountFile("Friends.box"));
    // No folder is called Pals, so the name check passes and the failure comes from moving the
    // file. Name and stem must then both stay "Friends": a list that named the new file would show
    // someone else's data as this folder's mail.
    DialogSeam::queueButton(platform::vbOK);
    dialog->nameEdit()->setText("Pals");
    dialog->cmdOK_Click();
    ASSERT_EQ(boxTexts().size(), 1);
    EXPECT_TRUE(boxTexts()[0].startsWith("Couldn't rename the mailbox file\n"));
    EXPECT_EQ(DialogSeam::lastShown().icon, platform::ui::MsgBoxIcon::Exclamation);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->nameEdit()->text(), "Friends");
    EXPECT_EQ(folderNames().first(), "Friends|Friends");
    EXPECT_EQ(readFile(accountFile("Friends.box")), box);
    EXPECT_EQ(readFile(accountFile("Pals.box")), "someone else's");
}

TEST_F(FoldersDialogTest, ARenameOfAFolderWithoutMailNeedsNoFile) {
    // No email was stored for Work, so there may be no mailbox file to move. The rename has to
    // succeed without a message and must not make an empty "Job.box" either.
    clickRow(dialog->folderList(), "Work");
    dialog->nameEdit()->setText("Job");
    dialog->cmdOK_Click();
    EXPECT_TRUE(boxTexts().isEmpty());
    EXPECT_EQ(folderNames().last(), "Job|Job");
    EXPECT_FALSE(QFile::exists(accountFile("Job.box")));
}

TEST_F(FoldersDialogTest, DeletingAFolderSendsItsPeopleToDone) {
    // The deletion takes the file, the folder and the references to it together. Ann and Bo had
    // dismissal id 5, which would name no folder afterwards, so both are set to Done.
    DialogSeam::queueButton(platform::vbYes);
    dialog->cmdDelete_Click();
    EXPECT_EQ(boxTexts(), QStringList{"Are you sure you want to delete the folder 'Friends' ?"});
    EXPECT_EQ(DialogSeam::lastShown().icon, platform::ui::MsgBoxIcon::Question);
    EXPECT_FALSE(QFile::exists(accountFile("Friends.box")));
    EXPECT_EQ(folderNames(), QStringList{"Work|Work"});
    EXPECT_EQ(window->client().addressBook()->people[0].dismissFolderId, kDoneFolder);
    EXPECT_EQ(window->client().addressBook()->people[1].dismissFolderId, kDoneFolder);
    // The row that took the deleted one's place is shown.
    EXPECT_EQ(dialog->currentFolder(), 5);
    EXPECT_EQ(dialog->nameEdit()->text(), "Work");
    EXPECT_EQ(rows(dialog->donePeopleList()), (QStringList{"Ann Lee", "Bo Ray", "Cy Doe", "Di Fox"}));
    dialog->cmdOK_Click();
    EXPECT_EQ(savedDismissal(0), kDoneFolder);
    // Five built-in folders and Work are left.
    EXPECT_EQ(savedFolders().count(), 6);
}

TEST_F(FoldersDialogTest, NoToDeletingKeepsEverything) {
    DialogSeam::queueButton(platform::vbNo);
    dialog->cmdDelete_Click();
    EXPECT_TRUE(QFile::exists(accountFile("Friends.box")));
    EXPECT_EQ(folderNames().size(), 2);
    EXPECT_EQ(window->client().addressBook()->people[0].dismissFolderId, 5);
}

TEST_F(FoldersDialogTest, AMailboxFileThatCannotBeDeletedIsReportedAndTheFolderStays) {
    // A folder in the file's place cannot be removed as a file, whoever runs the test.
    QFile::remove(accountFile("Friends.box"));
    // The inner folder makes "Friends.box" a directory that is not empty. Two answers are queued,
    // Yes for the question and OK for the report that follows. Since the file could not be
    // removed, neither the folder list nor the people's dismissal ids may have changed.
    ASSERT_TRUE(QDir().mkpath(accountFile("Friends.box") + "/held"));
    DialogSeam::queueButton(platform::vbYes);
    DialogSeam::queueButton(platform::vbOK);
    dialog->cmdDelete_Click();
    ASSERT_EQ(boxTexts().size(), 2);
    EXPECT_TRUE(boxTexts()[1].startsWith("Couldn't delete the mailbox file\n"));
    EXPECT_EQ(folderNames(), (QStringList{"Friends|Friends", "Work|Work"}));
    EXPECT_EQ(window->client().addressBook()->people[0].dismissFolderId, 5);
    EXPECT_EQ(dialog->currentFolder(), 5);
    EXPECT_EQ(rows(dialog->folderList()), (QStringList{"Friends", "Work"}));
}

TEST_F(FoldersDialogTest, DeletingTheLastRowSelectsTheNewLastAndTheOnlyFolderDisablesTheDetails) {
    // The new folder is appended at index 7 and becomes current. Deleting it leaves no row in its
    // place, so the one before it, Work at index 6, is taken. The loop then deletes Work and
    // Friends, and with no user folder left currentFolder() is -1.
    dialog->cmdNew_Click();
    ASSERT_EQ(rows(dialog->folderList()), (QStringList{"Friends", "Work", "A new folder"}));
    DialogSeam::queueButton(platform::vbYes);
    dialog->cmdDelete_Click();
    EXPECT_EQ(dialog->currentFolder(), 6);
    EXPECT_EQ(selectedRows(dialog->folderList()), QStringList{"Work"});
    for (int n = 0; n < 2; ++n) {
        DialogSeam::queueButton(platform::vbYes);
        dialog->cmdDelete_Click();
    }
    EXPECT_EQ(dialog->folderList()->count(), 0);
    EXPECT_EQ(dialog->currentFolder(), -1);
    // Only what needs a current folder is disabled. New must stay usable, as it is the way out of
    // the empty state, and the Done list does not depend on a user folder.
    for (QWidget* w :
         std::initializer_list<QWidget*>{dialog->nameEdit(), dialog->folderPeopleList(), dialog->addButton(),
                                         dialog->removeButton(), dialog->deleteButton()})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_TRUE(dialog->newButton()->isEnabled());
    EXPECT_TRUE(dialog->donePeopleList()->isEnabled());
    EXPECT_EQ(rows(dialog->donePeopleList()), (QStringList{"Ann Lee", "Bo Ray", "Cy Doe", "Di Fox"}));
    // New brings the details back.
    dialog->cmdNew_Click();
    EXPECT_TRUE(dialog->deleteButton()->isEnabled());
    EXPECT_EQ(dialog->nameEdit()->text(), "A new folder");
}

TEST_F(FoldersDialogTest, NewTwiceAddsNumberedNamesAndSkipsANameWhoseFileIsTaken) {
    dialog->cmdNew_Click();
    dialog->cmdNew_Click();
    // The second name gets a number because the first is in use, and its stem loses the brackets:
    // "A new folder (2)" is kept in "A new folder 2.box".
    EXPECT_EQ(folderNames().mid(2), (QStringList{"A new folder|A new folder", "A new folder (2)|A new folder 2"}));
    EXPECT_EQ(dialog->nameEdit()->text(), "A new folder (2)");
    // "A new folder [2]" shares the stem of "A new folder (2)": never two folders on one file.
    dialog->nameEdit()->setText("A new folder!");
    DialogSeam::queueButton(platform::vbOK);
    clickRow(dialog->folderList(), "Work");
    ASSERT_EQ(boxTexts(), QStringList{"There is already a folder with that name"});
    DialogSeam::reset();
    clickRow(dialog->folderList(), "A new folder");
    // The same name is accepted for the folder that owns this stem. New then finds "A new folder"
    // free as a name but taken as a stem, and "(2)" in use, so it arrives at "(3)".
    dialog->nameEdit()->setText("A new folder!");
    dialog->cmdNew_Click();
    EXPECT_EQ(folderNames().mid(2), (QStringList{"A new folder!|A new folder", "A new folder (2)|A new folder 2",
                                                 "A new folder (3)|A new folder 3"}));
    // Ids are handed out in rising order and follow the positions here because nothing was
    // deleted.
    const std::int32_t ids[] = {5, 6, 7, 8, 9};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(window->client().folders()->folders[std::size_t(5 + i)].id, ids[i]);
}

TEST_F(FoldersDialogTest, PeopleMoveBetweenDoneAndTheFolder) {
    selectRows(dialog->donePeopleList(), {"Cy Doe", "Di Fox"});
    EXPECT_TRUE(dialog->folderPeopleList()->selectedItems().isEmpty());
    dialog->cmdAdd_Click();
    EXPECT_TRUE(rows(dialog->donePeopleList()).isEmpty());
    EXPECT_EQ(rows(dialog->folderPeopleList()), (QStringList{"Ann Lee", "Bo Ray", "Cy Doe", "Di Fox"}));
    // Selecting in one list clears the other.
    selectRows(dialog->folderPeopleList(), {"Ann Lee", "Cy Doe", "Di Fox"});
    dialog->cmdRemove_Click();
    EXPECT_EQ(rows(dialog->donePeopleList()), (QStringList{"Ann Lee", "Cy Doe", "Di Fox"}));
    EXPECT_EQ(rows(dialog->folderPeopleList()), QStringList{"Bo Ray"});
    dialog->cmdOK_Click();
    EXPECT_EQ(savedDismissal(0), kDoneFolder);
    EXPECT_EQ(savedDismissal(1), 5);
    EXPECT_EQ(savedDismissal(2), kDoneFolder);
}

TEST_F(FoldersDialogTest, SurnameFirstRowsSortByTheirTexts) {
    window->client().addressBook()->surnameFirst = 1;
    // A second dialog is opened because the fixture's one was built before the flag was set.
    const std::unique_ptr<FoldersDialog> second = open();
    EXPECT_EQ(rows(second->donePeopleList()), (QStringList{"Doe, Cy", "Fox, Di"}));
    EXPECT_EQ(rows(second->folderPeopleList()), (QStringList{"Lee, Ann", "Ray, Bo"}));
}

TEST_F(FoldersDialogTest, CancelWritesNothing) {
    // The whole files are compared byte by byte, so even a rewrite with a changed layout would be
    // noticed.
    const QByteArray folders = readFile(accountFile(kFoldersFile));
    const QByteArray book = readFile(accountFile(kAddressBookFile));
    selectRows(dialog->donePeopleList(), {"Cy Doe"});
    dialog->cmdAdd_Click();
    dialog->cmdCancel_Click();
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_EQ(readFile(accountFile(kFoldersFile)), folders);
    EXPECT_EQ(readFile(accountFile(kAddressBookFile)), book);
}

TEST_F(FoldersDialogTest, DeletingTheOpenFolderOpensInAndAnEarlierDeletionKeepsTheOpenOne) {
    // The mailbox view has Work open at index 6. Deleting Friends before it moves Work to 5, and
    // the current index has to follow, or it would point past the list. The stem shows that the
    // same mailbox is still open. Deleting the open folder itself falls back to In.
    Mailbox_OpenFolder(window->client().mailboxView(), 6);
    ASSERT_EQ(window->client().folders()->current, 6);
    DialogSeam::queueButton(platform::vbYes);
    dialog->cmdDelete_Click(); // Friends, before the open Work
    EXPECT_EQ(window->client().folders()->current, 5);
    EXPECT_EQ(window->client().mailboxView().currentStem(), "Work");
    DialogSeam::queueButton(platform::vbYes);
    dialog->cmdDelete_Click(); // Work itself
    EXPECT_EQ(window->client().folders()->current, kInFolder);
    EXPECT_FALSE(QFile::exists(accountFile("Work.box")));
}

TEST_F(FoldersDialogTest, LongControlAndForeignNamesLeaveAReadableStore) {
    QString name = QString(10000, QChar('x'));
    dialog->nameEdit()->setText(name);
    EXPECT_EQ(dialog->nameEdit()->text().size(), 255);
    // The length of 20 bytes is given because the text holds a zero byte, and without a length
    // fromUtf8() would stop there. The name on disk ends at that zero. The stem also leaves out
    // the symbol, the control character and the tab, but keeps the accented letter and the space.
    dialog->nameEdit()->setText(QString::fromUtf8("Caf\xC3\xA9 \xE2\x98\x83\x01\tmail\x00tail", 20));
    dialog->cmdOK_Click();
    ASSERT_EQ(dialog->result(), QDialog::Accepted);
    const FolderList saved = savedFolders();
    ASSERT_EQ(saved.count(), 7);
    // Read back up to the zero, every character whole.
    EXPECT_EQ(saved.folders[5].name, QString::fromUtf8("Caf\xC3\xA9 \xE2\x98\x83\x01\tmail"));
    EXPECT_EQ(saved.folders[5].stem, QString::fromUtf8("Caf\xC3\xA9 mail"));
    EXPECT_TRUE(QFile::exists(accountFile(QString::fromUtf8("Caf\xC3\xA9 mail.box"))));
}

// Names as a Greek, Japanese, Czech or Russian user types or pastes them.
const QString kGreek = QString::fromUtf8("\xCE\x9E\xCE\xB5\xCF\x83\xCE\xBA\xCE\xB5\xCF\x80\xCE\xAC\xCE\xB6\xCF\x89");
const QString kJapanese = QString::fromUtf8("\xE3\x81\x84\xE3\x82\x8D\xE3\x81\xAF");
const QString kJapaneseToo = QString::fromUtf8("\xE3\x81\xAB\xE3\x81\xBB\xE3\x81\xB8\xE3\x81\xA8");
const QString kCzech = QString::fromUtf8("D\xC5\xAFle\xC5\xBEit\xC3\xA9 P\xC5\x99\xC3\xADli\xC5\xA1");
const QString kRussian = QString::fromUtf8("\xD0\x94\xD1\x80\xD1\x83\xD0\xB7\xD1\x8C\xD1\x8F");

// Replaces the edit's text by pasting, as a user does with Ctrl+A and Ctrl+V.
void paste(QLineEdit* edit, const QString& text) {
    // This overwrites the clipboard and does not put its former contents back.
    QGuiApplication::clipboard()->setText(text);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
}

// Replaces the edit's text by typing it on a keyboard of its script: one key event per character, carrying it.
void type(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    // toUcs4() gives one value per character, so one outside the 16-bit range arrives as a single
    // key event, not as two halves. The edit inserts the event's text; the key code is the
    // upper-case character, as Qt numbers letter keys. The first character replaces the selected
    // old text.
    for (const uint c : text.toUcs4()) {
        const QString typed = QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1);
        const auto key = int(QChar::toUpper(c));
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, typed);
        QApplication::sendEvent(edit, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, typed);
        QApplication::sendEvent(edit, &release);
    }
}

// Replaces the edit's text as a Japanese input method enters it: composed, then committed.
void compose(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    // Composed text is only displayed and is not yet part of text(). The second event, with an
    // empty composition and a commit string, ends it and puts the text into the edit.
    QInputMethodEvent preedit(text, {});
    QApplication::sendEvent(edit, &preedit);
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(edit, &commit);
}

TEST_F(FoldersDialogTest, FoldersNamedInAnyScriptAreMadeRenamedAndKeptOverARestart) {
    dialog.reset();
    // The shortcut sent further down reaches the window only while it is active, so the test waits
    // for that.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    const QByteArray box = readFile(accountFile("Friends.box"));
    whenShown<FoldersDialog>([](FoldersDialog* d) {
        // Friends, which holds an email, becomes Russian; three new folders get Greek, Japanese and Czech names.
        paste(d->nameEdit(), kRussian);
        QTest::mouseClick(d->newButton(), Qt::LeftButton);
        paste(d->nameEdit(), kGreek);
        QTest::mouseClick(d->newButton(), Qt::LeftButton);
        compose(d->nameEdit(), kJapanese);
        QTest::mouseClick(d->newButton(), Qt::LeftButton);
        type(d->nameEdit(), kCzech + " 2");
        // The Russian name in capitals is the Russian folder's: refused for the Greek one.
        clickRow(d->folderList(), kGreek);
        DialogSeam::queueButton(platform::vbOK);
        paste(d->nameEdit(), kRussian.toUpper());
        clickRow(d->folderList(), kJapanese);
        QTest::keyClick(d->nameEdit(), Qt::Key_Return);
        // The shortcut's call would not return while the modal dialog is open, so a dialog that
        // Return did not close is rejected here.
        if (d->isVisible())
            d->reject(); // the test fails below, rather than wait
    });
    QTest::keyClick(window.get(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(boxTexts(), QStringList{"There is already a folder with that name"});
    const QStringList made{kRussian + "|" + kRussian, "Work|Work", kGreek + "|" + kGreek, kJapanese + "|" + kJapanese,
                           kCzech + " 2|" + kCzech + " 2"};
    EXPECT_EQ(folderNames(), made);
    EXPECT_EQ(readFile(accountFile(kRussian + ".box")), box);
    EXPECT_FALSE(QFile::exists(accountFile("Friends.box")));

    // A restart: the folders are there as named, the renamed one with its email, and they rename again.
    window.reset();
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_EQ(folderNames(), made);
    Mailbox_OpenFolder(window->client().mailboxView(), 5);
    ASSERT_EQ(window->client().mailbox()->count(), 1);
    EXPECT_EQ(window->client().mailbox()->icons[0].subject(), "Hello friends");
    Mailbox_OpenFolder(window->client().mailboxView(), kInFolder);
    // The file is read again after the folder was opened and left, so the later comparison is with
    // its state just before the second rename.
    const QByteArray opened = readFile(accountFile(kRussian + ".box"));
    DialogSeam::reset();
    whenShown<FoldersDialog>([](FoldersDialog* d) {
        clickRow(d->folderList(), kJapanese);
        compose(d->nameEdit(), kJapaneseToo);
        clickRow(d->folderList(), kRussian);
        type(d->nameEdit(), kRussian.toLower() + " 1");
        QTest::keyClick(d->nameEdit(), Qt::Key_Return);
        if (d->isVisible())
            d->reject();
    });
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClick(window.get(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(boxTexts().isEmpty());
    const QStringList renamed{kRussian.toLower() + " 1|" + kRussian.toLower() + " 1", "Work|Work",
                              kGreek + "|" + kGreek, kJapaneseToo + "|" + kJapaneseToo, kCzech + " 2|" + kCzech + " 2"};
    EXPECT_EQ(folderNames(), renamed);
    EXPECT_EQ(readFile(accountFile(kRussian.toLower() + " 1.box")), opened);
    window.reset();
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_EQ(folderNames(), renamed);
}

// Folders made by an earlier run kept only ASCII in their stems ("Dleit Pli", or a lone " 2"): they open
// as they are and are renamed to stems in their own script.
TEST_F(FoldersDialogTest, FoldersOfAnEarlierRunOpenUnderTheirOldStems) {
    dialog.reset();
    window.reset();
    {
        // The old state is written with no window alive, and start() reads it afterwards. Both
        // folders get the next free ids, and their stems are set by hand instead of being derived
        // from the names.
        FolderList list;
        Folders_Load(list, program, "Main");
        list.folders.push_back(Folder{kCzech, "Dleit Pli", {}, list.nextId++});
        list.folders.push_back(Folder{kGreek + " 2", " 2", {}, list.nextId++});
        ASSERT_EQ(Folders_Save(list, program, "Main"), 1);
    }
    // Email is stored under the stem, not the shown name, so each folder finds its mail only if
    // its old stem is taken as it stands.
    ASSERT_NO_FATAL_FAILURE(storeEmail("Dleit Pli", "Old mail"));
    ASSERT_NO_FATAL_FAILURE(storeEmail(" 2", "Greek mail"));
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_EQ(folderNames().mid(2), (QStringList{kCzech + "|Dleit Pli", kGreek + " 2| 2"}));
    for (const auto& [index, subject] : {std::pair{7, "Old mail"}, std::pair{8, "Greek mail"}}) {
        Mailbox_OpenFolder(window->client().mailboxView(), index);
        ASSERT_EQ(window->client().mailbox()->count(), 1) << index;
        EXPECT_EQ(window->client().mailbox()->icons[0].subject(), subject);
    }
    Mailbox_OpenFolder(window->client().mailboxView(), kInFolder);

    dialog = open();
    dialog->show();
    clickRow(dialog->folderList(), kCzech);
    // The added "!" makes the name differ, which sets off a rename, but it does not get into the
    // stem. So the file moves from "Dleit Pli.box" to one named in Czech, while the Greek folder,
    // which was not renamed, keeps " 2".
    paste(dialog->nameEdit(), kCzech + "!");
    dialog->cmdOK_Click();
    EXPECT_TRUE(boxTexts().isEmpty());
    EXPECT_FALSE(QFile::exists(accountFile("Dleit Pli.box")));
    dialog.reset();
    window.reset();
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_EQ(folderNames().mid(2), (QStringList{kCzech + "!|" + kCzech, kGreek + " 2| 2"}));
    Mailbox_OpenFolder(window->client().mailboxView(), 7);
    ASSERT_EQ(window->client().mailbox()->count(), 1);
    EXPECT_EQ(window->client().mailbox()->icons[0].subject(), "Old mail");
}

} // namespace
} // namespace lumora
