/*
 * Runs the window, dialog, combo box, list and help helpers on real Qt widgets, while DialogSeam
 * answers the dialogs. A test queues an answer, calls the helper and then reads what was shown.
 * The answer has to be queued before the call, because the dialog is answered inside it. The
 * fixture resets the dialog state and the help folder around each test, since both are shared by
 * the whole process. It also fails a test that leaves an answer unused or meets an unexpected
 * dialog.
 */
#include "vl/foundation/modCommonWindows.h"

#include "platform/ui/DialogSeam.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Help.h"
#include "platform/ui/ListView.h"
#include "tests/support/OrvelTest.h"
#include "vl/foundation/modGlobals.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

using namespace vl;
using namespace platform;
using namespace platform::ui;

namespace {

class modCommonWindowsTest : public orvel::test::OrvelTest {
protected:
    void SetUp() override {
        OrvelTest::SetUp();
        DialogSeam::reset();
        Help::setFolder({});
    }
    void TearDown() override {
        // Read before the reset below, while the state left by the test is still there.
        EXPECT_TRUE(DialogSeam::unexpected().isEmpty()) << DialogSeam::unexpected().join("; ").toStdString();
        EXPECT_EQ(DialogSeam::pendingAnswers(), 0);
        DialogSeam::reset();
        Help::setFolder({});
        OrvelTest::TearDown();
    }

    // Gives the texts in list order, so that a comparison covers the order as well as the
    // contents.
    static QStringList entries(const QComboBox& combo) {
        QStringList out;
        for (int i = 0; i < combo.count(); ++i)
            out << combo.itemText(i);
        return out;
    }
};

TEST_F(modCommonWindowsTest, CenterFormUsesTheClientAreaAndTheUpperNinetyPercent) {
    // The worked example: a screen 9,000 twips high and a client area 3,000 twips high give Top 2,550.
    EXPECT_EQ(centerFormPosition(QSize(12000, 9000), QSize(3000, 3000)), QPoint(4500, 2550));

    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    if (screen.size() != QSize(800, 800))
        GTEST_SKIP() << "the cases are worked out for the offscreen screen of 800 x 800 pixels";
    // 12,000 x 12,000 twips: Top = (10,800 - client height) \ 2, Left = (12,000 - client width) \ 2.
    const struct {
        QSize clientPixels;
        // 12,000 twips over 800 pixels make 15 twips a pixel. Left 4,492 and Top 3,892 therefore
        // end at pixels 299 and 259, with the remainder dropped a second time.
        QPoint expectedPixels;
    } cases[] = {
        {{200, 200}, {300, 260}}, // 3,000 twips: Left 4,500, Top 3,900
        {{400, 100}, {200, 310}}, // 6,000 x 1,500 twips: Left 3,000, Top 4,650
        {{201, 201}, {299, 259}}, // 3,015 twips: Left 4,492, Top 3,892 (remainders dropped)
        {{800, 800}, {0, -40}},   // as high as the screen: Top -600 twips, above the screen's edge
    };
    for (const auto& c : cases) {
        QWidget window;
        window.resize(c.clientPixels);
        window.show();
        CenterForm(&window);
        EXPECT_EQ(window.pos(), screen.topLeft() + c.expectedPixels)
            << c.clientPixels.width() << "x" << c.clientPixels.height();
    }
}

// For opening, title, flags and folder come from the dialog object, but its file name and filter
// index are not used: the name starts empty and the filter at 1. The default name passed in is
// ignored as well.
TEST_F(modCommonWindowsTest, ShowFileDialogOpenEmptiesTheNameAndKeepsTheWindowsSettings) {
    const QString page = writeFile("pages/index.htm", "<html></html>");
    CommonDialog dialog;
    dialog.title = "Select page";
    dialog.flags = fdFileMustExist;
    dialog.initialFolder = tempPath("pages");
    dialog.filterIndex = 3;
    dialog.fileName = "old.htm";
    DialogSeam::queue(DialogAnswer::openFile(page, 2));

    // 7 differs from both the dialog's 3 and the answer's 2, so any write to the variable would
    // show.
    int filterIndex = 7;
    const QString chosen = ShowFileDialog(dialog, false, "HTML Files (*.html;*.htm)|*.htm;*.html|All Files (*.*)|*.*",
                                          "ignored.htm", filterIndex);
    EXPECT_EQ(chosen, page);
    EXPECT_EQ(filterIndex, 7) << "the open dialog hands no filter index back";
    const ShownDialog shown = DialogSeam::lastShown();
    EXPECT_EQ(shown.kind, DialogKind::OpenFile);
    EXPECT_EQ(shown.title, "Select page");
    EXPECT_EQ(shown.flags, int(fdFileMustExist));
    EXPECT_EQ(shown.folder, tempPath("pages"));
    EXPECT_EQ(shown.defaultText, "");
    EXPECT_EQ(shown.filterIndex, 1);
    ASSERT_EQ(shown.nameFilters.size(), 2);
    // The pattern *.* is turned into *, which also matches names without a dot.
    EXPECT_EQ(shown.nameFilters.last(), "All Files (*)");
    // The chosen path is handed back twice, as the result and in the dialog object.
    EXPECT_EQ(dialog.fileName, page);
}

// Unlike opening, saving proposes the given name and returns the filter the user ended on, counted
// from 1.
TEST_F(modCommonWindowsTest, ShowFileDialogSaveHandsBackTheFilterEndedOn) {
    CommonDialog dialog;
    dialog.initialFolder = tempPath();
    DialogSeam::queue(DialogAnswer::saveFile(tempPath("report.txt"), 2));
    int filterIndex = 0;
    EXPECT_EQ(ShowFileDialog(dialog, true, "HTML|*.htm|Text|*.txt", "report.htm", filterIndex), tempPath("report.txt"));
    EXPECT_EQ(filterIndex, 2);
    EXPECT_EQ(DialogSeam::lastShown().kind, DialogKind::SaveFile);
    EXPECT_EQ(DialogSeam::lastShown().defaultText, "report.htm");
    EXPECT_EQ(DialogSeam::lastShown().filterIndex, 1);

    // A cancel gives an empty string and leaves the filter variable alone, so callers must test
    // the returned name.
    DialogSeam::queueCancel(DialogKind::SaveFile);
    filterIndex = 5;
    EXPECT_EQ(ShowFileDialog(dialog, true, "HTML|*.htm|Text|*.txt", "again.htm", filterIndex), "");
    EXPECT_EQ(filterIndex, 5);
}

TEST_F(modCommonWindowsTest, AddComboMRU) {
    QStringList thirty;
    for (int i = 1; i <= 30; ++i)
        thirty << QStringLiteral("word %1").arg(i);
    // "new" and the first 29 words make 30 again; "word 30" falls out.
    QStringList fullWithNew = QStringList{"new"} + thirty.mid(0, 29);

    const struct {
        const char* name;
        QStringList before;
        QString text;
        QStringList after;
    } cases[] = {
        {"into an empty list", {}, "seo", {"seo"}},
        {"new text goes first", {"b", "c"}, "a", {"a", "b", "c"}},
        {"full list drops its last entry", thirty, "new", fullWithNew},
        {"present in other case changes nothing", {"Alpha", "beta", "Gamma"}, "GAMMA", {"Alpha", "beta", "Gamma"}},
    };
    // An entry already present is not moved to the front either: "GAMMA" leaves "Gamma" third and
    // keeps its spelling.
    for (const auto& c : cases) {
        QComboBox combo;
        combo.addItems(c.before);
        AddComboMRU(&combo, c.text);
        EXPECT_EQ(entries(combo), c.after) << c.name;
        EXPECT_LE(combo.count(), kComboMRUMax) << c.name;
    }
    AddComboMRU(nullptr, "no combo box"); // ignored
}

// The whole text is compared, so "Home" is new beside "Home Page". An empty text is new until the
// list holds an empty item.
TEST_F(modCommonWindowsTest, IsNewComboItemComparesWithoutCase) {
    QComboBox combo;
    combo.addItems({"Home Page", "ftp.example.com"});
    const struct {
        QString text;
        bool isNew;
    } cases[] = {{"home page", false}, {"FTP.EXAMPLE.COM", false}, {"Home", true}, {"", true}};
    for (const auto& c : cases)
        EXPECT_EQ(IsNewComboItem(&combo, c.text), c.isNew) << c.text.toStdString();
    combo.addItem("");
    EXPECT_FALSE(IsNewComboItem(&combo, ""));
}

TEST_F(modCommonWindowsTest, DeleteSelectedURLsRemovesTheSelectedRowsAfterAYes) {
    const struct {
        const char* name;
        QList<int> selected; // rows from 1
        int answer;
        QStringList remaining;
        // Cases that leave this out use a list with multiple selection.
        bool multiSelect = true;
    } cases[] = {
        {"two adjacent rows", {2, 3}, vbYes, {"u1", "u4", "u5"}},
        {"first, second and last", {1, 2, 5}, vbYes, {"u3", "u4"}},
        {"every row", {1, 2, 3, 4, 5}, vbYes, {}},
        {"none selected", {}, vbYes, {"u1", "u2", "u3", "u4", "u5"}},
        {"answered No", {2, 3}, vbNo, {"u1", "u2", "u3", "u4", "u5"}},
        // A single-selection list selects the next row when the selected one goes; that row stays.
        {"single selection, a middle row", {2}, vbYes, {"u1", "u3", "u4", "u5"}, false},
    };
    for (const auto& c : cases) {
        ListView list;
        list.setMultiSelect(c.multiSelect);
        list.columnHeaders().add("URL", "URL");
        for (int i = 1; i <= 5; ++i)
            list.listItems().add(QStringLiteral("k%1").arg(i), QStringLiteral("u%1").arg(i));
        list.show();
        // The current row is one that goes, so that removing it moves the current row on.
        list.setCurrentItem(list.listItems().item(c.selected.isEmpty() ? 1 : c.selected.first()));
        // Each row is set explicitly because making a row current can select it too. With nothing
        // to select, row 1 must be cleared again.
        for (int i = 1; i <= 5; ++i)
            list.listItems().item(i)->setSelected(c.selected.contains(i));

        // The question is asked even when no row is selected, so that case needs an answer too.
        DialogSeam::queueButton(c.answer);
        DeleteSelectedURLs(&list);
        QStringList remaining;
        for (int i = 1; i <= list.listItems().count(); ++i)
            remaining << list.listItems().item(i)->text();
        EXPECT_EQ(remaining, c.remaining) << c.name;
        // A list left with updates off would no longer repaint; this must hold after a No as well.
        EXPECT_TRUE(list.updatesEnabled()) << c.name;

        const ShownDialog asked = DialogSeam::lastShown();
        EXPECT_EQ(asked.text, "Are you sure you want to delete the selected URL?") << c.name;
        EXPECT_EQ(asked.title, "Delete URL") << c.name;
        EXPECT_EQ(asked.icon, MsgBoxIcon::Information) << c.name;
        EXPECT_EQ(asked.buttons, QList<int>({vbYes, vbNo})) << c.name;
    }
}

// Counts its close events in a variable outside the window, because the count is read after the
// window may be gone. The counter is not owned and must outlive the window.
class ClosingWindow : public QWidget {
public:
    explicit ClosingWindow(int* closes) : m_closes(closes) {}

protected:
    void closeEvent(QCloseEvent* event) override {
        ++*m_closes;
        QWidget::closeEvent(event);
    }

private:
    int* m_closes;
};

// UnloadForm sets the caller's own variable to null, whether it is a plain pointer or a QPointer.
TEST_F(modCommonWindowsTest, UnloadFormClosesDestroysAndClearsTheVariable) {
    int closes = 0;
    ClosingWindow* raw = new ClosingWindow(&closes);
    raw->show();
    // The variable itself is cleared, so a second pointer is needed to see whether the object was
    // really destroyed. QPointer becomes null when its object goes.
    QPointer<QWidget> watchRaw(raw);
    UnloadForm(raw);
    EXPECT_EQ(raw, nullptr);
    EXPECT_EQ(closes, 1);

    QPointer<ClosingWindow> held(new ClosingWindow(&closes));
    held->show();
    QPointer<QWidget> watchHeld(held.data());
    UnloadForm(held);
    EXPECT_TRUE(held.isNull());
    EXPECT_EQ(closes, 2);

    // A window that deletes itself when closed is not deleted twice.
    QWidget* selfDeleting = new QWidget;
    // With this attribute Qt itself schedules the deletion once the close is accepted.
    selfDeleting->setAttribute(Qt::WA_DeleteOnClose);
    selfDeleting->show();
    QPointer<QWidget> watchSelf(selfDeleting);
    UnloadForm(selfDeleting);
    EXPECT_EQ(selfDeleting, nullptr);

    // Deferred deletions wait for an event loop, and none runs here. Sending them by hand lets the
    // three checks below see the windows gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watchRaw.isNull());
    EXPECT_TRUE(watchHeld.isNull());
    EXPECT_TRUE(watchSelf.isNull());

    ClosingWindow* empty = nullptr;
    UnloadForm(empty); // nothing to do
    EXPECT_EQ(closes, 2);
}

// The item comes first, then the key. Keys ignore case, so "GERMANY" is dropped without an error
// and leaves no gap: France is item 2.
TEST_F(modCommonWindowsTest, AddToCollectionKeepsTheFirstItemOfAKey) {
    platform::Collection<QString> countries;
    AddToCollection(countries, QStringLiteral("Germany"), QStringLiteral("Germany"));
    AddToCollection(countries, QStringLiteral("other"), QStringLiteral("GERMANY"));
    AddToCollection(countries, QStringLiteral("France"), QStringLiteral("France"));
    ASSERT_EQ(countries.count(), 2);
    EXPECT_EQ(countries.item("germany"), "Germany");
    EXPECT_EQ(countries.item(2), "France");
}

// When silenced, the result is 0 and no dialog appears, so callers must expect a value that is
// neither Yes nor No. Otherwise the buttons and the icon are passed added together in one number.
TEST_F(modCommonWindowsTest, ShowMessageCanBeSilenced) {
    EXPECT_EQ(ShowMessage(true, "Quiet", vbYesNo, "Title"), 0);
    EXPECT_TRUE(DialogSeam::shown().isEmpty());

    DialogSeam::queueButton(vbNo);
    EXPECT_EQ(ShowMessage(false, "Continue?", vbYesNo + vbQuestion, "Submit"), int(vbNo));
    ASSERT_EQ(DialogSeam::shown().size(), 1);
    const ShownDialog shown = DialogSeam::lastShown();
    EXPECT_EQ(shown.text, "Continue?");
    EXPECT_EQ(shown.title, "Submit");
    EXPECT_EQ(shown.icon, MsgBoxIcon::Question);
    EXPECT_EQ(shown.buttons, QList<int>({vbYes, vbNo}));
}

TEST_F(modCommonWindowsTest, CheckHelpFile) {
    // Builds the expected message for a folder, since the text names the full path of the missing
    // page.
    const auto msg103 = [](const QString& folder) {
        return "The help file '" + folder +
               "/index.html' is missing or does not exist. Please re-install the program and try again.";
    };
    const QString programHelp = QDir::cleanPath(ProgramFolder() + "help");

    // No help location yet and no help in the program folder (the installed pages taken away).
    ASSERT_TRUE(QDir(programHelp).removeRecursively());
    DialogSeam::queueButton(vbOK);
    EXPECT_FALSE(CheckHelpFile());
    // The default folder is set even though the check fails. It would then count as already
    // chosen, which is why the next part clears it first.
    EXPECT_EQ(Help::folder(), programHelp);
    ASSERT_EQ(DialogSeam::shown().size(), 1);
    EXPECT_EQ(DialogSeam::lastShown().text, msg103(programHelp));
    EXPECT_EQ(DialogSeam::lastShown().icon, MsgBoxIcon::Exclamation);
    EXPECT_EQ(DialogSeam::lastShown().title, QGuiApplication::applicationDisplayName());
    EXPECT_EQ(DialogSeam::lastShown().buttons, QList<int>({vbOK}));

    // The help installed: found, nothing shown.
    Help::setFolder({});
    writeFile("root/vl/help/index.html", "<html>contents</html>");
    EXPECT_TRUE(CheckHelpFile());
    EXPECT_EQ(Help::folder(), programHelp);
    // Still the one dialog from the failed check above; a successful check adds none.
    EXPECT_EQ(DialogSeam::shown().size(), 1);

    // A location already set stays, also when nothing is there.
    Help::setFolder(tempPath("elsewhere"));
    DialogSeam::queueButton(vbOK);
    // The program folder now has its help, yet the check fails: it does not fall back from a
    // location that was set.
    EXPECT_FALSE(CheckHelpFile());
    EXPECT_EQ(Help::folder(), tempPath("elsewhere"));
    EXPECT_EQ(DialogSeam::shown().size(), 2);
    EXPECT_EQ(DialogSeam::lastShown().text, msg103(tempPath("elsewhere")));
}

} // namespace
