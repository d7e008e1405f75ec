#pragma once

#include "lumora/windows/ListDialog.h"
#include "lumora/windows/ListDialogHelpers.h"

#include <QDialog>
#include <QString>

class QImage;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace lumora {

class MainWindow;
class PeopleList;
struct AddressBook;
struct FolderList;
struct MailboxView;

// "Folders": the user's own folders after the five fixed ones, their names (each rename moves the folder's
// mailbox file) and the people whose dismissed emails go to each of them rather than to "Done".
class FoldersDialog : public ListDialog {
    Q_OBJECT
public:
    // Edits `folders`, the folders of the account in `accountFolder`, and which folder its people in `book`
    // are dismissed to (drawn with `pictures`); `view` is what the main window shows, centred over `owner`,
    // whose caption its boxes carry.
    FoldersDialog(QWidget* owner, FolderList& folders, AddressBook& book, MailboxView& view,
                  const QString& programFolder, const QString& accountFolder, const QImage* pictures);

    // Opens it modally: 1 after OK, 0 after Cancel.
    static int run(MainWindow& window);

    QListWidget* folderList() const { return m_folderList; }    // 1044
    QLineEdit* nameEdit() const { return m_name; }              // 1043
    PeopleList* donePeopleList() const { return m_donePeople; } // 1039
    PeopleList* folderPeopleList() const { return m_people; }   // 1040
    QPushButton* addButton() const { return m_add; }            // ">>"
    QPushButton* removeButton() const { return m_remove; }      // "<<"
    QPushButton* newButton() const { return m_new; }
    QPushButton* deleteButton() const { return m_delete; }
    // The folder the details show: an index into the folder list, 5 or more; -1 without user folders.
    int currentFolder() const { return m_current; }

    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdNew_Click();
    void cmdDelete_Click();
    void cmdAdd_Click();
    void cmdRemove_Click();
    // The selection changed in the folder list, the "Done" list or the folder's people list.
    void lstFolders_Change();
    void lstDone_Change();
    void lstPeople_Change();

private:
    enum class Commit { Unchanged, Renamed, Refused };

    void buildFolderList();
    void selectFolderRow(int folderIndex);
    void showFolder();
    void enableDetails(bool enable);
    void fillDonePeople();
    Commit commitName();
    bool saveStores();
    void peopleSelectionChanged(QListWidget* other);
    QString caption() const;

    QWidget* m_owner = nullptr;
    MailboxView& m_view;
    FolderList& m_folders;
    AddressBook& m_book;
    QString m_programFolder;
    QString m_accountFolder;
    int m_current = -1;
    int m_quiet = 0; // selections the dialog makes itself are no user's selection change

    QListWidget* m_folderList = nullptr;
    QLineEdit* m_name = nullptr;
    PeopleList* m_donePeople = nullptr;
    PeopleList* m_people = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_remove = nullptr;
    QPushButton* m_new = nullptr;
    QPushButton* m_delete = nullptr;
};

} // namespace lumora
