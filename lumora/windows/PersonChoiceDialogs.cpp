/*
 * Three modal dialogs that each change one setting of one person: the picture, the folder for
 * dismissed emails, or the sound. They hold the person's index and look the record up again when
 * needed; the choice stays in the dialog until OK writes it to the address book, and Cancel leaves
 * the record alone. The two pickers draw their grids into an image by hand and turn mouse points
 * into cells with matching arithmetic, so drawing and hit testing must change together. Each run
 * function builds its dialog on the stack, has it centred on first show, and returns 1 for OK and
 * 0 otherwise.
 */
#include "lumora/windows/PersonChoiceDialogs.h"

#include "lumora/engine/AddressBook.h"
#include "lumora/engine/EmailText.h"
#include "lumora/engine/Folders.h"
#include "lumora/engine/Strings.h"
#include "lumora/windows/MainWindow.h"
#include "lumora/windows/PaneGraphics.h"
#include "lumora/windows/PeopleList.h"

#include "platform/ui/Dialogs.h"

#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace lumora {

namespace {

constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kTabTop = 16;

constexpr int kTabMaskOffset = 24;

// Null when there is no address book or the index is out of range, so callers must test the
// result. The pointer leads into the book's own container; fetch it anew for each use instead of
// keeping it, because a change to the container could leave it dangling.
Person* personOf(MainWindow& window, int index) {
    AddressBook* book = window.client().addressBook();
    if (!book || index < 0 || index >= book->count())
        return nullptr;
    return &book->people[std::size_t(index)];
}

QString nameOf(MainWindow& window, int index, const QString& shownName) {
    // Tests for null, not empty: a caller that passes an empty but non-null string gets exactly
    // that in the title, while the default null string falls back to the name in the book.
    if (!shownName.isNull())
        return shownName;
    const Person* person = personOf(window, index);
    return person ? person->name : QString();
}

void centreOnWindow(QWidget& dialog, QWidget& window) {
    // The size has to be settled before it is halved. With a window frame at left 100 and 800
    // wide, a dialog 300 wide goes to x = 100 + 400 - 150 = 350.
    dialog.adjustSize();
    const QRect frame = window.frameGeometry();
    // move() places the outer frame: centre the outer size.
    const QSize own = dialog.frameGeometry().size();
    dialog.move(frame.left() + frame.width() / 2 - own.width() / 2,
                frame.top() + frame.height() / 2 - own.height() / 2);
}

// Centres the dialog when it first shows, once its frame is known.
class CentreOnShow : public QObject {
public:
    // The dialog is the parent, so the filter is deleted along with it and the caller need not
    // keep the pointer.
    CentreOnShow(QWidget& dialog, QWidget& window) : QObject(&dialog), m_dialog(dialog), m_window(window) {
        dialog.installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &m_dialog && event->type() == QEvent::Show) {
            // Taken off at the first show, so a later show would not pull a dialog the user has
            // moved back to the centre.
            m_dialog.removeEventFilter(this);
            centreOnWindow(m_dialog, m_window);
        }
        // False lets the event go on to the dialog, which still has to handle its own showing.
        return false;
    }

private:
    QWidget& m_dialog;
    QWidget& m_window;
};

// OK and Cancel at the bottom right: Cancel 16 pixels in from both edges, OK 8 pixels left of it.
void placeButtons(QPushButton* ok, QPushButton* cancel, int clientWidth, int clientHeight) {
    cancel->setGeometry(clientWidth - kButtonWidth - 16, clientHeight - kButtonHeight - 16, kButtonWidth,
                        kButtonHeight);
    ok->setGeometry(cancel->x() - 8 - kButtonWidth, cancel->y(), kButtonWidth, kButtonHeight);
}

// One piece of the tab art, drawn through its mask.
void drawTabPiece(QPainter& painter, const QImage& sheet, int sheetX, int sheetWidth, QRect target) {
    // Without the tab art nothing is drawn here, and the tabs show as bare texts.
    if (sheet.isNull() || target.width() <= 0)
        return;
    Graphics_DrawMasked(painter, target, sheet, QRect(sheetX, 1, sheetWidth, kTabHeight), kTabMaskOffset);
}

// The program has one sound player, installed by whoever can play; the engine keeps it.
void playSound(const QString& path) {
    // Setting a player hands back the previous one, so the current player is read by swapping in
    // null and putting it straight back. The second call must come before playing; otherwise the
    // program would be left without a player.
    const SoundPlayer player = setSoundPlayer(nullptr);
    setSoundPlayer(player);
    if (player)
        player(path);
}

} // namespace

// ---- icon picker ----

QStringList IconPickerDialog::tabTexts() {
    // The position in this list is the page number: tab i shows sheet rows 6 * i to 6 * i + 5, and
    // six tabs cover the 36 rows. Adding or reordering a text changes which pictures it stands
    // over.
    return {QStringLiteral("General"), QStringLiteral("Flags"),  QStringLiteral("Art"),
            QStringLiteral("Fun"),     QStringLiteral("Nature"), QStringLiteral("Work")};
}

IconPickerDialog::IconPickerDialog(MainWindow& window, int person, QWidget* parent, const QString& shownName)
    : QDialog(parent), m_window(window), m_person(person) {
    setObjectName(QStringLiteral("IconPicker"));
    setModal(true);
    setFixedSize(kClientWidth, kClientHeight);
    setWindowTitle(QStringLiteral("Choose an icon for %1").arg(nameOf(window, person, shownName)));
    if (const Person* p = personOf(window, person)) {
        // Clamped to the sheet, so the frame always has a cell to surround. OK then stores the
        // clamped position, even if the user picked nothing.
        m_column = std::clamp(p->pictureColumn, 0, 11);
        m_row = std::clamp(p->pictureRow, 0, 35);
    }
    // Opens on the page that holds the current picture: row 20 is on page 3, as the third row
    // there.
    m_page = m_row / 6;

    const QFontMetrics metrics(window.fonts().paneText);
    int left = 15;
    for (const QString& text : tabTexts()) {
        const int textWidth = metrics.horizontalAdvance(text);
        // Six pixels of padding on each side, but never narrower than 40: a text of 20 pixels
        // gives 40, one of 35 gives 47. The minimum also leaves room for the two 6-pixel end
        // pieces and a stretched middle in render().
        const int width = textWidth < 28 ? 40 : textWidth + 12;
        m_tabs.append(QRect(left, kTabTop, width, kTabHeight));
        left += width;
    }

    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("cmdOK"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("cmdCancel"));
    placeButtons(m_ok, m_cancel, kClientWidth, kClientHeight);
    connect(m_ok, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
}

// Starts at y = 40 because the tabs' hit areas reach down to y = 39 inclusive, so a point can't
// belong to both.
bool IconPickerDialog::inIconArea(QPoint p) const {
    return p.x() > 16 && p.y() >= 40 && p.y() <= 278 && p.x() < kClientWidth - 16;
}

void IconPickerDialog::pressAt(QPoint point) {
    if (inIconArea(point)) {
        // Cells are 40 pixels square from (16, 39). On page 3 the point (100, 130) gives column 84
        // / 40 = 2 and row 18 + 91 / 40 = 20. The limit on the column assigns anything right of
        // the twelfth cell to the last one.
        m_column = std::min((point.x() - 16) / 40, 11);
        m_row = 6 * m_page + std::min((point.y() - 39) / 40, 5);
        update();
        return;
    }
    // Neighbouring tabs share the pixel column at left + width; the loop returns at the first
    // match, so the left one gets it.
    for (int i = 0; i < m_tabs.size(); ++i) {
        const QRect& tab = m_tabs[i];
        // Edges included on all four sides.
        if (point.x() >= tab.left() && point.x() <= tab.left() + tab.width() && point.y() >= tab.top() &&
            point.y() <= tab.top() + tab.height()) {
            // Only the page changes. The chosen picture stays where it was, possibly on a page now
            // hidden, and OK still stores that one.
            m_page = i;
            update();
            return;
        }
    }
}

void IconPickerDialog::doubleClickAt(QPoint point) {
    if (!inIconArea(point))
        return;
    // Selects the cell under the pointer first, so that OK stores this picture and not an earlier
    // choice.
    pressAt(point);
    cmdOK_Click();
}

// The one place where the picker writes to the person. If the person can't be found nothing is
// stored, yet the dialog still closes with 1.
void IconPickerDialog::cmdOK_Click() {
    if (Person* p = personOf(m_window, m_person)) {
        p->pictureColumn = m_column;
        p->pictureRow = m_row;
    }
    done(1);
}

void IconPickerDialog::cmdCancel_Click() {
    // Zero is also QDialog's own result for Escape or the close box, so those count as Cancel too.
    done(0);
}

// Paints all but the bottom 32 pixels of the client area, reading only the dialog's state; the
// buttons are child widgets and appear above the image. Later steps cover earlier ones, so their
// order matters.
QImage IconPickerDialog::render() const {
    QImage image(kClientWidth, kClientHeight - 32, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(image.rect(), palette().color(QPalette::Button));
    // A QRect built from two points includes the second one, hence the - 1. The field runs from y
    // = 39 up to but not including 279, which is six cells of 40.
    painter.fillRect(QRect(QPoint(16, 39), QPoint(kClientWidth - 13 - 1, 279 - 1)), QColor(240, 240, 240));
    const PaneGraphics* graphics = m_window.graphics();
    // Each 32-pixel picture sits 4 pixels inside its 40-pixel cell, which is where 20 = 16 + 4 and
    // 43 = 39 + 4 come from. With no picture sheet the field stays blank but can still be clicked.
    if (graphics && !graphics->pictures.isNull())
        for (int c = 0; c < 12; ++c)
            for (int r = 0; r < 6; ++r)
                painter.drawImage(QPoint(20 + 40 * c, 43 + 40 * r), graphics->pictures,
                                  PeopleList_PictureRect(c, 6 * m_page + r, false));
    // The frame appears only on the page that holds the chosen picture. A one-pixel pen makes
    // drawRect cover one pixel more than the given size, so 39 fills the whole 40-pixel cell.
    if (m_row / 6 == m_page) {
        const int r = m_row - 6 * m_page;
        painter.setPen(QColor(Qt::black));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(16 + 40 * m_column, 39 + 40 * r, 39, 39);
    }

    const QImage tabs = graphics ? graphics->tabs : QImage();
    painter.setFont(m_window.fonts().paneText);
    const QStringList texts = tabTexts();
    for (int i = 0; i < m_tabs.size(); ++i) {
        const int left = m_tabs[i].left();
        const int width = m_tabs[i].width();
        // A tab is a fixed 6-pixel piece at each end with a 45-pixel middle stretched or squeezed
        // between them to width - 12.
        drawTabPiece(painter, tabs, 62, 6, QRect(left, kTabTop, 6, kTabHeight));
        drawTabPiece(painter, tabs, 68, 45, QRect(left + 6, kTabTop, width - 12, kTabHeight));
        drawTabPiece(painter, tabs, 113, 6, QRect(left + width - 6, kTabTop, 6, kTabHeight));
        painter.setPen(QColor(96, 96, 96));
        painter.drawText(QRect(left + width / 2 - 100, 20, 200, kTabHeight), Qt::AlignHCenter | Qt::AlignTop, texts[i]);
    }
    // The active tab comes last because it overlaps its neighbours: it starts 1 pixel to the left
    // and ends 2 further right. A 40-pixel tab is thus drawn 43 wide, so its text is centred on
    // (width + 3) / 2 and stands one pixel higher than the others.
    if (m_page >= 0 && m_page < m_tabs.size()) {
        const int left = m_tabs[m_page].left();
        const int width = m_tabs[m_page].width();
        drawTabPiece(painter, tabs, 1, 6, QRect(left - 1, kTabTop, 6, kTabHeight));
        drawTabPiece(painter, tabs, 7, 45, QRect(left + 5, kTabTop, width - 9, kTabHeight));
        drawTabPiece(painter, tabs, 55, 6, QRect(left + width - 4, kTabTop, 6, kTabHeight));
        painter.setPen(QColor(Qt::black));
        painter.drawText(QRect(left + (width + 3) / 2 - 100, 19, 200, kTabHeight), Qt::AlignHCenter | Qt::AlignTop,
                         texts[m_page]);
    }
    return image;
}

void IconPickerDialog::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), render());
}

void IconPickerDialog::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        pressAt(event->position().toPoint());
}

void IconPickerDialog::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        doubleClickAt(event->position().toPoint());
}

// ---- dismiss-to choice ----

DismissToDialog::DismissToDialog(MainWindow& window, int person, QWidget* parent, const QString& shownName)
    : QDialog(parent), m_window(window), m_person(person) {
    setObjectName(QStringLiteral("DismissTo"));
    setModal(true);
    setWindowTitle(QStringLiteral("Choose a 'Dismiss To' folder for %1").arg(nameOf(window, person, shownName)));

    m_text = new QLabel(
        QStringLiteral("On clicking the \"Dismiss\" button, this email will be transferred to the folder:"), this);
    m_text->setWordWrap(true);
    m_folders = new QComboBox(this);
    m_folders->setObjectName(QStringLiteral("combo1030"));
    const Person* p = personOf(window, person);
    if (const FolderList* folders = window.client().folders()) {
        // In, Out, Junk and Search take no dismissed emails.
        for (int i = kDoneFolder; i < folders->count(); ++i)
            m_folders->addItem(folders->folders[std::size_t(i)].name, folders->folders[std::size_t(i)].id);
    }
    // Tries the person's own folder, then the entry whose id is kDoneFolder, then the first entry.
    // An id that is no longer in the list therefore falls through to a usable default.
    int selected = p ? m_folders->findData(p->dismissFolderId) : -1;
    if (selected < 0)
        selected = m_folders->findData(kDoneFolder);
    m_folders->setCurrentIndex(std::max(selected, 0));

    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("cmdOK"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(m_ok, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addWidget(m_folders);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);
    // Only the width is fixed. The label wraps to it, and the height follows from the layout.
    setFixedWidth(330);
}

void DismissToDialog::cmdOK_Click() {
    // An empty box has current index -1; the person's folder is then left alone.
    Person* p = personOf(m_window, m_person);
    if (p && m_folders->currentIndex() >= 0)
        p->dismissFolderId = m_folders->currentData().toInt();
    done(1);
}

void DismissToDialog::cmdCancel_Click() {
    done(0);
}

// ---- sound choice ----

QStringList SoundPickerDialog::findSounds(const QString& soundsFolder) {
    QDir dir(soundsFolder);
    // The extension matches in any letter case, as the listing of "*.wav" always did.
    const QStringList files =
        dir.entryList({QStringLiteral("*.wav")}, QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    QStringList names;
    for (const QString& file : files) {
        // The limit applies in the order the directory gives the files, before sorting, so in an
        // overfull folder the names kept are not necessarily the alphabetically first.
        if (names.size() >= kMaxSounds)
            break;
        qsizetype cut = file.indexOf(QStringLiteral(".wav"));
        if (cut < 0)
            cut = file.indexOf(QStringLiteral(".WAV"));
        names.append(cut < 0 ? QStringLiteral("Unknown") : file.left(std::min<qsizetype>(cut, 62)));
    }
    // A name's position after this sort is its cell number in the grid.
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return names;
}

SoundPickerDialog::SoundPickerDialog(MainWindow& window, int person, QWidget* parent, const QString& shownName)
    : QDialog(parent), m_window(window), m_person(person) {
    setObjectName(QStringLiteral("SoundPicker"));
    setModal(true);
    setFixedSize(kClientWidth, kClientHeight);
    setWindowTitle(QStringLiteral("Choose a sound for %1").arg(nameOf(window, person, shownName)));

    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("cmdOK"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("cmdCancel"));
    placeButtons(m_ok, m_cancel, kClientWidth, kClientHeight);
    connect(m_ok, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });

    // The list is read once per dialog; files added while it is open do not appear.
    m_sounds = findSounds(window.programFolder() + QStringLiteral("/Sounds"));
    // The message comes up while the dialog is still being built, so its owner is the main window.
    // The dialog opens afterwards all the same, with an empty grid, and OK then changes nothing.
    if (m_sounds.isEmpty()) {
        const QString title =
            window.windowTitle().isEmpty() ? QString::fromLatin1(MainWindow::kCaption) : window.windowTitle();
        platform::ui::msgBox(QStringLiteral("Couldn't find any .wav files!"),
                             platform::vbOKOnly | platform::vbExclamation, title, 0, &window);
    }
    // A sound that is not listed leaves no cell highlighted, and OK then keeps it.
    if (const Person* p = personOf(window, person))
        for (int i = 0; i < m_sounds.size(); ++i)
            if (m_sounds[i].compare(p->sound, Qt::CaseInsensitive) == 0) {
                m_highlighted = i;
                break;
            }
}

int SoundPickerDialog::cellAt(QPoint point) const {
    if (point.x() < 0 || point.y() < 0 || point.x() >= kClientWidth)
        return -1;
    // Eleven cells of 64 pixels to a row, with rows 60 high: the point (200, 130) gives 3 + 11 *
    // (131 / 60) = 25. Points below the seventh row count as that row, and a place past the last
    // sound gives -1.
    const int cell = point.x() / 64 + 11 * std::min((point.y() + 1) / 60, 6);
    return cell < m_sounds.size() ? cell : -1;
}

void SoundPickerDialog::pressAt(QPoint point) {
    const int cell = cellAt(point);
    if (cell < 0)
        return;
    m_highlighted = cell;
    // Paints at once instead of waiting for the event loop, so the frame has moved before the
    // player is called, however long that call takes.
    repaint();
    playSound(m_window.programFolder() + QStringLiteral("/Sounds/") + m_sounds[cell] + QStringLiteral(".wav"));
}

void SoundPickerDialog::doubleClickAt(QPoint point) {
    if (cellAt(point) < 0)
        return;
    // Sets the cell directly instead of going through pressAt, so the sound played by the first
    // click is not started a second time.
    m_highlighted = cellAt(point);
    cmdOK_Click();
}

void SoundPickerDialog::cmdOK_Click() {
    AddressBook* book = m_window.client().addressBook();
    // With no cell highlighted the stored sound is kept, which matters when the person's sound is
    // not among the listed files.
    if (book && m_person >= 0 && m_person < book->count() && m_highlighted >= 0 && m_highlighted < m_sounds.size())
        AddressBook_SetPersonSound(*book, m_person, m_sounds[m_highlighted]);
    done(1);
}

void SoundPickerDialog::cmdCancel_Click() {
    done(0);
}

// Draws the grid that cellAt() maps back to cells, so the 64 x 60 spacing and the 11 columns must
// stay the same in both. The image stops 40 pixels above the bottom edge of the client area.
QImage SoundPickerDialog::render() const {
    QImage image(kClientWidth, kClientHeight - 40, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(image.rect(), palette().color(QPalette::Button));
    const PaneGraphics* graphics = m_window.graphics();
    painter.setFont(m_window.fonts().iconText);
    for (int i = 0; i < m_sounds.size(); ++i) {
        const int c = i % 11;
        const int r = i / 11;
        // Cell 25 is column 3, row 2, so its picture goes to (208, 134). Without the picture the
        // names are still drawn and the cells can still be chosen.
        if (graphics && !graphics->sound.isNull())
            painter.drawImage(QPoint(16 + 64 * c, 14 + 60 * r), graphics->sound, QRect(0, 0, 32, 32));
        QString shortened;
        Util_AbbreviateText(shortened, m_sounds[i], 13);
        painter.setPen(QColor(Qt::black));
        // The text box is 64 wide, a full column, and centred on the middle of the 32-pixel
        // picture above it.
        painter.drawText(QRect(32 + 64 * c - 32, 50 + 60 * r, 64, 14), Qt::AlignHCenter | Qt::AlignTop, shortened);
        if (i == m_highlighted) {
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(12 + 64 * c, 10 + 60 * r, 39, 39);
        }
    }
    return image;
}

void SoundPickerDialog::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), render());
}

void SoundPickerDialog::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        pressAt(event->position().toPoint());
}

void SoundPickerDialog::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        doubleClickAt(event->position().toPoint());
}

// ---- entry points ----

int IconPicker_Run(MainWindow& window, int person, QWidget* owner, const QString& shownName) {
    IconPickerDialog dialog(window, person, owner, shownName);
    // Not a leak: the dialog owns the filter. It must be installed before exec(), which shows the
    // dialog.
    new CentreOnShow(dialog, window);
    return dialog.exec() == 1 ? 1 : 0;
}

// Blocks until the dialog closes. The result says which way it was closed, not whether the folder
// actually changed.
int DismissTo_Run(MainWindow& window, int person, QWidget* owner, const QString& shownName) {
    DismissToDialog dialog(window, person, owner, shownName);
    new CentreOnShow(dialog, window);
    return dialog.exec() == 1 ? 1 : 0;
}

// The window must outlive the call, since the dialog keeps a reference to it for the address book,
// the fonts and the program folder.
int SoundPicker_Run(MainWindow& window, int person, QWidget* owner, const QString& shownName) {
    SoundPickerDialog dialog(window, person, owner, shownName);
    new CentreOnShow(dialog, window);
    return dialog.exec() == 1 ? 1 : 0;
}

} // namespace lumora
