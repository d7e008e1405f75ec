/*
 * Opens the splash, About and input windows and works them through real clicks and key presses,
 * then checks their texts, results and lifetimes. A modal window blocks its caller, so the actions
 * are queued on timers before it is shown and run inside its own event loop. Controls are found by
 * object name, which makes those names part of what the tests rely on. Language, dealer details
 * and mouse pointer are global, so they are set before a window is built and put back after each
 * test.
 */
#include "vl/foundation/clsLanguage.h"
#include "vl/foundation/clsReporter.h"
#include "vl/foundation/frmAbout.h"
#include "vl/foundation/frmInput.h"
#include "vl/foundation/frmSplash.h"
#include "vl/foundation/modGlobals.h"

#include "platform/EventLoop.h"
#include "platform/ui/Forms.h"
#include "tests/support/OrvelTest.h"
#include "vl/foundation/clsRegister.h"

#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <functional>

using platform::Collection;
using platform::ui::ResultDialog;
using vl::frmAbout;
using vl::frmInput;
using vl::frmSplash;

namespace {

class SmallWindowsTest : public orvel::test::OrvelTest {
protected:
    // These three outlive a window and would otherwise carry over into the next test, where a
    // German caption or a leftover dealer would break the expected texts.
    void TearDown() override {
        g_oLanguage().setLanguage("English");
        g_oRegister() = clsRegister();
        platform::setMousePointer(platform::vbDefault);
        OrvelTest::TearDown();
    }
};

// Shows `dialog` modally and runs `drive` once it is up; a dialog still open after five seconds is
// rejected so that a fault cannot hang the run.
ResultDialog::Outcome driveModal(ResultDialog& dialog, const std::function<void()>& drive) {
    // Must be queued before showModal(), which does not return until the dialog is left. With the
    // dialog as context, the call is dropped if the dialog is destroyed first.
    QTimer::singleShot(0, &dialog, drive);
    QTimer::singleShot(5000, &dialog, [&dialog] {
        ADD_FAILURE() << "dialog still open";
        dialog.reject();
    });
    return dialog.showModal();
}

Collection<QString> texts(std::initializer_list<QString> items) {
    Collection<QString> collection;
    for (const QString& item : items)
        collection.add(item);
    return collection;
}

// Gives null if the combo box has another object name, and the callers use the result unchecked.
QComboBox* combo(frmInput& window) {
    return window.findChild<QComboBox*>("cboInput");
}

} // namespace

// ---- Splash ------------------------------------------------------------------------------------------

TEST_F(SmallWindowsTest, SplashIsAFramelessWindowWithItsTimerRunning) {
    // The window deletes itself once closed, so the test never does; the QPointer turns null at
    // that moment and shows it.
    QPointer<frmSplash> splash = new frmSplash;
    EXPECT_EQ(splash->windowType(), Qt::SplashScreen);
    EXPECT_TRUE(splash->windowFlags() & Qt::FramelessWindowHint);
    auto* timer = splash->findChild<QTimer*>("Timer1");
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->interval(), 50000);
    EXPECT_TRUE(timer->isActive()); // from loading, before it is shown
    // Placed by the shared rule for centring a window (upper 90 % of the screen).
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The placing rule works in twips, so both sizes are converted on the way in and the position
    // on the way out. The screen's own corner is added because the rule knows only sizes.
    const QPoint twips = platform::ui::centerFormPosition(platform::ui::pixelsToTwips(screen.size()),
                                                          platform::ui::pixelsToTwips(splash->size()));
    EXPECT_EQ(splash->pos(), screen.topLeft() + QPoint(platform::ui::twipsToPixels(twips.x()),
                                                       platform::ui::twipsToPixels(twips.y())));
    splash->show();
    EXPECT_TRUE(splash->isVisible());

    // Closed by start-up before the timer: gone, timer and all.
    splash->close();
    // close() does not have to delete the window at once, so events are run until the pointer is
    // null.
    EXPECT_TRUE(platform::waitUntil([&] { return splash.isNull(); }, 30000));
}

TEST_F(SmallWindowsTest, SplashTimerRestoresThePointerAndUnloadsTheWindow) {
    QPointer<frmSplash> splash = new frmSplash;
    splash->show();
    // Set to something other than the default so that the check at the end can only pass if the
    // timer's handler restored it.
    platform::setMousePointer(platform::vbHourglass);
    auto* timer = splash->findChild<QTimer*>("Timer1");
    // Restarting the window's own timer with a shorter interval keeps its connections, so the real
    // handler runs without the 50 seconds' wait.
    timer->start(20); // the same timer, sooner
    EXPECT_TRUE(platform::waitUntil([&] { return splash.isNull(); }, 30000));
    EXPECT_EQ(platform::mousePointer(), platform::vbDefault);
}

// ---- About -------------------------------------------------------------------------------------------

TEST_F(SmallWindowsTest, AboutShowsVersionAndDealer) {
    g_oRegister().setDealername("Dealer Co");
    g_oRegister().setDealerEmail("sales@dealer.example");
    g_oRegister().setDealerURL("http://www.dealer.example/");
    frmAbout about;
    EXPECT_EQ(about.windowTitle(), "About Orvel Submission");
    // The expected text below has the revision written into it, so a new revision stops the test
    // here and points to the text that must change with it.
    ASSERT_EQ(vl::kVersionRevision, 5);
    EXPECT_EQ(about.findChild<QLabel*>("lblVersion")->text(), "Version: 7.0.05");
    EXPECT_EQ(about.findChild<QLabel*>("lblWindows")->text(), "For Windows 95/98/ME/2000/XP and NT");
    EXPECT_EQ(about.findChild<QLabel*>("lblDealer")->text(),
              "Authorized Distributor:\r\nDealer Co\r\nEmail: sales@dealer.example\r\nWeb: http://www.dealer.example/");

    // Queued ahead of exec() so that the click arrives once the dialog is running.
    QTimer::singleShot(0, &about,
                       [&about] { QTest::mouseClick(about.findChild<QPushButton*>("btnOk"), Qt::LeftButton); });
    // If the click does not close the dialog, this ends exec() with Rejected, and the test fails
    // and does not hang.
    QTimer::singleShot(5000, &about, [&about] { about.reject(); });
    EXPECT_EQ(about.exec(), QDialog::Accepted);
    EXPECT_FALSE(about.isVisible());
}

TEST_F(SmallWindowsTest, WindowsTakeTheirTextsFromTheLanguageFile) {
    {
        // The inner block closes the file, and so writes it out, before setLanguage() needs it.
        QFile file(vl::ProgramFolder() + "German.lan");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The literal is split after \xDC because "b" is a hexadecimal digit and would be taken
        // into the escape. \xFC needs no split, since "r" is not one.
        file.write("[frmAbout]\r\nCaption=\xDC"
                   "ber Orvel\r\nlblWindows=F\xFCr Linux\r\n"
                   "Cap101=Ausgabe %s\r\nCap103=Vertrieb:\r\n\r\n"
                   "[frmInput]\r\nCaption=Eingabe\r\ncmdCancelled=Abbrechen\r\n");
    }
    g_oLanguage().setLanguage("German");
    g_oRegister().setDealername("Dealer Co");
    g_oRegister().setDealerEmail("sales@dealer.example");
    g_oRegister().setDealerURL("http://www.dealer.example/");

    frmAbout about;
    EXPECT_EQ(about.windowTitle(), "Über Orvel");
    EXPECT_EQ(about.findChild<QLabel*>("lblWindows")->text(), "Für Linux");
    // The version number takes the place of "%s" in Cap101.
    EXPECT_EQ(about.findChild<QLabel*>("lblVersion")->text(), "Ausgabe 7.0.05");
    // Only the heading comes from the file. It has no entries for "Email" and "Web", so these keep
    // their built-in words.
    EXPECT_EQ(about.findChild<QLabel*>("lblDealer")->text(),
              "Vertrieb:\r\nDealer Co\r\nEmail: sales@dealer.example\r\nWeb: http://www.dealer.example/");

    frmInput input;
    input.setTitle("Frage");
    // setTitle() fills the label inside the window and leaves the window's caption to the language
    // file.
    EXPECT_EQ(input.windowTitle(), "Eingabe");
    EXPECT_EQ(input.findChild<QPushButton*>("cmdCancelled")->text(), "Abbrechen");
    EXPECT_EQ(input.findChild<QLabel*>("lblTitle")->text(), "Frage");
}

TEST(frmAbout, VersionNumberGivesTheRevisionTwoDigits) {
    // Two digits are a minimum and not a fixed width: 5 becomes "05" and 0 becomes "00", but 123
    // keeps all three.
    const struct {
        int major, minor, revision;
        const char* text;
    } cases[] = {
        {7, 0, 5, "7.0.05"}, {7, 0, 3, "7.0.03"}, {7, 0, 12, "7.0.12"}, {7, 1, 0, "7.1.00"}, {7, 0, 123, "7.0.123"}};
    for (const auto& c : cases)
        EXPECT_EQ(frmAbout::VersionNumber(c.major, c.minor, c.revision), c.text) << c.text;
}

// ---- Input -------------------------------------------------------------------------------------------

TEST_F(SmallWindowsTest, InputOkGivesTheTypedWordWithoutBlanks) {
    frmInput input;
    input.setTitle("Which page?");
    EXPECT_EQ(input.windowTitle(), "Input");
    EXPECT_EQ(input.findChild<QLabel*>("lblTitle")->text(), "Which page?");

    // The keys go to the combo box's line edit, as the user may type an answer that is not among
    // the choices.
    const auto outcome = driveModal(input, [&input] {
        QTest::keyClicks(combo(input)->lineEdit(), "  word  ");
        QTest::mouseClick(input.findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
    });
    EXPECT_EQ(outcome, ResultDialog::Outcome::Ok);
    EXPECT_FALSE(input.isVisible());
    EXPECT_EQ(input.Value(), "word");
}

TEST_F(SmallWindowsTest, InputEnterPressesOk) {
    frmInput input;
    driveModal(input, [&input] {
        QTest::keyClicks(combo(input)->lineEdit(), "typed");
        // The focus is in the text field and not on the button, so this shows that Return reaches
        // OK from there.
        QTest::keyClick(combo(input)->lineEdit(), Qt::Key_Return);
    });
    EXPECT_EQ(input.outcome(), ResultDialog::Outcome::Ok);
    EXPECT_EQ(input.Value(), "typed");
}

TEST_F(SmallWindowsTest, InputCancelEscAndCloseBoxGiveNoAnswerAndKeepTheWindow) {
    const struct {
        const char* how;
        std::function<void(frmInput&)> leave;
    } ways[] = {
        {"Cancel", [](frmInput& w) { QTest::mouseClick(w.findChild<QPushButton*>("cmdCancelled"), Qt::LeftButton); }},
        {"Esc", [](frmInput& w) { QTest::keyClick(combo(w)->lineEdit(), Qt::Key_Escape); }},
        {"close box", [](frmInput& w) { w.close(); }},
    };
    for (const auto& way : ways) {
        // Held by QPointer to find out whether leaving the window destroyed it. A caller reads
        // Value() afterwards, so even the close box may only hide it.
        QPointer<frmInput> input = new frmInput;
        input->setCombOItems(texts({"http://a.example/"}));
        // An answer given at an earlier showing does not survive leaving without one.
        driveModal(*input, [&] { QTest::mouseClick(input->findChild<QPushButton*>("cmdOK"), Qt::LeftButton); });
        ASSERT_EQ(input->Value(), "http://a.example/") << way.how;
        // The second showing has both an old answer and newly typed text, so an empty Value()
        // proves that neither is passed on.
        const auto outcome = driveModal(*input, [&] {
            QTest::keyClicks(combo(*input)->lineEdit(), "more");
            way.leave(*input);
        });
        ASSERT_FALSE(input.isNull()) << way.how;
        EXPECT_EQ(outcome, ResultDialog::Outcome::Cancel) << way.how;
        EXPECT_FALSE(input->isVisible()) << way.how;
        EXPECT_EQ(input->Value(), "") << way.how;
        // The window survived being left, so here the test has to delete it.
        delete input;
    }
}

TEST_F(SmallWindowsTest, InputOffersTheCollectionFirstChosen) {
    frmInput input;
    input.setCombOItems(texts({"http://a.example/", "http://b.example/x.html", "http://c.example/"}));
    QComboBox* box = combo(input);
    ASSERT_EQ(box->count(), 3);
    EXPECT_EQ(box->itemText(0), "http://a.example/");
    EXPECT_EQ(box->itemText(1), "http://b.example/x.html");
    EXPECT_EQ(box->itemText(2), "http://c.example/");

    driveModal(input, [&] {
        // Picks the second entry, so the answer differs from the one an untouched box would give.
        box->setCurrentIndex(1);
        QTest::mouseClick(input.findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
    });
    EXPECT_EQ(input.Value(), "http://b.example/x.html");

    // Shown again, untouched: the first choice stands.
    input.setCombOItems(texts({"http://first.example/", "http://second.example/"}));
    driveModal(input, [&] { QTest::mouseClick(input.findChild<QPushButton*>("cmdOK"), Qt::LeftButton); });
    EXPECT_EQ(input.Value(), "http://first.example/");
    // A new collection replaces the old one: 2 entries, not 3 + 2 = 5. The earlier choice of the
    // second entry is dropped with it.
    EXPECT_EQ(box->count(), 2);
}

TEST_F(SmallWindowsTest, InputWithoutChoicesStartsEmpty) {
    const struct {
        const char* what;
        std::optional<Collection<QString>> items;
    } cases[] = {{"no collection", std::nullopt}, {"empty collection", Collection<QString>()}};
    for (const auto& c : cases) {
        frmInput input;
        // Gives the box something to lose, so the zero count below shows that both forms of "no
        // choices" clear it.
        input.setCombOItems(texts({"left over"}));
        input.setCombOItems(c.items);
        EXPECT_EQ(combo(input)->count(), 0) << c.what;
        EXPECT_EQ(combo(input)->currentText(), "") << c.what;
        driveModal(input, [&] { QTest::mouseClick(input.findChild<QPushButton*>("cmdOK"), Qt::LeftButton); });
        // OK on an empty box is still an answer. Value() is "" here just as after Cancel, so only
        // the outcome tells the two apart.
        EXPECT_EQ(input.outcome(), ResultDialog::Outcome::Ok) << c.what;
        EXPECT_EQ(input.Value(), "") << c.what;
    }
}
