/*
 * Checks the brain dialogs: junk words, suspicions, time zones, country codes, the user
 * dictionary, and the dialog whose buttons open them. Most tests build a dialog directly on data
 * made in memory and read back its entries, positions and texts. Where a click or command opens a
 * modal dialog, the call blocks until that dialog closes, so a watcher must be created first; it
 * answers from a timer inside the dialog's own event loop. The fixed clock is shared beyond a
 * single test, so the fixture clears it after each one.
 */
#include "lumora/windows/BrainDialogs.h"

#include "lumora/engine/Countries.h"
#include "lumora/engine/DateTimes.h"
#include "lumora/engine/Dictionary.h"
#include "lumora/engine/Filing.h"
#include "lumora/engine/Paths.h"
#include "lumora/engine/Strings.h"
#include "lumora/windows/Application.h"
#include "lumora/windows/Dialogs.h"
#include "lumora/windows/MainWindow.h"
#include "lumora/windows/tests/AccountFixture.h"

#include "platform/Cp1252.h"
#include "platform/MessageBox.h"
#include "platform/ui/DialogSeam.h"
#include "tests/support/OrvelTest.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace lumora {
namespace {

// Runs `answer` once on the first modal dialog of type T that opens.
template <typename T> class OnModal : public QObject {
public:
    // Polls because the code that opens the dialog is blocked in its event loop and can't call
    // back. A modal widget of another type fails the cast, so the watcher keeps waiting for one of
    // type T.
    explicit OnModal(std::function<void(T*)> answer) {
        // Owned by this object, so polling ends when the watcher goes out of scope, even if no
        // dialog ever came.
        auto* timer = new QTimer(this);
        timer->setInterval(10);
        connect(timer, &QTimer::timeout, this, [this, timer, answer] {
            auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            // Stopped before the answer runs: an answer that spins the event loop would otherwise
            // let the timer fire again and answer twice.
            timer->stop();
            seen = true;
            answer(dialog);
        });
        timer->start();
    }
    // Lets the test tell "answered" from "no dialog opened"; checks placed inside the answer would
    // be skipped silently in the second case.
    bool seen = false;
};

// A brain with equal numbers of good and junk emails, so neither side outweighs the other before
// words are learned. The path has no file behind it, yet the pointer is used straight after: the
// load has to fill it with a brain even when it finds nothing to read.
std::unique_ptr<Brain> trainedBrain() {
    std::unique_ptr<Brain> brain;
    Brain_LoadFile(brain, QStringLiteral("/nonexistent"));
    brain->goodEmails = 10;
    brain->junkEmails = 10;
    return brain;
}

// Teaches one sighting per call. Brain_LearnWord takes the good count before the junk count,
// whereas the third argument of Brain_Learn is 1 for junk and 0 for good; mixing them up inverts a
// test's meaning.
void learnTimes(Brain& brain, const QString& word, int good, int junk) {
    for (int i = 0; i < good; ++i)
        Brain_LearnWord(brain, word, 1, 0);
    for (int i = 0; i < junk; ++i)
        Brain_LearnWord(brain, word, 0, 1);
}

class BrainDialogsTest : public orvel::test::OrvelTest {
protected:
    void SetUp() override {
        OrvelTest::SetUp();
        Fonts_CreateFixed(fonts);
    }
    // Clears the clock that the time zone test sets, so later tests in the same process don't run
    // at a frozen time.
    void TearDown() override {
        Dates_SetFixedClock(std::nullopt, std::nullopt);
        OrvelTest::TearDown();
    }
    // Passed to the dialogs that need fonts, and used to measure the country names with the same
    // font the test expects on screen.
    PaneFonts fonts;
};

TEST_F(BrainDialogsTest, AnEmptyBrainShowsNumbersOnlyAndZeroSuspicions) {
    auto brain = Brain_Create();
    JunkWordsDialog words(*brain, nullptr, nullptr, nullptr);
    EXPECT_EQ(words.windowTitle(), "Brain - Junk words");
    // The list keeps its 100 slots whatever the brain holds; slots without a word have an empty
    // text.
    ASSERT_EQ(words.entries().size(), 100u);
    for (const TopJunkWord& entry : words.entries())
        EXPECT_TRUE(entry.text.isEmpty());
    // Five columns of twenty, 130 pixels apart, with rows 16 apart. Entry 99 is column 4, row 19:
    // x = 20 + 4 * 130 = 540, y = 52 + 19 * 16 = 356.
    EXPECT_EQ(JunkWordsDialog::entryPosition(0), QPoint(20, 52));
    EXPECT_EQ(JunkWordsDialog::entryPosition(19), QPoint(20, 356));
    EXPECT_EQ(JunkWordsDialog::entryPosition(20), QPoint(150, 52));
    EXPECT_EQ(JunkWordsDialog::entryPosition(99), QPoint(540, 356));

    const QList<SuspicionsDialog::Rank> ranks = SuspicionsDialog::ranking(*brain);
    ASSERT_EQ(ranks.size(), 25);
    QList<int> bits;
    for (const SuspicionsDialog::Rank& rank : ranks) {
        EXPECT_EQ(rank.score, 0);
        bits.append(rank.bit);
    }
    // Every score ties at zero, so the order is by bit alone. Bit 16 is absent, which makes 25
    // ranks out of bits 0 to 25.
    EXPECT_EQ(bits,
              (QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 22, 23, 24, 25}));
    // No bit without a text, so no "Unknown suspicion" box either.
    for (int bit : bits)
        EXPECT_FALSE(Filing_SuspicionText(bit).isEmpty()) << bit;
    SuspicionsDialog suspicions(*brain, nullptr, nullptr);
    EXPECT_EQ(suspicions.windowTitle(), "Brain - Suspicions");
    // Nothing is checked after this; showing the dialog and running the events exercises its
    // painting with no learned data.
    suspicions.show();
    QCoreApplication::processEvents();
}

TEST_F(BrainDialogsTest, JunkWordsAreTheBestRatedRealWords) {
    auto brain = trainedBrain();
    // Taught in the order 16, 4, 8 sightings, so the expected order 16, 8, 4 can't come from the
    // order of learning. "kitten" is seen in good mail alone and must not be listed.
    learnTimes(*brain, "viagra", 0, 16);
    learnTimes(*brain, "zebra", 0, 4);
    learnTimes(*brain, "xqzzt", 0, 8);
    learnTimes(*brain, "kitten", 3, 0);

    JunkWordsDialog all(*brain, nullptr, nullptr, nullptr);
    EXPECT_EQ(all.entries()[0].text, "viagra");
    EXPECT_EQ(all.entries()[1].text, "xqzzt");
    EXPECT_EQ(all.entries()[2].text, "zebra");
    EXPECT_TRUE(all.entries()[3].text.isEmpty());

    // With the dictionary only real words appear.
    Dictionary dictionary;
    // Holds "kitten" but not "xqzzt": the first shows that being a real word isn't enough to be
    // listed, the second that a high rating isn't either.
    dictionary.mainStore = Dictionary_BuildStore({"viagra", "zebra", "kitten"});
    JunkWordsDialog real(*brain, &dictionary, nullptr, nullptr);
    ASSERT_EQ(real.entries().size(), 100u);
    EXPECT_EQ(real.entries()[0].text, "viagra");
    EXPECT_EQ(real.entries()[1].text, "zebra");
    EXPECT_TRUE(real.entries()[2].text.isEmpty());
    real.show();
    QCoreApplication::processEvents();
}

TEST_F(BrainDialogsTest, SuspicionsRankByScoreThenBit) {
    auto brain = Brain_Create();
    // Bit 20 only on junk (the highest score), bits 3 and 9 alike, bit 5 also on good mail.
    Brain_Learn(*brain, 1 << 20, 1, 50);
    // The first argument is a mask, so one call teaches both bits the same amount. Their scores
    // tie and the lower bit, 3, has to come first.
    Brain_Learn(*brain, (1 << 9) | (1 << 3), 1, 10);
    Brain_Learn(*brain, 1 << 5, 1, 10);
    Brain_Learn(*brain, 1 << 5, 0, 2);
    const QList<SuspicionsDialog::Rank> ranks = SuspicionsDialog::ranking(*brain);
    ASSERT_EQ(ranks.size(), 25);
    EXPECT_EQ(ranks[0].bit, 20);
    EXPECT_EQ(ranks[0].score, Brain_ScoreSuspicions(*brain, 20));
    EXPECT_EQ(ranks[1].bit, 3);
    EXPECT_EQ(ranks[2].bit, 9);
    EXPECT_EQ(ranks[1].score, ranks[2].score);
    EXPECT_EQ(ranks[3].bit, 5);
    EXPECT_GT(ranks[3].score, 0);
    // Untaught bits follow at zero in bit order, so bit 0 leads them.
    EXPECT_EQ(ranks[4].bit, 0);
    EXPECT_EQ(ranks[4].score, 0);
}

TEST_F(BrainDialogsTest, TimeZonesTellTheLocalTimeUnderThePointer) {
    // The computer's clock at 12:30 in a zone one hour east of UTC (winter time).
    SystemTime st;
    st.year = 2026;
    st.month = 1;
    st.day = 15;
    st.hour = 12;
    st.minute = 30;
    // The offset is what must be added to local time to get UTC: 12:30 - 60 minutes = 11:30 UTC,
    // the base for the times below.
    Dates_SetFixedClock(Dates_FromSystemTime(st), -60);

    // Zones 0 to 11 lie that many hours east; from 12 on the offset is zone - 24, so 23 is -1 and
    // shows 10:30. Pictures fill columns of eight, 160 pixels apart, with rows 40 apart: zone 11
    // is column 1, row 3, at (20 + 160, 60 + 3 * 40) = (180, 180).
    const struct {
        int zone;
        const char* label;
        QPoint position;
        const char* time24;
    } cases[] = {
        {0, "+0000", {20, 60}, "11:30"},    {1, "+0100", {20, 100}, "12:30"},   {11, "+1100", {180, 180}, "22:30"},
        {12, "-1200", {180, 220}, "23:30"}, {23, "-0100", {340, 340}, "10:30"}, {8, "+0800", {180, 60}, "19:30"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TimeZonesDialog::zoneLabel(c.zone), c.label);
        EXPECT_EQ(TimeZonesDialog::zonePosition(c.zone), c.position);
        EXPECT_EQ(TimeZonesDialog::zoneTimeText(c.zone, true), QStringLiteral("The local time here is: ") + c.time24);
    }
    EXPECT_EQ(TimeZonesDialog::zoneTimeText(0, false), "The local time here is: 11:30 am");
    EXPECT_EQ(TimeZonesDialog::zoneTimeText(12, false), "The local time here is: 11:30 pm");
    // A picture's right and bottom edges are not on it.
    EXPECT_EQ(TimeZonesDialog::zoneAt({20, 60}), 0);
    // The last pixel of a picture 68 wide and 35 high placed at (20, 60); x = 88 and y = 95 are
    // already outside and give -1.
    EXPECT_EQ(TimeZonesDialog::zoneAt({87, 94}), 0);
    EXPECT_EQ(TimeZonesDialog::zoneAt({88, 60}), -1);
    EXPECT_EQ(TimeZonesDialog::zoneAt({20, 95}), -1);
    EXPECT_EQ(TimeZonesDialog::zoneAt({19, 60}), -1);

    QImage maps(277, 217, QImage::Format_RGB32);
    maps.fill(Qt::white);
    TimeZonesDialog dialog(maps, true, nullptr, nullptr);
    EXPECT_EQ(dialog.windowTitle(), "Brain - Timezones");
    EXPECT_EQ(dialog.line1069()->text(), "Move the mouse over a picture to see the local time");
    EXPECT_TRUE(dialog.line1070()->text().isEmpty());
    dialog.show();
    // Inside zone 0's picture. The later points are x = 150, in the gap between the first column's
    // edge at 88 and the second column at 180, and (345, 345), inside zone 23's.
    QTest::mouseMove(&dialog, QPoint(30, 70));
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog.line1070()->text(), "The local time here is: 11:30");
    // Off the pictures the last time stays; onto another it changes.
    QTest::mouseMove(&dialog, QPoint(150, 70));
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog.line1070()->text(), "The local time here is: 11:30");
    QTest::mouseMove(&dialog, QPoint(345, 345));
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog.line1070()->text(), "The local time here is: 10:30");
}

TEST_F(BrainDialogsTest, CountryCodesInColumnsOfFortyOne) {
    CountryCodesDialog dialog(fonts, nullptr, nullptr);
    EXPECT_EQ(dialog.windowTitle(), "Brain - Country codes");
    ASSERT_EQ(dialog.keys().size(), 241);
    EXPECT_EQ(dialog.keys().front(), ".ae");
    EXPECT_EQ(dialog.keys().back(), ".zw");
    for (int i = 0; i < dialog.keys().size(); ++i)
        EXPECT_EQ(dialog.keys()[i], Geo_GetCountryKey(i));
    // Columns are 155 pixels apart and rows 14. Key 240 is 5 * 41 + 35, so column 5, row 35: x =
    // 16 + 5 * 155 = 791.
    EXPECT_EQ(CountryCodesDialog::keyPosition(0), QPoint(16, 16));
    EXPECT_EQ(CountryCodesDialog::keyPosition(40), QPoint(16, 576));
    EXPECT_EQ(CountryCodesDialog::keyPosition(41), QPoint(171, 16));
    EXPECT_EQ(CountryCodesDialog::keyPosition(240), QPoint(791, 16 + 14 * 35));
    // Names are cut to 22 units (capitals count one and a half).
    EXPECT_EQ(CountryCodesDialog::shownName(".ag"), "Antigua and Barbuda");
    EXPECT_EQ(CountryCodesDialog::shownName(".ae"), "United Arab Emirat...");
    // The names of the last column stay inside the window.
    const QFontMetrics metrics(fonts.iconText);
    for (int i = 0; i < dialog.keys().size(); ++i) {
        // A name starts 30 pixels right of its key, so the key's x, that gap and the measured text
        // together give the right edge.
        const int right = CountryCodesDialog::keyPosition(i).x() + 30 +
                          metrics.horizontalAdvance(CountryCodesDialog::shownName(dialog.keys()[i]));
        EXPECT_LT(right, dialog.width()) << i;
    }
    EXPECT_GE(dialog.width(), Brain_DialogUnits(628, 388).width());
}

TEST_F(BrainDialogsTest, RemovingAUserWordLeavesTheFileUntilItIsSaved) {
    const QString program = lumora::programFolder();
    ASSERT_TRUE(QDir().mkpath(program + "/Accounts/Main"));
    Dictionary dictionary;
    UserDictionary_Load(dictionary, program, QStringLiteral("Main"));
    ASSERT_EQ(UserDictionary_AddWord(dictionary, "Zebrafish"), 1);
    ASSERT_EQ(UserDictionary_AddWord(dictionary, "apple"), 1);
    // Words go in as Windows-1252 bytes while the list shows Unicode, hence the encoding back
    // before the spelling lookup below.
    ASSERT_EQ(UserDictionary_AddWord(dictionary, "caf\xe9"), 1);
    ASSERT_EQ(UserDictionary_Save(dictionary, program, QStringLiteral("Main")), 1);
    const QString file = program + "/Accounts/Main/UserDictionary.dat";
    // Taken after the save and before any removal, so the comparison at the end shows that Remove
    // changes the dictionary in memory and not the file.
    const QByteArray before = readFile(file);
    ASSERT_FALSE(before.isEmpty());

    UserDictionaryDialog dialog(&dictionary, nullptr, nullptr);
    EXPECT_EQ(dialog.windowTitle(), "Brain - User dictionary");
    EXPECT_EQ(dialog.removeButton()->text(), "Remove");
    QStringList filled;
    UserDictionary_FillList(filled, dictionary);
    // Reads the widget afresh on each call, because every removal shifts the rows; the row to
    // select is looked up again for the same reason.
    auto shown = [&dialog] {
        QStringList items;
        for (int i = 0; i < dialog.list()->count(); ++i)
            items.append(dialog.list()->item(i)->text());
        return items;
    };
    ASSERT_EQ(shown(), filled);
    EXPECT_TRUE(shown().contains("apple"));
    EXPECT_TRUE(shown().contains(QStringLiteral("caf\u00e9")));

    // Nothing selected: nothing removed.
    dialog.list()->clearSelection();
    dialog.cmdRemove_Click();
    EXPECT_EQ(shown().size(), 3);

    for (const QString& word : {QStringLiteral("apple"), QStringLiteral("caf\u00e9")}) {
        dialog.list()->setCurrentRow(int(shown().indexOf(word)));
        dialog.cmdRemove_Click();
        EXPECT_FALSE(shown().contains(word));
        EXPECT_EQ(Spelling_IsWordKnown(&dictionary, platform::cp1252::encode(word)), 0) << word.toStdString();
    }
    EXPECT_EQ(shown(), QStringList{"Zebrafish"});
    EXPECT_EQ(readFile(file), before);

    // A dialog without a dictionary shows an empty list and removes nothing.
    UserDictionaryDialog none(nullptr, nullptr, nullptr);
    EXPECT_EQ(none.list()->count(), 0);
    none.cmdRemove_Click();
}

TEST_F(BrainDialogsTest, BrainOpensEachViewOwnedByItself) {
    auto brain = Brain_Create();
    Dictionary dictionary;
    BrainDialog dialog(*brain, &dictionary, fonts, true, nullptr, nullptr);
    EXPECT_EQ(dialog.windowTitle(), "Brain");
    EXPECT_EQ(dialog.size(), Brain_DialogUnits(227, 191));
    EXPECT_EQ(dialog.junkWordsButton()->text(), "Junk Words");
    EXPECT_EQ(dialog.dictionaryButton()->text(), "Dictionary");
    EXPECT_EQ(dialog.countryCodesButton()->text(), "Country Codes");
    EXPECT_EQ(dialog.timeZonesButton()->text(), "Time Zones");
    EXPECT_EQ(dialog.okButton()->text(), "OK");
    // "Suspicions" lies outside the window but stays enabled.
    EXPECT_EQ(dialog.suspicionsButton()->geometry(), QRect(-666, -666, 10, 10));
    EXPECT_TRUE(dialog.suspicionsButton()->isEnabled());

    const struct {
        QPushButton* button;
        const char* caption;
    } views[] = {
        {dialog.junkWordsButton(), "Brain - Junk words"},
        {dialog.dictionaryButton(), "Brain - User dictionary"},
        {dialog.countryCodesButton(), "Brain - Country codes"},
        {dialog.timeZonesButton(), "Brain - Timezones"},
    };
    for (const auto& view : views) {
        QString caption;
        QWidget* owner = nullptr;
        // One watcher per view, since each answers a single dialog. Accepting the opened dialog is
        // what lets the click below return.
        OnModal<QDialog> answer([&](QDialog* opened) {
            caption = opened->windowTitle();
            owner = opened->parentWidget();
            opened->accept();
        });
        dialog.show();
        view.button->click();
        EXPECT_TRUE(answer.seen) << view.caption;
        EXPECT_EQ(caption, view.caption);
        // The view's parent must be the Brain dialog itself, not the parent that dialog was given,
        // which is null here.
        EXPECT_EQ(owner, &dialog);
    }
}

TEST_F(BrainDialogsTest, OnlyTheKeyboardReachesSuspicions) {
    auto brain = Brain_Create();
    BrainDialog dialog(*brain, nullptr, fonts, true, nullptr, nullptr);
    dialog.show();
    // Keyboard focus needs an active window; without it no button could report having focus.
    QApplication::setActiveWindow(&dialog);
    QCoreApplication::processEvents();
    // The mouse cannot land on it: it lies outside the client area.
    EXPECT_FALSE(dialog.rect().intersects(dialog.suspicionsButton()->geometry()));
    bool reached = false;
    // The limit on Tab presses makes an unreachable button fail the test instead of looping
    // forever.
    for (int i = 0; i < 8 && !reached; ++i) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &dialog, Qt::Key_Tab);
        reached = dialog.suspicionsButton()->hasFocus();
    }
    ASSERT_TRUE(reached);
    QString caption;
    OnModal<SuspicionsDialog> answer([&](SuspicionsDialog* opened) {
        caption = opened->windowTitle();
        opened->accept();
    });
    // Space presses the focused button, which opens the modal dialog inside this call; the watcher
    // above closes it.
    QTest::keyClick(dialog.suspicionsButton(), Qt::Key_Space);
    EXPECT_TRUE(answer.seen);
    EXPECT_EQ(caption, "Brain - Suspicions");
}

TEST_F(BrainDialogsTest, TheCommandOpensBrainCentredOnTheWindow) {
    const QString program = lumora::programFolder();
    UserSettings user;
    GeneralSettings general;
    ASSERT_NO_FATAL_FAILURE(test::SeedMainAccount(program, user, general, "Me Myself", "me@home.example"));
    // Saved before the window is made, because the start reads the account from the program
    // folder.
    ASSERT_EQ(GeneralSettings_Save(general, program), 1);
    ASSERT_EQ(UserSettings_Save(user, program, "Main"), 1);
    auto window = std::make_unique<MainWindow>(program);
    platform::ui::DialogSeam::queueButton(platform::vbNo); // a new junk filter, not built from the folders
    ASSERT_TRUE(window->startUp(QString(), SW_SHOWNORMAL));
    // Read after the start, so whatever the start itself writes isn't counted as a change made by
    // the dialog.
    const QByteArray brainBefore = readFile(program + "/Brain.dat");

    QPoint centreOffset;
    OnModal<BrainDialog> answer([&](BrainDialog* dialog) {
        // Measured while the dialog is open, and kept for checking after it has closed. Clicking
        // OK then lets runBrainDialog return.
        centreOffset = dialog->frameGeometry().center() - window->frameGeometry().center();
        EXPECT_EQ(dialog->parentWidget(), window.get());
        dialog->okButton()->click();
    });
    runBrainDialog(*window);
    EXPECT_TRUE(answer.seen);
    // Within the dialog's frame, which is known only once it is shown.
    EXPECT_LE(std::abs(centreOffset.x()), 3);
    EXPECT_LE(std::abs(centreOffset.y()), 3);
    // Looking changes nothing on disk.
    EXPECT_EQ(readFile(program + "/Brain.dat"), brainBefore);
}

} // namespace
} // namespace lumora
