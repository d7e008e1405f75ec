/*
 * Drives the standard reply dialog and the import dialog against a real window and account, then
 * compares widgets, in-memory lists and what is read back from disk. Test data is written before
 * start(), because the dialogs work on the lists that the started window's client holds. Many
 * tests build a dialog on the stack and call its click handlers directly, while others send key
 * presses or clicks to its widgets. Answers to message and file boxes are queued in DialogSeam
 * before the call that raises the box, and the boxes shown are inspected afterwards.
 */
#include "lumora/windows/StandardReplyDialogs.h"

#include "lumora/windows/Dialogs.h"

#include "lumora/windows/tests/ListDialogFixture.h"

#include "platform/ui/Dialogs.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace lumora {
namespace {

using test::DialogSeam;

// Gives the tests two views of the same replies: the list held by the running window, which the
// dialog edits, and a fresh copy loaded from disk. Comparing the two shows whether a change was
// only committed to memory or also written.
class StandardReplyDialogTest : public test::ListDialogTest {
protected:
    // Call this before start() and wrap it in ASSERT_NO_FATAL_FAILURE: a failed ASSERT_EQ here
    // returns from this helper only, and the test would otherwise carry on without its data.
    void writeReplies(const QList<StandardReply>& replies) {
        StandardReplyList list;
        for (const StandardReply& r : replies)
            list.items.push_back(r);
        ASSERT_EQ(StandardReplies_Save(list, program, "Main"), 1);
    }
    // Loads a new list on each call instead of looking at the client's list, so it proves what was
    // really saved.
    StandardReplyList savedReplies() const {
        std::unique_ptr<StandardReplyList> list;
        StandardReplies_Load(list, program, "Main");
        return *list;
    }
    // What the window opens the dialog on.
    StandardReplyList& replies() const { return *window->client().standardReplies(); }
    QString account() const { return window->client().userSettings().accountFolder; }
    QStringList replyNames() const {
        QStringList out;
        for (const StandardReply& r : window->client().standardReplies()->items)
            out << r.name;
        return out;
    }
};

// The last argument picks the mode: 1 inserts a reply, 0 manages the list. With nothing to insert,
// OK stays disabled until New has made a reply.
TEST_F(StandardReplyDialogTest, InsertModeWithoutRepliesCanOnlyMakeOne) {
    ASSERT_NO_FATAL_FAILURE(start());
    StandardReplyDialog dialog(window.get(), replies(), window->programFolder(), account(), 1);
    EXPECT_EQ(dialog.windowTitle(), "Insert Standard Reply");
    EXPECT_EQ(dialog.okButton()->text(), "Insert");
    EXPECT_FALSE(dialog.okButton()->isEnabled());
    EXPECT_FALSE(dialog.deleteButton()->isEnabled());
    EXPECT_FALSE(dialog.nameEdit()->isEnabled());
    EXPECT_TRUE(dialog.newButton()->isEnabled());
    dialog.cmdNew_Click();
    EXPECT_TRUE(dialog.okButton()->isEnabled());
    EXPECT_EQ(dialog.nameEdit()->text(), "A new reply");
    dialog.cmdOK_Click();
    // In insert mode the result is the index of the chosen reply, here 0 for the one just made. OK
    // has also saved the new reply, with its text still empty.
    EXPECT_EQ(dialog.result(), 0);
    const StandardReplyList saved = savedReplies();
    ASSERT_EQ(saved.count(), 1);
    EXPECT_EQ(saved.items[0].name, "A new reply");
    EXPECT_EQ(saved.items[0].text, "");
}

TEST_F(StandardReplyDialogTest, ShowsTheFirstReplyWithItsLinesAndCaptions) {
    ASSERT_NO_FATAL_FAILURE(writeReplies({{"Thanks", "Thank you.\r\nBye"}, {"Later", "Later!"}}));
    ASSERT_NO_FATAL_FAILURE(start());
    StandardReplyDialog dialog(window.get(), replies(), window->programFolder(), account(), 0);
    EXPECT_EQ(dialog.okButton()->text(), "OK");
    EXPECT_EQ(rows(dialog.replyList()), (QStringList{"Thanks", "Later"}));
    EXPECT_EQ(dialog.currentReply(), 0);
    EXPECT_EQ(dialog.nameEdit()->text(), "Thanks");
    // The edit holds plain \n line ends, while editedText() gives the stored form with \r\n.
    // Compare saved texts with the latter.
    EXPECT_EQ(dialog.textEdit()->toPlainText(), "Thank you.\nBye");
    EXPECT_EQ(dialog.editedText(), "Thank you.\r\nBye");
    EXPECT_EQ(dialog.findChild<QGroupBox*>()->title(), "Reply");
    QStringList labels;
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        labels << label->text();
    EXPECT_TRUE(labels.contains("Reply name"));
}

TEST_F(StandardReplyDialogTest, TheCommandsEntryReturnsTheReplyToInsert) {
    ASSERT_NO_FATAL_FAILURE(writeReplies({{"Thanks", "Thank you."}, {"Later", "Later!"}}));
    ASSERT_NO_FATAL_FAILURE(start());
    // The action is registered first because runStandardReplyDialog returns only once the dialog
    // is closed. Down moves from row 0 to row 1 and Space presses OK, so the call returns 1, the
    // row index. Escape gives -1, which can't be confused with a valid index.
    whenShown<StandardReplyDialog>([](StandardReplyDialog* d) {
        QTest::keyClick(d->replyList(), Qt::Key_Down);
        QTest::keyClick(d->okButton(), Qt::Key_Space);
    });
    EXPECT_EQ(runStandardReplyDialog(*window, 1), 1);
    whenShown<StandardReplyDialog>([](StandardReplyDialog* d) { QTest::keyClick(d, Qt::Key_Escape); });
    EXPECT_EQ(runStandardReplyDialog(*window, 1), -1);
}

TEST_F(StandardReplyDialogTest, ARenameByAClickIsWrittenAtOnceAndATextChangeOnlyByOk) {
    ASSERT_NO_FATAL_FAILURE(writeReplies({{"Thanks", "Thank you."}, {"Later", "Later!"}}));
    ASSERT_NO_FATAL_FAILURE(start());
    StandardReplyDialog dialog(window.get(), replies(), window->programFolder(), account(), 0);
    // Raw bytes are kept so that any rewrite that alters the file shows up, not just a change in
    // the replies.
    const QByteArray before = readFile(accountFile(kStandardRepliesFile));
    dialog.textEdit()->setPlainText("Many thanks.");
    // Leaving a row commits its edits to memory. The name is unchanged here, so the file must stay
    // as it was.
    clickRow(dialog.replyList(), "Later");
    EXPECT_EQ(readFile(accountFile(kStandardRepliesFile)), before);
    EXPECT_EQ(window->client().standardReplies()->items[0].text, "Many thanks.");
    EXPECT_EQ(dialog.nameEdit()->text(), "Later");

    dialog.nameEdit()->setText("See you");
    dialog.textEdit()->setPlainText("See you\nsoon");
    // This time the row being left has a new name, so the click writes the file. The whole list
    // goes out, which is why the earlier "Many thanks." of row 0 is found on disk too.
    clickRow(dialog.replyList(), "Thanks");
    EXPECT_EQ(rows(dialog.replyList()), (QStringList{"Thanks", "See you"}));
    EXPECT_EQ(selectedRows(dialog.replyList()), QStringList{"Thanks"});
    EXPECT_EQ(dialog.currentReply(), 0);
    const StandardReplyList saved = savedReplies();
    EXPECT_EQ(saved.items[1].name, "See you");
    EXPECT_EQ(saved.items[1].text, "See you\r\nsoon");
    EXPECT_EQ(saved.items[0].text, "Many thanks.");

    // Cancel: nothing more is written, what changed stays in memory.
    const QByteArray after = readFile(accountFile(kStandardRepliesFile));
    dialog.textEdit()->setPlainText("Changed");
    clickRow(dialog.replyList(), "See you");
    dialog.cmdCancel_Click();
    // Cancel reports -1 even though a row is selected.
    EXPECT_EQ(dialog.result(), -1);
    EXPECT_EQ(readFile(accountFile(kStandardRepliesFile)), after);
    EXPECT_EQ(window->client().standardReplies()->items[0].text, "Changed");
}

TEST_F(StandardReplyDialogTest, NewTakesTheFirstFreeNameAndDeleteAsks) {
    ASSERT_NO_FATAL_FAILURE(writeReplies({{"A new reply", ""}, {"Later", "Later!"}}));
    ASSERT_NO_FATAL_FAILURE(start());
    StandardReplyDialog dialog(window.get(), replies(), window->programFolder(), account(), 0);
    // "A new reply" is taken, so the new one gets the suffix (2). It is appended at index 2 and
    // becomes the selected row.
    dialog.cmdNew_Click();
    EXPECT_EQ(replyNames(), (QStringList{"A new reply", "Later", "A new reply (2)"}));
    EXPECT_EQ(selectedRows(dialog.replyList()), QStringList{"A new reply (2)"});
    EXPECT_EQ(dialog.currentReply(), 2);

    // Answering No must leave the three replies in place, and the question must quote the name of
    // the selected reply.
    DialogSeam::queueButton(platform::vbNo);
    dialog.cmdDelete_Click();
    EXPECT_EQ(boxTexts(), QStringList{"Are you sure you want to delete the reply 'A new reply (2)' ?"});
    EXPECT_EQ(replyNames().size(), 3);
    // The last row deleted: the new last one is shown.
    DialogSeam::queueButton(platform::vbYes);
    dialog.cmdDelete_Click();
    EXPECT_EQ(dialog.currentReply(), 1);
    EXPECT_EQ(dialog.nameEdit()->text(), "Later");
    // Two replies are left, and each round needs its own queued Yes. Once the list is empty the
    // current index is -1 and the name edit is disabled, but OK stays enabled, unlike in insert
    // mode.
    for (int n = 0; n < 2; ++n) {
        DialogSeam::queueButton(platform::vbYes);
        dialog.cmdDelete_Click();
    }
    EXPECT_TRUE(replyNames().isEmpty());
    EXPECT_EQ(dialog.currentReply(), -1);
    EXPECT_FALSE(dialog.nameEdit()->isEnabled());
    EXPECT_TRUE(dialog.okButton()->isEnabled()); // managing
}

// The row of a reply follows its name as it is typed, before the name is committed.
TEST_F(StandardReplyDialogTest, TheListShowsTheNameAsItIsTyped) {
    ASSERT_NO_FATAL_FAILURE(writeReplies({{"Later", "Later!"}}));
    ASSERT_NO_FATAL_FAILURE(start());
    StandardReplyDialog dialog(window.get(), replies(), window->programFolder(), account(), 0);
    dialog.show();
    dialog.cmdNew_Click();
    ASSERT_EQ(selectedRows(dialog.replyList()), QStringList{"A new reply"});
    dialog.nameEdit()->setFocus();
    // With the old name selected, the first key typed replaces it instead of adding to it.
    dialog.nameEdit()->selectAll();
    QTest::keyClicks(dialog.nameEdit(), "Thanks");
    EXPECT_EQ(selectedRows(dialog.replyList()), QStringList{"Thanks"});
    EXPECT_EQ(replyNames(), (QStringList{"Later", "A new reply"})); // not yet committed
    // New first commits the pending name "Thanks". That frees "A new reply" again, so the next
    // reply gets it without a suffix.
    dialog.cmdNew_Click();
    EXPECT_EQ(replyNames(), (QStringList{"Later", "Thanks", "A new reply"}));
}

TEST_F(StandardReplyDialogTest, ADoubleClickInsertsOnlyInInsertMode) {
    ASSERT_NO_FATAL_FAILURE(writeReplies({{"Thanks", "Thank you."}, {"Later", "Later!"}}));
    ASSERT_NO_FATAL_FAILURE(start());
    StandardReplyDialog manage(window.get(), replies(), window->programFolder(), account(), 0);
    // In manage mode a double click does nothing, so the result stays at -1.
    manage.lstReplies_DblClick();
    EXPECT_EQ(manage.result(), -1);
    StandardReplyDialog insert(window.get(), replies(), window->programFolder(), account(), 1);
    clickRow(insert.replyList(), "Later");
    // Emitting the list's own signal, rather than calling the handler, also checks that the two
    // are connected. The result is 1, the row of "Later".
    emit insert.replyList()->itemDoubleClicked(insert.replyList()->currentItem());
    EXPECT_EQ(insert.result(), 1);
}

TEST_F(StandardReplyDialogTest, LongTextsAreCutAndForeignCharactersStoredReadably) {
    ASSERT_NO_FATAL_FAILURE(writeReplies({{"Thanks", "Thank you."}}));
    ASSERT_NO_FATAL_FAILURE(start());
    StandardReplyDialog dialog(window.get(), replies(), window->programFolder(), account(), 0);
    dialog.nameEdit()->setText(QString(10000, QChar('n')));
    EXPECT_EQ(dialog.nameEdit()->text().size(), 255);
    // 10,000 characters of lines: cut to 4096 with its line ends counted as two, never inside one.
    QString text;
    while (text.size() < 10000)
        text += QStringLiteral("abcdefghijklmno\n"); // 17 characters with its CR LF: the cut falls on a CR
    dialog.textEdit()->setPlainText(text);
    // 240 full lines take 240 * 17 = 4080 characters. The 16 left up to 4096 would hold the 15
    // letters and a lone CR, so the CR is dropped too and 4080 + 15 = 4095 remain.
    EXPECT_EQ(dialog.editedText().size(), 4095);
    EXPECT_TRUE(dialog.editedText().endsWith("mno\r\nabcdefghijklmno"));
    // Non-ASCII and control characters must come back unchanged after saving and loading.
    dialog.textEdit()->setPlainText(QString::fromUtf8("\xE2\x98\x83 \x01\x07 caf\xC3\xA9"));
    dialog.cmdOK_Click();
    const StandardReplyList saved = savedReplies();
    ASSERT_EQ(saved.count(), 1);
    EXPECT_EQ(saved.items[0].name, QString(255, QChar('n')));
    EXPECT_EQ(saved.items[0].text, QString::fromUtf8("\xE2\x98\x83 \x01\x07 caf\xC3\xA9"));
}

// ---------------------------------------------------------------------------------------------------------

class ImportDialogTest : public test::ListDialogTest {
protected:
    // The book has to exist before start(), so that the window begins with one person. The counts
    // expected below include that entry.
    void SetUp() override {
        ListDialogTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(writeBook({{"Ann Lee", 4}}));
        ASSERT_NO_FATAL_FAILURE(start());
    }
    // Counts the people in the book on disk, not those in the window's copy.
    int savedCount() const {
        std::unique_ptr<AddressBook> book;
        AddressBook_Load(book, program, "Main");
        return book->count();
    }
};

TEST_F(ImportDialogTest, ShowsItsTwoBooksAndBrowsesForTheirFiles) {
    ImportDialog dialog(*window, window.get());
    EXPECT_EQ(dialog.windowTitle(), "Import");
    QStringList titles;
    for (const QGroupBox* box : dialog.findChildren<QGroupBox*>())
        titles << box->title();
    // The comparison is ordered, so the Outlook group has to come before the Eudora one.
    EXPECT_EQ(titles, (QStringList{"Outlook Address Book", "Eudora Address Book"}));
    EXPECT_EQ(dialog.outlookEdit()->maxLength(), 259);

    const QString file = writeFile("book.csv", "Name,E-mail Address\r\n");
    DialogSeam::queue(platform::ui::DialogAnswer::openFile(file));
    dialog.cmdBrowseOutlook_Click();
    EXPECT_EQ(dialog.outlookEdit()->text(), file);
    const platform::ui::ShownDialog shown = DialogSeam::lastShown();
    EXPECT_EQ(shown.title, "Browse for Outlook address book");
    EXPECT_EQ(shown.nameFilters, QStringList{"All Files (*)"});
    EXPECT_TRUE(shown.flags & platform::ui::fdFileMustExist);
    // A cancelled box empties the edit.
    dialog.eudoraEdit()->setText("old");
    // Cancelling is not neutral: the path already in the edit is lost.
    DialogSeam::queueCancel(platform::ui::DialogKind::OpenFile);
    dialog.cmdBrowseEudora_Click();
    EXPECT_EQ(DialogSeam::lastShown().title, "Browse for Eudora address book");
    EXPECT_EQ(dialog.eudoraEdit()->text(), "");
}

TEST_F(ImportDialogTest, OkReportsEachFilesCountAndWritesTheBook) {
    // A null eudora leaves that path empty, so no box is expected for it. An empty but non-null
    // one creates an empty file, which is read and reported as having no entries.
    const struct {
        QByteArray outlook;
        QByteArray eudora;
        QStringList boxes;
        int people;
    } cases[] = {
        {"Name,E-mail Address\r\nBo,bo@x.example\r\n", {}, {"1 entry was added to your address book"}, 2},
        {"Name,E-mail Address\r\nCy,cy@x.example\r\nDi,di@x.example\r\n",
         "",
         {"2 entries were added to your address book", "No entries were found to add to your address book"},
         4},
    };
    // The window is shared by the cases, so the book keeps growing: 1 + 1 = 2 people after the
    // first, 2 + 2 = 4 after the second. Resetting the seam keeps the boxes of one case out of the
    // next.
    for (const auto& c : cases) {
        DialogSeam::reset();
        ImportDialog dialog(*window, window.get());
        dialog.outlookEdit()->setText(writeFile("book.csv", c.outlook));
        if (!c.eudora.isNull())
            dialog.eudoraEdit()->setText(writeFile("NNdbase.txt", c.eudora));
        for (qsizetype n = 0; n < c.boxes.size(); ++n)
            DialogSeam::queueButton(platform::vbOK);
        dialog.cmdOK_Click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(boxTexts(), c.boxes);
        EXPECT_EQ(DialogSeam::lastShown().title, window->windowTitle());
        EXPECT_EQ(savedCount(), c.people);
    }
}

TEST_F(ImportDialogTest, BothPathsEmptyWriteTheBookAndReportNothingAndCancelWritesNothing) {
    {
        // The changed sort order exists in memory only and serves as a marker: it reaches the disk
        // only if the book is written. After Cancel the file still has 0, and after OK with both
        // paths empty it has 2.
        window->client().addressBook()->sortOrder = 2;
        ImportDialog dialog(*window, window.get());
        dialog.cmdCancel_Click();
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        std::unique_ptr<AddressBook> book;
        AddressBook_Load(book, program, "Main");
        EXPECT_EQ(book->sortOrder, 0);
    }
    ImportDialog dialog(*window, window.get());
    dialog.cmdOK_Click();
    EXPECT_TRUE(boxTexts().isEmpty());
    std::unique_ptr<AddressBook> book;
    AddressBook_Load(book, program, "Main");
    EXPECT_EQ(book->sortOrder, 2);
}

TEST_F(ImportDialogTest, AFileThatCannotBeOpenedIsReportedByTheReaderThenCounted) {
    ImportDialog dialog(*window, window.get());
    dialog.outlookEdit()->setText(tempPath("missing\x01.csv"));
    // Two boxes are expected, so two answers are queued: one for the reader's own message and one
    // for the count that follows. The book keeps its single entry.
    DialogSeam::queueButton(platform::vbOK);
    DialogSeam::queueButton(platform::vbOK);
    dialog.cmdOK_Click();
    const QStringList boxes = boxTexts();
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_EQ(boxes[1], "No entries were found to add to your address book");
    EXPECT_EQ(savedCount(), 1);
}

} // namespace
} // namespace lumora
