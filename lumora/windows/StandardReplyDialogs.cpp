/*
 * Runs two modal dialogs: one edits an account's standard replies and can pick one to insert, the
 * other imports people into the address book from files. The reply dialog works directly on the
 * client's own list, with m_current naming the reply whose name and text the edits hold. Typed
 * changes reach the list when OK, New or a change of row commits them, after which the edits are
 * reloaded. Code that rebuilds the list or moves its selection raises m_quiet, so that the
 * selection handler answers only the user. The import dialog collects two optional paths, imports
 * from each one given and then saves the book.
 */
#include "lumora/windows/StandardReplyDialogs.h"

#include "lumora/engine/AddressBook.h"
#include "lumora/engine/AddressBookImport.h"
#include "lumora/engine/MessageSink.h"
#include "lumora/windows/Dialogs.h"
#include "lumora/windows/ListDialogHelpers.h"
#include "lumora/windows/MainWindow.h"

#include "platform/ui/Build.h"
#include "platform/ui/Dialogs.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace lumora {

namespace ui = platform::ui;

namespace {

constexpr int kNameChars = 255;
// Counted after line ends have become CR LF, so each line end uses two of these characters.
constexpr int kTextChars = 4096;
constexpr int kPathChars = 259;

// The edit shows line ends as it lays them out; the reply keeps them as CR LF, as the email's text does.
QString toEditLines(const QString& text) {
    // Only CR LF pairs change here; a lone CR or LF passes through as it is.
    QString out = text;
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return out;
}

// Turns any mix of line ends into CR LF and limits the result to kTextChars. For example "a\nb",
// three characters, becomes the four of "a\r\nb".
QString fromEditLines(const QString& text) {
    // The limit here is twice the final one, because the real cut can only be made once the line
    // ends have their final length. Taking the minimum as qsizetype first keeps the value within
    // int for a text of any size.
    QString out = dialogs::editText(text, int(qMin<qsizetype>(text.size(), kTextChars * 2)));
    // Pairs must shrink to LF before lone CRs are converted; otherwise each CR LF would become two
    // line ends. Once only LF is left, the last replacement cannot double a CR.
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    out.replace(QChar('\r'), QChar('\n'));
    out.replace(QChar('\n'), QStringLiteral("\r\n"));
    // If the 4096th character is the CR of a pair, the cut leaves it without its LF; it is then
    // dropped too, giving 4095 characters.
    out.truncate(kTextChars);
    // A line end is never cut in half.
    if (out.endsWith(QChar('\r')))
        out.chop(1);
    return out;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Insert Standard Reply

StandardReplyDialog::StandardReplyDialog(QWidget* owner, StandardReplyList& replies, const QString& programFolder,
                                         const QString& accountFolder, int insertMode)
    // Opened without an email being written it only edits the replies, as the menu item says.
    : ListDialog(owner, owner, QStringLiteral("StandardReply"),
                 insertMode == 1 ? QStringLiteral("Insert Standard Reply") : QStringLiteral("Edit Standard Replies")),
      m_replies(replies), m_programFolder(programFolder), m_accountFolder(accountFolder), m_insert(insertMode == 1) {
    m_list = ui::make<QListWidget>(nullptr, QStringLiteral("list1053"));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_name = ui::make<QLineEdit>(nullptr, QStringLiteral("edit1052"));
    m_name->setMaxLength(kNameChars);
    m_text = ui::make<QPlainTextEdit>(nullptr, QStringLiteral("edit1051"));
    m_text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_new = makeButton(QStringLiteral("cmdNew"), QStringLiteral("New..."));
    m_delete = makeButton(QStringLiteral("cmdDelete"), QStringLiteral("Delete..."));
    auto* replyBox = ui::make<QGroupBox>(nullptr, QString(), QStringLiteral("Reply"));
    auto* replyLayout = new QVBoxLayout(replyBox);
    replyLayout->addWidget(m_text);
    auto* details = new QVBoxLayout;
    details->addWidget(replyBox);
    layOutEditor(m_list, {m_new, m_delete}, QStringLiteral("Reply name"), m_name, details,
                 m_insert ? QStringLiteral("Insert") : QStringLiteral("OK"), QSize(600, 340));

    connect(m_ok, &QPushButton::clicked, this, &StandardReplyDialog::cmdOK_Click);
    connect(m_cancel, &QPushButton::clicked, this, &StandardReplyDialog::cmdCancel_Click);
    connect(m_new, &QPushButton::clicked, this, &StandardReplyDialog::cmdNew_Click);
    connect(m_delete, &QPushButton::clicked, this, &StandardReplyDialog::cmdDelete_Click);
    connect(m_list, &QListWidget::itemSelectionChanged, this, &StandardReplyDialog::lstReplies_Change);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &StandardReplyDialog::lstReplies_DblClick);
    // The list shows the name as it is typed; the reply takes it when it is committed.
    connect(m_name, &QLineEdit::textEdited, this, [this] {
        // textEdited is sent for the user's typing only, so the setText in showReply does not come
        // through here. The item is found by its reply index, and with m_current at -1 there is no
        // reply to relabel.
        if (QListWidgetItem* item = m_list->item(dialogs::rowOfData(m_list, m_current)))
            item->setText(dialogs::editText(m_name, kNameChars));
    });

    // The signals are already connected, but buildList selects row 0 quietly, so the first reply
    // has to be loaded by the explicit showReply below.
    buildList();
    const bool any = m_replies.count() > 0;
    enableDetails(any);
    if (any)
        showReply();
}

// Returns -1 as well when the client has no reply list, and after OK on an empty list, so a caller
// can treat any negative value as nothing to insert.
int StandardReplyDialog::run(MainWindow& window, int insertMode) {
    MailClient& mail = window.client();
    if (!mail.standardReplies())
        return -1;
    StandardReplyDialog dialog(&window, *mail.standardReplies(), window.programFolder(),
                               mail.userSettings().accountFolder, insertMode);
    dialog.exec();
    return dialog.result();
}

QString StandardReplyDialog::editedText() const {
    return fromEditLines(m_text->toPlainText());
}

// Rebuilds the rows from m_replies and selects the first one. It leaves m_current and the edits
// alone, so callers must select the row they want and call showReply afterwards.
void StandardReplyDialog::buildList() {
    // A counter rather than a flag, so quiet sections may nest; clear and setCurrentRow would
    // otherwise reach lstReplies_Change halfway through the rebuild.
    ++m_quiet;
    m_list->clear();
    for (int i = 0; i < m_replies.count(); ++i) {
        // Passing the list as parent both appends the item and gives the list ownership of it.
        auto* item = new QListWidgetItem(m_replies.items[std::size_t(i)].name, m_list);
        // The reply's index travels with the item; the other methods go from row to reply and back
        // through it.
        item->setData(Qt::UserRole, i);
    }
    if (m_list->count() > 0)
        m_list->setCurrentRow(0);
    --m_quiet;
}

void StandardReplyDialog::selectRow(int replyIndex) {
    const int row = dialogs::rowOfData(m_list, replyIndex);
    if (row < 0)
        return;
    ++m_quiet;
    m_list->setCurrentRow(row);
    --m_quiet;
}

// Makes the selected row's reply the current one and loads it into the edits, overwriting what
// they held. Anything typed must therefore be committed first. Without a valid row m_current
// becomes -1 and the edits keep their content.
void StandardReplyDialog::showReply() {
    m_current = dialogs::dataOfRow(m_list, m_list->currentRow());
    if (!m_replies.validIndex(m_current)) {
        m_current = -1;
        return;
    }
    const StandardReply& reply = m_replies.items[std::size_t(m_current)];
    m_name->setText(reply.name);
    m_text->setPlainText(toEditLines(reply.text));
}

// Switches between having replies and having none. New is left out because it is the way out of an
// empty list.
void StandardReplyDialog::enableDetails(bool enable) {
    for (QWidget* w : std::initializer_list<QWidget*>{m_list, m_name, m_text, m_delete})
        w->setEnabled(enable);
    // With no replies there is nothing to insert, but when editing, OK must still work so that
    // deleting the last reply can be saved.
    m_ok->setEnabled(enable || !m_insert);
    if (!enable) {
        m_current = -1;
        m_name->clear();
        m_text->clear();
    }
}

// Writes the edits back to the current reply in memory only; saving to file is left to the caller.
// Does nothing when no reply is current.
void StandardReplyDialog::commitReply() {
    if (m_list->count() == 0 || !m_replies.validIndex(m_current))
        return;
    const QString name = dialogs::editText(m_name, kNameChars);
    if (name != m_replies.items[std::size_t(m_current)].name)
        StandardReplies_Rename(m_replies, m_current, name);
    StandardReplies_SetText(m_replies, m_current, editedText());
}

void StandardReplyDialog::cmdOK_Click() {
    if (m_insert && !m_replies.validIndex(m_current))
        return;
    commitReply();
    // A file that could not be written keeps the dialog open: its box has said so.
    if (!StandardReplies_Save(m_replies, m_programFolder, m_accountFolder))
        return;
    // Set only after a successful save, so a failed attempt leaves the result at -1.
    m_result = m_current;
    done(QDialog::Accepted);
}

void StandardReplyDialog::cmdCancel_Click() {
    m_result = -1;
    done(QDialog::Rejected);
}

void StandardReplyDialog::lstReplies_DblClick() {
    // The first click of the pair has already made the row current, so this accepts the reply that
    // was clicked. When only editing, a double click does nothing more.
    if (m_insert)
        cmdOK_Click();
}

void StandardReplyDialog::cmdNew_Click() {
    // Must come first: showReply below replaces the edits' content, and a name just typed has to
    // count as taken in the search for a free one.
    commitReply();
    enableDetails(true);
    QString name = QStringLiteral("A new reply");
    // Tries numbers from 2 until a name is free. With "A new reply" and "A new reply (2)" present,
    // the third attempt gives "A new reply (3)". The comparison is exact, including case.
    for (int n = 2;; ++n) {
        const bool taken = std::any_of(m_replies.items.begin(), m_replies.items.end(),
                                       [&](const StandardReply& r) { return r.name == name; });
        if (!taken)
            break;
        name = QStringLiteral("A new reply (%1)").arg(n);
    }
    StandardReplies_Add(m_replies, name);
    buildList();
    // Takes the new reply to be the last in the list.
    selectRow(m_replies.count() - 1);
    showReply();
}

void StandardReplyDialog::cmdDelete_Click() {
    if (!m_replies.validIndex(m_current))
        return;
    // Any answer other than 6 leaves the reply in place.
    if (showMessage(parentWidget() ? parentWidget()->windowTitle() : QString(),
                    QStringLiteral("Are you sure you want to delete the reply '%1' ?")
                        .arg(m_replies.items[std::size_t(m_current)].name),
                    MessageIcon::Question, 4) != 6)
        return;
    // Read before buildList, which moves the selection back to row 0.
    const int row = m_list->currentRow();
    StandardReplies_Delete(m_replies, m_current);
    buildList();
    if (m_list->count() == 0) {
        enableDetails(false);
        return;
    }
    ++m_quiet;
    // Keeps the same row, which now shows the following reply, or the new last row if the last was
    // deleted. Deleting row 4 of five gives min(4, 3) = 3; deleting row 1 stays on 1.
    m_list->setCurrentRow(std::min(row, m_list->count() - 1));
    --m_quiet;
    showReply();
}

// Runs after the selection has moved, while m_current and the edits still belong to the reply
// being left. That reply is stored first, then showReply loads the newly selected one.
void StandardReplyDialog::lstReplies_Change() {
    if (m_quiet || m_list->count() == 0)
        return;
    // Kept as a reply index because the rebuild after a rename selects row 0; selectRow then
    // brings the user's choice back.
    const int clicked = dialogs::dataOfRow(m_list, m_list->currentRow());
    if (m_replies.validIndex(m_current)) {
        StandardReplies_SetText(m_replies, m_current, editedText());
        const QString name = dialogs::editText(m_name, kNameChars);
        if (name != m_replies.items[std::size_t(m_current)].name) {
            StandardReplies_Rename(m_replies, m_current, name);
            buildList();
            selectRow(clicked);
            // Only a rename is written to file at once; a change to the text alone stays in memory
            // until a later save.
            StandardReplies_Save(m_replies, m_programFolder, m_accountFolder);
        }
    }
    showReply();
}

// ---------------------------------------------------------------------------------------------------------
// Import

ImportDialog::ImportDialog(MainWindow& window, QWidget* owner)
    : CentredDialog(owner ? owner : &window, &window), m_window(window), m_book(*window.client().addressBook()) {
    setObjectName(QStringLiteral("Import"));
    setWindowTitle(QStringLiteral("Import"));
    setModal(true);

    m_outlook = new QLineEdit;
    m_outlook->setObjectName(QStringLiteral("edit1079"));
    m_outlook->setMaxLength(kPathChars);
    m_eudora = new QLineEdit;
    m_eudora->setObjectName(QStringLiteral("edit1081"));
    m_eudora->setMaxLength(kPathChars);
    auto* browseOutlook = new QPushButton(QStringLiteral("Browse..."));
    browseOutlook->setObjectName(QStringLiteral("cmdBrowse1078"));
    auto* browseEudora = new QPushButton(QStringLiteral("Browse..."));
    browseEudora->setObjectName(QStringLiteral("cmdBrowse1080"));
    m_ok = new QPushButton(QStringLiteral("OK"));
    m_ok->setObjectName(QStringLiteral("cmdOK"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Cancel"));
    m_cancel->setObjectName(QStringLiteral("cmdCancel"));

    // The widgets are created without parents; Qt hands them to the box, and the box to the
    // dialog, as the layouts take them.
    auto group = [](const QString& title, const QString& explanation, QLineEdit* edit, QPushButton* browse) {
        auto* box = new QGroupBox(title);
        auto* text = new QLabel(explanation);
        text->setWordWrap(true);
        auto* row = new QHBoxLayout;
        row->addWidget(edit, 1);
        row->addWidget(browse);
        auto* layout = new QVBoxLayout(box);
        layout->addWidget(text);
        layout->addLayout(row);
        return box;
    };
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group(QStringLiteral("Outlook Address Book"),
                            QStringLiteral("Run Outlook and select \"File | Export | Address Book...\" and save your "
                                           "address book as a .csv file. Then use this Browse button to find this .csv "
                                           "file and load it into Lumora."),
                            m_outlook, browseOutlook));
    layout->addWidget(group(QStringLiteral("Eudora Address Book"),
                            QStringLiteral("Click on the Browse file and find the file NNdbase.txt. By default this "
                                           "file is in C:\\Program Files\\Qualcomm\\Eudora"),
                            m_eudora, browseEudora));
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(m_ok);
    bottom->addWidget(m_cancel);
    layout->addLayout(bottom);
    setMinimumWidth(460);

    connect(browseOutlook, &QPushButton::clicked, this, &ImportDialog::cmdBrowseOutlook_Click);
    connect(browseEudora, &QPushButton::clicked, this, &ImportDialog::cmdBrowseEudora_Click);
    connect(m_ok, &QPushButton::clicked, this, &ImportDialog::cmdOK_Click);
    connect(m_cancel, &QPushButton::clicked, this, &ImportDialog::cmdCancel_Click);
}

int ImportDialog::run(MainWindow& window, QWidget* owner) {
    // The constructor dereferences the address book, so this test has to come before the dialog is
    // made.
    if (!window.client().addressBook())
        return 0;
    ImportDialog dialog(window, owner);
    return dialog.exec() == QDialog::Accepted ? 1 : 0;
}

void ImportDialog::browse(QLineEdit* edit, const QString& title) {
    platform::ui::FileDialogOptions options;
    options.title = title;
    options.filter = QStringLiteral("All Files(*.*)|*.*");
    options.flags = platform::ui::fdFileMustExist | platform::ui::fdPathMustExist;
    options.parent = this;
    const platform::ui::FileDialogResult chosen = platform::ui::showOpen(options);
    // Cancelling empties the edit even if it held a path, and cmdOK_Click then skips that import.
    edit->setText(chosen.cancelled ? QString() : chosen.path);
}

void ImportDialog::cmdBrowseOutlook_Click() {
    browse(m_outlook, QStringLiteral("Browse for Outlook address book"));
}

void ImportDialog::cmdBrowseEudora_Click() {
    browse(m_eudora, QStringLiteral("Browse for Eudora address book"));
}

void ImportDialog::report(int added) {
    QString text;
    if (added == 0)
        text = QStringLiteral("No entries were found to add to your address book");
    else if (added == 1)
        text = QStringLiteral("1 entry was added to your address book");
    else
        text = QStringLiteral("%1 entries were added to your address book").arg(added);
    showMessage(m_window.windowTitle(), text, MessageIcon::Information);
}

// The two imports are independent, and each reports its own count, so two paths give two messages.
// The book is saved once after both, even if both edits were empty.
void ImportDialog::cmdOK_Click() {
    const QString outlook = dialogs::editText(m_outlook, kPathChars);
    const QString eudora = dialogs::editText(m_eudora, kPathChars);
    if (!outlook.isEmpty())
        report(AddressBook_ImportOutlook(m_book, outlook));
    if (!eudora.isEmpty())
        report(AddressBook_ImportEudora(m_book, eudora));
    AddressBook_Save(m_book, m_window.programFolder(), m_window.client().userSettings().accountFolder);
    done(QDialog::Accepted);
}

void ImportDialog::cmdCancel_Click() {
    done(QDialog::Rejected);
}

// A parameter of 1 opens the dialog for inserting; any other value opens it for editing.
int runStandardReplyDialog(MainWindow& window, int parameter) {
    return StandardReplyDialog::run(window, parameter);
}

int runImportDialog(MainWindow& window, QWidget* owner) {
    return ImportDialog::run(window, owner);
}

} // namespace lumora
