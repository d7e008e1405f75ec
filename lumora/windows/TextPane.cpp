#include "lumora/windows/TextPane.h"

#include "lumora/engine/DateTimes.h"
#include "lumora/engine/Email.h"
#include "lumora/engine/Filing.h"
#include "lumora/engine/Settings.h"
#include "lumora/windows/Editor.h"
#include "lumora/windows/PaneGraphics.h"
#include "lumora/windows/Panes.h"
#include "lumora/windows/ScrollBar.h"

#include <QColor>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QPainter>
#include <QPointF>
#include <QRawFont>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace lumora {

namespace {

const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kNavy = qRgb(0, 0, 128);
const QRgb kLinkBlue = qRgb(0, 0, 255);
const QRgb kLinkSelected = qRgb(255, 255, 0);
const QRgb kAddressGreen = qRgb(0, 128, 0);
const QRgb kAddressSelected = qRgb(255, 128, 255);
const QRgb kSearchHit = qRgb(255, 255, 0);

// The header's pieces.
constexpr int kTextX = 8;        // text x 0 in pane x
constexpr int kSubjectY = 10;    // top of the subject line
constexpr int kMapWidth = 68;    // one time-zone map cell
constexpr int kMapHeight = 35;   //
constexpr int kBodyOffsetY = 36; // body text y 0 in pane y, before scrolling
constexpr int kWaveMaskRow = 4;  // the wave sheet's mask row ...
constexpr int kWaveImageRow = 1; // ... and its image row
constexpr int kWavePiece = 12;   // a multiple of the wave's period that fits the sheet

// A font ready for drawing glyphs at given places, with its ascent and underline.
struct DrawFont {
    QFont font;
    QRawFont raw;
    int ascent = 0;
    int underlineY = 0; // below the cell's top
    int lineWidth = 1;
};

// The raw fonts of the last fonts drawn with: making one costs more than painting a line.
const DrawFont& drawFont(const QFont& font) {
    static std::vector<DrawFont> cache;
    for (const DrawFont& entry : cache)
        if (entry.font == font)
            return entry;
    if (cache.size() >= 16)
        cache.clear();
    DrawFont entry;
    entry.font = font;
    entry.raw = QRawFont::fromFont(font);
    const QFontMetrics metrics(font);
    entry.ascent = metrics.ascent();
    entry.underlineY = metrics.ascent() + metrics.underlinePos();
    entry.lineWidth = std::max(1, metrics.lineWidth());
    cache.push_back(entry);
    return cache.back();
}

// How the next character is drawn: the font, text colour and background as the marks and the selection
// switch them.
struct TextStyle {
    const QFont* font = nullptr;
    QRgb text = kBlack;
    bool opaque = false;
    QRgb background = kWhite;

    bool operator==(const TextStyle& other) const {
        return font == other.font && text == other.text && opaque == other.opaque &&
               (!opaque || background == other.background);
    }
};

// Gathers the characters of one style on one line and draws them as one glyph run, each glyph at its own
// layout place: painting a screen of text character by character would cost far more.
class RunPainter {
public:
    RunPainter(QPainter& painter, const QImage& wave, int lineHeight)
        : m_painter(painter), m_wave(wave), m_lineHeight(lineHeight) {}
    ~RunPainter() { flush(); }

    // `ch` drawn with its cell's top-left corner at (x, y), `width` pixels wide.
    void add(QChar ch, int x, int y, int width, bool squiggle, const TextStyle& style) {
        if (!m_chars.isEmpty() && (!(style == m_style) || y != m_y))
            flush();
        m_style = style;
        m_y = y;
        m_chars.append(ch);
        m_x.push_back(x);
        if (squiggle)
            addWave(x, y, width);
        if (style.opaque)
            extend(m_fills, x, y, width);
        if (style.font->underline())
            extend(m_underlines, x, y, width);
    }

    // The wave under a character that is not drawn itself.
    void addWave(int x, int y, int width) { m_waves.emplace_back(x - 1, y + m_lineHeight - 1, width, 2); }

    void flush() {
        if (m_chars.isEmpty()) {
            waves();
            return;
        }
        for (const QRect& fill : m_fills)
            m_painter.fillRect(fill, QColor(m_style.background));
        const DrawFont& font = drawFont(*m_style.font);
        QList<quint32> glyphs;
        if (font.raw.isValid())
            glyphs = font.raw.glyphIndexesForString(m_chars);
        // A glyph run needs one glyph of this font per character; a character of two units or one the font
        // lacks (another script, an emoji) is drawn as text, where the font's fallbacks take it.
        bool oneGlyphEach = glyphs.size() == m_chars.size();
        for (qsizetype k = 0; oneGlyphEach && k < glyphs.size(); ++k)
            oneGlyphEach = glyphs[k] != 0 || m_chars[k].unicode() < 0x80;
        if (oneGlyphEach) {
            QList<QPointF> positions;
            positions.reserve(glyphs.size());
            for (int x : m_x)
                positions.append(QPointF(x, m_y + font.ascent));
            QGlyphRun run;
            run.setRawFont(font.raw);
            run.setGlyphIndexes(glyphs);
            run.setPositions(positions);
            m_painter.setPen(QColor(m_style.text));
            m_painter.drawGlyphRun(QPointF(0, 0), run);
        } else {
            m_painter.setFont(*m_style.font);
            m_painter.setPen(QColor(m_style.text));
            for (qsizetype k = 0; k < m_chars.size(); ++k) {
                const bool pair =
                    m_chars[k].isHighSurrogate() && k + 1 < m_chars.size() && m_chars[k + 1].isLowSurrogate();
                if (!pair && m_chars[k].isSurrogate())
                    continue;
                m_painter.drawText(QPoint(m_x[size_t(k)], m_y + font.ascent), m_chars.mid(k, pair ? 2 : 1));
                if (pair)
                    ++k;
            }
        }
        // Underlined by hand: the glyph run's own decoration does not follow glyphs placed one by one.
        for (const QRect& cells : m_underlines)
            m_painter.fillRect(QRect(cells.left(), cells.top() + font.underlineY, cells.width(), font.lineWidth),
                               QColor(m_style.text));
        m_chars.clear();
        waves();
        m_x.clear();
        m_fills.clear();
        m_underlines.clear();
    }

private:
    // Adds a character's cell to the last of the rectangles when it continues it.
    void extend(std::vector<QRect>& rects, int x, int y, int width) {
        if (!rects.empty() && rects.back().right() + 1 == x && rects.back().top() == y)
            rects.back().setRight(x + width - 1);
        else
            rects.emplace_back(x, y, width, m_lineHeight);
    }

    void waves() {
        for (const QRect& wave : m_waves)
            drawWave(wave);
        m_waves.clear();
    }

    // The wave starts in its sheet at the phase of the character's place, so that neighbouring characters'
    // waves join; a cell wider than the sheet takes it in pieces of whole periods.
    void drawWave(const QRect& target) {
        const int phase = (target.left() + 1) % 4 + 1;
        for (int done = 0; done < target.width(); done += kWavePiece) {
            const int width = std::min(kWavePiece, target.width() - done);
            Graphics_DrawMasked(m_painter, QRect(target.left() + done, target.top(), width, 2), m_wave,
                                QRect(phase, kWaveImageRow, width, 2), kWaveMaskRow - kWaveImageRow);
        }
    }

    QPainter& m_painter;
    const QImage& m_wave;
    int m_lineHeight;
    TextStyle m_style;
    int m_y = 0;
    QString m_chars;
    std::vector<int> m_x;
    std::vector<QRect> m_fills;
    std::vector<QRect> m_underlines;
    std::vector<QRect> m_waves;
};

// The index of the first mark not yet passed at `index`: marks ending before it have been stepped over.
qsizetype firstMarkFrom(const QList<TextMark>& marks, int index) {
    const auto it =
        std::lower_bound(marks.begin(), marks.end(), index, [](const TextMark& mark, int i) { return mark.end < i; });
    return it - marks.begin();
}

// The state of the walk over a text: the current mark of each list, the selection, the squiggle and the
// style of the next character.
struct MarkWalk {
    const QList<TextMark>* links = nullptr;
    const QList<TextMark>* addresses = nullptr;
    const QList<TextMark>* misspellings = nullptr;
    const QList<TextMark>* hits = nullptr;
    qsizetype link = 0;
    qsizetype address = 0;
    qsizetype misspelling = 0;
    qsizetype hit = 0;
    const QFont* plainFont = nullptr;
    const QFont* linkFont = nullptr;
    bool selecting = false; // a selection is shown in this text
    int selectionStart = 0;
    int selectionEnd = 0;
    bool selected = false;
    bool squiggle = false;
    TextStyle style;

    // Sets the state as the walk from the text's start would have it on arriving at `index`.
    void startAt(int index) {
        if (links)
            link = firstMarkFrom(*links, index);
        if (addresses)
            address = firstMarkFrom(*addresses, index);
        if (misspellings)
            misspelling = firstMarkFrom(*misspellings, index);
        if (hits)
            hit = firstMarkFrom(*hits, index);
        selected = selecting && selectionStart < index && index <= selectionEnd;
        squiggle = false;
        style.font = plainFont;
        style.text = selected ? kWhite : kBlack;
        style.opaque = selected;
        style.background = selected ? kNavy : kWhite;
    }

    // The marks and the selection switch at character `i`, in this order.
    void step(int i) {
        const bool inLink = coloured(links, link, i, kLinkBlue, kLinkSelected);
        const bool inAddress = coloured(addresses, address, i, kAddressGreen, kAddressSelected);
        if (misspellings && misspelling < misspellings->size()) {
            const TextMark& mark = (*misspellings)[misspelling];
            if (i >= mark.start)
                squiggle = true;
            if (i >= mark.end) {
                squiggle = false;
                ++misspelling;
            }
        }
        bool inHit = false;
        if (hits && hit < hits->size()) {
            const TextMark& mark = (*hits)[hit];
            if (i >= mark.start && !selected) {
                style.opaque = true;
                style.background = kSearchHit;
            }
            inHit = i >= mark.start && i < mark.end;
            if (i >= mark.end) {
                if (!selected)
                    style.opaque = false;
                ++hit;
            }
        }
        if (!selecting || (i != selectionStart && i != selectionEnd))
            return;
        selected = i == selectionStart;
        style.opaque = selected || inHit;
        style.background = selected ? kNavy : inHit ? kSearchHit : kWhite;
        // A selection that begins or ends inside a link or an address gives its characters the mark's
        // colours from the first one on, not plain white or black for the one at the switch.
        if (inLink)
            style.text = selected ? kLinkSelected : kLinkBlue;
        else if (inAddress)
            style.text = selected ? kAddressSelected : kAddressGreen;
        else
            style.text = selected ? kWhite : kBlack;
    }

private:
    // True when `i` lies in the current mark.
    bool coloured(const QList<TextMark>* marks, qsizetype& current, int i, QRgb colour, QRgb selectedColour) {
        if (!marks || current >= marks->size())
            return false;
        const TextMark& mark = (*marks)[current];
        const bool inside = i >= mark.start && i < mark.end;
        if (i >= mark.start) {
            style.font = linkFont;
            style.text = selected ? selectedColour : colour;
        }
        if (i >= mark.end) {
            style.font = plainFont;
            style.text = selected ? kWhite : kBlack;
            ++current;
        }
        return inside;
    }
};

// The first body character whose top is at or below `top`: the layout's tops grow with the index.
int firstBodyIndexFrom(const std::vector<CharLayout>& layout, int count, int top) {
    const auto end = layout.begin() + count;
    const auto it =
        std::lower_bound(layout.begin(), end, top, [](const CharLayout& entry, int t) { return entry[1] < t; });
    return int(it - layout.begin());
}

void drawBody(QPainter& painter, const Email& email, const PaneFonts& fonts, const PaneGraphics& graphics, int position,
              int paneWidth, int paneHeight, int fs) {
    const int count = int(std::min<size_t>(size_t(email.body.size()), email.bodyLayout.size()));
    MarkWalk walk;
    walk.links = &email.bodyLinks;
    walk.addresses = &email.bodyAddresses;
    walk.misspellings = &email.misspeltWords;
    walk.hits = &email.searchHits;
    walk.plainFont = &fonts.body;
    walk.linkFont = &fonts.bodyUnderlined;
    const int anchor = Editor_GetSelectionAnchor();
    const int end = Editor_GetSelectionEnd();
    walk.selecting = Editor_GetActiveField() == kFieldBody && anchor != end;
    walk.selectionStart = std::min(anchor, end);
    walk.selectionEnd = std::max(anchor, end);

    // Only the characters from the pane's top to its bottom are walked; the marks' state is set as it
    // would stand there.
    const int first = firstBodyIndexFrom(email.bodyLayout, count, position - kBodyOffsetY);
    walk.startAt(first);
    RunPainter runs(painter, graphics.wave, fs);
    const QChar* text = email.body.constData();
    for (int i = first; i < count; ++i) {
        const CharLayout& entry = email.bodyLayout[size_t(i)];
        const int y = entry[1] - position + kBodyOffsetY;
        if (y > paneHeight)
            break;
        const int x = entry[0] + kTextX;
        if (x >= paneWidth) {
            // The rest of a long line is out of sight: go on at the next line, with the marks' state there.
            const int next = firstBodyIndexFrom(email.bodyLayout, count, entry[1] + 1);
            if (next <= i)
                continue;
            i = next - 1;
            walk.startAt(next);
            continue;
        }
        walk.step(i);
        if (y < 0)
            continue;
        const QChar ch = text[i];
        const int width = entry[2] - entry[0];
        if (ch.unicode() >= 32)
            runs.add(ch, x, y, width, walk.squiggle, walk.style);
        else if (ch == QLatin1Char('\r'))
            runs.add(QLatin1Char(' '), x, y, width, walk.squiggle, walk.style);
        else if (walk.squiggle)
            runs.addWave(x, y, width);
    }
}

void drawSubject(QPainter& painter, const Email& email, const PaneFonts& fonts, const PaneGraphics& graphics,
                 int paneWidth, int fs) {
    const int count = int(std::min<size_t>(size_t(email.subject.size()), email.subjectLayout.size()));
    MarkWalk walk;
    walk.links = &email.subjectLinks;
    walk.plainFont = &fonts.subject;
    walk.linkFont = &fonts.subjectUnderlined;
    const int anchor = Editor_GetSelectionAnchor();
    const int end = Editor_GetSelectionEnd();
    walk.selecting = Editor_GetActiveField() == kFieldSubject && anchor != end;
    walk.selectionStart = std::min(anchor, end);
    walk.selectionEnd = std::max(anchor, end);
    walk.startAt(0);
    RunPainter runs(painter, graphics.wave, fs);
    const QChar* text = email.subject.constData();
    for (int i = 0; i < count; ++i) {
        walk.step(i);
        const CharLayout& entry = email.subjectLayout[size_t(i)];
        const int x = entry[0] + kTextX;
        if (x > paneWidth)
            break;
        if (text[i].unicode() >= 32)
            runs.add(text[i], x, kSubjectY, entry[2] - entry[0], false, walk.style);
    }
}

// The sheet place of the map that shows the sender's zone: the plain map without a valid zone.
QPoint mapCell(const Email& email) {
    if (email.suspicions & (kSuspectBadTimeZone | kSuspectNoDate))
        return QPoint(1, 217);
    // Hours east of UTC, the division toward zero, on a 24-hour dial.
    const int h = ((email.utcOffset / 60 + 24) % 24 + 24) % 24;
    return QPoint(69 * (h / 6) + 1, 36 * (h % 6) + 1);
}

// The caret: a black line fs pixels down from (x, y).
void drawCaret(QPainter& painter, int x, int y, int fs) {
    painter.fillRect(QRect(x, y, 1, fs), QColor(kBlack));
}

} // namespace

int Editor_DrawTextPane(QWidget* window, const Email& email, ScrollBar& textScrollBar, const PaneFonts& fonts,
                        PaneGraphics& graphics, int split, const GeneralSettings& general) {
    QImage& pane = graphics.textPane;
    if (pane.isNull())
        return 0;
    const int paneWidth = pane.width();
    const int paneHeight = pane.height() - 1;
    const int fs = general.fontSize;
    const bool shown = email.state != kStateNone;
    const bool caretShown = email.state == kStateWriting && Editor_GetCaretVisible() != 0;
    int dateAreaWidth = 0;
    {
        QPainter painter(&pane);
        painter.fillRect(pane.rect(), Qt::white);
        if (general.wrapColumn > 0) {
            const double c = double(QFontMetrics(fonts.body).averageCharWidth()) * general.wrapColumn;
            const int x = int(1.13 * c);
            if (x < paneWidth) {
                painter.fillRect(QRect(x, 0, paneWidth - x, pane.height()), graphics.wrapBandBrush);
                painter.setPen(graphics.marginPen);
                painter.drawLine(x, 0, x, pane.height() - 1);
            }
        }
        const QRect header(0, 0, paneWidth, kTextHeaderHeight - 1);
        if (!shown) {
            painter.fillRect(header, graphics.paneBackgroundBrush);
        } else {
            drawBody(painter, email, fonts, graphics, textScrollBar.position, paneWidth, paneHeight, fs);
            const int caret = Editor_GetCaret();
            if (caretShown && Editor_GetActiveField() == kFieldBody && caret >= 0 &&
                size_t(caret) < email.bodyLayout.size()) {
                const CharLayout& entry = email.bodyLayout[size_t(caret)];
                drawCaret(painter, entry[0] + kTextX, entry[1] - textScrollBar.position + kBodyOffsetY, fs);
            }

            painter.fillRect(header, graphics.paneBackgroundBrush);
            drawSubject(painter, email, fonts, graphics, paneWidth, fs);

            QString date;
            QString clock;
            if (email.received == 0) {
                date = Dates_FormatListDate(email.createdTime, 0);
                clock = Dates_FormatClock(email.createdTime, general.clock24 != 0);
            } else if (email.suspicions & kSuspectNoDate) {
                date = QStringLiteral("(no date)");
            } else {
                date = Dates_FormatListDate(email.date, 0);
                clock = Dates_FormatClock(email.date, general.clock24 != 0);
            }
            const int dateHalf = int(date.size()) * fs / 2;
            const int clockHalf = int(clock.size()) * fs / 2;
            const int a = paneWidth - dateHalf - clockHalf - 113;
            painter.fillRect(QRect(a, 0, paneWidth - a, kTextHeaderHeight - 1), graphics.paneBackgroundBrush);
            painter.setPen(graphics.separatorPen);
            painter.drawLine(a, 0, a, kTextHeaderHeight - 2);
            dateAreaWidth = paneWidth - a;

            painter.setFont(fonts.subject);
            painter.setPen(QColor(kBlack));
            const QFontMetrics metrics(fonts.subject);
            const int baseline = kSubjectY + metrics.ascent();
            painter.drawText(QPoint(paneWidth - 83 - metrics.horizontalAdvance(date), baseline), date);
            painter.drawText(QPoint(paneWidth - dateHalf - 93 - metrics.horizontalAdvance(clock), baseline), clock);

            painter.drawImage(QPoint(paneWidth - kMapWidth, 0), graphics.worldMaps,
                              QRect(mapCell(email), QSize(kMapWidth, kMapHeight)));

            if (caretShown && Editor_GetActiveField() == kFieldSubject && caret >= 0 &&
                size_t(caret) < email.subjectLayout.size())
                drawCaret(painter, email.subjectLayout[size_t(caret)][0] + kTextX, kSubjectY, fs);
        }
        textScrollBar.enabled = shown && textScrollBar.range > 0 && textScrollBar.page < textScrollBar.range;
        ScrollBar_Draw(painter, textScrollBar, graphics, -kEmailPaneWidth, -(split + 1));
    }
    if (window)
        window->update(QRect(kEmailPaneWidth, split + 1, pane.width(), pane.height()));
    return dateAreaWidth;
}

} // namespace lumora
