/*
 * Runs the address book window in two modes: one edits people, the other picks several of them as
 * recipients. m_current is the index of the person whose texts are in the edits, and list rows
 * carry such indexes as item data because the sort order moves rows about. Before the editing mode
 * leaves a person, mayLeavePerson checks the edits, storeFields copies them into the book in
 * memory, and showSelection then loads the next person. Files are written by saveStores and by the
 * view commands. After the editing mode closes, runAddressBookDialog loads the book and groups
 * from disk again, which is how Cancel discards changes.
 */
#include "lumora/windows/AddressBookDialog.h"

#include "lumora/engine/AddressBook.h"
#include "lumora/engine/Folders.h"
#include "lumora/engine/Groups.h"
#include "lumora/engine/MailboxView.h"
#include "lumora/engine/NewEmail.h"
#include "lumora/engine/Strings.h"
#include "lumora/windows/Dialogs.h"
#include "lumora/windows/MainWindow.h"
#include "lumora/windows/PaneGraphics.h"
#include "lumora/windows/PeopleList.h"
#include "lumora/windows/PersonChoiceDialogs.h"

#include "platform/Text.h"
#include "platform/ui/Dialogs.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>

namespace lumora {

namespace {

// ClientArea is fixed at this size, and the controls and painted parts are placed at absolute
// points within it.
constexpr int kClientWidth = 495;
constexpr int kClientHeight = 484;
// These two widths limit typing through setMaxLength and are applied again when an edit is read,
// so both places must use the same constant for a field.
constexpr int kTextWidth = 63;
constexpr int kWebsiteWidth = 255;

// The first two are the commands AddressBook_ShowPerson accepts; the third is the one it passes on
// when it starts an email.
constexpr int kCommandAddPerson = 9000;
constexpr int kCommandEditPerson = 9001;
constexpr int kCommandAddressBook = 32787;

// The picture, the sound name and the folder tab: painted and clicked at fixed client points.
const QRect kPictureArea(253, 92, 32, 32);
// paintClient draws the picture and the tab at the same rectangles that clientPressed tests, so
// moving a rectangle moves the drawing and its click area together. The sound label is placed
// relative to its own rectangle.
const QRect kSoundArea(308, 92, 64, 32);
const QRect kDismissArea(403, 92, 57, 23);

// The folder tab shows this many characters of the folder's name.
constexpr int kDismissChars = 6;

// The first `count` characters of `text` as a reader sees them: a letter with its accents, or a character
// beyond the Basic Multilingual Plane, is never cut in two.
QString leadingCharacters(const QString& text, int count) {
    // Boundaries are counted instead of QChars. For an "e" followed by a combining accent and then
    // "x", a count of 1 gives end = 2, so the accent stays with its letter.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (int n = 0; n < count && end < text.size(); ++n) {
        // toNextBoundary gives -1 when there is no further boundary; end then keeps the last good
        // position.
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            break;
        end = next;
    }
    return text.first(end);
}

// The index here is the field number used by PersonText, PersonTextSlot, kEditIds and m_edits, so
// a change of order must be made in all of them. The empty fourth text is the second street line,
// which gets no label.
const char* const kEditLabels[AddressBookDialog::kEditCount] = {
    "Name",          "Email address", "Street", "",       "Town/City", "County/State",
    "Zip/Post Code", "Country",       "Phone",  "Mobile", "Fax",       "Website"};

// Reads a field by its number; the website, number 11, is reached through the default branch.
QString PersonText(const PersonTexts& texts, int field) {
    switch (field) {
    case 0:
        return texts.name;
    case 1:
        return texts.emailAddress;
    case 2:
        return texts.street;
    case 3:
        return texts.street2;
    case 4:
        return texts.town;
    case 5:
        return texts.county;
    case 6:
        return texts.zip;
    case 7:
        return texts.country;
    case 8:
        return texts.phone;
    case 9:
        return texts.mobile;
    case 10:
        return texts.fax;
    default:
        return texts.website;
    }
}

// The writing counterpart of PersonText, in the same order. The pointer leads into `texts` and is
// good only as long as that object lives; `field` must be from 0 to kEditCount - 1, as it indexes
// the array directly.
QString* PersonTextSlot(PersonTexts& texts, int field) {
    QString* fields[AddressBookDialog::kEditCount] = {&texts.name,  &texts.emailAddress, &texts.street, &texts.street2,
                                                      &texts.town,  &texts.county,       &texts.zip,    &texts.country,
                                                      &texts.phone, &texts.mobile,       &texts.fax,    &texts.website};
    return fields[field];
}

// Centred over the owner, the dialog's own outer size kept.
void centreOver(QWidget& dialog, QWidget* owner) {
    // With no owner there is nothing to centre on, and the position is left to Qt and the window
    // system.
    if (!owner)
        return;
    dialog.adjustSize();
    const QRect frame = owner->frameGeometry();
    // move() places the outer frame: centre the outer size.
    const QSize own = dialog.frameGeometry().size();
    // For an owner at left 100 with width 800 and a dialog 500 wide, the left edge becomes 100 +
    // 400 - 250 = 250.
    dialog.move(frame.left() + frame.width() / 2 - own.width() / 2,
                frame.top() + frame.height() / 2 - own.height() / 2);
}

// The client area under the menu: the dialog paints the person's picture, sound and folder tab on it.
class ClientArea : public QWidget {
public:
    // Painting and presses are forwarded in this widget's own coordinates, so the height of the
    // menu bar above it does not enter into the fixed points.
    ClientArea(AddressBookDialog* dialog) : QWidget(dialog), m_dialog(dialog) {
        setFixedSize(kClientWidth, kClientHeight);
    }

protected:
    void paintEvent(QPaintEvent*) override { m_dialog->paintClient(this); }
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton)
            m_dialog->clientPressed(event->position().toPoint());
    }

private:
    AddressBookDialog* m_dialog;
};

} // namespace

// Cuts the text to the width, then turns control characters into spaces one for one. The duplicate
// check, the rename test and the storing all read through here, so they compare and keep the same
// text.
QString AddressBook_ReadEdit(const QLineEdit* edit, int width) {
    QString text = platform::text::leftChars(edit->text(), width);
    for (QChar& c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = u' ';
    return text;
}

// Controls come before the menu, because buildMenu fills the menu bar made by buildControls, and
// both come before the list, whose selection switches buttons and menu items on or off.
// `initialPerson` is a person's index, not a row, and is used in the editing mode only; when it
// has no row the first one is chosen.
AddressBookDialog::AddressBookDialog(Context context, Mode mode, int initialPerson, QWidget* parent)
    : QDialog(parent), m_context(std::move(context)), m_mode(mode) {
    setObjectName(mode == Mode::AddressBook ? QStringLiteral("AddressBook") : QStringLiteral("AddPeople"));
    setModal(true);
    // Set before anything is shown, so closing the window without a command already reports "no
    // email" (-1) or "nobody added" (0).
    m_result = mode == Mode::AddressBook ? -1 : 0;
    buildControls();
    buildMenu();

    rebuildList();
    const bool hasPeople = book() && book()->count() > 0;
    if (hasPeople) {
        int row = m_mode == Mode::AddressBook ? m_list->rowOfItemData(initialPerson) : 0;
        if (row < 0)
            row = 0;
        // The selection handler is held off while the row is set; the details are enabled and
        // filled explicitly below.
        m_updating = true;
        m_list->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
        m_updating = false;
    }
    enableDetails(hasPeople);
    if (hasPeople)
        showSelection();
    else
        m_current = -1;
    updateSortMarks();
    // The picking mode changes no people, so the commands that would are greyed out; onMenuCommand
    // checks the mode for them as well.
    if (m_mode == Mode::AddPeople)
        for (int command : {int(kMenuNew), int(kMenuCopy), int(kMenuDelete), int(kMenuImport)})
            menuAction(command)->setEnabled(false);
}

void AddressBookDialog::showEvent(QShowEvent* event) {
    // Centred once its menu and layout have their final sizes.
    if (!m_centred) {
        m_centred = true;
        centreOver(*this, parentWidget());
    }
    // The move comes before the base class handles the event. Later show events skip it, so a
    // place the user dragged the window to is kept.
    QDialog::showEvent(event);
}

// Lays out both modes from one set of controls. The list, edits and buttons are children of the
// client area and not of the group boxes, so all geometry is in client points.
void AddressBookDialog::buildControls() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_menuBar = new QMenuBar(this);
    // Keeps the menu inside the dialog on platforms that would otherwise move it to a global menu
    // bar.
    m_menuBar->setNativeMenuBar(false);
    layout->setMenuBar(m_menuBar);
    m_client = new ClientArea(this);
    layout->addWidget(m_client);
    // The dialog takes the layout's size hint and can't be resized, which suits the absolute
    // positions of the controls.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    const bool editable = m_mode == Mode::AddressBook;
    auto makeButton = [this](const QString& text, const QString& name, QRect geometry) {
        auto* button = new QPushButton(text, m_client);
        button->setObjectName(name);
        button->setGeometry(geometry);
        // With auto-default left on, a button that gains focus would take over the Enter key from
        // OK.
        button->setAutoDefault(false);
        return button;
    };

    m_list = new PeopleList(m_context.graphics ? &m_context.graphics->pictures : nullptr, m_client);
    m_list->setObjectName(QStringLiteral("list1011"));
    m_list->setGeometry(10, 10, 225, 426);
    m_list->setSelectionMode(editable ? QAbstractItemView::SingleSelection : QAbstractItemView::ExtendedSelection);
    // m_updating marks changes made by the code itself. Without the test, rebuilding the list
    // would be taken for the user leaving a person.
    connect(m_list, &QListWidget::itemSelectionChanged, this, [this] {
        if (!m_updating)
            onSelectionChanged();
    });
    // In the picking mode the details follow the focused row, which can change while the set of
    // selected rows does not, so this signal is needed besides the one above.
    connect(m_list, &QListWidget::currentRowChanged, this, [this] {
        if (!m_updating && m_mode == Mode::AddPeople)
            onSelectionChanged();
    });
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { onRowDoubleClicked(); });

    auto* details = new QGroupBox(QStringLiteral("Details"), m_client);
    details->setGeometry(245, 4, 240, 154);
    // The box is a sibling of the labels and edits it surrounds; lowering it keeps it beneath
    // them.
    details->lower();
    auto* contact = new QGroupBox(QStringLiteral("Contact Information"), m_client);
    contact->setGeometry(245, 164, 240, 272);
    contact->lower();

    // Field 1 lands at y 50, field 2 at 184 and field 11 at 409, whose 20-pixel edit ends at 429,
    // inside the contact box that reaches to 436.
    for (int i = 0; i < kEditCount; ++i) {
        // Name and address at the top, the other ten in the contact box, 25 pixels apart.
        const int y = i < 2 ? 24 + 26 * i : 184 + 25 * (i - 2);
        if (kEditLabels[i][0]) {
            auto* label = new QLabel(QString::fromLatin1(kEditLabels[i]), m_client);
            label->setGeometry(251, y, 92, 20);
        }
        auto* edit = new QLineEdit(m_client);
        edit->setObjectName(QStringLiteral("edit%1").arg(kEditIds[std::size_t(i)]));
        edit->setGeometry(345, y, 132, 20);
        edit->setMaxLength(i == kEditCount - 1 ? kWebsiteWidth : kTextWidth);
        m_edits[std::size_t(i)] = edit;
    }
    // The current person's row shows the name as it is typed; the row moves to its place in the order
    // only when the person is left.
    connect(nameEdit(), &QLineEdit::textChanged, this, [this] { showTypedName(); });

    m_soundLabel = new QLabel(QStringLiteral("None"), m_client);
    m_soundLabel->setObjectName(QStringLiteral("label1029"));
    m_soundLabel->setAlignment(Qt::AlignCenter);
    // Wider than its click area so that a shortened name of capitals still fits.
    m_soundLabel->setGeometry(kSoundArea.center().x() - 50, kSoundArea.top() + 8, 100, 16);
    // The label sits on the sound area: presses there reach the client area.
    m_soundLabel->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_icon = makeButton(QStringLiteral("Icon..."), QStringLiteral("cmd1020"), QRect(249, 128, 70, 23));
    m_sound = makeButton(QStringLiteral("Sound..."), QStringLiteral("cmd1023"), QRect(325, 128, 70, 23));
    m_dismiss = makeButton(QStringLiteral("Dismiss to..."), QStringLiteral("cmd1028"), QRect(401, 128, 78, 23));
    connect(m_icon, &QPushButton::clicked, this, [this] { cmdIcon_Click(); });
    connect(m_sound, &QPushButton::clicked, this, [this] { cmdSound_Click(); });
    connect(m_dismiss, &QPushButton::clicked, this, [this] { cmdDismissTo_Click(); });

    // These three buttons are created in the editing mode alone, so code that touches them must
    // test the mode first, as enableDetails does.
    if (editable) {
        m_new = makeButton(QStringLiteral("New..."), QStringLiteral("cmd1012"), QRect(10, 448, 70, 24));
        m_delete = makeButton(QStringLiteral("Delete..."), QStringLiteral("cmd1013"), QRect(87, 448, 70, 24));
        m_email = makeButton(QStringLiteral("Email..."), QStringLiteral("cmd3"), QRect(164, 448, 70, 24));
        connect(m_new, &QPushButton::clicked, this, [this] { cmdNew_Click(); });
        connect(m_delete, &QPushButton::clicked, this, [this] { cmdDelete_Click(); });
        connect(m_email, &QPushButton::clicked, this, [this] { cmdEmail_Click(); });
    }
    m_ok = makeButton(editable ? QStringLiteral("OK") : QStringLiteral("Add"), QStringLiteral("cmdOK"),
                      QRect(330, 448, 75, 24));
    m_ok->setDefault(true);
    m_cancel = makeButton(QStringLiteral("Cancel"), QStringLiteral("cmdCancel"), QRect(410, 448, 75, 24));
    connect(m_ok, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });

    // The picking mode shows the same details but only for reading. They are switched off once
    // here, and enableDetails leaves them alone in that mode.
    if (!editable) {
        for (QLineEdit* edit : m_edits)
            edit->setEnabled(false);
        m_soundLabel->setEnabled(false);
        m_icon->setEnabled(false);
        m_sound->setEnabled(false);
        m_dismiss->setEnabled(false);
    }
}

// Each action carries its command number as data, which menuAction searches for and onMenuCommand
// receives. A new item therefore needs a number of its own and a case in that switch.
void AddressBookDialog::buildMenu() {
    auto add = [this](QMenu* menu, const QString& text, int command) {
        QAction* action = menu->addAction(text);
        action->setData(command);
        action->setObjectName(QStringLiteral("menu%1").arg(command));
        connect(action, &QAction::triggered, this, [this, command] { onMenuCommand(command); });
        return action;
    };
    QMenu* file = m_menuBar->addMenu(QStringLiteral("&File"));
    add(file, QStringLiteral("&New"), kMenuNew);
    add(file, QStringLiteral("&Copy"), kMenuCopy);
    add(file, QStringLiteral("&Delete"), kMenuDelete);
    file->addSeparator();
    add(file, QStringLiteral("Send an &email to..."), kMenuSendEmail);
    file->addSeparator();
    add(file, QStringLiteral("&Import..."), kMenuImport);
    file->addSeparator();
    add(file, QStringLiteral("E&xit"), kMenuExit);
    QMenu* view = m_menuBar->addMenu(QStringLiteral("&View"));
    // The menu lists "created" last, while its stored sort number is 2; the numbers are assigned
    // in onMenuCommand, not by the position here.
    for (auto [text, command] : {std::pair{"Sort by &name", kMenuSortName},
                                 {"Sort by &icon", kMenuSortIcon},
                                 {"Sort by emails &sent", kMenuSortSent},
                                 {"Sort by emails &received", kMenuSortReceived},
                                 {"Sort by when &created", kMenuSortCreated}})
        add(view, QString::fromLatin1(text), command)->setCheckable(true);
    view->addSeparator();
    add(view, QStringLiteral("&View surname first"), kMenuSurnameFirst)->setCheckable(true);
}

// Finds an edit by its control id from kEditIds; an id that is not in the table gives null.
QLineEdit* AddressBookDialog::edit(int id) const {
    for (int i = 0; i < kEditCount; ++i)
        if (kEditIds[std::size_t(i)] == id)
            return m_edits[std::size_t(i)];
    return nullptr;
}

// Searches the top-level menus one level deep. Separators are skipped because they carry no
// command. The callers here use the result directly, so they must pass a command that buildMenu
// added.
QAction* AddressBookDialog::menuAction(int command) const {
    for (QAction* top : m_menuBar->actions())
        if (top->menu())
            for (QAction* action : top->menu()->actions())
                if (!action->isSeparator() && action->data().toInt() == command)
                    return action;
    return nullptr;
}

AddressBook* AddressBookDialog::book() const {
    return m_context.book;
}

int AddressBookDialog::rowCount() const {
    return m_list->count();
}

QString AddressBookDialog::boxTitle() const {
    return m_context.boxTitle;
}

// ---- the list and the details ----

void AddressBookDialog::rebuildList() {
    // Clearing and filling the list can raise selection signals; m_updating keeps them from
    // storing or reloading the edits halfway. The list is left without its former selection, so
    // callers choose a row again afterwards.
    m_updating = true;
    m_list->clear();
    if (AddressBook* b = book()) {
        // entry.person is an index into b->people and becomes the row's item data; that link is
        // what turns a row back into a person in any sort order.
        for (const PersonListEntry& entry : AddressBook_ListOrder(*b)) {
            const Person& person = b->people[std::size_t(entry.person)];
            QString prefix;
            // The two orders by email count show the number they sort by: with order 3 and 12
            // emails sent the row starts with "[12] ".
            if (b->sortOrder == 3)
                prefix = QStringLiteral("[%1] ").arg(person.emailsSent);
            else if (b->sortOrder == 4)
                prefix = QStringLiteral("[%1] ").arg(person.emailsReceived);
            m_list->addPerson(entry.text, entry.person, person.pictureColumn, person.pictureRow, prefix);
        }
    }
    m_updating = false;
}

// Moves the highlight silently: neither m_current nor the edits change, so typed text survives.
// Callers that want the details to follow call showSelection next. A person without a row leaves
// the selection as it is.
void AddressBookDialog::selectPersonRow(int person) {
    const int row = m_list->rowOfItemData(person);
    if (row < 0)
        return;
    m_updating = true;
    m_list->clearSelection();
    m_list->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
    m_updating = false;
}

// Sets m_current from the list and loads that person into the edits, replacing whatever is typed
// there. Anything worth keeping must go through storeFields first.
void AddressBookDialog::showSelection() {
    const QList<QListWidgetItem*> selected = m_list->selectedItems();
    if (m_mode == Mode::AddPeople) {
        // Several rows may be selected in this mode, so the focused one decides whose details
        // appear.
        QListWidgetItem* focused = m_list->currentItem();
        m_current = focused ? m_list->itemData(m_list->row(focused)) : -1;
    } else {
        m_current = selected.isEmpty() ? -1 : m_list->itemData(m_list->row(selected.first()));
    }
    AddressBook* b = book();
    if (b && m_current >= 0 && m_current < b->count()) {
        const Person& person = b->people[std::size_t(m_current)];
        // m_current is already the new person here. Setting the name edit triggers showTypedName,
        // which then writes the new person's own name to the new person's row and not to the row
        // just left.
        for (int i = 0; i < kEditCount; ++i) {
            m_edits[std::size_t(i)]->setText(PersonText(person, i));
            m_edits[std::size_t(i)]->setCursorPosition(0); // a long text shows its beginning
        }
        showSound();
    }
    m_client->update();
}

// Runs on every change of the name edit, by typing or by setText, and updates just the text of the
// row. The book and the row's position stay as they are until the person is left.
void AddressBookDialog::showTypedName() {
    AddressBook* b = book();
    if (m_mode != Mode::AddressBook || !b || m_current < 0 || m_current >= b->count())
        return;
    const int row = m_list->rowOfItemData(m_current);
    if (row < 0)
        return;
    // A temporary copy takes the typed name so that PeopleList_ShownName can form the row text
    // from the book's settings without the unfinished name entering the book.
    Person typed = b->people[std::size_t(m_current)];
    typed.name = typedName();
    m_list->setTextOf(row, PeopleList_ShownName(*b, typed));
}

// The pickers receive this text, since the name in the book may be older than the one on screen.
QString AddressBookDialog::typedName() const {
    return AddressBook_ReadEdit(nameEdit(), kTextWidth);
}

void AddressBookDialog::showSound() {
    AddressBook* b = book();
    if (!b || m_current < 0 || m_current >= b->count())
        return;
    QString shortened;
    // The label gets a text shortened with a limit of 13; the person's stored sound name is not
    // changed.
    Util_AbbreviateText(shortened, b->people[std::size_t(m_current)].sound, 13);
    m_soundLabel->setText(shortened);
}

// Copies all twelve edits into the book in memory; no file is written. It does not check the
// texts, so mayLeavePerson has to agree beforehand.
void AddressBookDialog::storeFields() {
    AddressBook* b = book();
    if (!b || m_current < 0 || m_current >= b->count())
        return;
    // Starting from the person's present texts carries along those that have no edit, such as
    // reservedText.
    PersonTexts texts = b->people[std::size_t(m_current)];
    for (int i = 0; i < kEditCount; ++i)
        *PersonTextSlot(texts, i) =
            AddressBook_ReadEdit(m_edits[std::size_t(i)], i == kEditCount - 1 ? kWebsiteWidth : kTextWidth);
    AddressBook_SetPersonFields(*b, m_current, texts);
}

// Switches what makes sense only with a person present. In the editing mode New and Import stay
// usable, as they are the ways out of an empty book; in the picking mode "Add" and its menu item
// are switched.
void AddressBookDialog::enableDetails(bool on) {
    if (m_mode == Mode::AddressBook) {
        for (QLineEdit* edit : m_edits)
            edit->setEnabled(on);
        for (QWidget* w : std::initializer_list<QWidget*>{m_soundLabel, m_delete, m_email, m_icon, m_sound, m_dismiss})
            w->setEnabled(on);
        for (int command : {int(kMenuSendEmail), int(kMenuDelete), int(kMenuCopy)})
            menuAction(command)->setEnabled(on);
    } else {
        m_ok->setEnabled(on);
        menuAction(kMenuSendEmail)->setEnabled(on);
    }
}

// Returns true when the edits may be stored, or when there is no person being edited. Otherwise it
// tells the user why and returns false, and the caller must stop before storing or moving on.
bool AddressBookDialog::mayLeavePerson() {
    AddressBook* b = book();
    if (!b || m_current < 0 || m_current >= b->count() || m_mode != Mode::AddressBook)
        return true;
    const QString name = AddressBook_ReadEdit(nameEdit(), kTextWidth);
    const QString address = AddressBook_ReadEdit(addressEdit(), kTextWidth);
    QString message;
    if (AddressBook_HasNameAndAddress(b, name, address, m_current))
        message = QStringLiteral("There is already an entry with that name and email address");
    else if (name.contains(u'"'))
        message = QStringLiteral("You can't have a \" character in a person's name");
    if (message.isEmpty())
        return true;
    platform::ui::msgBox(message, platform::vbOKOnly | platform::vbInformation, boxTitle(), 0, this);
    const Person& person = b->people[std::size_t(m_current)];
    // After a refusal the name and address return to the book's values, so the next attempt starts
    // from an entry the book already held. The other ten edits are not touched here.
    nameEdit()->setText(person.name);
    addressEdit()->setText(person.emailAddress);
    return false;
}

// When this runs the list already shows the new selection, but m_current and the edits still
// belong to the person being left. That person is checked and stored before showSelection moves
// on.
void AddressBookDialog::onSelectionChanged() {
    if (m_mode == Mode::AddPeople) {
        showSelection();
        return;
    }
    // Nobody was being edited, so there is nothing to check or store.
    if (m_current < 0) {
        showSelection();
        return;
    }
    const QList<QListWidgetItem*> selected = m_list->selectedItems();
    // The clicked person is remembered by index before any rebuild, since a rename can shift the
    // rows.
    const int clicked = selected.isEmpty() ? -1 : m_list->itemData(m_list->row(selected.first()));
    // On a refusal the highlight goes back to the person being edited and all edits are loaded
    // from the book again.
    if (!mayLeavePerson()) {
        selectPersonRow(m_current);
        showSelection();
        return;
    }
    AddressBook* b = book();
    const QString name = AddressBook_ReadEdit(nameEdit(), kTextWidth);
    // The new name must be in the book before rebuildList, which takes order and texts from there.
    // If the name is unchanged the rebuild is skipped.
    if (b && name != b->people[std::size_t(m_current)].name) {
        // The renamed person may move: the list is built anew and the clicked row chosen again.
        AddressBook_SetPersonName(*b, m_current, name);
        rebuildList();
        selectPersonRow(clicked);
    }
    // Still writes to the person being left; swapping this with the next line would store nothing
    // that was typed.
    storeFields();
    showSelection();
}

// A double click starts an email in the editing mode and does nothing beyond the selection in the
// picking mode.
void AddressBookDialog::onRowDoubleClicked() {
    if (m_mode == Mode::AddressBook)
        cmdEmail_Click();
}

// ---- commands ----

void AddressBookDialog::onMenuCommand(int command) {
    switch (command) {
    case kMenuNew:
        if (m_mode == Mode::AddressBook)
            cmdNew_Click();
        break;
    case kMenuCopy:
        if (m_mode == Mode::AddressBook)
            cmdCopy_Click();
        break;
    case kMenuDelete:
        if (m_mode == Mode::AddressBook)
            cmdDelete_Click();
        break;
    // In the picking mode this item does the same as the "Add" button.
    case kMenuSendEmail:
        if (m_mode == Mode::AddressBook)
            cmdEmail_Click();
        else
            cmdOK_Click();
        break;
    case kMenuImport:
        if (m_mode == Mode::AddressBook)
            cmdImport_Click();
        break;
    // Exit takes the path of Cancel, so edits not yet saved are given up.
    case kMenuExit:
        cmdCancel_Click();
        break;
    // The argument is the value kept in sortOrder: 0 name, 1 icon, 2 created, 3 sent, 4 received.
    // updateSortMarks indexes its tables with it and rebuildList tests for 3 and 4.
    case kMenuSortName:
        setSortMode(0);
        break;
    case kMenuSortIcon:
        setSortMode(1);
        break;
    case kMenuSortCreated:
        setSortMode(2);
        break;
    case kMenuSortSent:
        setSortMode(3);
        break;
    case kMenuSortReceived:
        setSortMode(4);
        break;
    case kMenuSurnameFirst:
        if (AddressBook* b = book()) {
            b->surnameFirst = b->surnameFirst ? 0 : 1;
            // A checkable action flips its own mark when clicked; setting it from the book keeps
            // mark and value in step.
            updateSortMarks();
            AddressBook_Save(*b, m_context.programFolder, m_context.accountFolder);
            rebuildList();
            selectPersonRow(m_current);
        }
        break;
    default:
        break;
    }
}

// The book is saved at once and not on OK, because the reload after the dialog would otherwise
// lose the new order on Cancel. The same person stays highlighted and the edits are left alone.
void AddressBookDialog::setSortMode(int mode) {
    AddressBook* b = book();
    if (!b)
        return;
    b->sortOrder = mode;
    updateSortMarks();
    AddressBook_Save(*b, m_context.programFolder, m_context.accountFolder);
    rebuildList();
    selectPersonRow(m_current);
}

void AddressBookDialog::updateSortMarks() {
    static const char* const kCaptions[] = {"Address Book (name order)", "Address Book (icon order)",
                                            "Address Book (when created order)", "Address Book (emails sent order)",
                                            "Address Book (emails received order)"};
    // Both tables are in the order of the sortOrder values, not of the menu, so that `mode` can
    // index them.
    static const int kItems[] = {kMenuSortName, kMenuSortIcon, kMenuSortCreated, kMenuSortSent, kMenuSortReceived};
    const AddressBook* b = book();
    // A value outside 0 to 4 is shown as name order, which also keeps the table index in range.
    const int mode = b && b->sortOrder >= 0 && b->sortOrder <= 4 ? b->sortOrder : 0;
    // setChecked does not emit triggered, so setting the marks does not run the commands again.
    for (int i = 0; i < 5; ++i)
        menuAction(kItems[i])->setChecked(i == mode);
    setWindowTitle(QString::fromLatin1(kCaptions[mode]));
    menuAction(kMenuSurnameFirst)->setChecked(b && b->surnameFirst == 1);
}

void AddressBookDialog::cmdNew_Click() {
    addPerson(false);
}

void AddressBookDialog::cmdCopy_Click() {
    addPerson(true);
}

// Shared by New and Copy. The order matters: the person on screen is checked and stored, a free
// name is found, the entry is added, and then the list is rebuilt and the newcomer shown.
void AddressBookDialog::addPerson(bool copy) {
    AddressBook* b = book();
    if (m_mode != Mode::AddressBook || !b)
        return;
    // Storing first also means that a copy includes what was just typed. A refused check cancels
    // the whole command.
    if (m_current >= 0 && rowCount() > 0) {
        if (!mayLeavePerson())
            return;
        storeFields();
    }
    // The controls were switched off for the empty book and are needed for its first person.
    if (b->count() == 0)
        enableDetails(true);
    // Copy without a current person falls back to a blank new one.
    const bool fromPerson = copy && m_current >= 0 && m_current < b->count();
    auto taken = [b](const QString& name) {
        for (const Person& p : b->people)
            if (p.name == name)
                return true;
        return false;
    };
    QString name;
    // Tries names until one is free: "Ann (copy)", then "Ann (copy 2)", or "A new person", then "A
    // new person (2)". The number of people is finite, so the loop ends.
    for (int n = 1;; ++n) {
        if (fromPerson)
            name = n == 1 ? QStringLiteral("%1 (copy)").arg(b->people[std::size_t(m_current)].name)
                          : QStringLiteral("%1 (copy %2)").arg(b->people[std::size_t(m_current)].name).arg(n);
        else
            name = n == 1 ? QStringLiteral("A new person") : QStringLiteral("A new person (%1)").arg(n);
        if (!taken(name))
            break;
    }
    if (fromPerson) {
        // Taken by value, because AddressBook_AddPerson changes the book, and a reference into its
        // people might not survive that.
        const Person source = b->people[std::size_t(m_current)];
        PersonTexts texts = source;
        texts.name = name;
        // This text belongs to the original person and is not passed on to the copy.
        texts.reservedText.clear();
        AddressBook_AddPerson(*b, texts, source.pictureColumn, source.pictureRow, source.sound, source.dismissFolderId);
    } else {
        PersonTexts texts;
        texts.name = name;
        // The same starting picture, sound and folder that AddressBook_ShowPerson gives to a
        // person without a known sender.
        AddressBook_AddPerson(*b, texts, 0, 0, QStringLiteral("Boing"), kDoneFolder);
    }
    rebuildList();
    // Relies on the new person being the last in b->people; this is an index, and the row may be
    // anywhere in the list. The selection is silent, so showSelection must follow to make the
    // person current.
    selectPersonRow(b->count() - 1);
    showSelection();
}

// Writes the book and the groups together, because deleting a person changes both. Each save call
// stands before `&& ok`, so a failed book does not stop the groups from being written. A missing
// store counts as no failure.
bool AddressBookDialog::saveStores() {
    const QString& program = m_context.programFolder;
    const QString& account = m_context.accountFolder;
    bool ok = true;
    if (AddressBook* b = book())
        ok = AddressBook_Save(*b, program, account) != 0 && ok;
    if (GroupList* groups = m_context.groups)
        ok = Groups_Save(*groups, program, account) != 0 && ok;
    return ok;
}

void AddressBookDialog::cmdOK_Click() {
    // The picking mode returns the selected people in m_chosen and their number as the result, and
    // writes nothing.
    if (m_mode == Mode::AddPeople) {
        m_chosen = m_list->selectedItemData();
        m_result = int(m_chosen.size());
        accept();
        return;
    }
    if (rowCount() > 0) {
        if (!mayLeavePerson())
            return;
        storeFields();
    }
    saveStores();
    // In the editing mode -1 means that no email is to be started; an index from 0 up comes from
    // endWithEmail.
    m_result = -1;
    accept();
}

// Nothing is rolled back here. The changes made in memory disappear when runAddressBookDialog
// loads the files again.
void AddressBookDialog::cmdCancel_Click() {
    m_result = m_mode == Mode::AddressBook ? -1 : 0;
    m_chosen.clear();
    reject();
}

// Stores and saves before the address is looked at, so the edits are on disk even if endWithEmail
// then keeps the dialog open.
void AddressBookDialog::cmdEmail_Click() {
    if (m_mode != Mode::AddressBook)
        return;
    if (rowCount() > 0) {
        if (!mayLeavePerson())
            return;
        storeFields();
    }
    saveStores();
    endWithEmail();
}

// Closes the dialog with the current person's index as the result, which tells the caller whom to
// write to. An empty address is refused; a doubtful one is put to the user.
void AddressBookDialog::endWithEmail() {
    AddressBook* b = book();
    if (!b || m_current < 0 || m_current >= b->count())
        return;
    const QString address = b->people[std::size_t(m_current)].emailAddress;
    if (address.isEmpty()) {
        platform::ui::msgBox(QStringLiteral("You haven't entered an email address for this person!"),
                             platform::vbOKOnly | platform::vbInformation, boxTitle(), 0, this);
        return;
    }
    if (!(address.contains(u'@') && address.size() >= 5) &&
        platform::ui::msgBox(QStringLiteral("The email address appears to be invalid. Are you sure you\nwant to "
                                            "send an email to this address?"),
                             platform::vbYesNo | platform::vbInformation, boxTitle(), 0, this) != platform::vbYes)
        return;
    m_result = m_current;
    accept();
}

// Asks, removes the person from the groups and then from the book, and selects a neighbour. All of
// it happens in memory until a save.
void AddressBookDialog::cmdDelete_Click() {
    AddressBook* b = book();
    if (m_mode != Mode::AddressBook || !b || m_current < 0 || m_current >= b->count())
        return;
    const Person& person = b->people[std::size_t(m_current)];
    GroupList* groups = m_context.groups;
    const int memberships = groups ? Groups_CountMemberships(*groups, person.id) : 0;
    QString question;
    if (memberships == 0)
        question = QStringLiteral("Are you sure you want to delete '%1' ?").arg(person.name);
    else if (memberships == 1)
        question = QStringLiteral("%1 is a member of a group. If you delete this\nperson they will also be removed "
                                  "from that group.\n\nAre you sure you want to delete %1?")
                       .arg(person.name);
    else
        question = QStringLiteral("%1 is a member of %2 groups. If you delete this\nperson they will also be removed "
                                  "from those groups.\n\nAre you sure you want to delete %1?")
                       .arg(person.name)
                       .arg(memberships);
    if (platform::ui::msgBox(question, platform::vbYesNo | platform::vbQuestion, boxTitle(), 0, this) !=
        platform::vbYes)
        return;
    // Memberships are removed while `person` still refers to a live entry, since its id is read
    // from the book. Each group is visited because the count does not say which ones are
    // concerned.
    if (memberships > 0)
        for (int g = 0; g < Groups_GetCount(*groups); ++g)
            Groups_RemoveMember(*groups, g, person.id);
    // Looked up before the deletion; afterwards the index no longer stands for this person.
    const int deletedRow = m_list->rowOfItemData(m_current);
    AddressBook_DeletePerson(*b, m_current);
    // Clears the current person so that nothing typed for the deleted one can be stored under an
    // index that may now be someone else's.
    m_current = -1;
    rebuildList();
    if (rowCount() > 0) {
        // The row that moved up takes the selection. Deleting row 1 of 5 selects the new row 1;
        // deleting row 4, the last, selects row 3.
        const int row = deletedRow >= 0 && deletedRow < rowCount() ? deletedRow : rowCount() - 1;
        m_updating = true;
        m_list->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
        m_updating = false;
        showSelection();
    } else {
        // The last person is gone: the details are switched off and the repaint removes the
        // picture and folder name.
        enableDetails(false);
        m_current = -1;
        m_client->update();
    }
}

void AddressBookDialog::cmdIcon_Click() {
    if (m_mode != Mode::AddressBook || m_current < 0)
        return;
    // Only a return of 1 updates the row; the picture is read from the book after the picker has
    // run.
    if (m_context.pickIcon && m_context.pickIcon(m_current, typedName(), this) == 1) {
        // The row shows the person's picture too.
        const Person& person = book()->people[std::size_t(m_current)];
        m_list->setPicture(m_list->rowOfItemData(m_current), person.pictureColumn, person.pictureRow);
    }
    m_client->update();
}

void AddressBookDialog::cmdSound_Click() {
    if (m_mode != Mode::AddressBook || m_current < 0)
        return;
    if (m_context.pickSound)
        m_context.pickSound(m_current, typedName(), this);
    // Only the sound changed: what is typed in the edits stays.
    showSound();
    m_client->update();
}

void AddressBookDialog::cmdDismissTo_Click() {
    if (m_mode != Mode::AddressBook || m_current < 0)
        return;
    // The repaint below reads the folder from the book again, so the tab shows a new choice at
    // once.
    if (m_context.pickDismissFolder)
        m_context.pickDismissFolder(m_current, typedName(), this);
    m_client->update();
}

void AddressBookDialog::cmdImport_Click() {
    if (m_mode != Mode::AddressBook)
        return;
    if (m_context.import)
        m_context.import(this);
    // The list is built anew whatever the import reported. If a person was being edited, the row
    // is chosen again by index and the typed text stays.
    rebuildList();
    AddressBook* b = book();
    if (m_current >= 0) {
        selectPersonRow(m_current);
    } else if (b && b->count() > 0) {
        // People came into an empty book: they can be edited at once.
        m_updating = true;
        m_list->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
        m_updating = false;
        enableDetails(true);
        showSelection();
    }
}

// Makes the painted picture, the sound area and the tab act like the three buttons beneath them.
// Nothing happens in the picking mode or without a current person.
void AddressBookDialog::clientPressed(QPoint point) {
    if (m_mode != Mode::AddressBook || m_current < 0)
        return;
    if (kPictureArea.contains(point))
        cmdIcon_Click();
    else if (kSoundArea.contains(point))
        cmdSound_Click();
    else if (kDismissArea.contains(point))
        cmdDismissTo_Click();
}

// Draws straight from the book, so a changed picture or folder needs just an update() of the
// client area. Without a current person only the line under the menu is drawn.
void AddressBookDialog::paintClient(QWidget* target) {
    QPainter painter(target);
    painter.setPen(QColor(Qt::black));
    painter.drawLine(0, 0, target->width() - 1, 0);
    AddressBook* b = book();
    if (!b || b->count() == 0 || m_current < 0 || m_current >= b->count())
        return;
    const Person& person = b->people[std::size_t(m_current)];
    // Graphics may be absent, and either image may be null; the part concerned is then left out
    // and the rest is still drawn.
    if (const PaneGraphics* graphics = m_context.graphics) {
        if (!graphics->pictures.isNull())
            painter.drawImage(kPictureArea.topLeft(), graphics->pictures,
                              PeopleList_PictureRect(person.pictureColumn, person.pictureRow, false));
        // The source rectangle has the 57 by 23 size of kDismissArea, so the tab is drawn
        // unscaled.
        if (!graphics->tabs.isNull())
            Graphics_DrawMasked(painter, kDismissArea, graphics->tabs, QRect(62, 1, 57, 23), 24);
    }
    if (const FolderList* folders = m_context.folders; folders && m_context.fonts) {
        const QString name = leadingCharacters(Folders_GetNameById(*folders, person.dismissFolderId), kDismissChars);
        painter.setFont(m_context.fonts->paneText);
        painter.setPen(QColor(Qt::black));
        // The text box runs from x 391 to 471, centred on 431, the middle of the tab. It is wider
        // than the tab, so six wide letters have room.
        painter.drawText(QRect(431 - 40, 96, 80, 20), Qt::AlignHCenter | Qt::AlignTop, name);
    }
}

// ---- entry points ----

AddressBookDialog::Context addressBookContext(MainWindow& window) {
    // Gathers what the dialog needs from the window, so that the dialog itself doesn't deal with
    // MainWindow. The pointers are borrowed and the callbacks hold a reference to the window, so
    // the context must not outlive it.
    AddressBookDialog::Context context;
    MailClient& client = window.client();
    context.book = client.addressBook();
    context.groups = client.groups();
    context.folders = client.folders();
    context.programFolder = window.programFolder();
    context.accountFolder = client.userSettings().accountFolder;
    context.graphics = window.graphics();
    context.fonts = &window.fonts();
    const QString caption = window.windowTitle();
    context.boxTitle = caption.isEmpty() ? QString::fromLatin1(MainWindow::kCaption) : caption;
    // The callbacks take the name before the owner, while the picker functions take the owner
    // first; the lambdas swap them.
    context.pickIcon = [&window](int person, const QString& name, QWidget* owner) {
        return IconPicker_Run(window, person, owner, name);
    };
    context.pickSound = [&window](int person, const QString& name, QWidget* owner) {
        return SoundPicker_Run(window, person, owner, name);
    };
    context.pickDismissFolder = [&window](int person, const QString& name, QWidget* owner) {
        return DismissTo_Run(window, person, owner, name);
    };
    context.import = [&window](QWidget* owner) { return runImportDialog(window, owner); };
    return context;
}

namespace {

// The icons take the people's pictures and names anew (there are none before a folder is open).
void refreshSenderIcons(MainWindow& window) {
    MailboxView& view = window.client().mailboxView();
    if (view.current && view.hooks)
        Mailbox_RefreshSenderIcons(view);
}

} // namespace

// `parameter` is the index of the person to open on. The result is the index of the person to
// write to, or -1.
int runAddressBookDialog(MainWindow& window, int parameter) {
    int result = -1;
    {
        // The inner block destroys the dialog before the stores are loaded again, because it holds
        // pointers to the book and the groups.
        AddressBookDialog dialog(addressBookContext(window), AddressBookDialog::Mode::AddressBook, parameter, &window);
        dialog.exec();
        result = dialog.resultValue();
    }
    // What the dialog did not write is dropped: the book and the groups come from their files again.
    const QString account = window.client().userSettings().accountFolder;
    // Pointers and references into the old book taken before this call should not be used after
    // it. A result index still fits, since cmdEmail_Click saved the book before returning it.
    window.client().loadStore(AccountStore::AddressBook, account);
    window.client().loadStore(AccountStore::Groups, account);
    refreshSenderIcons(window);
    return result;
}

// Returns the indexes of the chosen people, or an empty list after Cancel. This mode edits no
// person, so the stores are not loaded again.
QList<int> runAddPeopleDialog(MainWindow& window) {
    AddressBookDialog dialog(addressBookContext(window), AddressBookDialog::Mode::AddPeople, -1, &window);
    dialog.exec();
    return dialog.resultValue() > 0 ? dialog.chosen() : QList<int>();
}

// Opens the address book for someone in the shown email: index -1 is the sender, 0 and up a
// recipient. One command adds that person first, the other looks them up by address. Returns true
// when the user went on to write an email.
bool AddressBook_ShowPerson(MainWindow& window, int command, int index) {
    AddressBook* b = window.client().addressBook();
    const Email* email = window.client().shownEmail();
    if (!b || !email || (command != kCommandAddPerson && command != kCommandEditPerson))
        return false;
    // Checked before the recipient list is indexed below.
    if (index < -1 || index >= email->recipients.size())
        return false;
    const QString name = index == -1 ? email->senderName : email->recipients[index].name;
    const QString address = index == -1 ? email->senderAddress : email->recipients[index].address;

    int person = -1;
    if (command == kCommandEditPerson) {
        person = AddressBook_FindByAddress(b, address);
    } else {
        PersonTexts texts;
        texts.name = name;
        texts.emailAddress = address;
        int column = 0;
        int row = 0;
        QString sound = QStringLiteral("Boing");
        int folder = kDoneFolder;
        // A sender being added keeps the defaults above; the lookup is for recipients alone.
        if (index >= 0) {
            // A recipient takes the sender's picture, sound and folder when the book knows the sender.
            const int senderPerson = AddressBook_FindByAddress(b, email->senderAddress);
            if (senderPerson >= 0) {
                const Person& s = b->people[std::size_t(senderPerson)];
                column = s.pictureColumn;
                row = s.pictureRow;
                sound = s.sound;
                folder = s.dismissFolderId;
            }
        }
        // The person is added in memory, not on disk. If the dialog is left without a save, the
        // reload drops the entry again.
        AddressBook_AddPerson(*b, texts, column, row, sound, folder);
        person = b->count() - 1;
    }

    const int result = runAddressBookDialog(window, person);
    if (result >= 0) {
        MailboxView& view = window.client().mailboxView();
        // The view gets the window's present size before the new email is composed in it.
        view.clientWidth = window.clientWidth();
        view.clientHeight = window.clientHeight();
        Undos_Clear(window.undos());
        Mailbox_ComposeEmail(view, window.client().groups(), kCommandAddressBook, result, QString());
    }
    // Done whether or not an email was started, as names and pictures may have changed in the
    // dialog, and composing may have changed the mailbox since the refresh inside
    // runAddressBookDialog.
    refreshSenderIcons(window);
    window.onPaintIconField(0);
    window.onPaintEmailPane(10);
    return result >= 0;
}

} // namespace lumora
