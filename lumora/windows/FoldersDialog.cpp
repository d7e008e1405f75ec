/*
 * Lets the user create, rename and delete mail folders and choose whose dismissed emails go to
 * which of them. The folder list's rows carry indexes into the shared folder array, and m_current
 * says which folder the name box and people lists belong to. Clicks in the folder or people lists,
 * New and OK first commit the typed name through commitName, which also moves the mailbox file and
 * can refuse. Edits go straight into the caller's FolderList and AddressBook, and saveStores
 * writes both. While m_quiet is above zero, the selection handlers ignore changes the dialog makes
 * itself.
 */
#include "lumora/windows/FoldersDialog.h"

#include "lumora/engine/AddressBook.h"
#include "lumora/engine/Folders.h"
#include "lumora/engine/MailboxView.h"
#include "lumora/engine/MessageSink.h"
#include "lumora/windows/Dialogs.h"
#include "lumora/windows/ListDialogHelpers.h"
#include "lumora/windows/MainWindow.h"
#include "lumora/windows/PaneGraphics.h"
#include "lumora/windows/PeopleList.h"

#include "platform/ui/Build.h"

#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace lumora {

namespace ui = platform::ui;

namespace {

// An index into the folder array, not a row: row 0 of the list stands for index 5, so code must go
// through the row's stored data to get from one to the other.
constexpr int kFirstUserFolder = 5;
constexpr int kNameChars = 255;

// Moves a folder's mailbox file to the path of its new stem. A folder that never held an email has no file,
// which is no error; a file already at the new path is never written over.
bool moveMailboxFile(const QString& from, const QString& to) {
    // An empty path counts as a failure, so commitName puts the old name back.
    if (from.isEmpty() || to.isEmpty())
        return false;
    // Without this test a rename that leaves the stem alone would find its own file at the target
    // and be refused.
    if (from == to)
        return true;
    const QFileInfo source(from);
    // QFileInfo::exists follows links and is false for a link whose target is gone, so the link
    // itself is asked about too, here and for the target below.
    if (!source.exists() && !source.isSymLink())
        return true;
    const QFileInfo target(to);
    if (target.exists() || target.isSymLink())
        return false;
    return QFile::rename(from, to);
}

} // namespace

FoldersDialog::FoldersDialog(QWidget* owner, FolderList& folders, AddressBook& book, MailboxView& view,
                             const QString& programFolder, const QString& accountFolder, const QImage* pictures)
    : ListDialog(owner, owner, QStringLiteral("Folders"), QStringLiteral("Folders")), m_owner(owner), m_view(view),
      m_folders(folders), m_book(book), m_programFolder(programFolder), m_accountFolder(accountFolder) {
    m_folderList = ui::make<QListWidget>(nullptr, QStringLiteral("list1044"));
    m_folderList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_new = makeButton(QStringLiteral("cmdNew"), QStringLiteral("New..."));
    m_delete = makeButton(QStringLiteral("cmdDelete"), QStringLiteral("Delete..."));
    m_name = ui::make<QLineEdit>(nullptr, QStringLiteral("edit1043"));
    m_name->setMaxLength(kNameChars);
    m_donePeople = new PeopleList(pictures);
    m_donePeople->setObjectName(QStringLiteral("list1039"));
    m_people = new PeopleList(pictures);
    m_people->setObjectName(QStringLiteral("list1040"));
    // Several people can be selected at once, and cmdAdd_Click and cmdRemove_Click move all of the
    // selected ones together.
    for (QListWidget* list : {m_donePeople, m_people})
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_add = makeButton(QStringLiteral("cmdAdd"), QStringLiteral(">>"));
    m_remove = makeButton(QStringLiteral("cmdRemove"), QStringLiteral("<<"));
    auto* doneLabel =
        ui::wrappedLabel(nullptr, QString(), QStringLiteral("People assigned to be dismissed to folder 'Done'"));
    auto* folderLabel =
        ui::wrappedLabel(nullptr, QString(), QStringLiteral("People assigned to be dismissed to this folder"));
    layOutEditor(m_folderList, {m_new, m_delete}, QStringLiteral("Folder name"), m_name,
                 peopleColumns(doneLabel, folderLabel, m_donePeople, m_people, m_add, m_remove), QStringLiteral("OK"),
                 QSize(640, 360));

    connect(m_ok, &QPushButton::clicked, this, &FoldersDialog::cmdOK_Click);
    connect(m_cancel, &QPushButton::clicked, this, &FoldersDialog::cmdCancel_Click);
    connect(m_new, &QPushButton::clicked, this, &FoldersDialog::cmdNew_Click);
    connect(m_delete, &QPushButton::clicked, this, &FoldersDialog::cmdDelete_Click);
    connect(m_add, &QPushButton::clicked, this, &FoldersDialog::cmdAdd_Click);
    connect(m_remove, &QPushButton::clicked, this, &FoldersDialog::cmdRemove_Click);
    connect(m_folderList, &QListWidget::itemSelectionChanged, this, &FoldersDialog::lstFolders_Change);
    connect(m_donePeople, &QListWidget::itemSelectionChanged, this, &FoldersDialog::lstDone_Change);
    connect(m_people, &QListWidget::itemSelectionChanged, this, &FoldersDialog::lstPeople_Change);

    // buildFolderList selects row 0 with the handlers quieted, so lstFolders_Change does not run
    // and the details have to be filled by hand here.
    buildFolderList();
    if (m_folderList->count() > 0) {
        showFolder();
    } else {
        enableDetails(false);
        fillDonePeople();
    }
}

int FoldersDialog::run(MainWindow& window) {
    MailClient& mail = window.client();
    // Without both stores there is nothing to edit, and the caller gets the same 0 as after
    // Cancel.
    if (!mail.folders() || !mail.addressBook())
        return 0;
    // The dialog holds references to the client's own lists, not copies, so these must outlive the
    // modal loop started by exec.
    FoldersDialog dialog(&window, *mail.folders(), *mail.addressBook(), mail.mailboxView(), window.programFolder(),
                         mail.userSettings().accountFolder, window.graphics() ? &window.graphics()->pictures : nullptr);
    return dialog.exec() == QDialog::Accepted ? 1 : 0;
}

QString FoldersDialog::caption() const {
    return m_owner ? m_owner->windowTitle() : QString();
}

void FoldersDialog::buildFolderList() {
    // A counter rather than a flag, so that quiet stretches may nest. Both clear and setCurrentRow
    // can emit itemSelectionChanged, which would otherwise commit a name halfway through the
    // rebuild.
    ++m_quiet;
    m_folderList->clear();
    for (int i = kFirstUserFolder; i < m_folders.count(); ++i) {
        auto* item = new QListWidgetItem(m_folders.folders[std::size_t(i)].name, m_folderList);
        // The row keeps its folder's array index. Deleting a folder shifts the indexes after it,
        // so the list has to be rebuilt after each deletion.
        item->setData(Qt::UserRole, i);
    }
    if (m_folderList->count() > 0)
        m_folderList->setCurrentRow(0);
    --m_quiet;
}

// Selects the row that carries this folder index without setting off lstFolders_Change. The
// selection stays as it was if no row carries it, and the caller still has to call showFolder to
// refresh the details.
void FoldersDialog::selectFolderRow(int folderIndex) {
    ++m_quiet;
    const int row = dialogs::rowOfData(m_folderList, folderIndex);
    if (row >= 0)
        m_folderList->setCurrentRow(row);
    --m_quiet;
}

void FoldersDialog::fillDonePeople() {
    ++m_quiet;
    dialogs::fillPeopleList(
        m_donePeople, m_book, [](const Person& p) { return p.dismissFolderId == kDoneFolder; }, false);
    --m_quiet;
}

// Makes the selected row's folder the current one and refills the name box and both people lists
// from the stores. Text typed but not committed is overwritten, so commitName has to come first
// wherever the user may have edited the name.
void FoldersDialog::showFolder() {
    m_current = dialogs::dataOfRow(m_folderList, m_folderList->currentRow());
    // With -1 here, commitName and the button handlers that need a folder do nothing.
    if (m_current < kFirstUserFolder || m_current >= m_folders.count()) {
        m_current = -1;
        return;
    }
    const Folder& folder = m_folders.folders[std::size_t(m_current)];
    m_name->setText(folder.name);
    fillDonePeople();
    ++m_quiet;
    const std::int32_t id = folder.id;
    // Each person has a single dismissFolderId, so someone assigned to a third folder shows in
    // neither list. With folder 7 shown, a person with id 7 is on the right, one with kDoneFolder
    // on the left, and one with 8 is absent.
    dialogs::fillPeopleList(
        m_people, m_book, [id](const Person& p) { return p.dismissFolderId == id; }, false);
    --m_quiet;
}

// Turns the controls that need a folder on or off. The "Done" list and New stay usable without
// one, and switching off also forgets the current folder, so that no later commit can reach it.
void FoldersDialog::enableDetails(bool enable) {
    m_name->setEnabled(enable);
    m_people->setEnabled(enable);
    m_add->setEnabled(enable);
    m_remove->setEnabled(enable);
    m_delete->setEnabled(enable);
    if (!enable) {
        m_current = -1;
        m_name->clear();
        ++m_quiet;
        m_people->clear();
        --m_quiet;
    }
}

// Applies the typed name to m_current, which after a click in the list is still the folder shown
// before, not the row now selected. Refused means that the old name is back in both the folder and
// the box, so a second attempt finds nothing to change.
FoldersDialog::Commit FoldersDialog::commitName() {
    if (m_folderList->count() == 0 || m_current < kFirstUserFolder || m_current >= m_folders.count())
        return Commit::Unchanged;
    Folder& folder = m_folders.folders[std::size_t(m_current)];
    const QString name = dialogs::editText(m_name, kNameChars);
    if (name == folder.name)
        return Commit::Unchanged;
    if (Folders_NameClashes(m_folders, name, m_current)) {
        showMessage(caption(), QStringLiteral("There is already a folder with that name"), MessageIcon::Information);
        m_name->setText(folder.name);
        return Commit::Refused;
    }
    const QString oldName = folder.name;
    const QString oldStem = folder.stem;
    // The old path must be worked out before Folders_Rename, which may give the folder a new stem.
    const QString from = Folders_MailboxPath(m_programFolder, m_accountFolder, oldStem);
    Folders_Rename(m_folders, m_current, name);
    const QString to =
        Folders_MailboxPath(m_programFolder, m_accountFolder, m_folders.folders[std::size_t(m_current)].stem);
    // The folder entry changes first because its new stem decides the target path. If the file
    // cannot follow, name and stem are both put back.
    if (!moveMailboxFile(from, to)) {
        // The folder goes on naming the file that holds its mail.
        Folder& kept = m_folders.folders[std::size_t(m_current)];
        kept.name = oldName;
        kept.stem = oldStem;
        showMessage(
            caption(),
            QStringLiteral("Couldn't rename the mailbox file\n%1\nto\n%2\n\nThe folder keeps its name.").arg(from, to),
            MessageIcon::Warning);
        m_name->setText(oldName);
        return Commit::Refused;
    }
    return Commit::Renamed;
}

bool FoldersDialog::saveStores() {
    // Both results are taken before they are combined, so a failure to save the folders does not
    // keep the address book from being written.
    const bool folders = Folders_Save(m_folders, m_programFolder, m_accountFolder) == 1;
    const bool book = AddressBook_Save(m_book, m_programFolder, m_accountFolder) == 1;
    return folders && book;
}

void FoldersDialog::cmdOK_Click() {
    if (commitName() == Commit::Refused)
        return;
    // A store that could not be written keeps the dialog open: its box has said so.
    if (!saveStores())
        return;
    done(QDialog::Accepted);
}

void FoldersDialog::cmdCancel_Click() {
    done(QDialog::Rejected);
}

void FoldersDialog::cmdNew_Click() {
    if (commitName() == Commit::Refused)
        return;
    saveStores();
    if (m_folderList->count() == 0)
        enableDetails(true);
    // The first free name, passing over names whose stem another folder's file already has.
    QString name = QStringLiteral("A new folder");
    for (int n = 2;; ++n) {
        // The names tried are "A new folder", then "A new folder (2)", "A new folder (3)" and so
        // on. The clash test gets -1 because the new folder has no index yet.
        const bool taken = std::any_of(m_folders.folders.begin(), m_folders.folders.end(),
                                       [&](const Folder& f) { return f.name == name; });
        if (!taken && !Folders_NameClashes(m_folders, name, -1))
            break;
        name = QStringLiteral("A new folder (%1)").arg(n);
    }
    if (!Folders_Add(m_folders, name))
        return;
    buildFolderList();
    // Takes the new folder to be the last in the array, so Folders_Add has to append.
    selectFolderRow(m_folders.count() - 1);
    showFolder();
    ++m_quiet;
    m_donePeople->clearSelection();
    --m_quiet;
}

void FoldersDialog::cmdDelete_Click() {
    if (m_current < kFirstUserFolder || m_current >= m_folders.count())
        return;
    const int index = m_current;
    // A copy, since the name, stem and id are still needed once Folders_Delete has run on the
    // array entry.
    const Folder folder = m_folders.folders[std::size_t(index)];
    if (folder.id == kDoneFolder) {
        showMessage(caption(), QStringLiteral("You cannot delete the 'Done' folder"), MessageIcon::Information);
        return;
    }
    // Only the answer 6 goes on to delete; any other leaves the folder alone.
    if (showMessage(caption(), QStringLiteral("Are you sure you want to delete the folder '%1' ?").arg(folder.name),
                    MessageIcon::Question, 4) != 6)
        return;

    // The main window must not go on showing, and later save, the mailbox of a folder that is gone.
    if (m_folders.current == index && m_view.current && m_view.folders == &m_folders)
        Mailbox_OpenFolder(m_view, kInFolder);

    // Read before the rebuild, which moves the selection to row 0.
    const int row = m_folderList->currentRow();
    if (!Folders_Delete(m_folders, index, m_programFolder, m_accountFolder)) {
        showMessage(caption(),
                    QStringLiteral("Couldn't delete the mailbox file\n%1\n\nThe folder has not been deleted.")
                        .arg(Folders_MailboxPath(m_programFolder, m_accountFolder, folder.stem)),
                    MessageIcon::Warning);
        return;
    }
    // Done only once the deletion has succeeded, so no person is left pointing at the id of a
    // folder that is gone.
    for (Person& person : m_book.people)
        if (person.dismissFolderId == folder.id)
            person.dismissFolderId = kDoneFolder;
    // The open folder keeps its place in the list as the folders after the deleted one move up.
    if (m_folders.current > index)
        --m_folders.current;

    buildFolderList();
    if (m_folderList->count() == 0) {
        enableDetails(false);
        fillDonePeople();
        return;
    }
    ++m_quiet;
    // The next folder takes the deleted one's row, or the last one does if there is none after it.
    // Deleting row 2 of three leaves two rows and selects min(2, 1) = 1; deleting row 0 selects
    // row 0 again.
    m_folderList->setCurrentRow(std::min(row, m_folderList->count() - 1));
    --m_quiet;
    showFolder();
}

void FoldersDialog::cmdAdd_Click() {
    if (m_current < kFirstUserFolder)
        return;
    const std::int32_t id = m_folders.folders[std::size_t(m_current)].id;
    // The data of these rows are used as positions in m_book.people, not as person ids, so the
    // lists must be refilled if the order of people ever changes.
    for (int person : m_donePeople->selectedItemData())
        m_book.people[std::size_t(person)].dismissFolderId = id;
    showFolder();
}

void FoldersDialog::cmdRemove_Click() {
    if (m_current < kFirstUserFolder)
        return;
    for (int person : m_people->selectedItemData())
        m_book.people[std::size_t(person)].dismissFolderId = kDoneFolder;
    showFolder();
}

void FoldersDialog::lstFolders_Change() {
    if (m_quiet || m_folderList->count() == 0)
        return;
    // Kept as a folder index before the commit, because the rebuild after a rename resets the
    // current row to 0.
    const int clicked = dialogs::dataOfRow(m_folderList, m_folderList->currentRow());
    switch (commitName()) {
    case Commit::Refused:
        // m_current is still the folder whose name was refused, so the selection goes back to it
        // and the user's click is undone.
        selectFolderRow(m_current);
        showFolder();
        return;
    case Commit::Renamed:
        buildFolderList();
        selectFolderRow(clicked);
        // The mailbox file has already moved on disk, so the folder list is saved at once;
        // otherwise the stored list would go on naming the old stem.
        Folders_Save(m_folders, m_programFolder, m_accountFolder);
        break;
    case Commit::Unchanged:
        break;
    }
    showFolder();
    ++m_quiet;
    m_donePeople->clearSelection();
    m_people->clearSelection();
    --m_quiet;
}

// Serves both people lists: commits a pending name, then clears the selection in the other list so
// that only one side has people selected. After a rename the people lists are not refilled, which
// keeps the selection the user has just made.
void FoldersDialog::peopleSelectionChanged(QListWidget* other) {
    if (m_quiet || m_folderList->count() == 0)
        return;
    switch (commitName()) {
    case Commit::Refused:
        selectFolderRow(m_current);
        showFolder();
        return;
    case Commit::Renamed:
        buildFolderList();
        selectFolderRow(m_current);
        Folders_Save(m_folders, m_programFolder, m_accountFolder);
        break;
    case Commit::Unchanged:
        break;
    }
    ++m_quiet;
    other->clearSelection();
    --m_quiet;
}

void FoldersDialog::lstDone_Change() {
    peopleSelectionChanged(m_people);
}

void FoldersDialog::lstPeople_Change() {
    peopleSelectionChanged(m_donePeople);
}

int runFoldersDialog(MainWindow& window) {
    return FoldersDialog::run(window);
}

} // namespace lumora
