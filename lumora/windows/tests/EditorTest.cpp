#include "lumora/windows/Editor.h"
#include "lumora/engine/Accounts.h"
#include "lumora/engine/Email.h"
#include "lumora/engine/Mailbox.h"
#include "lumora/engine/MailboxOps.h"
#include "lumora/engine/Paths.h"
#include "lumora/engine/Settings.h"
#include "lumora/windows/Application.h"
#include "lumora/windows/MainWindow.h"
#include "lumora/windows/PaneGraphics.h"
#include "lumora/windows/Panes.h"
#include "lumora/windows/ScrollBar.h"
#include "lumora/windows/tests/AccountFixture.h"

#include "platform/MessageBox.h"
#include "platform/ui/DialogSeam.h"
#include "tests/support/OrvelTest.h"

#include <QDir>
#include <QFontMetrics>
#include <QTest>

#include <memory>

namespace lumora {

namespace {

// The layout of texts with the editor's fonts, called directly.
class EditorLayoutTest : public orvel::test::OrvelTest {
protected:
    void SetUp() override {
        OrvelTest::SetUp();
        Fonts_CreateFixed(fonts);
        Fonts_Create(fonts, kLine);
        widths = Fonts_CharWidths(fonts.body);
        Email_Clear(email);
        email.state = kStateWriting;
        Editor_ResetCaret();
    }

    // Lays `body` out in a text rectangle `width` pixels wide; the result of the layout.
    int layOut(const QString& body, int width, int wrapColumn = 0, const QString& subject = QString()) {
        Email_SetText(email, body);
        email.subject = subject;
        const PaneRect rect{0, 0, width, 400};
        return Email_CalculateCharacterPositions(&email, fonts.subject, fonts.body, &rect, wrapColumn, kLine);
    }
    const CharLayout& at(int index) const { return email.bodyLayout[std::size_t(index)]; }
    int left(int index) const { return at(index)[0]; }
    int top(int index) const { return at(index)[1]; }
    int w(char c) const { return widths[std::size_t(static_cast<unsigned char>(c))]; }

    static constexpr int kLine = 15;
    PaneFonts fonts;
    std::array<int, 256> widths{};
    Email email;
};

TEST_F(EditorLayoutTest, NothingToLayOutWithoutAnEmailOrARectangle) {
    const PaneRect rect{0, 0, 500, 400};
    EXPECT_EQ(Email_CalculateCharacterPositions(nullptr, fonts.subject, fonts.body, &rect, 0, kLine), -1);
    EXPECT_EQ(Email_CalculateCharacterPositions(&email, fonts.subject, fonts.body, nullptr, 0, kLine), -1);
}

// A character of two units takes the width the font gives the pair, on its first unit; the second takes none, so
// the pair is drawn as one glyph where the subject and the body place it.
TEST_F(EditorLayoutTest, ASurrogatePairIsLaidOutAsOneCharacterOfItsOwnWidth) {
    for (const char16_t* pair : {u"😀", u"𝄞", u"𠀀"}) {
        const QString character = QString::fromUtf16(pair);
        SCOPED_TRACE(character.toStdString());
        const QString text = QStringLiteral("a") + character + QStringLiteral("b");
        layOut(text, 500, 0, text);
        const int body = QFontMetrics(fonts.body).horizontalAdvance(character);
        EXPECT_EQ(at(1), (CharLayout{w('a'), 0, w('a') + body, kLine}));
        EXPECT_EQ(at(2), (CharLayout{w('a') + body, 0, w('a') + body, kLine}));
        EXPECT_EQ(left(3), w('a') + body);
        const std::array<int, 256> bold = Fonts_CharWidths(fonts.subject);
        const int subject = QFontMetrics(fonts.subject).horizontalAdvance(character);
        EXPECT_EQ(email.subjectLayout[1], (CharLayout{bold['a'], 0, bold['a'] + subject, kLine}));
        EXPECT_EQ(email.subjectLayout[3][0], bold['a'] + subject);
    }
}

TEST_F(EditorLayoutTest, TheSubjectIsOneLineAndTheBodyEndsAtItsEndPosition) {
    EXPECT_EQ(layOut("ab", 500, 0, "Hi"), 0);
    const std::array<int, 256> bold = Fonts_CharWidths(fonts.subject);
    ASSERT_EQ(email.subjectLayout.size(), 3u);
    EXPECT_EQ(email.subjectLayout[1], (CharLayout{bold['H'], 0, bold['H'] + bold['i'], kLine}));
    EXPECT_EQ(email.subjectLayout[2][0], bold['H'] + bold['i']);
    // The end position stands after the last character, as wide as a blank.
    EXPECT_EQ(at(2), (CharLayout{w('a') + w('b'), 0, w('a') + w('b') + w(' '), kLine}));
}

TEST_F(EditorLayoutTest, ALineBreakReachesToTheRightEdgeAndStartsTheNextLine) {
    EXPECT_EQ(layOut("ab\r\ncd\r\n", 500), 2 * kLine);
    // CR is placed as a blank; LF takes the rest of the line.
    EXPECT_EQ(at(2), (CharLayout{w('a') + w('b'), 0, w('a') + w('b') + w(' '), kLine}));
    EXPECT_EQ(at(3), (CharLayout{w('a') + w('b') + w(' '), 0, 500, kLine}));
    EXPECT_EQ(at(4), (CharLayout{0, kLine, w('c'), 2 * kLine}));
    // The end position after a final line break begins the last line.
    EXPECT_EQ(at(8)[0], 0);
    EXPECT_EQ(at(8)[1], 2 * kLine);
}

TEST_F(EditorLayoutTest, ATabReachesToTheNextMultipleOfForty) {
    ASSERT_LT(w('a') + w('b'), 40);
    layOut("ab\tc\t\td", 500);
    EXPECT_EQ(at(2), (CharLayout{w('a') + w('b'), 0, 40, kLine}));
    EXPECT_EQ(left(3), 40);
    EXPECT_EQ(at(4)[2], 80);
    // A tab that starts on a stop is a whole stop wide.
    EXPECT_EQ(at(5), (CharLayout{80, 0, 120, kLine}));
    EXPECT_EQ(left(6), 120);
}

TEST_F(EditorLayoutTest, WrapColumnTwentyBreaksBeforeTheWordOnceTheLineHoldsMoreThanTwenty) {
    // 21 characters stay on the first line.
    EXPECT_EQ(layOut("aaaa bbbb cccc dddd e", 5000, 20), 0);
    EXPECT_EQ(top(20), 0);
    // The 22nd character finds 21 on the line: the word being typed moves to the next one.
    EXPECT_EQ(layOut("aaaa bbbb cccc dddd ee", 5000, 20), kLine);
    EXPECT_EQ(top(19), 0);
    EXPECT_EQ(at(20)[0], 0);
    EXPECT_EQ(top(20), kLine);
    EXPECT_EQ(left(21), w('e'));
    // Without the wrap column the same text is one line.
    EXPECT_EQ(layOut("aaaa bbbb cccc dddd ee", 5000, 0), 0);
}

TEST_F(EditorLayoutTest, WordsWrapAtTheRectangleAndBlanksMayOverhangIt) {
    const int width = 4 * w('a') + w(' ') + 2 * w('a');
    EXPECT_EQ(layOut("aaaa aaa bb", width), kLine);
    EXPECT_EQ(top(4), 0);
    EXPECT_EQ(left(5), 0);
    EXPECT_EQ(top(5), kLine);
    // Blanks never break a line.
    EXPECT_EQ(layOut("aa                                                                      b", 3 * w('a')), kLine);
    EXPECT_GT(at(40)[2], 3 * w('a'));
    EXPECT_EQ(top(40), 0);
}

TEST_F(EditorLayoutTest, AWordWiderThanTheLineLeavesEmptyLinesAndOverhangs) {
    const QString word(30, QLatin1Char('m'));
    const int width = 10 * w('m');
    const int height = layOut(word, width);
    EXPECT_GE(height, 2 * kLine);
    // Placed whole on its last line, overhanging the right edge.
    EXPECT_EQ(left(0), 0);
    EXPECT_EQ(top(0), height);
    EXPECT_EQ(top(29), height);
    EXPECT_EQ(at(29)[2], 30 * w('m'));
}

TEST_F(EditorLayoutTest, ARunOfMoreThan1024WordCharactersIsPlacedInPiecesOf1024) {
    const QString run(3000, QLatin1Char('x'));
    // Wide enough for everything: one line, every character after the one before.
    EXPECT_EQ(layOut(run, 1 << 30), 0);
    EXPECT_EQ(left(2999), 2999 * w('x'));
    // Narrow: each piece starts a line of its own.
    layOut(run, 100 * w('x'));
    EXPECT_EQ(left(1024), 0);
    EXPECT_GT(top(1024), top(1023));
    EXPECT_EQ(left(1023), 1023 * w('x'));
    EXPECT_EQ(left(2048), 0);
}

TEST_F(EditorLayoutTest, ControlCharactersAndNulsAreLaidOutAsBlanks) {
    layOut(QString("a") + QChar(0) + QChar(7) + "b", 500);
    EXPECT_EQ(at(1)[2] - left(1), w(' '));
    EXPECT_EQ(at(2)[2] - left(2), w(' '));
    EXPECT_EQ(left(3), w('a') + 2 * w(' '));
}

TEST_F(EditorLayoutTest, IndexLookUpsAtTheEdges) {
    layOut("ab\r\ncd", 500, 0, "Hi");
    const std::array<int, 256> bold = Fonts_CharWidths(fonts.subject);
    struct Case {
        const char* what;
        int found;
        int expected;
    };
    const Case cases[] = {
        {"subject, left of the text", Editor_SubjectIndexAt(email, -50), 0},
        {"subject, 2 pixels short of a character", Editor_SubjectIndexAt(email, bold['H'] - 2), 1},
        {"subject, 3 pixels short of it", Editor_SubjectIndexAt(email, bold['H'] - 3), 0},
        {"subject, far right", Editor_SubjectIndexAt(email, 10000), 2},
        {"body, above the text", Editor_BodyIndexAt(email, 0, -20), 0},
        {"body, left of the text", Editor_BodyIndexAt(email, -20, kLine + 1), 4},
        {"body, 2 pixels short of a character", Editor_BodyIndexAt(email, w('a') - 2, 0), 1},
        {"body, 3 pixels short of it", Editor_BodyIndexAt(email, w('a') - 3, 0), 0},
        {"body, past a line end: the CR, never the LF", Editor_BodyIndexAt(email, 400, 3), 2},
        {"body, last line, far right: the end", Editor_BodyIndexAt(email, 400, kLine + 3), 6},
        {"body, at the end's bottom", Editor_BodyIndexAt(email, 0, 2 * kLine), 6},
        {"body, far below", Editor_BodyIndexAt(email, 0, 5000), 6},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.found, c.expected) << c.what;

    // An empty body: its end position.
    layOut("", 500, 0, "");
    EXPECT_EQ(Editor_BodyIndexAt(email, 0, 0), 0);
    EXPECT_EQ(Editor_SubjectIndexAt(email, 0), 0);
    // Lines left empty by an overlong word hold no character.
    const int height = layOut("aa " + QString(30, QLatin1Char('m')), 10 * w('m'));
    ASSERT_GE(height, 2 * kLine);
    EXPECT_EQ(Editor_BodyIndexAt(email, 0, kLine + 1), -1);
}

TEST_F(EditorLayoutTest, MarksAreFoundUnderThePoint) {
    layOut("see www.a.example now", 5000, 0, "x www.b.example");
    email.bodyLinks = {TextMark{4, 15, "www.a.example"}};
    email.bodyAddresses = {TextMark{16, 19, "x@y"}};
    email.misspeltWords = {TextMark{16, 19, {}}};
    email.subjectLinks = {TextMark{2, 15, "www.b.example"}};
    auto bodyX = [&](int index) { return left(index); };
    EXPECT_EQ(Editor_BodyLinkAt(email, bodyX(4), 2), 0);
    EXPECT_EQ(Editor_BodyLinkAt(email, bodyX(15), 2), -1);
    EXPECT_EQ(Editor_BodyLinkAt(email, bodyX(3), 2), -1);
    EXPECT_EQ(Editor_AddressAt(email, bodyX(18), 2), 0);
    EXPECT_EQ(Editor_AddressAt(email, bodyX(19), 2), -1);
    // A misspelling's end is part of it.
    EXPECT_EQ(Editor_MisspellingAt(email, bodyX(19), 2), 0);
    const int subjectX = email.subjectLayout[3][0];
    EXPECT_EQ(Editor_SubjectLinkAt(email, subjectX, 10), 0);
    EXPECT_EQ(Editor_SubjectLinkAt(email, subjectX, 36), -1);
    EXPECT_EQ(Editor_SubjectLinkAt(email, subjectX, -1), -1);
}

// The caret moves of an email being written, with the layout and scroll bar the window would have.
class EditorCaretTest : public EditorLayoutTest {
protected:
    void SetUp() override {
        EditorLayoutTest::SetUp();
        bar = ScrollBar_Create(kTextScrollStep, 0);
        bar->page = 60;
        GeneralSettings_SetDefaults(general, 1024);
        general.fontSize = kLine;
        general.underlineSpelling = 0;
    }
    void move(int kind, int extend = 0, int byWord = 0) {
        Editor_MoveCaret(email, nullptr, general, QString(), kind, extend, byWord, *bar);
    }
    void place(int field, int caret, int anchor) {
        Editor_SetActiveField(field);
        Editor_SetCaret(caret);
        Editor_SetSelectionAnchor(anchor);
    }
    std::unique_ptr<ScrollBar> bar;
    GeneralSettings general;
};

TEST_F(EditorCaretTest, LeftAndRightStepOverALineBreakAtOnce) {
    layOut("ab\r\ncd", 500, 0, "Hi");
    place(kFieldBody, 4, 4);
    move(kCaretLeft);
    EXPECT_EQ(Editor_GetCaret(), 2);
    move(kCaretRight);
    EXPECT_EQ(Editor_GetCaret(), 4);
    place(kFieldBody, 6, 6);
    move(kCaretRight);
    EXPECT_EQ(Editor_GetCaret(), 6);
    // With Shift the anchor stays.
    move(kCaretLeft, 1);
    EXPECT_EQ(Editor_GetCaret(), 5);
    EXPECT_EQ(Editor_GetSelectionAnchor(), 6);
    EXPECT_EQ(Editor_GetSelectionEnd(), 5);
    EXPECT_EQ(email.modified, 0);
}

TEST_F(EditorCaretTest, UpAndDownKeepTheNearestColumn) {
    layOut("abcdef\r\nab\r\nabcdefgh", 500);
    place(kFieldBody, 4, 4);
    move(kCaretDown);
    // The short line's nearest character to column 4 is its end (the CR), not the LF.
    EXPECT_EQ(Editor_GetCaret(), 10);
    move(kCaretDown);
    EXPECT_EQ(top(Editor_GetCaret()), 2 * kLine);
    EXPECT_EQ(Editor_GetCaret(), 14);
    move(kCaretDown);
    EXPECT_EQ(Editor_GetCaret(), 14);
    move(kCaretUp);
    move(kCaretUp);
    EXPECT_EQ(Editor_GetCaret(), 2);
    // From the first line up: an email being written goes to the subject's end, any other to 0.
    email.subject = "Hey";
    move(kCaretUp);
    EXPECT_EQ(Editor_GetActiveField(), kFieldSubject);
    EXPECT_EQ(Editor_GetCaret(), 3);
    email.state = kStateRead;
    place(kFieldBody, 3, 3);
    move(kCaretUp);
    EXPECT_EQ(Editor_GetActiveField(), kFieldBody);
    EXPECT_EQ(Editor_GetCaret(), 0);
}

TEST_F(EditorCaretTest, UpAndDownPassOverTheEmptyLinesBeforeAnOverlongWord) {
    const int height = layOut("ab " + QString(30, QLatin1Char('m')) + " x", 10 * w('m'));
    ASSERT_GT(top(3), kLine);
    ASSERT_EQ(top(34), height);
    place(kFieldBody, 0, 0);
    move(kCaretDown);
    EXPECT_EQ(Editor_GetCaret(), 3);
    move(kCaretDown);
    EXPECT_EQ(Editor_GetCaret(), 34);
    move(kCaretUp);
    move(kCaretUp);
    EXPECT_EQ(Editor_GetCaret(), 0);
}

TEST_F(EditorCaretTest, HugeLinesAndWordsStayWorkable) {
    // A million blanks make one line; a million letters one overlong word after it.
    const int n = 1024 * 1024;
    const QString body = "a" + QString(n, QLatin1Char(' ')) + "\r\n" + QString(n, QLatin1Char('x')) + "\r\nz";
    bar->range = layOut(body, 500);
    bar->enabled = 1;
    EXPECT_EQ(top(n), 0);
    EXPECT_EQ(Editor_BodyIndexAt(email, 1 << 29, 1), n + 1);
    place(kFieldBody, 0, 0);
    Editor_End(email, *bar, 0, 0, kLine);
    EXPECT_EQ(Editor_GetCaret(), n + 1);
    move(kCaretPageDown);
    EXPECT_GT(top(Editor_GetCaret()), 0);
    Editor_End(email, *bar, 0, 1, kLine);
    EXPECT_EQ(top(Editor_GetCaret()), bar->range);
    EXPECT_LE(bar->range, bar->position + bar->page + kLine);
    move(kCaretUp);
    EXPECT_EQ(top(Editor_GetCaret()), top(2 * n + 3));
    Editor_Home(email, *bar, 0, 1, kLine);
    EXPECT_EQ(bar->position, 0);
}

TEST_F(EditorCaretTest, WordStepsStopAfterBlanksAndOnLineBreaks) {
    layOut("one two\r\nthree", 500);
    place(kFieldBody, 0, 0);
    move(kCaretRight, 0, 1);
    EXPECT_EQ(Editor_GetCaret(), 4);
    move(kCaretRight, 0, 1);
    EXPECT_EQ(Editor_GetCaret(), 7);
    move(kCaretRight, 0, 1);
    EXPECT_EQ(Editor_GetCaret(), 14);
    move(kCaretLeft, 0, 1);
    EXPECT_EQ(Editor_GetCaret(), 7);
    move(kCaretLeft, 0, 1);
    EXPECT_EQ(Editor_GetCaret(), 4);
    move(kCaretLeft, 0, 1);
    EXPECT_EQ(Editor_GetCaret(), 0);
}

TEST_F(EditorCaretTest, HomeAndEndGoToTheTypedLineNotTheWrappedOne) {
    const int width = 6 * w('a');
    layOut("x\r\naaaa aaaa aaaa\r\nz", width, 0, "Subj");
    ASSERT_GT(top(14), top(3));
    place(kFieldBody, 14, 14);
    Editor_Home(email, *bar, 0, 0, kLine);
    EXPECT_EQ(Editor_GetCaret(), 3);
    Editor_End(email, *bar, 1, 0, kLine);
    EXPECT_EQ(Editor_GetCaret(), 17);
    EXPECT_EQ(Editor_GetSelectionAnchor(), 3);
    Editor_End(email, *bar, 0, 1, kLine);
    EXPECT_EQ(Editor_GetCaret(), 20);
    place(kFieldSubject, 2, 2);
    Editor_End(email, *bar, 0, 0, kLine);
    EXPECT_EQ(Editor_GetCaret(), 4);
    Editor_Home(email, *bar, 0, 1, kLine);
    EXPECT_EQ(Editor_GetActiveField(), kFieldBody);
    EXPECT_EQ(Editor_GetCaret(), 0);
}

TEST_F(EditorCaretTest, TheViewFollowsTheCaretAndStaysAtZeroWhileTheBarIsDisabled) {
    QString body;
    for (int i = 0; i < 40; ++i)
        body += "line\r\n";
    bar->range = layOut(body, 500);
    bar->enabled = 1;
    place(kFieldBody, 6 * 30, 6 * 30);
    Editor_ScrollToCaret(email, *bar, kLine);
    const int caretTop = 30 * kLine;
    EXPECT_LE(caretTop, bar->position + bar->page + kLine);
    EXPECT_GT(caretTop, bar->position + bar->page);
    EXPECT_EQ(bar->positionEnd, bar->position + bar->page);
    place(kFieldBody, 0, 0);
    Editor_ScrollToCaret(email, *bar, kLine);
    EXPECT_EQ(bar->position, 0);
    // In the subject nothing scrolls.
    bar->position = 45;
    place(kFieldSubject, 0, 0);
    Editor_ScrollToCaret(email, *bar, kLine);
    EXPECT_EQ(bar->position, 45);
    bar->enabled = 0;
    place(kFieldBody, 6 * 30, 6 * 30);
    Editor_ScrollToCaret(email, *bar, kLine);
    EXPECT_EQ(bar->position, 0);
}

TEST_F(EditorCaretTest, PressAndDragSelectAndTheDropCaretLeavesTheSelection) {
    layOut("hello world", 5000, 0, "Subject");
    Editor_PressInBody(email, left(2), 3);
    Editor_DragInBody(email, left(8), 3);
    EXPECT_EQ(Editor_GetActiveField(), kFieldBody);
    EXPECT_EQ(Editor_GetSelectionAnchor(), 2);
    EXPECT_EQ(Editor_GetSelectionEnd(), 8);
    EXPECT_EQ(Editor_GetCaret(), 8);
    EXPECT_EQ(Editor_IsInSelection(email, left(2), 3), 1);
    EXPECT_EQ(Editor_IsInSelection(email, left(8), 3), 1);
    EXPECT_EQ(Editor_IsInSelection(email, left(9), 3), 0);
    Editor_PlaceDropCaret(email, left(10), 3);
    EXPECT_EQ(Editor_GetCaret(), 10);
    EXPECT_EQ(Editor_GetSelectionEnd(), 8);
    // A drag off the text keeps the selection's end.
    Editor_PressInSubject(email, email.subjectLayout[1][0], 5);
    Editor_DragInSubject(email, email.subjectLayout[4][0], 5);
    EXPECT_EQ(Editor_GetActiveField(), kFieldSubject);
    EXPECT_EQ(Editor_GetSelectionAnchor(), 1);
    EXPECT_EQ(Editor_GetCaret(), 4);
    // A selection in the subject is none in the body.
    EXPECT_EQ(Editor_IsInSelection(email, left(2), 3), 0);
}

TEST_F(EditorCaretTest, DoubleClicksSelectWords) {
    layOut(QString::fromLatin1("it's caf\xe9 2x, ok"), 5000, 0, QString::fromLatin1("Re: t\xe9st9 x"));
    struct Case {
        int field;
        int index;
        int anchor;
        int end;
    };
    const Case cases[] = {
        {kFieldBody, 1, 0, 4},    // the apostrophe belongs to the word
        {kFieldBody, 4, 0, 5},    // a blank: the word before it with the blank
        {kFieldBody, 6, 5, 9},    // codes above 127 are word characters
        {kFieldBody, 10, 10, 12}, // digits too; the comma ends the word
        {kFieldBody, 12, 10, 13}, // a comma: the word before it with the comma
        {kFieldSubject, 4, 4, 8}, // the subject: forward over codes above 127 but not over digits
        {kFieldSubject, 6, 6, 8}, // and back over neither
        {kFieldSubject, 8, 6, 9},
    };
    for (const Case& c : cases) {
        Editor_SetActiveField(c.field);
        Editor_SetCaret(0);
        const int x = c.field == kFieldSubject ? email.subjectLayout[std::size_t(c.index)][0] : left(c.index);
        Editor_SelectWord(email, x, 3);
        EXPECT_EQ(Editor_GetSelectionAnchor(), c.anchor) << c.index;
        EXPECT_EQ(Editor_GetSelectionEnd(), c.end) << c.index;
        EXPECT_EQ(Editor_GetCaret(), 0) << "the caret does not move";
    }
}

// The main window with an email being written, driven by its client area's key and mouse events.
class EditorKeysWindowTest : public orvel::test::OrvelTest {
protected:
    void SetUp() override {
        OrvelTest::SetUp();
        Editor_ResetCaret();
        program = lumora::programFolder();
        ASSERT_NO_FATAL_FAILURE(test::SeedMainAccount(program, user, general, "Me Myself", "me@home.example"));
        general.underlineSpelling = 0;
    }

    void TearDown() override {
        window.reset();
        OrvelTest::TearDown();
    }

    // Starts the window with a client area of 800 x 560 and begins a new email with this subject and body.
    void startWriting(const QString& subject, const QString& body) {
        ASSERT_EQ(GeneralSettings_Save(general, program), 1);
        ASSERT_EQ(UserSettings_Save(user, program, "Main"), 1);
        window = std::make_unique<MainWindow>(program);
        platform::ui::DialogSeam::queueButton(platform::vbNo);
        ASSERT_TRUE(window->startUp(QString(), SW_SHOWNORMAL));
        const int menuHeight = window->height() - window->clientHeight();
        window->resize(800, 560 + menuHeight);
        QCoreApplication::processEvents();
        ASSERT_EQ(window->clientHeight(), 560);
        window->cmdNewEmail("ann@example.org");
        Email& email = *window->client().shownEmail();
        ASSERT_EQ(email.state, kStateWriting);
        email.subject = subject;
        Email_SetText(email, body);
        // Laid out anew as after a resize.
        window->onSize();
    }

    QWidget* client() const { return window->clientArea(); }
    Email& email() const { return *window->client().shownEmail(); }
    ScrollBar& bar() const { return *window->textScrollBar(); }
    // The client point over a body character.
    QPoint bodyPoint(int index) const {
        const CharLayout& e = email().bodyLayout[std::size_t(index)];
        return {kTextLeft + e[0], bar().bar.top + e[1] - bar().position + 2};
    }

    QString program;
    UserSettings user;
    GeneralSettings general;
    std::unique_ptr<MainWindow> window;
};

TEST_F(EditorKeysWindowTest, LeftAtTheBodyStartGoesToTheSubjectEndAndRightComesBack) {
    startWriting("Hello", "Body text");
    Editor_SetActiveField(kFieldBody);
    Editor_SetCaret(0);
    Editor_SetSelectionAnchor(0);
    QTest::keyClick(client(), Qt::Key_Left);
    EXPECT_EQ(Editor_GetActiveField(), kFieldSubject);
    EXPECT_EQ(Editor_GetCaret(), 5);
    EXPECT_EQ(Editor_GetSelectionAnchor(), 5);
    // A selection in the subject, then Right at its end: the body's start, the selection collapsed.
    QTest::keyClick(client(), Qt::Key_Left);
    QTest::keyClick(client(), Qt::Key_Left);
    QTest::keyPress(client(), Qt::Key_Shift);
    QTest::keyClick(client(), Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(client(), Qt::Key_Right, Qt::ShiftModifier);
    // Held Shift at the end does not leave the subject.
    QTest::keyClick(client(), Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyRelease(client(), Qt::Key_Shift);
    EXPECT_EQ(Editor_GetActiveField(), kFieldSubject);
    EXPECT_EQ(Editor_GetSelectionAnchor(), 3);
    EXPECT_EQ(Editor_GetCaret(), 5);
    QTest::keyClick(client(), Qt::Key_Right);
    EXPECT_EQ(Editor_GetActiveField(), kFieldBody);
    EXPECT_EQ(Editor_GetCaret(), 0);
    EXPECT_EQ(Editor_GetSelectionAnchor(), 0);
    EXPECT_EQ(Editor_GetSelectionEnd(), 0);
    EXPECT_EQ(Editor_GetCaretVisible(), 1);
}

TEST_F(EditorKeysWindowTest, PageDownWithFont24MovesPageOverFifteenLines) {
    general.fontSize = 24;
    QString body;
    for (int i = 0; i < 100; ++i)
        body += QString("line %1\r\n").arg(i);
    startWriting("Long", body);
    ASSERT_EQ(bar().enabled, 1);
    const int lines = bar().page / kTextScrollStep;
    ASSERT_GT(lines * 24, bar().page);
    Editor_SetActiveField(kFieldBody);
    Editor_SetCaret(0);
    Editor_SetSelectionAnchor(0);
    QTest::keyClick(client(), Qt::Key_PageDown);
    // page / 15 lines of 24 pixels: further than the page shown.
    const int caret = Editor_GetCaret();
    EXPECT_EQ(email().bodyLayout[std::size_t(caret)][1], lines * 24);
    EXPECT_EQ(caret, body.indexOf(QString("line %1\r\n").arg(lines)));
    EXPECT_GT(bar().position, 0);
    EXPECT_LE(lines * 24, bar().position + bar().page + 24);
    QTest::keyClick(client(), Qt::Key_PageUp);
    EXPECT_EQ(Editor_GetCaret(), 0);
    EXPECT_EQ(bar().position, 0);
}

TEST_F(EditorKeysWindowTest, DoubleClickOnABlankSelectsTheWordBeforeItWithTheBlank) {
    startWriting("Words", "alpha beta gamma");
    QTest::mouseDClick(client(), Qt::LeftButton, Qt::NoModifier, bodyPoint(10));
    EXPECT_EQ(Editor_GetActiveField(), kFieldBody);
    EXPECT_EQ(Editor_GetSelectionAnchor(), 6);
    EXPECT_EQ(Editor_GetSelectionEnd(), 11);
}

TEST_F(EditorKeysWindowTest, AMouseDragSelectsInTheBody) {
    startWriting("Words", "alpha beta gamma");
    QTest::mousePress(client(), Qt::LeftButton, Qt::NoModifier, bodyPoint(1));
    QTest::mouseMove(client(), bodyPoint(8));
    QTest::mouseRelease(client(), Qt::LeftButton, Qt::NoModifier, bodyPoint(8));
    EXPECT_EQ(Editor_GetActiveField(), kFieldBody);
    EXPECT_EQ(Editor_GetSelectionAnchor(), 1);
    EXPECT_EQ(Editor_GetCaret(), 8);
}

TEST_F(EditorKeysWindowTest, ANewlyShownEmailStartsWithTheCaretAtItsTextsStart) {
    startWriting("Hello", "Body text");
    Editor_SetActiveField(kFieldBody);
    Editor_SetCaret(7);
    window->cmdNewEmail("bob@example.org");
    EXPECT_EQ(Editor_GetCaret(), 0);
    EXPECT_EQ(Editor_GetSelectionAnchor(), 0);
    EXPECT_EQ(bar().position, 0);
    // Laid out at once: the end position of the new body has its box.
    EXPECT_GE(email().bodyLayout.size(), std::size_t(email().body.size() + 1));
}

} // namespace

} // namespace lumora
