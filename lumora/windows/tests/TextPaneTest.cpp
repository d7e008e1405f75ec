// The text pane's painting, checked on the pixels: the header's date, clock and zone map, the wrap band,
// the colours of links, addresses, search hits and the selection, the spelling wave, the caret, the lines
// at the pane's bottom edge, and a whole pane against a reference picture.
#include "lumora/windows/TextPane.h"
#include "lumora/engine/DateTimes.h"
#include "lumora/engine/Email.h"
#include "lumora/engine/Filing.h"
#include "lumora/engine/Settings.h"
#include "lumora/windows/Editor.h"
#include "lumora/windows/PaneGraphics.h"
#include "lumora/windows/Panes.h"
#include "lumora/windows/ScrollBar.h"

#include "tests/support/OrvelTest.h"

#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <cstdlib>
#include <functional>

namespace lumora {
namespace {

using orvel::test::OrvelTest;

constexpr int kFs = 18;
constexpr int kClientWidth = 800;
constexpr int kClientHeight = 600;
constexpr int kSplit = 276;

const QRgb kNavy = qRgb(0, 0, 128);
const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kPlainMap = qRgb(250, 0, 250);

QRgb mapColour(int column, int row) {
    return qRgb(10 + 40 * column, 10 + 40 * row, 77);
}

using PixelTest = std::function<bool(QRgb)>;

bool isYellow(QRgb c) {
    return qRed(c) > 200 && qGreen(c) > 200 && qBlue(c) < 60;
}
bool isBlue(QRgb c) {
    return qBlue(c) > 200 && qRed(c) < 60 && qGreen(c) < 60;
}
bool isGreen(QRgb c) {
    return qGreen(c) > 90 && qRed(c) < 60 && qBlue(c) < 60;
}
bool isPink(QRgb c) {
    return qRed(c) > 200 && qGreen(c) < 170 && qBlue(c) > 200;
}
bool isDark(QRgb c) {
    return qRed(c) < 80 && qGreen(c) < 80 && qBlue(c) < 80;
}
bool isNavy(QRgb c) {
    return c == kNavy;
}

class TextPaneTest : public OrvelTest {
protected:
    void SetUp() override {
        OrvelTest::SetUp();
        Editor_ResetCaret();
        Fonts_CreateFixed(fonts);
        Fonts_Create(fonts, kFs);
        graphics = PaneGraphics_Create(nullptr);
        PaneGraphics_CreateBuffers(*graphics, kClientWidth, kClientHeight, kSplit);
        // A map sheet whose every cell has a colour of its own.
        graphics->worldMaps = QImage(277, 253, QImage::Format_RGB32);
        graphics->worldMaps.fill(Qt::white);
        {
            QPainter p(&graphics->worldMaps);
            for (int c = 0; c < 4; ++c)
                for (int r = 0; r < 6; ++r)
                    p.fillRect(QRect(69 * c + 1, 36 * r + 1, 68, 35), QColor(mapColour(c, r)));
            p.fillRect(QRect(1, 217, 68, 35), QColor(kPlainMap));
        }
        bar = ScrollBar_Create(kTextScrollStep, 0);
        ScrollBar_SetBarRect(*bar, kClientWidth - 16, kSplit + kTextHeaderHeight, kClientWidth, kClientHeight);
        bar->page = kClientHeight - kSplit - 72;
        general.fontSize = kFs;
        general.wrapColumn = 0;
        general.clock24 = 1;
        email.state = kStateRead;
        email.received = 1;
        email.date = 1;
        email.suspicions = kSuspectNoDate;
    }
    void TearDown() override {
        Editor_ResetCaret();
        OrvelTest::TearDown();
    }

    int paneWidth() const { return graphics->textPane.width(); }
    int paneHeight() const { return graphics->textPane.height() - 1; }

    // One typed line per row, each character as wide as its font makes it: the marks and the selection
    // need places, not the editor's word wrap.
    void layOut() {
        const QFontMetrics subject(fonts.subject);
        email.subjectLayout.assign(size_t(email.subject.size()) + 1, CharLayout{});
        int x = 0;
        for (qsizetype i = 0; i < email.subject.size(); ++i) {
            const int w = subject.horizontalAdvance(email.subject[i]);
            email.subjectLayout[size_t(i)] = {x, 0, x + w, kFs};
            x += w;
        }
        email.subjectLayout.back() = {x, 0, x, kFs};
        const QFontMetrics body(fonts.body);
        email.bodyCapacity = int(email.body.size()) + 1;
        email.bodyLayout.assign(size_t(email.bodyCapacity), CharLayout{});
        x = 0;
        int top = 0;
        for (qsizetype i = 0; i < email.body.size(); ++i) {
            const QChar ch = email.body[i];
            if (ch == QLatin1Char('\n')) {
                email.bodyLayout[size_t(i)] = {x, top, x, top + kFs};
                top += kFs;
                x = 0;
                continue;
            }
            const int w = body.horizontalAdvance(ch.unicode() < 32 ? QChar(QLatin1Char(' ')) : ch);
            email.bodyLayout[size_t(i)] = {x, top, x + w, top + kFs};
            x += w;
        }
        email.bodyLayout.back() = {x, top, x, top + kFs};
        bar->range = top;
    }

    int paint() { return Editor_DrawTextPane(nullptr, email, *bar, fonts, *graphics, kSplit, general); }

    // The pane rectangle of body character i.
    QRect bodyCell(int i) const {
        const CharLayout& e = email.bodyLayout[size_t(i)];
        return QRect(e[0] + 8, e[1] - bar->position + 36, e[2] - e[0], kFs);
    }
    QRect subjectCell(int i) const {
        const CharLayout& e = email.subjectLayout[size_t(i)];
        return QRect(e[0] + 8, 10, e[2] - e[0], kFs);
    }

    bool any(const QRect& rect, const PixelTest& test) const {
        const QImage& pane = graphics->textPane;
        for (int y = std::max(0, rect.top()); y <= std::min(pane.height() - 1, rect.bottom()); ++y)
            for (int x = std::max(0, rect.left()); x <= std::min(pane.width() - 1, rect.right()); ++x)
                if (test(pane.pixel(x, y) | 0xff000000))
                    return true;
        return false;
    }
    QRgb at(int x, int y) const { return graphics->textPane.pixel(x, y) | 0xff000000; }

    PaneFonts fonts;
    std::unique_ptr<PaneGraphics> graphics;
    std::unique_ptr<ScrollBar> bar;
    GeneralSettings general;
    Email email;
};

TEST_F(TextPaneTest, NoDateShowsNoClockAndThePlainMap) {
    email.subject = QStringLiteral("Hi");
    email.utcOffset = -300;
    layOut();
    const int width = paint();
    // "(no date)" is 9 characters, the clock none: 9 * 18 / 2 + 113.
    EXPECT_EQ(width, 194);
    EXPECT_EQ(at(paneWidth() - 34, 17), kPlainMap);
    // The separator at the date area's left, the date right-aligned at Wp - 83, nothing where a clock goes.
    const int a = paneWidth() - width;
    EXPECT_EQ(at(a, 5), qRgb(160, 160, 220));
    const int dateWidth = QFontMetrics(fonts.subject).horizontalAdvance(QStringLiteral("(no date)"));
    EXPECT_TRUE(any(QRect(paneWidth() - 83 - dateWidth, 10, dateWidth, kFs), isDark));
    EXPECT_FALSE(any(QRect(a + 1, 0, paneWidth() - 83 - dateWidth - a - 2, 35), isDark));
}

TEST_F(TextPaneTest, TheSendersZoneSelectsItsMapCell) {
    struct Case {
        int offset;
        int suspicions;
        QRgb colour;
    };
    const Case cases[] = {
        {-300, 0, mapColour(3, 1)},           // UTC -05:00: hour 19
        {0, 0, mapColour(0, 0)},              //
        {60, 0, mapColour(0, 1)},             //
        {330, 0, mapColour(0, 5)},            // +05:30 counts as 5
        {-30, 0, mapColour(0, 0)},            // toward zero: 0
        {720, 0, mapColour(2, 0)},            //
        {-720, 0, mapColour(2, 0)},           //
        {-3000, 0, mapColour(3, 4)},          // past a day: still on the dial (-50 h is hour 22)
        {60, kSuspectBadTimeZone, kPlainMap}, //
        {60, kSuspectNoDate, kPlainMap},      //
    };
    for (const Case& c : cases) {
        email.utcOffset = c.offset;
        email.suspicions = c.suspicions;
        paint();
        EXPECT_EQ(at(paneWidth() - 34, 17), c.colour) << c.offset << " " << c.suspicions;
    }
}

TEST_F(TextPaneTest, WithoutAMessageOnlyTheBackgroundsAndNoDateArea) {
    email.state = kStateNone;
    bar->range = 500;
    EXPECT_EQ(paint(), 0);
    EXPECT_EQ(bar->enabled, 0);
    EXPECT_EQ(at(paneWidth() - 34, 17), qRgb(220, 220, 255));
    EXPECT_EQ(at(100, 100), kWhite);
}

TEST_F(TextPaneTest, TheScrollBarIsEnabledWhenThePageIsBelowTheRange) {
    email.body = QString(QStringLiteral("line\r\n")).repeated(40);
    layOut();
    paint();
    EXPECT_EQ(bar->enabled, 1);
    email.body = QStringLiteral("short");
    layOut();
    paint();
    EXPECT_EQ(bar->enabled, 0);
}

TEST_F(TextPaneTest, TheWrapBandStandsAtTheWrapColumnAndNotWithoutOne) {
    email.state = kStateNone;
    general.wrapColumn = 20;
    paint();
    const int x = int(1.13 * QFontMetrics(fonts.body).averageCharWidth() * 20);
    ASSERT_LT(x + 2, paneWidth() - 16);
    EXPECT_EQ(at(x - 1, 200), kWhite);
    EXPECT_EQ(at(x + 1, 200), qRgb(248, 248, 248));
    EXPECT_TRUE(at(x, 200) == qRgb(200, 200, 200) || at(x, 201) == qRgb(200, 200, 200));
    EXPECT_EQ(at(paneWidth() - 20, 200), qRgb(248, 248, 248));

    general.wrapColumn = 0;
    paint();
    EXPECT_FALSE(any(QRect(0, 36, paneWidth() - 17, paneHeight() - 36), [](QRgb c) { return c != kWhite; }));
}

TEST_F(TextPaneTest, ASelectionBeginningInALinkTurnsItsCharactersYellowOnNavy) {
    // "see " then the link at 4 to 21, then " now"; selected from 12 to 23.
    email.body = QStringLiteral("see www.example.org/a now");
    email.bodyLinks = {TextMark{4, 21, QStringLiteral("www.example.org/a")}};
    layOut();
    Editor_SetActiveField(kFieldBody);
    Editor_SetSelectionAnchor(12);
    Editor_SetCaret(23);
    paint();
    // In the link before the selection: blue on white.
    EXPECT_TRUE(any(bodyCell(6), isBlue));
    EXPECT_FALSE(any(bodyCell(6), isNavy));
    // In the link and selected: yellow on navy, underlined to the link's end.
    for (int i : {12, 14, 20}) {
        EXPECT_TRUE(any(bodyCell(i), isNavy)) << i;
        EXPECT_TRUE(any(bodyCell(i), isYellow)) << i;
        EXPECT_FALSE(any(bodyCell(i), isBlue)) << i;
    }
    // Past the link, still selected: white on navy.
    EXPECT_TRUE(any(bodyCell(22), isNavy));
    EXPECT_FALSE(any(bodyCell(22), isYellow));
    EXPECT_TRUE(any(bodyCell(22), [](QRgb c) { return qRed(c) > 180 && qGreen(c) > 180 && qBlue(c) > 180; }));
    // Past the selection: black on white.
    EXPECT_TRUE(any(bodyCell(24), isDark));
    EXPECT_FALSE(any(bodyCell(24), isNavy));
}

TEST_F(TextPaneTest, AddressesSearchHitsAndMisspellingsHaveTheirMarks) {
    // "mail ann@example.org badd word hit"
    email.body = QStringLiteral("mail ann@example.org badd word hit");
    email.bodyAddresses = {TextMark{5, 20, QStringLiteral("ann@example.org")}};
    email.misspeltWords = {TextMark{21, 25, QString()}};
    email.searchHits = {TextMark{31, 34, QString()}};
    layOut();
    paint();
    EXPECT_TRUE(any(bodyCell(6), isGreen));
    EXPECT_FALSE(any(bodyCell(2), isGreen));
    // The wave runs under the misspelt word's characters, not under the next word.
    const QRect under = bodyCell(22).adjusted(0, kFs - 1, 0, 1);
    EXPECT_TRUE(any(under, [](QRgb c) { return c != kWhite; }));
    EXPECT_FALSE(any(bodyCell(27).adjusted(0, kFs - 1, 0, 1), [](QRgb c) { return c != kWhite; }));
    // A search hit on yellow.
    EXPECT_EQ(at(bodyCell(32).left() + 1, bodyCell(32).top()), qRgb(255, 255, 0));
    EXPECT_EQ(at(bodyCell(28).left() + 1, bodyCell(28).top()), kWhite);

    // Selected, an address turns pink.
    Editor_SetActiveField(kFieldBody);
    Editor_SetSelectionAnchor(0);
    Editor_SetCaret(34);
    paint();
    EXPECT_TRUE(any(bodyCell(6), isPink));
    EXPECT_FALSE(any(bodyCell(6), isGreen));
    EXPECT_EQ(at(bodyCell(32).left() + 1, bodyCell(32).top()), kNavy);
}

TEST_F(TextPaneTest, ALineWhoseTopIsThePaneHeightIsStillDrawn) {
    // One selected character at pane y = Hp and one at Hp + 1: the first fills the pane's last row.
    email.body = QStringLiteral("a");
    layOut();
    bar->position = 100;
    for (CharLayout& entry : email.bodyLayout) {
        entry[1] = paneHeight() + 100 - 36;
        entry[3] = entry[1] + kFs;
    }
    Editor_SetActiveField(kFieldBody);
    Editor_SetSelectionAnchor(0);
    Editor_SetCaret(1);
    paint();
    EXPECT_EQ(at(9, paneHeight()), kNavy);

    for (CharLayout& entry : email.bodyLayout) {
        entry[1] += 1;
        entry[3] += 1;
    }
    paint();
    EXPECT_EQ(at(9, paneHeight()), kWhite);
}

TEST_F(TextPaneTest, TheCaretOfAMessageBeingWrittenBlinks) {
    email.state = kStateWriting;
    email.received = 0;
    email.subject = QStringLiteral("Plan");
    email.body = QStringLiteral("abc def");
    layOut();
    struct Case {
        int field;
        int visible;
        bool shown;
    };
    for (const Case c : {Case{kFieldBody, 1, true}, Case{kFieldBody, 0, false}, Case{kFieldSubject, 1, true}}) {
        Editor_SetActiveField(c.field);
        Editor_SetCaret(3);
        Editor_SetSelectionAnchor(3);
        Editor_SetCaretVisible(c.visible);
        paint();
        const QRect cell = c.field == kFieldBody ? bodyCell(3) : subjectCell(3);
        bool line = true;
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            line = line && at(cell.left(), y) == kBlack;
        EXPECT_EQ(line, c.shown) << c.field << " " << c.visible;
    }
    // A message that is only read shows no caret.
    email.state = kStateRead;
    Editor_SetActiveField(kFieldBody);
    Editor_SetCaretVisible(1);
    paint();
    EXPECT_NE(at(bodyCell(3).left(), bodyCell(3).top() + kFs / 2), kBlack);
}

TEST_F(TextPaneTest, ControlCharactersAndALongBodyPaintWithoutHarm) {
    QString body = QString::fromLatin1("nul\0here\x01\x1f", 12) + QString(200000, QLatin1Char('x'));
    email.body = body;
    layOut();
    bar->range = 0;
    paint();
    EXPECT_TRUE(any(bodyCell(4), isDark));
    // A layout shorter than the text (not yet laid out anew) draws what it has.
    email.bodyLayout.resize(3);
    paint();
    // A stale caret past the layout draws nothing.
    email.state = kStateWriting;
    Editor_SetActiveField(kFieldBody);
    Editor_SetCaret(1000000);
    paint();
}

// The whole pane of a received reply with quoted lines, a link, an address, a misspelling, a search hit and
// a selection running out of the link, against the picture kept in the test data. Fonts are drawn a little
// differently from one machine to the next: a pixel matches when a reference pixel at most one place away
// is near it in colour, and a small share of pixels may still differ. With LUMORA_WRITE_REFERENCE set the
// picture is written anew instead.
TEST_F(TextPaneTest, MarksAndQuotedLinesMatchTheReferencePicture) {
    graphics = PaneGraphics_Create(nullptr); // the real map sheet
    PaneGraphics_CreateBuffers(*graphics, kClientWidth, kClientHeight, kSplit);
    email.subject = QStringLiteral("Re: Plans for the weekend");
    email.suspicions = 0;
    email.utcOffset = -300;
    // A day long past, so that the date is written out in full.
    email.date = Dates_FromSystemTime(SystemTime{2004, 1, 1, 5, 9, 5, 0, 0});
    email.body = QStringLiteral("Hello Ann,\r\n"
                                "\r\n"
                                "Sure, the plan at www.example.org/plan works for me.\r\n"
                                "\r\n"
                                "On Monday you wrote:\r\n"
                                "> Are we still on for the meetting on Saturday?\r\n"
                                "> Mail bob@example.com if not.\r\n"
                                "\r\n"
                                "Yes, see you there.\r\n"
                                "\tBob\r\n");
    const auto find = [&](const QString& s) { return int(email.body.indexOf(s)); };
    const int link = find(QStringLiteral("www."));
    const int address = find(QStringLiteral("bob@"));
    const int misspelt = find(QStringLiteral("meetting"));
    const int hit = find(QStringLiteral("Saturday"));
    email.bodyLinks = {TextMark{link, link + 20, QStringLiteral("www.example.org/plan")}};
    email.bodyAddresses = {TextMark{address, address + 15, QStringLiteral("bob@example.com")}};
    email.misspeltWords = {TextMark{misspelt, misspelt + 8, QString()}};
    email.searchHits = {TextMark{hit, hit + 8, QString()}};
    layOut();
    Editor_SetActiveField(kFieldBody);
    Editor_SetSelectionAnchor(link + 8);
    Editor_SetCaret(link + 27);
    general.wrapColumn = 40;
    paint();

    const QImage actual = graphics->textPane.convertToFormat(QImage::Format_RGB32);
    const QString path = QStringLiteral(ORVEL_TEST_DATA_DIR "/text_pane_marks.png");
    if (qEnvironmentVariableIsSet("LUMORA_WRITE_REFERENCE")) {
        QDir().mkpath(QStringLiteral(ORVEL_TEST_DATA_DIR));
        ASSERT_TRUE(actual.save(path));
        GTEST_SKIP() << "reference written: " << path.toStdString();
    }
    const QImage reference = QImage(path).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(reference.isNull()) << path.toStdString();
    ASSERT_EQ(reference.size(), actual.size());
    const auto near = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) <= 32 && std::abs(qGreen(a) - qGreen(b)) <= 32 &&
               std::abs(qBlue(a) - qBlue(b)) <= 32;
    };
    // Whether a pixel of `one` has a pixel near it in colour at most one place away in `other`.
    const auto matched = [&](const QImage& one, const QImage& other, int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int ox = x + dx;
                const int oy = y + dy;
                if (ox >= 0 && oy >= 0 && ox < other.width() && oy < other.height() &&
                    near(one.pixel(x, y), other.pixel(ox, oy)))
                    return true;
            }
        return false;
    };
    // Both ways, so that a thin line missing from either picture counts.
    int differing = 0;
    for (int y = 0; y < actual.height(); ++y)
        for (int x = 0; x < actual.width(); ++x)
            differing += matched(actual, reference, x, y) && matched(reference, actual, x, y) ? 0 : 1;
    const double share = double(differing) / (actual.width() * actual.height());
    if (share > 0.001)
        actual.save(QDir::tempPath() + QStringLiteral("/text_pane_marks_actual.png"));
    EXPECT_LE(share, 0.001) << differing << " pixels differ";
}

} // namespace
} // namespace lumora
