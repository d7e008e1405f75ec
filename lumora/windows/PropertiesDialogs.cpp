/*
 * Shows where the selected email came from in three modal dialogs. runPropertiesDialog gathers the
 * email, a copy of its icon and its folder name into a PropertiesSource, and PropertiesDialog
 * turns that into a fixed list of lines once and paints from the list. Its buttons open the raw
 * header, or a route that Route_Build cuts out of the header text nearest relay first and
 * RouteDialog paints in reverse, from the sender down to "You". The source holds the email by
 * plain pointer, so the email must outlive the dialog. Sizes are settled in the constructors
 * before buttons are placed and the window is centred.
 */
#include "lumora/windows/PropertiesDialogs.h"

#include "lumora/engine/Countries.h"
#include "lumora/engine/DateTimes.h"
#include "lumora/engine/Folders.h"
#include "lumora/engine/Strings.h"
#include "lumora/windows/Dialogs.h"
#include "lumora/windows/MainWindow.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>

#include <algorithm>

namespace lumora {

namespace {

// The trailing space belongs to the marker: Route_Build adds the marker's size to reach the first
// character of the relay's text.
const QString kReceivedMarker = QStringLiteral("Received: from ");
const QString kUnknownStop = QStringLiteral("unknown");
// No box can show more of a relay's line than this; a header of endless lines costs no more.
constexpr qsizetype kMaxStopChars = 256;

// The dialog's centre on the owner's centre, its own size kept.
void centreOver(QWidget& dialog, QWidget* owner) {
    // Without an owner the dialog is not moved and its placing is left to Qt.
    if (!owner)
        return;
    const QRect frame = owner->frameGeometry();
    // An owner at left 100 and 800 wide puts a dialog 380 wide at 100 + 400 - 190 = 310.
    dialog.move(frame.left() + frame.width() / 2 - dialog.width() / 2,
                frame.top() + frame.height() / 2 - dialog.height() / 2);
}

// Texts stand with their top at y.
void drawTextAt(QPainter& painter, int x, int y, const QString& text) {
    // drawText takes the baseline, so the ascent of the painter's current font is added. The font
    // must therefore be set on the painter before the call.
    painter.drawText(x, y + QFontMetrics(painter.font()).ascent(), text);
}

void drawCentredAt(QPainter& painter, int centreX, int y, const QString& text) {
    const QFontMetrics metrics(painter.font());
    painter.drawText(centreX - metrics.horizontalAdvance(text) / 2, y + metrics.ascent(), text);
}

QString abbreviated(const QString& text, int width) {
    QString out;
    Util_AbbreviateText(out, text, width);
    return out;
}

// Both values go in through one arg call, so a percent sign in the first text cannot be taken for
// the second placeholder.
QString clockAndDate(std::int64_t time, bool clock24) {
    return QStringLiteral("%1  %2").arg(Dates_FormatClock(time, clock24), Dates_FormatListDate(time, 1));
}

// The client area the screen can hold; the whole size where there is no screen.
QSize fitToScreen(QSize wanted, int frameWidth, int captionHeight) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return wanted;
    const QRect available = screen->availableGeometry();
    // The frame counts on both sides but the caption once: with 1920 x 1040 available, a frame of
    // 3 and a caption of 19, the client area may be at most 1914 x 1015.
    return QSize(std::min(wanted.width(), available.width() - 2 * frameWidth),
                 std::min(wanted.height(), available.height() - captionHeight - 2 * frameWidth));
}

} // namespace

// ---- the route ----

void Route_AddStop(QStringList& stops, QStringView text, qsizetype length) {
    // QStringView::left gives the whole view for a negative length, hence the floor of 0. toString
    // makes a copy, so the stop does not depend on the header staying alive.
    stops.append(text.left(std::max<qsizetype>(0, length)).toString());
}

void Route_Free(QStringList& stops) {
    stops.clear();
}

// Each marker found yields one stop: the text from the marker's end to the nearest carriage
// return, line feed, "by" or ";". For "Received: from a.net by b.net" and a line end, "by" stands
// 6 characters in, so the stop is "a.net " with its space. Any stops already in the list are
// dropped first.
int Route_Build(const Email& email, const QString& senderName, QStringList& stops) {
    Route_Free(stops);
    const QString& header = email.headerText;
    // The next place of each end mark at or after a position. Positions only grow, so each mark is
    // searched for once over the header however many Received lines share one line.
    struct NextMark {
        QString text;
        qsizetype at = -2; // -2 not yet searched; -1 none from there on
        qsizetype from(const QString& in, qsizetype start) {
            // -1 is final because start only grows. A place at or after start is still the nearest
            // one, since the search that found it began no later than start; only a place now
            // behind start calls for a new search.
            if (at == -1 || (at >= start && at != -2))
                return at;
            at = in.indexOf(text, start);
            return at;
        }
    };
    // The carriage return is kept apart from the other marks because it decides whether there is a
    // text at all; the others can only shorten it.
    NextMark carriageReturn{QStringLiteral("\r")};
    NextMark ends[] = {{QStringLiteral("\n")}, {QStringLiteral("by")}, {QStringLiteral(";")}};
    qsizetype searchFrom = 0;
    for (;;) {
        const qsizetype marker = header.indexOf(kReceivedMarker, searchFrom, Qt::CaseInsensitive);
        if (marker < 0)
            break;
        const qsizetype start = marker + kReceivedMarker.size();
        const qsizetype end = carriageReturn.from(header, start);
        qsizetype length = 0;
        // With no carriage return after the marker the length stays 0 and the stop becomes
        // "unknown", even if one of the other marks follows.
        if (end >= 0) {
            length = end - start;
            for (NextMark& mark : ends) {
                const qsizetype at = mark.from(header, start);
                if (at >= 0 && at - start < length)
                    length = at - start;
            }
        }
        // Length 0 also arises when an end mark follows the marker directly. An empty text still
        // gets its stop, so the count of stops matches the count of markers found.
        if (length > 0)
            Route_AddStop(stops, QStringView(header).mid(start), std::min(length, kMaxStopChars));
        else
            Route_AddStop(stops, kUnknownStop, kUnknownStop.size());
        // Moving past this marker is what ends the loop, and it keeps the positions growing as
        // NextMark needs. A marker at the very end of the header puts this beyond the text, where
        // indexOf finds nothing.
        searchFrom = marker + 1 + kReceivedMarker.size();
    }
    // The sender is added even when no marker was found, so the result is at least 1.
    Route_AddStop(stops, senderName, senderName.size());
    return int(stops.size());
}

// The sign is taken from the whole offset and not from the hours: -30 has 0 hours, yet must give
// "-0030". An offset of -330 splits into 5 and 30 and gives "-0530".
QString Properties_FormatOffset(int minutes) {
    const int magnitude = minutes < 0 ? -minutes : minutes;
    return QString::asprintf("%c%02d%02d", minutes < 0 ? '-' : '+', magnitude / 60, magnitude % 60);
}

// ---- Properties ----

QList<PropertiesLine> PropertiesDialog::lines(const PropertiesSource& source) {
    // Rows stand 16 pixels apart. Without an email the list is empty and the dialog paints no
    // lines.
    QList<PropertiesLine> out;
    if (!source.email)
        return out;
    const Email& email = *source.email;
    out.append({10, QStringLiteral("From:"), abbreviated(email.senderAddress, 46)});
    out.append(
        {26, QStringLiteral("Subject:"), email.subject.isEmpty() ? QStringLiteral("(no subject)") : email.subject});
    out.append({42, QStringLiteral("Folder:"), source.folderName});
    out.append({58, QStringLiteral("Client:"),
                email.mailer.isEmpty() ? QStringLiteral("Unknown") : abbreviated(email.mailer, 46)});
    out.append({74, QStringLiteral("Country:"), Geo_GetCountry(email.senderAddress, email.utcOffset)});
    out.append({90, QStringLiteral("Timezone:"), Properties_FormatOffset(email.utcOffset)});
    out.append({106, QStringLiteral("Recipients:"), QString::number(email.recipients.size())});
    // b is the first free row after the fixed ones. It is 122, or 138 when the attachments row
    // takes 122, so "Sent:" stands at 134 or 150 and the junk line at 194 or 210, above the
    // buttons that start at 247.
    int b = 122;
    if (!email.attachments.isEmpty()) {
        out.append({122, QStringLiteral("Attachments:"), QString::number(email.attachments.size())});
        b = 138;
    }
    // Any value but 0 counts as received here and for the two extra buttons, while the junk line
    // below asks for exactly 1.
    if (email.received != 0) {
        out.append({b + 12, QStringLiteral("Sent:"), clockAndDate(email.date, source.clock24)});
        out.append({b + 28, QStringLiteral("Received:"), clockAndDate(email.receivedTime, source.clock24)});
        out.append({b + 44, QStringLiteral("Time taken:"), Dates_FormatDuration(email.date, email.receivedTime)});
        if (email.received == 1)
            out.append({b + 72, QStringLiteral("Junk?:"), QStringLiteral("%1%").arg(source.icon.junkScore)});
    } else {
        out.append({b + 12, QStringLiteral("Composed:"), clockAndDate(email.createdTime, source.clock24)});
    }
    return out;
}

// The lines are made once here, so later changes to the email do not reach the painted text. The
// source is copied, but its email pointer still refers to the caller's object.
PropertiesDialog::PropertiesDialog(const PropertiesSource& source, const PaneFonts& fonts, QWidget* centreOn,
                                   QWidget* parent)
    : QDialog(parent), m_source(source), m_lines(lines(source)), m_labelFont(fonts.paneLabels),
      m_valueFont(fonts.paneText), m_centreOn(centreOn) {
    setObjectName(QStringLiteral("Properties"));
    setModal(true);
    setWindowTitle(QStringLiteral("Properties of email #%1").arg(source.icon.id));

    // As wide as the subject needs, within the screen's reach of the original.
    const QString subject = source.email ? source.email->subject : QString();
    // The 110 is the 100 pixels left of the value column plus a right margin of 10.
    const int wantedClient = Fonts_TextWidth(Fonts_CharWidths(m_valueFont), m_valueFont, subject) + 110;
    int outer = kTemplateClientWidth + 2 * kFrameWidth;
    // A subject 400 pixels wide wants a client area of 510 and gets an outer width of 516. One of
    // 1000 pixels is held at 795, which leaves 789 inside, and the painting runs off the right
    // edge.
    if (outer < wantedClient + 2 * kFrameWidth)
        outer = std::min(wantedClient + 2 * kFrameWidth, kMaxOuterWidth);
    const int clientWidth = outer - 2 * kFrameWidth;
    const int clientHeight = kTemplateClientHeight;
    setFixedSize(clientWidth, clientHeight);

    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("cmdOK"));
    m_ok->setDefault(true);
    m_header = new QPushButton(QStringLiteral("View Header"), this);
    m_header->setObjectName(QStringLiteral("cmdViewHeader"));
    m_route = new QPushButton(QStringLiteral("View Route"), this);
    m_route->setObjectName(QStringLiteral("cmdViewRoute"));
    const int w = kButtonWidth;
    const int top = clientHeight - 10 - kButtonHeight;
    // The buttons are laid out from the right edge with gaps of 10, so they follow a widened
    // window. At the template width of 380 they stand at 280, 180 and 80.
    m_ok->setGeometry(clientWidth - w - 10, top, w, kButtonHeight);
    m_header->setGeometry(clientWidth - 2 * w - 20, top, w, kButtonHeight);
    m_route->setGeometry(clientWidth - 3 * w - 30, top, w, kButtonHeight);
    // What was written here has no header and no route.
    const bool received = source.email && source.email->received != 0;
    m_header->setEnabled(received);
    m_route->setEnabled(received);
    // The keyboard reaches them in the order they stand.
    setTabOrder(m_route, m_header);
    setTabOrder(m_header, m_ok);
    connect(m_ok, &QPushButton::clicked, this, &PropertiesDialog::cmdOK_Click);
    connect(m_header, &QPushButton::clicked, this, &PropertiesDialog::cmdViewHeader_Click);
    connect(m_route, &QPushButton::clicked, this, &PropertiesDialog::cmdViewRoute_Click);
    m_ok->setFocus();

    // Must come after setFixedSize, because the centring halves the dialog's own width and height.
    centreOver(*this, centreOn);
}

void PropertiesDialog::cmdOK_Click() {
    done(1);
}

// The slot is public and can be called without a click, so it tests the button's state itself. The
// new dialog is a child of this one but is centred on the same window as this one.
void PropertiesDialog::cmdViewHeader_Click() {
    if (!m_source.email || !m_header->isEnabled())
        return;
    HeaderDialog dialog(m_source.email->headerText, m_centreOn, this);
    dialog.exec();
}

// The route is built anew at each call from the header and the icon's name, and the dialog gets
// the finished list.
void PropertiesDialog::cmdViewRoute_Click() {
    if (!m_source.email || !m_route->isEnabled())
        return;
    QStringList stops;
    Route_Build(*m_source.email, m_source.icon.name(), stops);
    RouteDialog dialog(stops, m_valueFont, m_centreOn, this);
    dialog.exec();
}

void PropertiesDialog::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(Qt::black);
    for (const PropertiesLine& line : m_lines) {
        // Label and value each get their own font before drawing, and drawTextAt reads that font's
        // ascent, so their tops line up even where the fonts differ.
        painter.setFont(m_labelFont);
        drawTextAt(painter, 10, line.y, line.label);
        painter.setFont(m_valueFont);
        drawTextAt(painter, 100, line.y, line.value);
    }
}

// ---- Header ----

HeaderDialog::HeaderDialog(const QString& headerText, QWidget* centreOn, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Header"));
    setModal(true);
    setWindowTitle(QStringLiteral("Email header"));
    const int clientWidth = 540;
    const int clientHeight = 380;
    setFixedSize(clientWidth, clientHeight);

    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("edit1065"));
    m_text->setReadOnly(true);
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The stored lines end in CR LF; the edit shows each as one line break.
    QString shown = headerText;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_text->setPlainText(shown);
    // The edit ends at y 337, ten pixels above the button at 347.
    m_text->setGeometry(10, 10, clientWidth - 20, clientHeight - 53);

    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("cmdOK"));
    m_ok->setDefault(true);
    m_ok->setGeometry(clientWidth - 90, clientHeight - 33, 80, 23);
    connect(m_ok, &QPushButton::clicked, this, &HeaderDialog::cmdOK_Click);
    m_ok->setFocus();

    centreOver(*this, centreOn);
}

void HeaderDialog::cmdOK_Click() {
    done(1);
}

// ---- Route ----

RouteDialog::RouteDialog(const QStringList& stops, const QFont& font, QWidget* centreOn, QWidget* parent)
    : QDialog(parent), m_stops(stops), m_font(font) {
    setObjectName(QStringLiteral("Route"));
    setModal(true);
    setWindowTitle(QStringLiteral("Email route"));

    Graphics_LoadBitmap(kBitmapDownArrow, m_arrow);
    const std::array<int, 256> widths = Fonts_CharWidths(m_font);
    int widest = 0;
    for (const QString& stop : m_stops)
        widest = std::max(widest, Fonts_TextWidth(widths, m_font, stop));
    const int frame = PropertiesDialog::kFrameWidth;
    const int caption = PropertiesDialog::kCaptionHeight;
    // 48 is 6 for the frame, 20 for the margins beside the boxes and 22 of room around the text. A
    // widest stop of 300 pixels gives an outer width of 348, a client area of 342 and boxes of
    // 322.
    const int outerWidth = std::max(widest, 200) + 48;
    // Each stop takes 48 pixels for its box and arrow; the 128 holds the "You" box, the button,
    // the frame and the caption. Three stops ask for 272 outside and 247 inside: "You" ends at 182
    // and the button starts at 215.
    const int outerHeight = 48 * int(m_stops.size()) + 128;
    m_wanted = QSize(outerWidth - 2 * frame, outerHeight - caption - 2 * frame);
    // A header of hundreds of relays or one endless line still leaves the window on the screen.
    setFixedSize(fitToScreen(m_wanted, frame, caption));

    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("cmdOK"));
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &RouteDialog::cmdOK_Click);
    m_ok->resize(80, 23);
    m_ok->move(width() - m_ok->width() - 10, height() - 32);
    m_ok->setFocus();

    centreOver(*this, centreOn);
}

void RouteDialog::cmdOK_Click() {
    done(1);
}

// Escape and the close box arrive here, and without this override they would end the dialog with
// 0.
void RouteDialog::reject() {
    done(1);
}

void RouteDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // The button is null until the constructor has made it, and the size is set before that.
    if (m_ok)
        m_ok->move(width() - m_ok->width() - 10, height() - 32);
}

QList<RouteDialog::Box> RouteDialog::boxes() const {
    const int n = int(m_stops.size());
    const int w = width();
    QList<Box> out;
    // Walks the stops backwards so that the sender, last in the list, gets k = 1 and the top box.
    // The two-point QRect includes its bottom-right corner, hence the -1: box 1 covers y 10 to 37,
    // 28 pixels in all.
    for (int i = n - 1; i >= 0; --i) {
        const int k = n - i;
        out.append({QRect(QPoint(10, 48 * k - 38), QPoint(w - 10 - 1, 48 * k - 10 - 1)), m_stops[i]});
    }
    out.append({QRect(QPoint(10, 48 * n + 10), QPoint(w - 10 - 1, 48 * n + 38 - 1)), QStringLiteral("You")});
    return out;
}

QList<QPoint> RouteDialog::arrows() const {
    QList<QPoint> out;
    // Arrow k fills the gap under box k: the first starts at y 38 and is 20 high, and the next box
    // starts at 58. Half of its width of 23, rounded down, centres it.
    for (int k = 1; k <= int(m_stops.size()); ++k)
        out.append(QPoint(width() / 2 - 11, 48 * k - 10));
    return out;
}

void RouteDialog::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setFont(m_font);
    const QRect visible = event->rect();
    const int w = width();
    for (const Box& box : boxes()) {
        // Boxes outside the area to repaint are skipped, which keeps painting cheap for a long
        // route cut off by the screen.
        if (!box.rect.adjusted(0, 0, 0, 20).intersects(visible))
            continue;
        painter.setPen(Qt::black);
        painter.setBrush(QColor(192, 192, 192));
        // With a pen of one pixel drawRect covers one pixel more than the rectangle's size, so it
        // is shrunk to stay within the box.
        painter.drawRect(box.rect.adjusted(0, 0, -1, -1));
        drawCentredAt(painter, w / 2, box.rect.top() + 6, box.text);
    }
    for (const QPoint& at : arrows()) {
        if (QRect(at, QSize(23, 20)).intersects(visible))
            Graphics_DrawMasked(painter, QRect(at, QSize(23, 20)), m_arrow, QRect(0, 0, 23, 20), 20);
    }
}

// ---- the entry ----

void runPropertiesDialog(MainWindow& window) {
    Email* email = window.client().shownEmail();
    Mailbox* mailbox = window.client().mailbox();
    FolderList* folders = window.client().folders();
    // The selection is checked against the count because it indexes the icons below.
    if (!email || !mailbox || !folders || mailbox->selected < 0 || mailbox->selected >= mailbox->count())
        return;
    PropertiesSource source;
    source.email = email;
    source.icon = mailbox->icons[std::size_t(mailbox->selected)];
    source.clock24 = window.client().generalSettings().clock24 != 0;
    const int current = folders->current;
    // In the search folder the name comes from the folder the icon was found in. An index that
    // fits neither case leaves the name empty.
    if (current == kSearchFolder)
        source.folderName = abbreviated(Folders_GetNameById(*folders, source.icon.sourceFolderId), 46);
    else if (current >= 0 && current < folders->count())
        source.folderName = folders->folders[std::size_t(current)].name;
    PropertiesDialog dialog(source, window.fonts(), &window, &window);
    dialog.exec();
}

} // namespace lumora
