/*
 * Edits a folder of keyword files, one per master keyword: the list on the left picks the file,
 * the text box holds its keywords, and the toolbar acts on both. m_sMasterKeyword names the
 * keyword whose text is in the box, and m_bChanged tells that this text has unsaved edits. Code
 * that puts another text into the box has to settle the old one first and then set both members
 * anew. Files hold CR LF and one separator style, while the box holds bare line feeds, so text is
 * converted on the way in and out.
 */
#include "vl/tools/frmKeywordLibrary.h"

#include "platform/Conversion.h"
#include "platform/MessageBox.h"
#include "platform/RuntimeError.h"
#include "platform/ui/Build.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Help.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Toolbar.h"
#include "vl/foundation/clsFileController.h"
#include "vl/foundation/clsLanguage.h"
#include "vl/foundation/modCommonWindows.h"
#include "vl/foundation/modLog.h"
#include "vl/tools/frmKeywordBuilder.h"
#include "vl/tools/modKeywordBuilder.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QStyle>

#include <exception>

namespace vl {

using namespace platform::ui;
using platform::describe;

namespace {

constexpr int kHelpTopic = 350;
const QString kSection = QStringLiteral("frmKeywordLibrary");

} // namespace

frmKeywordLibrary::frmKeywordLibrary(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("frmKeywordLibrary"));
    setWindowTitle(QStringLiteral("Keyword Library"));
    // The window is still hidden, so Qt delivers the resize event later, when the controls that
    // Resize() moves have been created.
    resize(twipsToPixels(8370), twipsToPixels(7020));

    m_images = new ToolbarImages(this);
    QStyle* style = QApplication::style();
    // Stores a standard icon under a name. The names must match the keys in the button table
    // below, where one key picks the picture and also identifies the button in the click handler.
    const auto image = [&](const char* key, QStyle::StandardPixmap pixmap) {
        m_images->add(QLatin1String(key), style->standardIcon(pixmap).pixmap(24, 24));
    };
    image("KeywordBuilder", QStyle::SP_FileDialogContentsView);
    image("New", QStyle::SP_FileIcon);
    image("Save", QStyle::SP_DialogSaveButton);
    image("Delete", QStyle::SP_TrashIcon);
    image("Copy", QStyle::SP_FileDialogDetailedView);
    image("Help", QStyle::SP_DialogHelpButton);
    image("Close", QStyle::SP_DialogCloseButton);
    tlbKeywordLibrary = make<Toolbar>(this, QStringLiteral("tlbKeywordLibrary"));
    tlbKeywordLibrary->setImageList(m_images);
    const struct {
        const char* caption;
        const char* key;
        const char* tip;
    } buttons[] = {
        {"KW Builder", "KeywordBuilder", "Open Keyword Builder to get more relevant keywords"},
        {"New", "New", "Add a new master keyword"},
        {"Save", "Save", "Save keywords"},
        {"Delete", "Delete", "Delete master keywords"},
        {"Copy", "Copy", "Copy selected keywords to clipboard"},
        {"Help", "Help", "Help for Keyword Library"},
        {"Close", "Close", "Exit Keyword Library"},
    };
    for (const auto& b : buttons)
        tlbKeywordLibrary->addButton(QString::fromLatin1(b.key), QString::fromLatin1(b.caption),
                                     QString::fromLatin1(b.tip), QString::fromLatin1(b.key));

    lblMastKeyword = make<QLabel>(this, QStringLiteral("lblMastKeyword"), QStringLiteral("Master Keyword List:"));
    cmdHelp = button(this, QStringLiteral("cmdHelp"), QStringLiteral("Help"));
    lvwMasterKeyword = make<ListView>(this, QStringLiteral("lvwMasterKeyword"));
    picSpliter = make<QWidget>(this, QStringLiteral("picSpliter"));
    picSpliter->setCursor(Qt::SizeHorCursor);
    picSpliter->setAutoFillBackground(true);
    setColour(picSpliter, QPalette::Window, palette().color(QPalette::Button));
    // The splitter is a plain widget without behaviour of its own; eventFilter does the dragging.
    picSpliter->installEventFilter(this);
    lblKeywordCollection =
        make<QLabel>(this, QStringLiteral("lblKeywordCollection"), QStringLiteral("Relevant Keyword Collections:"));
    txtKeywords = make<QPlainTextEdit>(this, QStringLiteral("txtKeywords"));
    txtKeywords->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    optSeparete[0] = make<QRadioButton>(this, QStringLiteral("optSeparete"), QStringLiteral("One keyword per line"), 0);
    optSeparete[1] = make<QRadioButton>(this, QStringLiteral("optSeparete"), QStringLiteral("Separate by comma"), 1);
    // Checked before the signals are connected. Files are saved with separator option 0, so this
    // is also the state in which a text is loaded.
    optSeparete[0]->setChecked(true);
    cmdHelp->lower(); // lies under the list

    connect(tlbKeywordLibrary, &Toolbar::buttonClick, this,
            [this](const QString& key) { tlbKeywordLibrary_ButtonClick(key); });
    connect(lvwMasterKeyword, &ListView::itemClick, this, [this](ListItem* row) { lvwMasterKeyword_ItemClick(row); });
    // textChanged also fires when code sets the text. m_bLoading tells a load from an edit, so
    // that a freshly loaded file does not count as changed.
    connect(txtKeywords, &QPlainTextEdit::textChanged, this, [this] {
        if (m_bLoading)
            return;
        m_bChanged = true;
        UpdateToolbar();
    });
    // Uses clicked and not toggled, so the setChecked call during a load does not rewrite the
    // text.
    for (int i = 0; i < 2; ++i)
        connect(optSeparete[i], &QRadioButton::clicked, this, [this, i] { optSeparete_Click(i); });
    connect(cmdHelp, &QPushButton::clicked, this, [] {
        if (CheckHelpFile())
            Help::showTopic(kHelpTopic);
    });

    // Form_Load
    try {
        // The toolbar needs its height and the splitter a starting place before Resize() can lay
        // out the rest, and the column takes its width from the list that Resize() has just sized.
        placeAt(tlbKeywordLibrary, 0, 0);
        tlbKeywordLibrary->resize(width(), tlbKeywordLibrary->sizeHint().height());
        place(picSpliter, twWidth(this) / 2, 0, 50, 100);
        Resize();
        lvwMasterKeyword->columnHeaders().add(QStringLiteral("MasterKeywords"), QStringLiteral("Master Keywords"),
                                              twWidth(lvwMasterKeyword) - 350);
        lvwMasterKeyword->setSortKey(0);
        lvwMasterKeyword->setSortOrder(ListView::SortOrder::Ascending);
        lvwMasterKeyword->setSorted(true);
        // Creates the folder if it is missing; an existing one is left as it is. The empty key in
        // the next call selects the first master keyword.
        QDir().mkpath(modKeywordBuilder::LibraryFolder()); // CreateLibraryFolder
        LoadMasterKeywords(QString());
        g_oLanguage().LoadRes(this);
        tlbKeywordLibrary->setButtonEnabled(QStringLiteral("KeywordBuilder"), true);
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("frmKeywordLibrary_Form_Load error: ") + describe(e));
    }
    centerForm(this);
}

frmKeywordLibrary::~frmKeywordLibrary() = default;

QString frmKeywordLibrary::message(const QString& key, const QString& english, const QStringList& values) const {
    return g_oLanguage().LoadResMessage(kSection, key, english, values);
}

// Joins the path without checking the name. Callers test IsKeywordFileName before they touch the
// file, and a new caller has to do the same.
QString frmKeywordLibrary::libraryFile(const QString& master) const {
    return modKeywordBuilder::LibraryFolder() + master + QStringLiteral(".dat");
}

// Puts text into the box without marking it as changed. Neither m_bChanged nor the toolbar is
// updated here; that is left to the caller.
void frmKeywordLibrary::setText(const QString& text) {
    m_bLoading = true;
    txtKeywords->setPlainText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    m_bLoading = false;
}

QString frmKeywordLibrary::boxText() const {
    // The text box keeps bare line feeds; the files and the separator options speak CR LF.
    return txtKeywords->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

// Rebuilds the list from the folder and shows the row named by key, or the first row if the key is
// empty or no longer there.
void frmKeywordLibrary::LoadMasterKeywords(const QString& key) {
    lvwMasterKeyword->listItems().clear();
    // With no current keyword, the row click below neither asks about the old text nor takes the
    // row for one already shown, so its file is really read again.
    m_sMasterKeyword.clear();
    const QString folder = modKeywordBuilder::LibraryFolder();
    if (QFileInfo(folder).isDir()) {
        for (const QString& name : modKeywordBuilder::MasterKeywords(folder))
            lvwMasterKeyword->listItems().tryAdd(name, name);
        ListItems& rows = lvwMasterKeyword->listItems();
        if (rows.count() > 0) {
            ListItem* row = key.isEmpty() ? nullptr : rows.find(key);
            if (!row)
                row = rows.item(1);
            lvwMasterKeyword->setSelectedItem(row);
            lvwMasterKeyword_ItemClick(row);
        }
    }
    UpdateToolbar();
}

// Moves the box from one master keyword to another. The old text is settled while m_sMasterKeyword
// still names its owner; then the new file is loaded and the name replaced. Answering No needs no
// code of its own, as the load overwrites the text and clears m_bChanged.
void frmKeywordLibrary::lvwMasterKeyword_ItemClick(ListItem* row) {
    try {
        if (!row)
            return;
        // A click on the keyword already shown must not read its file again, as that would discard
        // the edits in the box.
        if (!m_sMasterKeyword.isEmpty() && row->key() == m_sMasterKeyword)
            return;
        if (!m_sMasterKeyword.isEmpty() && m_bChanged) {
            const QString text =
                message(QStringLiteral("Msg102"),
                        "Do you want to save the changes for keyword: '" + m_sMasterKeyword + "'?", {m_sMasterKeyword});
            // Closed without an answer, the box keeps the changes and the keyword they belong to.
            const int answer = msgBox(text, vbYesNo | vbQuestion | vbCloseKeeps, windowTitle(), 0, this);
            if (answer == vbCancel) {
                // The list has already moved its selection to the clicked row, so it is put back
                // to match the text that stays in the box.
                if (ListItem* current = lvwMasterKeyword->listItems().find(m_sMasterKeyword))
                    lvwMasterKeyword->setSelectedItem(current);
                return;
            }
            if (answer == vbYes)
                SaveKeywords(m_sMasterKeyword);
        }
        LoadRelaventKeywords(row->text());
        m_sMasterKeyword = row->key();
        UpdateToolbar();
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("frmKeywordLibrary_lvwMasterKeyword_ItemClick error: ") + describe(e));
    }
}

// A name that cannot be a file name, or one without a file, gives an empty box. m_bChanged is
// cleared after the text is set, so the box counts as saved.
void frmKeywordLibrary::LoadRelaventKeywords(const QString& master) {
    try {
        const QString path = libraryFile(master);
        if (modKeywordBuilder::IsKeywordFileName(master) && QFileInfo::exists(path)) {
            // The stored form is separator option 0, so the option buttons go back to it whatever
            // was chosen for the previous keyword.
            optSeparete[0]->setChecked(true);
            setText(modKeywordBuilder::ReadLibraryKeywords(path));
        } else {
            setText(QString());
        }
        m_bChanged = false;
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("frmKeywordLibrary_LoadRelaventKeywords error: ") + describe(e));
    }
}

// Stores the text with separator option 0 even if the box shows commas, so a file does not depend
// on the view in use. On an error the log gets an entry and m_bChanged stays set, so the text
// still counts as unsaved.
void frmKeywordLibrary::SaveKeywords(const QString& master) {
    try {
        if (!modKeywordBuilder::IsKeywordFileName(master))
            throw platform::RuntimeError(52);
        clsFileController().saveTextFile(libraryFile(master), modKeywordBuilder::ChangeSeparator(boxText(), 0));
        m_bChanged = false;
        UpdateToolbar();
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("frmKeywordLibrary_SaveKeywords error: ") + describe(e));
    }
}

void frmKeywordLibrary::optSeparete_Click(int index) {
    optSeparete[index]->setChecked(true);
    ChangeSeparator(index);
}

// The text goes to CR LF for the conversion and back to bare line feeds for the box.
void frmKeywordLibrary::ChangeSeparator(int index) {
    // The change marks the text changed (through the text box's change).
    txtKeywords->setPlainText(
        modKeywordBuilder::ChangeSeparator(boxText(), index).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

// Save needs both an edit and a selected row to save it under, Delete needs the row, and Copy goes
// by whether the box holds text. Called after loads and saves, because setText does not trigger
// it.
void frmKeywordLibrary::UpdateToolbar() {
    const bool selected = lvwMasterKeyword->selectedItem() != nullptr;
    tlbKeywordLibrary->setButtonEnabled(QStringLiteral("Save"), m_bChanged && selected);
    tlbKeywordLibrary->setButtonEnabled(QStringLiteral("Delete"), selected);
    tlbKeywordLibrary->setButtonEnabled(QStringLiteral("Copy"), !txtKeywords->toPlainText().isEmpty());
}

// The current text is saved before the name is asked for, without a question, because a new
// keyword empties the box. It is therefore stored even when the input is cancelled.
void frmKeywordLibrary::NewMasterKeyword() {
    if (ListItem* row = lvwMasterKeyword->selectedItem())
        SaveKeywords(row->key());
    const QString name =
        inputBox(message(QStringLiteral("Msg104"), QStringLiteral("Please enter a new master keyword.")), windowTitle(),
                 QString(), this);
    // Covers both a cancelled input and an empty entry.
    if (name.isEmpty())
        return;
    // The name becomes a file name: one that would leave the library folder is refused, and the user
    // told why.
    if (!modKeywordBuilder::IsKeywordFileName(name)) {
        msgBox(message(QStringLiteral("Msg105"),
                       QStringLiteral("'") + name +
                           QStringLiteral("' cannot be a master keyword: its name becomes a file name, so it may not "
                                          "contain .. or any of \\ / : * ? \" < > |, nor be dots only."),
                       {name}),
               vbExclamation, windowTitle(), 0, this);
        return;
    }
    // An existing master keyword is selected rather than emptied.
    ListItem* row = lvwMasterKeyword->listItems().find(name);
    if (row) {
        lvwMasterKeyword->setSelectedItem(row);
        lvwMasterKeyword_ItemClick(row);
        return;
    }
    row = lvwMasterKeyword->listItems().tryAdd(name, name);
    if (!row)
        return;
    lvwMasterKeyword->setSelectedItem(row);
    // Set directly and not through the row click, as there is no file to load yet. SaveKeywords
    // then writes the empty text, which creates the file, clears m_bChanged and updates the
    // toolbar. LoadMasterKeywords takes its names from the folder, so it needs that file.
    m_sMasterKeyword = name;
    setText(QString());
    SaveKeywords(name);
}

void frmKeywordLibrary::tlbKeywordLibrary_ButtonClick(const QString& key) {
    try {
        ListItem* selected = lvwMasterKeyword->selectedItem();
        if (platform::textEquals(key, u"KeywordBuilder")) {
            // exec() runs its own event loop, in which the dialog could be destroyed along with
            // its parent. The guarded pointer is then null, and deleting null does nothing.
            QPointer<frmKeywordBuilder> builder = new frmKeywordBuilder(this);
            if (selected)
                builder->setSelectedKeyword(selected->key());
            builder->exec();
            delete builder.data();
            // The builder can add library files, so the list is read again and the selection asked
            // for anew. The key is passed as a copy, since LoadMasterKeywords clears the rows
            // before it looks the key up.
            ListItem* now = lvwMasterKeyword->selectedItem();
            LoadMasterKeywords(now ? now->key() : QString());
        } else if (platform::textEquals(key, u"Save")) {
            if (selected)
                SaveKeywords(selected->key());
        } else if (platform::textEquals(key, u"Delete")) {
            if (!selected)
                return;
            // A copy of the key, because the row is removed before the name is used for the file.
            const QString master = selected->key();
            const QString text =
                message(QStringLiteral("Msg103"),
                        "Are you sure you want to delete the selected keyword '" + master + "' ?", {master});
            if (msgBox(text, vbYesNo | vbQuestion,
                       message(QStringLiteral("Title101"), QStringLiteral("Delete Keyword")), 0, this) != vbYes)
                return;
            lvwMasterKeyword->listItems().remove(master);
            if (modKeywordBuilder::IsKeywordFileName(master) && QFileInfo::exists(libraryFile(master)))
                QFile::remove(libraryFile(master));
            // Shows whatever row the list has selected after the removal. m_sMasterKeyword is
            // replaced directly: through the row click, unsaved edits of the deleted keyword would
            // bring up the save question, and a Yes would create its file again.
            if (ListItem* next = lvwMasterKeyword->selectedItem()) {
                m_sMasterKeyword = next->key();
                LoadRelaventKeywords(next->text());
            } else {
                m_sMasterKeyword.clear();
                setText(QString());
                m_bChanged = false;
            }
            UpdateToolbar();
        } else if (platform::textEquals(key, u"New")) {
            NewMasterKeyword();
        } else if (platform::textEquals(key, u"Copy")) {
            QApplication::clipboard()->clear();
            // Takes the selected part of the text. Qt separates paragraphs in selectedText with
            // U+2029, which other programs would not read as a line end, so it becomes CR LF.
            QApplication::clipboard()->setText(txtKeywords->textCursor().selectedText().replace(QChar(0x2029), "\r\n"));
        } else if (platform::textEquals(key, u"Help")) {
            cmdHelp->setFocus();
            // Runs the button's own handler, which keeps the check for the help file in one place.
            cmdHelp->click();
        } else if (platform::textEquals(key, u"Close")) {
            // Ends in closeEvent, so unsaved edits are asked about here as well.
            close();
        }
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("frmKeywordLibrary_tlbKeywordLibrary_ButtonClick error: ") + describe(e));
    }
}

// Asks when there are edits and a keyword to save them under; text typed without a master keyword
// has no file to go to.
void frmKeywordLibrary::closeEvent(QCloseEvent* event) {
    if (m_bChanged && !m_sMasterKeyword.isEmpty()) {
        const QString text = message(QStringLiteral("Msg101"),
                                     QStringLiteral("Do you want to save the changes before closing this window?"));
        // Closed without an answer, the box keeps the window and its changes.
        const int answer = msgBox(text, vbYesNo | vbQuestion | vbCloseKeeps, windowTitle(), 0, this);
        if (answer == vbCancel) {
            event->ignore();
            return;
        }
        if (answer == vbYes)
            SaveKeywords(m_sMasterKeyword);
    }
    // Edits the user chose not to save are given up here, so closing again does not repeat the
    // question.
    m_bChanged = false;
    event->accept();
}

// Handles the dragging of the splitter and leaves other events to QWidget. While the button is
// down just the bar moves; the panes follow on release, when Resize() also brings the bar back
// within its limits.
bool frmKeywordLibrary::eventFilter(QObject* watched, QEvent* event) {
    if (watched != picSpliter)
        return QWidget::eventFilter(watched, event);
    // The filter sees every event of the splitter; only the mouse events below use this.
    auto* mouse = dynamic_cast<QMouseEvent*>(event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        setColour(picSpliter, QPalette::Window, palette().color(QPalette::Dark));
        m_bDragging = true;
        m_dragStartX = mouse->position().toPoint().x();
        return true;
    case QEvent::MouseMove:
        // The pointer position is relative to the bar, which moves along, so the difference to the
        // grab point is the step still to go. A bar at 200 grabbed at 2 with the pointer now at 7
        // moves to 205.
        if (m_bDragging)
            picSpliter->move(picSpliter->x() + mouse->position().toPoint().x() - m_dragStartX, picSpliter->y());
        return true;
    case QEvent::MouseButtonRelease:
        m_bDragging = false;
        setColour(picSpliter, QPalette::Window, palette().color(QPalette::Button));
        Resize();
        return true;
    default:
        return QWidget::eventFilter(watched, event);
    }
}

void frmKeywordLibrary::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Resize();
}

// Lays out both panes around the splitter's position, in twips. It also runs before the list has
// its column, so the column is looked up and may be missing.
void frmKeywordLibrary::Resize() {
    try {
        tlbKeywordLibrary->resize(width(), tlbKeywordLibrary->sizeHint().height());
        const int width = twWidth(this);
        const int height = twHeight(this);
        // The bar stays where both sides keep some room.
        const int split = std::clamp(twLeft(picSpliter), 1500, std::max(1500, width - 1500));
        // The 350 twips under the toolbar hold the two headings, and the 800 kept free at the
        // bottom hold the option buttons.
        const int top = twBottom(tlbKeywordLibrary) + 350;
        const int bottom = height - 800;
        // A window too low for the panes keeps the previous layout, so no control gets a zero or
        // negative height.
        if (bottom <= top)
            return;
        place(picSpliter, split, top, 50, bottom - top);
        place(lblMastKeyword, 120, top - 300, split - 170, 255);
        place(lvwMasterKeyword, 120, top, split - 50 - 120, bottom - top);
        place(cmdHelp, 120, top, 900, 375);
        if (ColumnHeader* column = lvwMasterKeyword->columnHeaders().find(QStringLiteral("MasterKeywords")))
            column->setWidth(twWidth(lvwMasterKeyword) - 100);
        place(lblKeywordCollection, split + 70, top - 300, width - split - 180, 255);
        // With a width of 8370 and the bar at 4185, the box starts at 4255, is 4005 wide and ends
        // at 8260, which leaves 110 to the edge.
        place(txtKeywords, split + 70, top, width - split - 180, bottom - top);
        placeAt(optSeparete[0], twLeft(lblMastKeyword), bottom + 50);
        placeAt(optSeparete[1], twRight(optSeparete[0]) + 100, bottom + 50);
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("frmKeywordLibrary_Resize_Error: ") + describe(e));
    }
}

} // namespace vl
