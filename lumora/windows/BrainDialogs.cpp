/*
 * Shows the modal Brain dialog and the five dialogs its buttons open: junk words, suspicions, user
 * dictionary, country codes and time zones. runBrainDialog is the way in; it gathers what the
 * dialogs need from the main window, and BrainDialog hands the parts on to whichever dialog is
 * opened. Each constructor fixes the client size first, because the places of the controls and the
 * centring are worked out from it. Apart from the user dictionary, which fills a list widget, the
 * contents are painted directly, with static position functions giving the place of each entry.
 */
#include "lumora/windows/BrainDialogs.h"

#include "lumora/engine/Countries.h"
#include "lumora/engine/DateTimes.h"
#include "lumora/engine/Filing.h"
#include "lumora/engine/Strings.h"
#include "lumora/windows/Dialogs.h"
#include "lumora/windows/MainWindow.h"

#include "platform/Cp1252.h"

#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>

#include <algorithm>

namespace lumora {

namespace {

constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 23;

// The dialog's centre on the owner's centre, its own size kept.
void centreOver(QWidget& dialog, QWidget* owner) {
    // Without an owner the dialog is not moved, and its placing is left to Qt and the window
    // manager.
    if (!owner)
        return;
    // The dialog must already have its final size here, so the constructors call this last.
    const QRect frame = owner->frameGeometry();
    dialog.move(frame.left() + frame.width() / 2 - dialog.width() / 2,
                frame.top() + frame.height() / 2 - dialog.height() / 2);
}

// Texts stand with their top at y; `align` says which point x is: the left end, the centre or the right end.
void drawTextAt(QPainter& painter, int x, int y, const QString& text, Qt::Alignment align = Qt::AlignLeft) {
    // The metrics come from the painter's current font, so a caller that changes fonts must set
    // the font before the call. With a text 50 pixels wide and x = 100, drawing starts at 50 for
    // the right end, at 75 for the centre and at 100 for the left end.
    const QFontMetrics metrics(painter.font());
    int left = x;
    if (align & Qt::AlignRight)
        left = x - metrics.horizontalAdvance(text);
    else if (align & Qt::AlignHCenter)
        left = x - metrics.horizontalAdvance(text) / 2;
    // QPainter's drawText takes the baseline, so the ascent is added to bring the top of the text
    // to y.
    painter.drawText(left, y + metrics.ascent(), text);
}

// OK at the bottom right of a dialog of fixed size.
QPushButton* addOkButton(QDialog& dialog) {
    auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    // Placed from the dialog's size, so startDialog has to run before this.
    ok->setGeometry(dialog.width() - kButtonWidth - 10, dialog.height() - kButtonHeight - 10, kButtonWidth,
                    kButtonHeight);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    return ok;
}

// setFixedSize takes effect at once, so width() and height() can be relied on for laying out
// controls straight after this call, before the dialog is shown.
void startDialog(QDialog& dialog, const QString& name, const QString& caption, QSize clientSize) {
    dialog.setObjectName(name);
    dialog.setWindowTitle(caption);
    dialog.setModal(true);
    dialog.setFixedSize(clientSize);
}

} // namespace

// Turns dialog units into pixels: one and a half per unit across and one and five eighths down,
// fractions dropped. 227 by 191 units become 340 by 310 pixels.
QSize Brain_DialogUnits(int width, int height) {
    return QSize(width * 3 / 2, height * 13 / 8);
}

// ---- Brain ----

BrainDialog::BrainDialog(Brain& brain, Dictionary* dictionary, const PaneFonts& fonts, bool clock24, QWidget* centreOn,
                         QWidget* parent)
    : QDialog(parent), m_brain(brain), m_dictionaryStore(dictionary), m_fonts(fonts), m_clock24(clock24),
      m_centreOn(centreOn) {
    startDialog(*this, QStringLiteral("Brain"), QStringLiteral("Brain"), Brain_DialogUnits(227, 191));
    Graphics_LoadBitmap(kBitmapBrain, m_picture);

    // The buttons share one column, 100 wide and 10 from the right edge: in a client area 340 wide
    // it starts at 230.
    const int left = width() - 10 - 100;
    auto makeButton = [this, left](const QString& text, const QString& name, int top) {
        auto* button = new QPushButton(text, this);
        button->setObjectName(name);
        button->setGeometry(left, top, 100, kButtonHeight);
        return button;
    };
    m_junkWords = makeButton(QStringLiteral("Junk Words"), QStringLiteral("cmdJunkWords"), 40);
    m_dictionary = makeButton(QStringLiteral("Dictionary"), QStringLiteral("cmdDictionary"), 72);
    m_countryCodes = makeButton(QStringLiteral("Country Codes"), QStringLiteral("cmdCountryCodes"), 104);
    m_timeZones = makeButton(QStringLiteral("Time Zones"), QStringLiteral("cmdTimeZones"), 136);
    // Out of sight and out of the mouse's reach, but enabled: the keyboard can still press it.
    m_suspicions = makeButton(QStringLiteral("Suspicions"), QStringLiteral("cmdSuspicions"), 0);
    m_suspicions->setGeometry(-666, -666, 10, 10);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("cmdOK"));
    m_ok->setDefault(true);
    m_ok->setGeometry(left, height() - kButtonHeight - 10, 100, kButtonHeight);

    connect(m_ok, &QPushButton::clicked, this, &BrainDialog::cmdOK_Click);
    connect(m_junkWords, &QPushButton::clicked, this, &BrainDialog::cmdJunkWords_Click);
    connect(m_suspicions, &QPushButton::clicked, this, &BrainDialog::cmdSuspicions_Click);
    connect(m_dictionary, &QPushButton::clicked, this, &BrainDialog::cmdDictionary_Click);
    connect(m_countryCodes, &QPushButton::clicked, this, &BrainDialog::cmdCountryCodes_Click);
    connect(m_timeZones, &QPushButton::clicked, this, &BrainDialog::cmdTimeZones_Click);
    // Push buttons in a QDialog are auto-default, so Enter presses the one that has the focus.
    // Starting on OK makes Enter close the dialog instead of opening one of the others.
    m_ok->setFocus();

    centreOver(*this, centreOn);
}

void BrainDialog::cmdOK_Click() {
    accept();
}

// The dialog lives on the stack and exec() returns only when it is closed. This dialog is its
// parent, but it is centred on the widget this one was centred on, as are the others opened below.
void BrainDialog::cmdJunkWords_Click() {
    JunkWordsDialog dialog(m_brain, m_dictionaryStore, m_centreOn, this);
    dialog.exec();
}

void BrainDialog::cmdSuspicions_Click() {
    SuspicionsDialog dialog(m_brain, m_centreOn, this);
    dialog.exec();
}

void BrainDialog::cmdDictionary_Click() {
    UserDictionaryDialog dialog(m_dictionaryStore, m_centreOn, this);
    dialog.exec();
}

void BrainDialog::cmdCountryCodes_Click() {
    CountryCodesDialog dialog(m_fonts, m_centreOn, this);
    dialog.exec();
}

void BrainDialog::cmdTimeZones_Click() {
    // Declared before the dialog, so the picture sheet outlives it.
    QImage maps;
    Graphics_LoadBitmap(kBitmapWorldMaps, maps);
    TimeZonesDialog dialog(maps, m_clock24, m_centreOn, this);
    dialog.exec();
}

void BrainDialog::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The drawing below combines the picture with the pixels already there by a bitwise AND, so
    // the background has to be painted first: white (all bits set) leaves it as it is, black stays
    // black.
    painter.fillRect(rect(), palette().window());
    // The picture's white drops out against the dialog's background.
    painter.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
    painter.drawImage(40, 40, m_picture);
}

// ---- Junk words ----

JunkWordsDialog::JunkWordsDialog(const Brain& brain, const SpellingLookup* dictionary, QWidget* centreOn,
                                 QWidget* parent)
    : QDialog(parent), m_entries(Brain_GetTopJunkWords(brain, dictionary)) {
    startDialog(*this, QStringLiteral("JunkWords"), QStringLiteral("Brain - Junk words"), Brain_DialogUnits(459, 263));
    // Brings the list to the fixed count, so paintEvent still numbers the places for which there
    // is no word.
    m_entries.resize(kTopJunkWordCount);
    m_ok = addOkButton(*this);
    m_ok->setFocus();
    centreOver(*this, centreOn);
}

// Columns of 20 entries, 130 pixels apart, with rows 16 apart. Entry 45 is in column 2, row 5, at
// (280, 132).
QPoint JunkWordsDialog::entryPosition(int i) {
    return QPoint(20 + 130 * (i / 20), 52 + 16 * (i % 20));
}

void JunkWordsDialog::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().windowText().color());
    const int centre = width() / 2;
    drawTextAt(painter, centre, 14,
               QStringLiteral("These are the words and phrases that Lumora Email has identified as being most"),
               Qt::AlignHCenter);
    drawTextAt(painter, centre, 28,
               QStringLiteral("commonly used in junk emails and very rarely used in legitimate emails:"),
               Qt::AlignHCenter);
    for (int i = 0; i < int(m_entries.size()); ++i) {
        const QPoint at = entryPosition(i);
        drawTextAt(painter, at.x() + 20, at.y(), QStringLiteral("%1.").arg(i + 1), Qt::AlignRight);
        if (m_entries[std::size_t(i)].text.isEmpty())
            continue;
        // A long word stops at its column.
        painter.save();
        // The clip is 100 pixels wide and starts where the word does. The restore below must lift
        // it, or the next entry's number would be cut off.
        painter.setClipRect(QRect(at.x() + 26, at.y(), 130 - 26 - 4, 16));
        drawTextAt(painter, at.x() + 26, at.y(), m_entries[std::size_t(i)].text);
        painter.restore();
    }
}

// ---- Suspicions ----

SuspicionsDialog::SuspicionsDialog(const Brain& brain, QWidget* centreOn, QWidget* parent)
    : QDialog(parent), m_brain(brain) {
    startDialog(*this, QStringLiteral("Suspicions"), QStringLiteral("Brain - Suspicions"), Brain_DialogUnits(258, 305));
    m_ok = addOkButton(*this);
    m_ok->setFocus();
    centreOver(*this, centreOn);
}

QList<SuspicionsDialog::Rank> SuspicionsDialog::ranking(const Brain& brain) {
    QList<Rank> ranks;
    for (int bit = 0; bit <= kLastSuspicionBit; ++bit) {
        if (bit != kNotASuspicionBit)
            ranks.append({bit, Brain_ScoreSuspicions(brain, bit)});
    }
    // Highest score first. The sort is stable, so equal scores keep the order of their bits: bits
    // 3, 5 and 8 with scores 40, 90 and 40 come out as 5, 3, 8.
    std::stable_sort(ranks.begin(), ranks.end(), [](const Rank& a, const Rank& b) { return a.score > b.score; });
    return ranks;
}

void SuspicionsDialog::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().windowText().color());
    // Scored anew each time: the Brain may have learnt since.
    const QList<Rank> ranks = ranking(m_brain);
    for (int i = 0; i < ranks.size(); ++i) {
        const int y = 20 + 16 * i;
        drawTextAt(painter, 40, y, QStringLiteral("%1.").arg(i + 1), Qt::AlignRight);
        drawTextAt(painter, 46, y, Filing_SuspicionText(ranks[i].bit));
        // No digit follows the second percent sign, so arg() leaves it as text: a score of 97
        // shows as "97%".
        drawTextAt(painter, 350, y, QStringLiteral("%1%").arg(ranks[i].score), Qt::AlignRight);
    }
}

// ---- Time zones ----

TimeZonesDialog::TimeZonesDialog(const QImage& maps, bool clock24, QWidget* centreOn, QWidget* parent)
    : QDialog(parent), m_maps(maps), m_clock24(clock24) {
    startDialog(*this, QStringLiteral("TimeZones"), QStringLiteral("Brain - Timezones"), Brain_DialogUnits(330, 265));
    // Without tracking, Qt reports movement only while a mouse button is held down, and the time
    // would not follow the pointer.
    setMouseTracking(true);
    m_line1069 = new QLabel(QStringLiteral("Move the mouse over a picture to see the local time"), this);
    m_line1069->setObjectName(QStringLiteral("label1069"));
    m_line1069->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_line1069->setGeometry(10, 10, width() - 20, 18);
    m_line1070 = new QLabel(this);
    m_line1070->setObjectName(QStringLiteral("label1070"));
    m_line1070->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_line1070->setGeometry(10, 30, width() - 20, 18);
    // The labels let the pointer's movement through to the dialog.
    m_line1069->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_line1070->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_ok = addOkButton(*this);
    m_ok->setFocus();
    centreOver(*this, centreOn);
}

// Columns of 8 zones, 160 pixels apart, with rows 40 apart. Zone 13 is in column 1, row 5, at
// (180, 260).
QPoint TimeZonesDialog::zonePosition(int i) {
    return QPoint(20 + 160 * (i / 8), 60 + 40 * (i % 8));
}

// Zones 0 to 11 are that many whole hours ahead of UTC, and from 12 on they are 24 - i hours
// behind: 11 gives "+1100", 12 gives "-1200" and 23 gives "-0100". zoneTimeText splits them the
// same way, and the two must agree.
QString TimeZonesDialog::zoneLabel(int i) {
    return i <= 11 ? QString::asprintf("+%02d00", i) : QString::asprintf("-%02d00", 24 - i);
}

// Tests the 68 by 35 pixels that paintEvent draws for a zone; the label beside the picture does
// not count. The right and bottom edges are exclusive. Returns -1 when the point is on no picture.
int TimeZonesDialog::zoneAt(QPoint point) {
    for (int i = 0; i < kZoneCount; ++i) {
        const QPoint at = zonePosition(i);
        if (point.x() >= at.x() && point.x() < at.x() + 68 && point.y() >= at.y() && point.y() < at.y() + 35)
            return i;
    }
    return -1;
}

QString TimeZonesDialog::zoneTimeText(int i, bool clock24) {
    const int hours = i <= 11 ? i : -(24 - i);
    // Dates_Now is taken as local time, so the machine's offset is subtracted to reach UTC before
    // the zone's hours are added. At 15:00 with an offset of 60 minutes, UTC is 14:00 and zone 13
    // (-11 hours) shows 03:00. The zone's offset is fixed, with no daylight saving.
    const std::int64_t utc = Dates_Now() - std::int64_t(Dates_GetUtcOffsetMinutes()) * kTicksPerMinute;
    const std::int64_t local = utc + std::int64_t(hours) * 60 * kTicksPerMinute;
    return QStringLiteral("The local time here is: %1").arg(Dates_FormatClock(local, clock24));
}

void TimeZonesDialog::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().windowText().color());
    for (int i = 0; i < kZoneCount; ++i) {
        const QPoint at = zonePosition(i);
        // The sheet is laid out differently from the window: 6 pictures to a column, 69 by 36
        // pixels apart after a one-pixel edge. Zone 13 is cut from (139, 37), although it is drawn
        // in the second column of the window.
        painter.drawImage(at, m_maps, QRect(1 + 69 * (i / 6), 1 + 36 * (i % 6), 68, 35));
        drawTextAt(painter, at.x() + 80, at.y() + 8, zoneLabel(i));
    }
}

void TimeZonesDialog::mouseMoveEvent(QMouseEvent* event) {
    const int zone = zoneAt(event->position().toPoint());
    // Off the pictures the last time stays.
    if (zone >= 0)
        m_line1070->setText(zoneTimeText(zone, m_clock24));
    QDialog::mouseMoveEvent(event);
}

// ---- Country codes ----

CountryCodesDialog::CountryCodesDialog(const PaneFonts& fonts, QWidget* centreOn, QWidget* parent)
    : QDialog(parent), m_keyFont(fonts.iconTextBold), m_nameFont(fonts.iconText) {
    for (int i = 0; i < kCountryCount; ++i)
        m_keys.append(Geo_GetCountryKey(i));
    // The last column's longest name still inside the window.
    const QFontMetrics nameMetrics(m_nameFont);
    // This is the least size, 942 by 630 pixels. The loop widens it where a name with its margin
    // needs more room, and has to finish before startDialog fixes the size. The height does not
    // change.
    QSize size = Brain_DialogUnits(628, 388);
    for (int i = 0; i < m_keys.size(); ++i)
        size.setWidth(
            std::max(size.width(), keyPosition(i).x() + 30 + nameMetrics.horizontalAdvance(shownName(m_keys[i])) + 16));
    startDialog(*this, QStringLiteral("CountryCodes"), QStringLiteral("Brain - Country codes"), size);
    m_ok = addOkButton(*this);
    m_ok->setFocus();
    centreOver(*this, centreOn);
}

// Columns of 41 countries, 155 pixels apart, with rows 14 apart. Country 100 is in column 2, row
// 18, at (326, 268). The lowest row starts at 576, above the OK button's top edge at 597.
QPoint CountryCodesDialog::keyPosition(int i) {
    return QPoint(16 + 155 * (i / 41), 16 + 14 * (i % 41));
}

// The constructor measures this shortened name and paintEvent draws it, so the window's width fits
// what is shown.
QString CountryCodesDialog::shownName(const QString& key) {
    QString name;
    Util_AbbreviateText(name, Geo_GetCountryName(key), 22);
    return name;
}

void CountryCodesDialog::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().windowText().color());
    for (int i = 0; i < m_keys.size(); ++i) {
        const QPoint at = keyPosition(i);
        // The font is switched before each text because drawTextAt measures with the painter's
        // font.
        painter.setFont(m_keyFont);
        drawTextAt(painter, at.x(), at.y(), m_keys[i]);
        painter.setFont(m_nameFont);
        drawTextAt(painter, at.x() + 30, at.y(), shownName(m_keys[i]));
    }
}

// ---- User dictionary ----

UserDictionaryDialog::UserDictionaryDialog(Dictionary* dictionary, QWidget* centreOn, QWidget* parent)
    : QDialog(parent), m_dictionary(dictionary) {
    startDialog(*this, QStringLiteral("UserDictionary"), QStringLiteral("Brain - User dictionary"),
                Brain_DialogUnits(178, 228));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("list1067"));
    // Keeps the words in the order in which UserDictionary_FillList supplies them.
    m_list->setSortingEnabled(false);
    m_list->setGeometry(10, 10, width() - 20, height() - 20 - kButtonHeight - 10);
    m_remove = new QPushButton(QStringLiteral("Remove"), this);
    m_remove->setObjectName(QStringLiteral("cmdRemove"));
    m_remove->setGeometry(10, height() - kButtonHeight - 10, kButtonWidth, kButtonHeight);
    connect(m_remove, &QPushButton::clicked, this, &UserDictionaryDialog::cmdRemove_Click);
    m_ok = addOkButton(*this);
    fillList();
    m_ok->setFocus();
    centreOver(*this, centreOn);
}

// Rebuilds the whole list from the dictionary. Without a dictionary the list is simply empty.
void UserDictionaryDialog::fillList() {
    QStringList words;
    if (m_dictionary)
        UserDictionary_FillList(words, *m_dictionary);
    m_list->clear();
    m_list->addItems(words);
}

void UserDictionaryDialog::cmdRemove_Click() {
    const QList<QListWidgetItem*> selected = m_list->selectedItems();
    if (selected.isEmpty() || !m_dictionary)
        return;
    // The word is encoded as Windows-1252 bytes for the dictionary before fillList runs. The
    // refill deletes the list's items, so the pointers in `selected` must not be used after it. It
    // also clears the selection, so another word has to be picked before the next removal.
    UserDictionary_RemoveWord(*m_dictionary, platform::cp1252::encode(selected.first()->text()));
    fillList();
}

// ---- the entry ----

void runBrainDialog(MainWindow& window) {
    // Without a Brain (it could not be made) an empty one stands in.
    std::unique_ptr<Brain> empty;
    Brain* brain = window.client().brain();
    if (!brain) {
        empty = Brain_Create();
        brain = empty.get();
    }
    BrainDialog dialog(*brain, window.client().dictionary(), window.fonts(),
                       window.client().generalSettings().clock24 != 0, &window, &window);
    dialog.exec();
}

} // namespace lumora
