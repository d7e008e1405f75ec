/*
 * Checks the message, input, file, folder, colour and font dialogs through DialogSeam, which takes
 * queued answers in place of a user and records what was asked. A test queues its answers, calls
 * the dialog function, then looks at the result and at the record. The seam can answer directly or
 * drive real widgets, and some tests disarm it to work a real dialog themselves. Its state is
 * shared by the whole process, so the fixture resets it around each test and fails one that leaves
 * a dialog unexpected or an answer untaken. Style and filter parsing are tested without a dialog.
 */
#include "platform/ui/Dialogs.h"
#include "platform/MessageBox.h"
#include "platform/ui/Help.h"
#include "tests/support/OrvelTest.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using namespace platform;
using namespace platform::ui;

namespace {

// What every test of a window does when it ends: a dialog that nobody expected, or an answer that no
// dialog took, is a failure of the test.
void expectDialogSeamClean() {
    // ADD_FAILURE does not end the function, so all the problems are reported and the leftover
    // answers are still counted.
    for (const QString& problem : DialogSeam::unexpected())
        ADD_FAILURE() << problem.toStdString();
    if (DialogSeam::pendingAnswers() != 0)
        ADD_FAILURE() << DialogSeam::pendingAnswers() << " queued dialog answer(s) were not taken";
}

class DialogsTest : public orvel::test::OrvelTest {
protected:
    // The base is set up first and torn down last, with the seam and the help settings handled in
    // between.
    void SetUp() override {
        OrvelTest::SetUp();
        DialogSeam::reset();
        // The folder comes from the first page written; "160.html" goes into the same one and is
        // the topic that the help test asks for.
        Help::setFolder(writeHelpPage("index.html"));
        writeHelpPage("160.html");
        // Collects the addresses in m_opened, so pressing Help in a test starts no browser.
        Help::setOpener([this](const QUrl& url) {
            m_opened.append(url);
            return true;
        });
    }
    void TearDown() override {
        // Must come before reset(), which would wipe the very record it checks. A test that causes
        // such problems on purpose therefore calls reset() itself before it ends.
        expectDialogSeamClean();
        DialogSeam::reset();
        // The opener holds a pointer to this fixture, so it has to go before the fixture does.
        Help::setOpener({});
        Help::setFolder({});
        OrvelTest::TearDown();
    }
    // Returns the folder the page was written to, not the path of the page.
    QString writeHelpPage(const QString& name) {
        return QFileInfo(writeFile("vl/help/" + name, "<html></html>")).absolutePath();
    }

    QList<QUrl> m_opened;
};

// A window whose button handler asks a question, as the programs' windows do.
class AskingWindow : public QWidget {
public:
    AskingWindow() {
        auto* layout = new QVBoxLayout(this);
        cmdDelete = new QPushButton(QStringLiteral("Delete"), this);
        layout->addWidget(cmdDelete);
        // Passing the window as context ends the connection with it. The handler blocks inside
        // msgBox() until the box is answered, so both fields are set by the time click() returns.
        connect(cmdDelete, &QPushButton::clicked, this, [this] {
            answer = msgBox(QStringLiteral("Are you sure you want to delete the selected URL?"),
                            vbInformation + vbYesNo, QStringLiteral("Delete URL"), 0, this);
            deleted = answer == vbYes;
        });
    }
    QPushButton* cmdDelete = nullptr;
    // A value no box gives, so a handler that never ran can be told from an unexpected box, which
    // returns 0.
    int answer = -100;
    bool deleted = false;
};

// Runs each of its tests once per seam mode, so answering directly and driving the real widgets
// must give the same results.
class MessageBoxSeam : public DialogsTest, public ::testing::WithParamInterface<DialogSeam::Mode> {};
INSTANTIATE_TEST_SUITE_P(Modes, MessageBoxSeam,
                         ::testing::Values(DialogSeam::Mode::Answer, DialogSeam::Mode::DriveWidgets),
                         [](const auto& info) {
                             // GoogleTest takes only letters, digits and underscores in a
                             // parameter's name, so the mode is spelled out.
                             return info.param == DialogSeam::Mode::Answer ? "Answer" : "DriveWidgets";
                         });

TEST_P(MessageBoxSeam, ButtonHandlerTakesTheQueuedNo) {
    DialogSeam::setMode(GetParam());
    AskingWindow window;
    window.show();
    // Queued before the click, because the click does not return until the box has been answered.
    DialogSeam::queueButton(vbNo);

    window.cmdDelete->click();

    EXPECT_EQ(window.answer, vbNo);
    EXPECT_FALSE(window.deleted);
    ASSERT_EQ(DialogSeam::shown().size(), 1);
    const ShownDialog shown = DialogSeam::lastShown();
    EXPECT_EQ(shown.kind, DialogKind::MessageBox);
    EXPECT_EQ(shown.title, "Delete URL");
    EXPECT_EQ(shown.text, "Are you sure you want to delete the selected URL?");
    EXPECT_EQ(shown.icon, MsgBoxIcon::Information);
    EXPECT_EQ(shown.buttons, (QList<int>{vbYes, vbNo}));
    // No default button was asked for in the style, so the first is preselected.
    EXPECT_EQ(shown.defaultButton, vbYes);
    EXPECT_TRUE(shown.answered);
}

TEST_P(MessageBoxSeam, HelpOpensItsTopicAndTheBoxStaysUntilOk) {
    DialogSeam::setMode(GetParam());
    // Whether the box was still open right after Help was handled, seen from the event loop.
    bool openAfterHelp = false;
    // Replaces the fixture's opener and holds references to locals of this test, so it must not be
    // called once the body has ended; TearDown() removes it.
    Help::setOpener([&](const QUrl& url) {
        m_opened.append(url);
        // Looked at from a later turn of the event loop: while the Help press is still being
        // handled the box is open in any case, which would prove nothing.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            openAfterHelp = box && box->isVisible();
        });
        return true;
    });
    // Both answers go to the same box, in this order. Help does not end a box, so the OK after it
    // is needed to close it.
    DialogSeam::queueHelpPress();
    DialogSeam::queueButton(vbOK);

    const int result =
        msgBox(QStringLiteral("It seems that you did not enter any web site URL.\r\n"),
               vbOKOnly + vbInformation + vbMsgBoxHelpButton + vbDefaultButton2, QStringLiteral("Auto Submit"), 160);

    EXPECT_EQ(result, vbOK);
    ASSERT_EQ(m_opened.size(), 1);
    EXPECT_EQ(m_opened.first(), QUrl::fromLocalFile(Help::topicPath(160)));
    const ShownDialog shown = DialogSeam::lastShown();
    EXPECT_EQ(shown.buttons, (QList<int>{vbOK, kHelpButtonId}));
    // Help counts as a button when the default is chosen: with OK as the first, vbDefaultButton2
    // means Help.
    EXPECT_EQ(shown.defaultButton, kHelpButtonId);
    EXPECT_EQ(shown.helpContext, 160);
    EXPECT_EQ(shown.helpPresses, 1);
    // In the other mode no real box exists, so the flag stays false there.
    if (GetParam() == DialogSeam::Mode::DriveWidgets) {
        EXPECT_TRUE(openAfterHelp);
    }
}

TEST_P(MessageBoxSeam, CloseBoxGivesTheEscapeButton) {
    DialogSeam::setMode(GetParam());
    // Closing gives Cancel where there is one, otherwise the button that does least: No, Abort or
    // the lone OK. With vbCloseKeeps the result is vbCancel even when the box has no Cancel
    // button, so a caller using that style has to expect a value it did not offer.
    const struct {
        int style;
        int result;
    } cases[] = {
        {vbOKOnly, vbOK},
        {vbOKOnly + vbMsgBoxHelpButton, vbOK},
        {vbOKCancel, vbCancel},
        {vbYesNoCancel, vbCancel},
        {vbYesNo, vbNo},
        {vbAbortRetryIgnore, vbAbort},
        {vbRetryCancel, vbCancel},
        // A box whose No or OK loses something: closing it chooses nothing.
        {vbYesNo + vbCloseKeeps, vbCancel},
        {vbOKOnly + vbCloseKeeps, vbCancel},
        {vbYesNoCancel + vbCloseKeeps, vbCancel},
    };
    for (const auto& c : cases) {
        // One cancel per box; one left over would be reported when the test is torn down.
        DialogSeam::queueCancel(DialogKind::MessageBox);
        EXPECT_EQ(msgBox(QStringLiteral("Close me"), c.style, QStringLiteral("T")), c.result) << "style " << c.style;
    }
}

TEST_P(MessageBoxSeam, UnexpectedBoxReturnsAtOnceAndFailsTheTest) {
    DialogSeam::setMode(GetParam());
    // With nothing queued the box must not wait for anybody. It gives 0, which matches no button,
    // so a caller that compares with vbYes or vbNo takes neither path.
    EXPECT_EQ(msgBox(QStringLiteral("Nobody expects this"), vbYesNo, QStringLiteral("Surprise")), 0);
    ASSERT_EQ(DialogSeam::unexpected().size(), 1);
    EXPECT_TRUE(DialogSeam::unexpected().first().contains("Surprise"));
    EXPECT_FALSE(DialogSeam::lastShown().answered);
    // Passes only if the check reports exactly one failure with this text, which also shows that
    // the unexpected box left no answer counted as pending.
    EXPECT_NONFATAL_FAILURE(expectDialogSeamClean(), "unexpected message box");

    // An answer of another kind is not taken by the box and stays queued for its own dialog.
    DialogSeam::reset();
    // Set again after reset() so that the second half runs in the mode under test.
    DialogSeam::setMode(GetParam());
    DialogSeam::queueInput(QStringLiteral("kept"));
    EXPECT_EQ(msgBox(QStringLiteral("Wrong answer"), vbOKOnly), 0);
    EXPECT_EQ(DialogSeam::pendingAnswers(), 1);
    // The input box finds the answer the message box passed over, and so adds nothing to the
    // unexpected ones.
    EXPECT_EQ(inputBox(QStringLiteral("Name?")), "kept");
    ASSERT_EQ(DialogSeam::unexpected().size(), 1);
    // Clears the problem caused on purpose, which TearDown() would otherwise report as a failure.
    DialogSeam::reset();
}

TEST_P(MessageBoxSeam, AnswerNotOnTheBoxIsRefused) {
    DialogSeam::setMode(GetParam());
    // A real Yes/No box has no Retry to press, so the answer is refused and the call gives 0
    // instead of a result no user could produce.
    DialogSeam::queueButton(vbRetry);
    EXPECT_EQ(msgBox(QStringLiteral("Yes or no?"), vbYesNo), 0);
    DialogSeam::queueHelpPress();
    EXPECT_EQ(msgBox(QStringLiteral("No help here"), vbOKOnly), 0);
    EXPECT_EQ(DialogSeam::unexpected().size(), 2);
    EXPECT_TRUE(DialogSeam::unexpected().first().contains("no Retry button"));
    // The refused Help press must not open a page either.
    EXPECT_TRUE(m_opened.isEmpty());
    DialogSeam::reset();
}

TEST_F(DialogsTest, TitleDefaultsToTheApplicationTitle) {
    // The display name belongs to the whole application, so it is kept here and put back for the
    // tests that follow.
    const QString saved = QGuiApplication::applicationDisplayName();
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Orvel Submission"));
    DialogSeam::queueButton(vbOK);
    DialogSeam::queueInput(QString());
    msgBox(QStringLiteral("Hello"));
    inputBox(QStringLiteral("Name?"));
    // Restored before the checks, because a failing ASSERT leaves the function at once.
    QGuiApplication::setApplicationDisplayName(saved);
    ASSERT_EQ(DialogSeam::shown().size(), 2);
    EXPECT_EQ(DialogSeam::shown().at(0).title, "Orvel Submission");
    EXPECT_EQ(DialogSeam::shown().at(1).title, "Orvel Submission");
}

// The desktop adds the program's name to a title that does not end with it: a box titled like the main
// window with a maximised child ("<program> - [<child>]") is shown as "<child> - <program>", naming the
// program once; other titles stay as they are.
TEST_F(DialogsTest, ABoxTitledLikeTheMainWindowNamesTheProgramOnce) {
    // Real widgets are needed: the rewritten title is found on the box's window, while the seam's
    // record keeps the title as the caller gave it.
    DialogSeam::setMode(DialogSeam::Mode::DriveWidgets);
    const QString saved = QGuiApplication::applicationDisplayName();
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Orvel Submission"));
    const struct {
        const char* title;
        const char* shown;
    } cases[] = {
        {"Orvel Submission - [Web Site Profile]", "Web Site Profile - Orvel Submission"},
        {"Meta Tag Editor", "Meta Tag Editor"},
        {"Orvel Submission", "Orvel Submission"},
    };
    for (const auto& c : cases) {
        QString shown;
        // Started before msgBox() blocks, so it fires in the box's own event loop, when the box is
        // the active modal widget. Capturing locals by reference works because the call does not
        // return before that.
        QTimer::singleShot(0, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                shown = box->windowTitle();
        });
        DialogSeam::queueCancel(DialogKind::MessageBox);
        msgBox(QStringLiteral("Done."), vbInformation, QString::fromLatin1(c.title));
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(DialogSeam::lastShown().title, c.title);
    }
    QGuiApplication::setApplicationDisplayName(saved);
}

TEST(MsgBoxLayout, StyleValues) {
    // Help comes after the other buttons and counts among them, so vbDefaultButton4 reaches it on
    // a Yes/No/Cancel box. The last two rows are styles that do not exist: 6 names no set of
    // buttons and falls back to OK, while 80 names no icon but keeps Yes and No. Both still give a
    // usable layout along with an error.
    const struct {
        int style;
        QList<int> buttons;
        MsgBoxIcon icon;
        int defaultButton;
        bool error;
    } cases[] = {
        {0, {vbOK}, MsgBoxIcon::None, vbOK, false},
        {vbYesNo + vbQuestion + vbDefaultButton2, {vbYes, vbNo}, MsgBoxIcon::Question, vbNo, false},
        {vbYesNoCancel + vbExclamation + vbDefaultButton3,
         {vbYes, vbNo, vbCancel},
         MsgBoxIcon::Exclamation,
         vbCancel,
         false},
        {vbAbortRetryIgnore + vbCritical, {vbAbort, vbRetry, vbIgnore}, MsgBoxIcon::Critical, vbAbort, false},
        {vbOKCancel + vbInformation, {vbOK, vbCancel}, MsgBoxIcon::Information, vbOK, false},
        {vbOKOnly + vbInformation + vbMsgBoxHelpButton + vbDefaultButton2,
         {vbOK, kHelpButtonId},
         MsgBoxIcon::Information,
         kHelpButtonId,
         false},
        {vbYesNoCancel + vbMsgBoxHelpButton + vbDefaultButton4,
         {vbYes, vbNo, vbCancel, kHelpButtonId},
         MsgBoxIcon::None,
         kHelpButtonId,
         false},
        // A default button beyond the last selects the first.
        {vbRetryCancel + vbDefaultButton3, {vbRetry, vbCancel}, MsgBoxIcon::None, vbRetry, false},
        {6, {vbOK}, MsgBoxIcon::None, vbOK, true},
        {vbYesNo + 80, {vbYes, vbNo}, MsgBoxIcon::None, vbYes, true},
    };
    for (const auto& c : cases) {
        const MsgBoxLayout layout = msgBoxLayout(c.style);
        EXPECT_EQ(layout.buttons, c.buttons) << "style " << c.style;
        EXPECT_EQ(layout.icon, c.icon) << "style " << c.style;
        EXPECT_EQ(layout.defaultButton, c.defaultButton) << "style " << c.style;
        // Only whether there is an error text is checked, not its wording.
        EXPECT_EQ(!layout.error.isEmpty(), c.error) << "style " << c.style;
    }
}

// The real box shows what the layout says: title, text, icon, buttons and the preselected one.
TEST_F(DialogsTest, RealBoxShowsTheLayout) {
    DialogSeam::setMode(DialogSeam::Mode::DriveWidgets);
    const struct {
        int style;
        QMessageBox::Icon icon;
        // Sorted because the platform's style decides the order in which the buttons stand.
        QStringList buttonTexts; // sorted
        QString defaultText;
    } cases[] = {
        {vbYesNo + vbQuestion + vbDefaultButton2, QMessageBox::Question, {"&No", "&Yes"}, "&No"},
        {vbOKOnly + vbInformation + vbMsgBoxHelpButton + vbDefaultButton2,
         QMessageBox::Information,
         {"Help", "OK"},
         "Help"},
        {vbAbortRetryIgnore + vbCritical, QMessageBox::Critical, {"Abort", "Ignore", "Retry"}, "Abort"},
        {vbRetryCancel + vbExclamation + vbDefaultButton2, QMessageBox::Warning, {"Cancel", "Retry"}, "Cancel"},
    };
    for (const auto& c : cases) {
        QString title, text, defaultText;
        QStringList texts;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        // Runs before the seam presses a button: the box is open by then.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // Leaves the variables empty, so that a box that was not found fails the checks below.
            if (!box)
                return;
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            for (QAbstractButton* b : box->buttons())
                texts.append(b->text());
            texts.sort();
            if (box->defaultButton())
                defaultText = box->defaultButton()->text();
        });
        DialogSeam::queueCancel(DialogKind::MessageBox);
        msgBox(QStringLiteral("Line one\r\nLine <two>"), c.style, QStringLiteral("Box title"));
        EXPECT_EQ(title, "Box title");
        // The carriage return and line feed pair becomes a single line feed, and the angle
        // brackets come through unchanged.
        EXPECT_EQ(text, "Line one\nLine <two>");
        EXPECT_EQ(icon, c.icon) << "style " << c.style;
        EXPECT_EQ(texts, c.buttonTexts) << "style " << c.style;
        EXPECT_EQ(defaultText, c.defaultText) << "style " << c.style;
    }
}

// The title bar shows the title and the program's name after it; a box (message or input) with a short
// text is still wide enough for both beside the bar's buttons, instead of leaving the window manager to
// cut the title.
TEST_F(DialogsTest, RealBoxIsWideEnoughForItsTitle) {
    DialogSeam::setMode(DialogSeam::Mode::DriveWidgets);
    const QString saved = QGuiApplication::applicationDisplayName();
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Orvel Submission"));
    // Measured in a bold title bar font rather than the one of the message text, as bold needs
    // more room for the same words.
    QFont bold = QApplication::font("QMdiSubWindowTitleBar");
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    for (const QString& title : {QStringLiteral("Meta Tag Editor"), QStringLiteral("New Profile")}) {
        // Stays at -1 if no box is found, which fails the comparison below.
        int width = -1;
        QTimer::singleShot(0, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                width = box->width();
        });
        DialogSeam::queueCancel(DialogKind::MessageBox);
        msgBox(QStringLiteral("Update Completed."), vbExclamation, title);
        // The whole title, and room for at least three buttons as wide as the text is high.
        EXPECT_GE(width,
                  metrics.horizontalAdvance(title + QStringLiteral(" \u2014 Orvel Submission")) + 3 * metrics.height())
            << title.toStdString();
    }
    // An input box too ("Keyword" was cut to "Keyword ... bmission").
    int width = -1;
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget()))
            width = box->width();
    });
    // An input box is taken by its own kind of answer, and the text must still come back although
    // the box was widened.
    DialogSeam::queueInput(QStringLiteral("shoes"));
    EXPECT_EQ(inputBox(QStringLiteral("Enter a keyword:"), QStringLiteral("Keyword")), "shoes");
    EXPECT_GE(width,
              metrics.horizontalAdvance(QStringLiteral("Keyword \u2014 Orvel Submission")) + 3 * metrics.height());
    // Only EXPECT checks stand between saving and restoring the name, so this line is reached even
    // when one of them fails.
    QGuiApplication::setApplicationDisplayName(saved);
}

// Lines a text breaks by hand keep whole on the real box when they all fit a sensible width (here half the
// small offscreen screen), however near they come to it; a text with a longer line still wraps, and the box
// stays within the screen.
TEST_F(DialogsTest, RealBoxKeepsHandBrokenLinesWhole) {
    DialogSeam::setMode(DialogSeam::Mode::DriveWidgets);
    const QFontMetrics metrics(QApplication::font());
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Half the screen's width but at most 640: a screen 800 pixels wide gives 400, one 1600 wide
    // gives 640 instead of 800.
    const int limit = std::min(screen.width() / 2, 640);
    // Words added until the line is at least `width` pixels wide, no wider than the limit.
    const auto lineOf = [&](int width) {
        QString line;
        for (int i = 0; metrics.horizontalAdvance(line) < width; ++i) {
            const QString next = line + (line.isEmpty() ? "" : " ") + (i % 3 ? "word" : "longer");
            // Tested before the word is taken, so a line may end short of the wanted width but
            // does not pass the limit.
            if (metrics.horizontalAdvance(next) > limit)
                break;
            line = next;
        }
        return line;
    };
    // Multiplied before dividing to keep the integer precision: a limit of 400 asks for 360 pixels
    // here and 300 in the next line.
    const QString nearlyFull = lineOf(limit * 9 / 10);
    const QString wide = lineOf(limit * 3 / 4);
    QString paragraph;
    // Three times the limit, so it cannot stay on one line at that width.
    while (metrics.horizontalAdvance(paragraph) < 3 * limit)
        paragraph += QStringLiteral("and so it goes on ");
    const struct {
        const char* what;
        QString text;
        bool wraps;
    } cases[] = {
        {"lines near the limit", nearlyFull + "\n" + wide + "\n\n" + nearlyFull, false},
        {"a short line", QStringLiteral("Short"), false},
        {"a paragraph beside a line", wide + "\n\n" + paragraph.trimmed(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The -1 values mark a label that was not found; the ASSERT after the box closes catches
        // that case.
        int atWidth = -1, unbounded = -1, labelWidth = -1;
        QRect frame;
        bool wrapping = false;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // Qt gives the label that holds a message box's text this object name. The conditional
            // covers a missing box, so one null check after it is enough.
            auto* label = box ? box->findChild<QLabel*>("qt_msgbox_label") : nullptr;
            if (!label)
                return;
            wrapping = label->wordWrap();
            labelWidth = label->contentsRect().width();
            atWidth = label->heightForWidth(label->width());
            // So wide that no line wraps, which makes this the height of the hand-made breaks
            // alone.
            unbounded = label->heightForWidth(100000);
            frame = box->frameGeometry();
        });
        DialogSeam::queueCancel(DialogKind::MessageBox);
        msgBox(c.text, vbYesNo + vbExclamation, QStringLiteral("Box title"));
        ASSERT_GT(labelWidth, 0);
        EXPECT_LE(frame.width(), screen.width());
        // A label with word wrap off has the same height at any width, so the height comparison
        // further down would say nothing about lines being cut. Here each line is measured against
        // the label instead.
        if (!wrapping) {
            // Nothing wraps, so nothing may be wider than the label.
            EXPECT_FALSE(c.wraps);
            for (const QString& line : c.text.split('\n'))
                EXPECT_LE(metrics.horizontalAdvance(line), labelWidth);
            continue;
        }
        // At its width the label needs more height than unbounded only when a line wraps again.
        EXPECT_EQ(atWidth > unbounded, c.wraps) << atWidth << " " << unbounded << " at " << labelWidth;
    }
}

// A text taller than the screen (a list of a hundred files that failed, each with its reason): the box fits the
// screen, its buttons in sight, and the whole text is there in a pane that scrolls; a short text is shown as before.
TEST_F(DialogsTest, RealBoxWithATallTextFitsTheScreenAndScrolls) {
    DialogSeam::setMode(DialogSeam::Mode::DriveWidgets);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QStringList lines{QStringLiteral("Setup could not install the following:")};
    // One heading and a hundred entries. The entry's %1 stands twice in the text, and a single
    // arg() fills both places.
    for (int i = 0; i < 100; ++i)
        lines << QStringLiteral("/home/user/.local/share/programs/My Browser/Additional/bulk%1.dat (Cannot write "
                                "\"/home/user/.local/share/programs/My Browser/Additional/bulk%1.dat\": No space left "
                                "on device)")
                     .arg(i);
    const QString tall = lines.join('\n');
    for (const QString& text : {tall, QStringLiteral("A short text.")}) {
        QRect frame;
        QRect buttons;
        QString scrolled;
        bool scrolls = false;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            frame = box->frameGeometry();
            // Mapped into the box's coordinates, since the button row's own position is relative
            // to its parent.
            if (auto* buttonBox = box->findChild<QDialogButtonBox*>())
                buttons = QRect(buttonBox->mapTo(box, QPoint(0, 0)), buttonBox->size());
            if (auto* pane = box->findChild<QScrollArea*>()) {
                // A maximum above 0 means the content is taller than the pane, so there is
                // something to scroll to.
                scrolls = pane->isVisible() && pane->verticalScrollBar()->maximum() > 0;
                if (auto* label = qobject_cast<QLabel*>(pane->widget()))
                    scrolled = label->text();
            }
        });
        // A button rather than a cancel, so the result shows that the buttons still work beside
        // the scrolling text.
        DialogSeam::queueButton(vbNo);
        EXPECT_EQ(msgBox(text, vbYesNo + vbExclamation, QStringLiteral("Setup")), vbNo);
        EXPECT_LE(frame.height(), screen.height()) << text.left(20).toStdString();
        // The frame is moved to the origin because the button row's rectangle is measured from the
        // box and not from the screen.
        EXPECT_TRUE(QRect(QPoint(0, 0), frame.size()).contains(buttons)) << text.left(20).toStdString();
        EXPECT_EQ(scrolls, text == tall);
        // For the short text no scrolling pane supplies a text, so the string stays empty.
        EXPECT_EQ(scrolled, text == tall ? tall : QString());
    }
}

using InputBoxSeam = MessageBoxSeam;
// TEST_P takes the suite's name as written, so tests under the alias form a suite of their own and
// need this second instantiation to run in both modes.
INSTANTIATE_TEST_SUITE_P(Modes, InputBoxSeam,
                         ::testing::Values(DialogSeam::Mode::Answer, DialogSeam::Mode::DriveWidgets),
                         [](const auto& info) {
                             return info.param == DialogSeam::Mode::Answer ? "Answer" : "DriveWidgets";
                         });

TEST_P(InputBoxSeam, CancelAndEmptyBothGiveEmpty) {
    DialogSeam::setMode(GetParam());
    // The three answers are taken in order by the three calls below. The spaces around the first
    // must survive, since the input box does not trim.
    DialogSeam::queueInput(QStringLiteral("  new page  "));
    DialogSeam::queueInput(QString());
    DialogSeam::queueCancel(DialogKind::InputBox);

    const QString prompt = QStringLiteral("Please enter a name for this page.");
    EXPECT_EQ(inputBox(prompt, QStringLiteral("FTP"), QStringLiteral("index")), "  new page  ");
    // An emptied field gives an empty text and not the default "index". The cancelled call after
    // it gives the same, so a caller cannot tell the two apart.
    EXPECT_EQ(inputBox(prompt, QStringLiteral("FTP"), QStringLiteral("index")), "");
    EXPECT_EQ(inputBox(prompt, QStringLiteral("FTP"), QStringLiteral("index")), "");

    ASSERT_EQ(DialogSeam::shown().size(), 3);
    const ShownDialog shown = DialogSeam::shown().first();
    EXPECT_EQ(shown.kind, DialogKind::InputBox);
    EXPECT_EQ(shown.text, prompt);
    EXPECT_EQ(shown.title, "FTP");
    EXPECT_EQ(shown.defaultText, "index");
}

TEST_P(InputBoxSeam, UnexpectedInputBoxReturnsEmpty) {
    DialogSeam::setMode(GetParam());
    // The default "/" must not come back from a box nobody answered, or the caller would go on as
    // if it had been confirmed.
    EXPECT_EQ(inputBox(QStringLiteral("Enter remote path:"), QStringLiteral("FTP"), QStringLiteral("/")), "");
    EXPECT_FALSE(DialogSeam::lastShown().answered);
    EXPECT_EQ(DialogSeam::unexpected().size(), 1);
    DialogSeam::reset();
}

TEST(FileFilter, ParsesDescriptionPatternPairs) {
    // A pattern in brackets that repeats the filter's own is rewritten for Qt, with spaces for
    // semicolons and * for *.*; other brackets, as in "Pages (htm)", stay and the pattern is added
    // after them. A bar at the end is harmless. A description without a pattern is dropped with an
    // error, and the pairs around it are kept.
    const struct {
        QString text;
        QStringList nameFilters;
        bool error;
    } cases[] = {
        {"Text Files (*.txt)|*.txt|All Files (*.*)|*.*", {"Text Files (*.txt)", "All Files (*)"}, false},
        {"Web pages|*.htm;*.html", {"Web pages (*.htm *.html)"}, false},
        {"All (*.gif;*.jpg)|*.gif;*.jpg", {"All (*.gif *.jpg)"}, false},
        {"All Files ( *.* )|*.*", {"All Files (*)"}, false},
        {"Pages (htm)|*.htm", {"Pages (htm) (*.htm)"}, false},
        {"Text|*.txt|", {"Text (*.txt)"}, false},
        {"", {}, false},
        {"Text|*.txt|Orphan", {"Text (*.txt)"}, true},
        {"Empty||Text|*.txt", {"Text (*.txt)"}, true},
    };
    for (const auto& c : cases) {
        QString error;
        QStringList names;
        for (const FileFilter& f : parseFileFilter(c.text, &error))
            names.append(f.nameFilter());
        EXPECT_EQ(names, c.nameFilters) << c.text.toStdString();
        // An error does not empty the result, so names and error are checked separately.
        EXPECT_EQ(!error.isEmpty(), c.error) << c.text.toStdString() << ": " << error.toStdString();
    }
}

TEST(FileFilter, DefaultExtension) {
    // The extension is added only when the last part of the path has none: the dot in the folder
    // "/d.x" does not count, while "report.htm" stays as it is. The extension may come with or
    // without its dot, and an empty path stays empty instead of turning into ".txt".
    const struct {
        QString path, extension, result;
    } cases[] = {
        {"/d/report", "txt", "/d/report.txt"},
        {"/d/report", ".txt", "/d/report.txt"},
        {"/d/report.htm", "txt", "/d/report.htm"},
        {"/d.x/report", "txt", "/d.x/report.txt"},
        {"/d/report", "", "/d/report"},
        {"", "txt", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(withDefaultExtension(c.path, c.extension), c.result) << c.path.toStdString();
}

TEST_F(DialogsTest, OpenAndSaveTakeQueuedPaths) {
    // The file has to exist, because the open dialog below is asked for existing files only.
    const QString folder = QFileInfo(writeFile("work/list.txt", "a\r\n")).absolutePath();
    FileDialogOptions open;
    open.title = QStringLiteral("Open File");
    open.filter = QStringLiteral("Text files (*.txt)|*.txt|All files (*.*)|*.*");
    open.filterIndex = 5; // out of range: the first is shown
    open.initialFolder = folder;
    open.flags = fdExplorer | fdFileMustExist | fdHideReadOnly;
    DialogSeam::queue(DialogAnswer::openFile(QStringLiteral("list.txt")));

    const FileDialogResult opened = showOpen(open);
    EXPECT_FALSE(opened.cancelled);
    // The answer was a bare file name, so it is resolved against the initial folder.
    EXPECT_EQ(opened.path, folder + "/list.txt");
    // Filters count from 1. The 5 asked for lies beyond the two given, so the first one is
    // reported, both here and in the record.
    EXPECT_EQ(opened.filterIndex, 1);
    ShownDialog shown = DialogSeam::lastShown();
    EXPECT_EQ(shown.kind, DialogKind::OpenFile);
    EXPECT_EQ(shown.title, "Open File");
    EXPECT_EQ(shown.nameFilters, (QStringList{"Text files (*.txt)", "All files (*)"}));
    EXPECT_EQ(shown.filterIndex, 1);
    EXPECT_EQ(shown.folder, folder);
    // The flags are recorded as they were passed: 0x80000 + 0x1000 + 0x4. The save dialog below
    // swaps 0x1000 for 0x2, the overwrite prompt, and gives 0x80006.
    EXPECT_EQ(shown.flags, 0x81004);

    // A copy, so the filter and the initial folder carry over from the open dialog.
    FileDialogOptions save = open;
    save.title = QStringLiteral("Save File");
    save.filterIndex = 1;
    save.fileName = QStringLiteral("report");
    save.defaultExtension = QStringLiteral("txt");
    save.flags = fdExplorer | fdOverwritePrompt | fdHideReadOnly;
    DialogSeam::queue(DialogAnswer::saveFile(folder + "/export", 2));

    const FileDialogResult saved = showSave(save);
    EXPECT_FALSE(saved.cancelled);
    // The answer had no extension, so the default "txt" is added, even though the second filter,
    // for all files, was the one chosen.
    EXPECT_EQ(saved.path, folder + "/export.txt");
    EXPECT_EQ(saved.filterIndex, 2);
    shown = DialogSeam::lastShown();
    EXPECT_EQ(shown.kind, DialogKind::SaveFile);
    // The suggested name is only recorded; the path in the answer takes its place in the result.
    EXPECT_EQ(shown.defaultText, "report");
    EXPECT_EQ(shown.defaultExtension, "txt");
    EXPECT_EQ(shown.flags, 0x80006);
}

TEST_F(DialogsTest, CancelledAndRefusedFileAnswers) {
    FileDialogOptions options;
    options.filter = QStringLiteral("Text files (*.txt)|*.txt");
    options.flags = fdFileMustExist;
    DialogSeam::queueCancel(DialogKind::OpenFile);
    FileDialogResult r = showOpen(options);
    EXPECT_TRUE(r.cancelled);
    EXPECT_EQ(r.path, "");
    // No filter counts as chosen after a cancel, and 0 lies outside the indexes that start at 1.
    EXPECT_EQ(r.filterIndex, 0);
    // A queued cancel is an answer like any other, unlike a dialog for which nothing was queued.
    EXPECT_TRUE(DialogSeam::lastShown().answered);

    // A real dialog would not accept these, so the test that queued them is at fault.
    DialogSeam::queue(DialogAnswer::openFile(tempPath("missing.txt")));
    EXPECT_TRUE(showOpen(options).cancelled);
    options.flags = fdOverwritePrompt;
    // Filter 3 cannot be chosen, because the options hold only one.
    DialogSeam::queue(DialogAnswer::saveFile(tempPath("out.txt"), 3));
    EXPECT_TRUE(showSave(options).cancelled);
    DialogSeam::queue(DialogAnswer::openFile(tempPath("x.txt")));
    EXPECT_TRUE(showSave(options).cancelled); // an open answer for a save dialog
    // The two impossible answers before this were used up and reported, whereas an answer for
    // another kind of dialog stays in the queue. All three calls count as unexpected.
    EXPECT_EQ(DialogSeam::pendingAnswers(), 1);
    ASSERT_EQ(DialogSeam::unexpected().size(), 3);
    EXPECT_TRUE(DialogSeam::unexpected().at(0).contains("missing.txt"));
    EXPECT_TRUE(DialogSeam::unexpected().at(1).contains("no filter 3"));
    DialogSeam::reset();
}

// A real box whose close keeps things as they are, as a user ends it: Esc and the close box choose none of its
// buttons (Cancel); its buttons give their own answers. A plain Yes/No box still takes Esc as No.
TEST_F(DialogsTest, RealBoxWhoseCloseKeepsTakesEscapeAndTheCloseBoxAsNoChoice) {
    enum How { EscapeKey, CloseBox, YesButton, NoButton };
    const struct {
        int style;
        How how;
        int result;
    } cases[] = {
        {vbYesNo + vbCloseKeeps, EscapeKey, vbCancel},
        {vbYesNo + vbCloseKeeps, CloseBox, vbCancel},
        {vbYesNo + vbCloseKeeps, YesButton, vbYes},
        {vbYesNo + vbCloseKeeps, NoButton, vbNo},
        {vbYesNo, EscapeKey, vbNo},
        {vbYesNo, CloseBox, vbNo},
    };
    // Without the seam the box waits for real input, which the timer in each round supplies.
    DialogSeam::setArmed(false);
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "style " << c.style << ", way " << c.how);
        bool found = false;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            found = true;
            switch (c.how) {
            case EscapeKey: {
                // Sent where a typed key would arrive, the widget with the focus, or to the box
                // itself when none has it.
                QWidget* focus = box->focusWidget() ? box->focusWidget() : box;
                QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(focus, &press);
                break;
            }
            case CloseBox:
                box->close();
                break;
            case YesButton:
                box->button(QMessageBox::Yes)->click();
                break;
            case NoButton:
                box->button(QMessageBox::No)->click();
                break;
            }
        });
        // Should the box not be ended, the test must fail rather than hang.
        QTimer watchdog;
        // Declared inside the loop, so it is destroyed with its round and cannot fire into the box
        // of the next case.
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                box->done(0);
        });
        watchdog.start(10000);
        EXPECT_EQ(msgBox(QStringLiteral("Send them now? No drops them."), c.style, QStringLiteral("T")), c.result);
        // Shows that the result came from the action above and not from the watchdog.
        EXPECT_TRUE(found);
    }
    // Armed again, or the boxes of later tests would wait for a user.
    DialogSeam::setArmed(true);
}

// The program ends without a question: no box is shown any more, each gives what its close box gives, and its
// title and text go to the end's log. A box open when the end comes gives the same once it ends.
TEST_F(DialogsTest, AtTheEndNoBoxIsShownAndEachIsAnsweredAsClosed) {
    QStringList logged;
    // From here until the call with false, message and input boxes are answered without being
    // shown. The setting is shared by the process, so it has to be switched off again.
    endWithoutBoxes([&](const QString& title, const QString& prompt) { logged << title + ": " + prompt; });
    // The same rule as for the close box: No for a plain Yes/No question, and vbCancel in the next
    // call because of vbCloseKeeps.
    EXPECT_EQ(msgBox(QStringLiteral("Are you sure you want to exit?"), vbYesNo, QStringLiteral("Orvel")), vbNo);
    EXPECT_EQ(msgBox(QStringLiteral("Send them now? No drops them."), vbYesNo + vbCloseKeeps, QStringLiteral("Orvel")),
              vbCancel);
    EXPECT_EQ(platform::messageBox(QStringLiteral("Saved."), vbOKOnly, QStringLiteral("Orvel")), vbOK);
    // As with a cancel, the default "x" is not taken.
    EXPECT_EQ(inputBox(QStringLiteral("Name?"), QStringLiteral("Orvel"), QStringLiteral("x")), QString());
    EXPECT_EQ(logged, (QStringList{"Orvel: Are you sure you want to exit?", "Orvel: Send them now? No drops them.",
                                   "Orvel: Saved.", "Orvel: Name?"}));
    // Nothing was queued for these calls, yet the seam saw no dialog at all, so the answers were
    // given before it was asked.
    EXPECT_TRUE(DialogSeam::shown().isEmpty());
    endWithoutBoxes({}, false);

    DialogSeam::setArmed(false);
    QTimer::singleShot(0, [] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        // The end begins while the box is already open, so its result must be replaced when it
        // closes: No is clicked, but vbCancel has to come out.
        endWithoutBoxes({});
        box->button(QMessageBox::No)->click(); // whatever ends it now, it counts as closed
    });
    const int open = msgBox(QStringLiteral("Send them now? No drops them."), vbYesNo + vbCloseKeeps, QString());
    // Switched off before the check, so a failure cannot carry the ending state into another test.
    endWithoutBoxes({}, false);
    DialogSeam::setArmed(true);
    EXPECT_EQ(open, vbCancel);
}

// The unarmed path: a real file dialog, driven as a user would.
TEST_F(DialogsTest, RealSaveDialogGivesPathWithExtensionAndChosenFilter) {
    const QString folder = QFileInfo(writeFile("work/old.htm", "x")).absolutePath();
    DialogSeam::setArmed(false);
    // Should the dialog not be found, the test must fail rather than hang.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] {
        // Closing counts as a cancel, so the checks fail after ten seconds at most instead of the
        // test waiting for ever.
        if (QWidget* w = QApplication::activeModalWidget())
            w->close();
    });
    watchdog.start(10000);
    QString seenTitle;
    QStringList seenFilters;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        seenTitle = dialog->windowTitle();
        seenFilters = dialog->nameFilters();
        // Position 1 in this list is the second filter, which the result reports as 2. value()
        // gives an empty string, not a crash, if the list is shorter.
        dialog->selectNameFilter(seenFilters.value(1));
        // No extension is typed, so "page" must come back as "page.htm". Only "old.htm" exists in
        // the folder, so the overwrite question does not come up.
        dialog->selectFile(QStringLiteral("page"));
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        if (buttons && buttons->button(QDialogButtonBox::Save))
            buttons->button(QDialogButtonBox::Save)->click();
    });
    FileDialogOptions options;
    options.title = QStringLiteral("Save File");
    options.filter = QStringLiteral("Text files (*.txt)|*.txt|Web pages|*.htm;*.html");
    options.defaultExtension = QStringLiteral("htm");
    options.initialFolder = folder;
    options.flags = fdOverwritePrompt;
    const FileDialogResult r = showSave(options);
    // Armed again before the checks, so that it happens whatever they find.
    DialogSeam::setArmed(true);

    EXPECT_EQ(seenTitle, "Save File");
    EXPECT_EQ(seenFilters, (QStringList{"Text files (*.txt)", "Web pages (*.htm *.html)"}));
    EXPECT_FALSE(r.cancelled);
    EXPECT_EQ(QFileInfo(r.path).absoluteFilePath(), folder + "/page.htm");
    EXPECT_EQ(r.filterIndex, 2);
}

TEST_F(DialogsTest, FolderColourAndFont) {
    const QString folder = tempPath("home");
    // The trailing "/./" must be tidied away, since the result is compared with the plain folder
    // path.
    DialogSeam::queue(DialogAnswer::folderChosen(folder + "/./"));
    EXPECT_EQ(selectFolder(QStringLiteral("Select a folder"), tempPath()), folder);
    EXPECT_EQ(DialogSeam::lastShown().kind, DialogKind::Folder);
    EXPECT_EQ(DialogSeam::lastShown().text, "Select a folder");
    EXPECT_EQ(DialogSeam::lastShown().folder, tempPath());
    DialogSeam::queueCancel(DialogKind::Folder);
    EXPECT_EQ(selectFolder(QStringLiteral("Select a folder")), "");

    DialogSeam::queue(DialogAnswer::colourChosen(QColor(0x80, 0xff, 0x80)));
    ColourResult colour = chooseColour(Qt::red);
    EXPECT_FALSE(colour.cancelled);
    EXPECT_EQ(colour.colour, QColor(0x80, 0xff, 0x80));
    EXPECT_EQ(DialogSeam::lastShown().colour, QColor(Qt::red));
    DialogSeam::queueCancel(DialogKind::Colour);
    colour = chooseColour(Qt::red);
    EXPECT_TRUE(colour.cancelled);
    // A cancel gives the starting colour back, so a caller that ignores the flag keeps what it
    // had. The font dialog below does the same.
    EXPECT_EQ(colour.colour, QColor(Qt::red));

    QFont start(QStringLiteral("Sans"), 9);
    QFont chosen(QStringLiteral("Serif"), 14);
    chosen.setBold(true);
    DialogSeam::queue(DialogAnswer::fontChosen(chosen));
    FontResult font = chooseFont(start);
    EXPECT_FALSE(font.cancelled);
    EXPECT_EQ(font.font, chosen);
    EXPECT_EQ(DialogSeam::lastShown().font, start);
    DialogSeam::queueCancel(DialogKind::Font);
    font = chooseFont(start);
    EXPECT_TRUE(font.cancelled);
    EXPECT_EQ(font.font, start);

    // A folder that does not exist could not have been chosen.
    DialogSeam::queue(DialogAnswer::folderChosen(tempPath("nowhere")));
    // Refused like the missing file in the open dialog: the caller gets an empty path and the
    // problem is recorded, then cleared by the reset() that follows.
    EXPECT_EQ(selectFolder(QStringLiteral("Select a folder")), "");
    EXPECT_EQ(DialogSeam::unexpected().size(), 1);
    DialogSeam::reset();
}

} // namespace
