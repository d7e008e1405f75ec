// The keyword library window on the offscreen platform: the master list from the folder, New, Save,
// Delete and the separator options with their file effects, and the reload after the keyword builder.
#include "vl/tools/frmKeywordLibrary.h"

#include "platform/MessageBox.h"
#include "platform/TextFile.h"
#include "platform/ui/DialogSeam.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Toolbar.h"
#include "tests/support/OrvelTest.h"
#include "tests/support/QtPrintTo.h"
#include "vl/foundation/modGlobals.h"
#include "vl/tools/frmKeywordBuilder.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

using namespace vl;
using namespace platform::ui;

namespace {

// Gives an empty array for a file that cannot be opened, so a comparison with expected content
// fails instead of stopping the test.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class frmKeywordLibraryTest : public orvel::test::OrvelTest {
protected:
    void SetUp() override {
        OrvelTest::SetUp();
        DialogSeam::reset();
        g_sRankingEngineFile = WindowsFolder() + QStringLiteral("ovreng4.dat");
        // The library does not need engines; this one is for the builder window that the last test
        // opens from it.
        ASSERT_TRUE(platform::writeTextFile(g_sRankingEngineFile, u"[KeywordBuilder-VL7]\r\n1=Overture\r\n"));
        ASSERT_TRUE(QDir().mkpath(folder()));
        // The empty line in the middle is there on purpose: it is left out when the keywords are
        // shown, yet stays in the file until something is saved.
        write("blue.dat", "one\r\n\r\ntwo\r\n");
        // Listed as "Alpha": ".dat" counts in either letter case and with more text after it, and
        // the name is cut there. notes.txt has no such part and stays out.
        write("Alpha.DAT.old", "a\r\n");
        write("notes.txt", "x\r\n");
    }
    void TearDown() override {
        delete m_window;
        OrvelTest::TearDown();
    }
    static QString folder() { return ProgramFolder() + "KeywordLibrary/"; }
    static void write(const char* name, const char* text) {
        ASSERT_TRUE(platform::writeTextFile(folder() + name, QString::fromLatin1(text)));
    }
    // An ASSERT that fails in a helper leaves the helper only; the test itself goes on.
    void open() {
        m_window = new frmKeywordLibrary();
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window, 30000));
    }
    QStringList masters() const {
        QStringList out;
        ListItems& items = m_window->lvwMasterKeyword->listItems();
        for (int i = 1; i <= items.count(); ++i)
            out << items.item(i)->text();
        return out;
    }
    void click(const char* key) { m_window->tlbKeywordLibrary->clickByKey(QString::fromLatin1(key)); }
    bool enabled(const char* key) const {
        return m_window->tlbKeywordLibrary->isButtonEnabled(QString::fromLatin1(key));
    }
    // Selects the row and then calls the click handler, as a user's click would. The window may
    // refuse the switch and put the selection back, so callers check masterKeyword() when changes
    // are unsaved.
    void select(const QString& master) {
        ListItem* row = m_window->lvwMasterKeyword->listItems().find(master);
        ASSERT_NE(row, nullptr);
        m_window->lvwMasterKeyword->setSelectedItem(row);
        m_window->lvwMasterKeyword_ItemClick(row);
    }

    frmKeywordLibrary* m_window = nullptr;
};

} // namespace

TEST_F(frmKeywordLibraryTest, ListsDatFilesOnlyAndShowsTheFirstOnesKeywords) {
    open();
    EXPECT_EQ(masters(), QStringList({"Alpha", "blue"}));
    EXPECT_EQ(m_window->masterKeyword(), "Alpha");
    select(QStringLiteral("blue"));
    EXPECT_EQ(m_window->txtKeywords->toPlainText(), "one\ntwo\n");
    // Leaving out the empty line for display does not count as an edit, so Save stays disabled.
    EXPECT_FALSE(m_window->changed());
    EXPECT_FALSE(enabled("Save"));
    EXPECT_TRUE(enabled("Delete"));
    EXPECT_TRUE(enabled("Copy"));
}

TEST_F(frmKeywordLibraryTest, SeparatorToggleEditSaveNewAndDeleteHaveTheirFileEffects) {
    open();
    select(QStringLiteral("blue"));
    QTest::mouseClick(m_window->optSeparete[1], Qt::LeftButton);
    // Each line end turns into a comma, the last one too. The new form of the text counts as a
    // change even though no keyword was edited.
    EXPECT_EQ(m_window->txtKeywords->toPlainText(), "one,two,");
    EXPECT_TRUE(m_window->changed());
    EXPECT_TRUE(enabled("Save"));
    m_window->txtKeywords->appendPlainText(QStringLiteral("three"));
    click("Save");
    // The box holds "one,two," and, on a new line, "three". On saving each comma becomes a line
    // end, and so does the break after the last comma, which gives the empty line before "three".
    EXPECT_EQ(fileBytes(folder() + "blue.dat"), "one\r\ntwo\r\n\r\nthree\r\n");
    EXPECT_FALSE(m_window->changed());

    // New: asks a name; the new master keyword's file holds one empty line. A name that would leave the
    // library folder is refused.
    for (const char* refused : {"../outside", "bad/name", "a:b", "..."}) {
        SCOPED_TRACE(refused);
        // Two answers are queued for one click: the name for the input box, then OK for the
        // message that refuses it.
        DialogSeam::queueInput(QString::fromLatin1(refused));
        DialogSeam::queueButton(platform::vbOK);
        click("New");
        EXPECT_EQ(DialogSeam::lastShown().text,
                  "'" + QString::fromLatin1(refused) +
                      "' cannot be a master keyword: its name becomes a file name, so it may not contain .. or any "
                      "of \\ / : * ? \" < > |, nor be dots only.");
        EXPECT_EQ(masters(), QStringList({"Alpha", "blue"}));
    }
    // "../outside" taken from the library folder would have ended here.
    EXPECT_FALSE(QFileInfo::exists(ProgramFolder() + "outside.dat"));
    DialogSeam::queueInput(QStringLiteral("green"));
    click("New");
    EXPECT_EQ(masters(), QStringList({"Alpha", "blue", "green"}));
    EXPECT_EQ(m_window->masterKeyword(), "green");
    EXPECT_EQ(fileBytes(folder() + "green.dat"), "\r\n");

    // Switching with unsaved changes asks; the box closed stays on the keyword with its changes; No leaves the
    // file alone.
    m_window->txtKeywords->setPlainText(QStringLiteral("g1\ng2"));
    DialogSeam::queueCancel(DialogKind::MessageBox);
    select(QStringLiteral("blue"));
    EXPECT_EQ(m_window->masterKeyword(), "green");
    EXPECT_EQ(m_window->txtKeywords->toPlainText(), "g1\ng2");
    EXPECT_TRUE(m_window->changed());
    // The handler has to move the selection back, as select() had already put it on "blue".
    EXPECT_EQ(m_window->lvwMasterKeyword->selectedItem()->text(), "green");
    DialogSeam::queueButton(platform::vbNo);
    select(QStringLiteral("blue"));
    EXPECT_EQ(DialogSeam::lastShown().text, "Do you want to save the changes for keyword: 'green'?");
    // The file still holds the one empty line from New, so "g1" and "g2" were dropped.
    EXPECT_EQ(fileBytes(folder() + "green.dat"), "\r\n");

    DialogSeam::queueButton(platform::vbYes);
    click("Delete");
    EXPECT_EQ(DialogSeam::lastShown().text, "Are you sure you want to delete the selected keyword 'blue' ?");
    EXPECT_EQ(DialogSeam::lastShown().title, "Delete Keyword");
    EXPECT_FALSE(QFileInfo::exists(folder() + "blue.dat"));
    EXPECT_FALSE(masters().contains("blue"));
}

// Closing the window with unsaved changes asks: the box closed without an answer keeps the window open with
// them; No closes it and leaves the file alone; Yes saves them.
TEST_F(frmKeywordLibraryTest, ClosingWithChangesAsksAndTheBoxClosedKeepsThem) {
    open();
    select(QStringLiteral("blue"));
    m_window->txtKeywords->setPlainText(QStringLiteral("edited"));
    DialogSeam::queueCancel(DialogKind::MessageBox);
    // close() returns false when the window turns the request down.
    EXPECT_FALSE(m_window->close());
    EXPECT_EQ(DialogSeam::lastShown().text, "Do you want to save the changes before closing this window?");
    EXPECT_TRUE(m_window->isVisible());
    EXPECT_EQ(m_window->txtKeywords->toPlainText(), "edited");
    EXPECT_EQ(fileBytes(folder() + "blue.dat"), "one\r\n\r\ntwo\r\n");
    // The changes are still there, so the second attempt asks again and needs its own answer.
    DialogSeam::queueButton(platform::vbYes);
    EXPECT_TRUE(m_window->close());
    EXPECT_EQ(fileBytes(folder() + "blue.dat"), "edited\r\n");
}

TEST_F(frmKeywordLibraryTest, DeletingTheOnlyMasterEmptiesTheBox) {
    // Leaves blue.dat as the one master keyword; notes.txt is still in the folder but is not
    // listed.
    QFile::remove(folder() + "Alpha.DAT.old");
    open();
    EXPECT_EQ(masters(), QStringList({"blue"}));
    DialogSeam::queueButton(platform::vbYes);
    click("Delete");
    EXPECT_EQ(masters(), QStringList());
    EXPECT_EQ(m_window->txtKeywords->toPlainText(), "");
    EXPECT_FALSE(enabled("Save"));
    EXPECT_FALSE(enabled("Delete"));
}

// Keywords moved from the builder under a new master keyword show as a new master row when it closes;
// unsaved edits are dropped by that reload.
TEST_F(frmKeywordLibraryTest, TheBuilderAddsMasterKeywordsSeenAfterItCloses) {
    const QString saved = ProgramFolder() + "KeywordBuilder/Overture/fresh.dat";
    ASSERT_TRUE(QDir().mkpath(QFileInfo(saved).absolutePath()));
    ASSERT_TRUE(platform::writeTextFile(saved, u"k1;5\r\nk2;\r\n\r\n"));
    open();
    select(QStringLiteral("blue"));
    m_window->txtKeywords->setPlainText(QStringLiteral("edited"));
    QString handedOver;
    // The click below does not return until the modal builder closes, so the work inside it is
    // queued first and runs in the builder's own event loop. Without a builder the function leaves
    // early, and handedOver stays empty and fails the check.
    QTimer::singleShot(0, [&] {
        auto* builder = qobject_cast<frmKeywordBuilder*>(QApplication::activeModalWidget());
        if (!builder)
            return;
        handedOver = builder->cboKeyword->currentText();
        // Loads the list saved above; its engine, Overture, is the only one in the engine file.
        builder->cboKeyword->setEditText(QStringLiteral("fresh"));
        builder->KeywordChanged();
        builder->lvwKeywords->selectAll();
        DialogSeam::queueButton(platform::vbOK); // what was added
        builder->AddToLibrary();
        builder->done(0);
    });
    click("KeywordBuilder");
    // The builder opens with the library's current master keyword already filled in.
    EXPECT_EQ(handedOver, "blue");
    EXPECT_EQ(masters(), QStringList({"Alpha", "blue", "fresh"}));
    // The counts are dropped on the way: "k1;5" arrives as "k1".
    EXPECT_EQ(fileBytes(folder() + "fresh.dat"), "k1\r\nk2\r\n");
    // Both rows were moved out, so closing the builder saves an empty list, which is just the
    // closing empty line.
    EXPECT_EQ(fileBytes(ProgramFolder() + "KeywordBuilder/Overture/fresh.dat"), "\r\n");
    EXPECT_EQ(fileBytes(folder() + "blue.dat"), "one\r\n\r\ntwo\r\n");
    // The reload stays on the keyword that was selected, although a new row has been added.
    EXPECT_EQ(m_window->masterKeyword(), "blue");
    EXPECT_EQ(m_window->txtKeywords->toPlainText(), "one\ntwo\n");
}
