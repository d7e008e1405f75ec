#pragma once

#include "lumora/engine/Groups.h"
#include "lumora/windows/ListDialog.h"
#include "lumora/windows/ListDialogHelpers.h"

#include <QDialog>
#include <QString>

class QImage;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace lumora {

class MainWindow;
class PeopleList;
struct AddressBook;

// "Groups": the account's groups, their names and members. Opened with -2 it chooses a group whose members
// go onto the To: list ("Add group to the To: list").
class GroupsDialog : public ListDialog {
    Q_OBJECT
public:
    // Edits `groups`, the groups of the account in `accountFolder` whose people `book` holds (drawn with
    // `pictures`), centred over `owner`, whose caption its boxes carry. `parameter`: -1 the first group,
    // -2 choosing, n >= 0 group n.
    GroupsDialog(QWidget* owner, GroupList& groups, AddressBook& book, const QString& programFolder,
                 const QString& accountFolder, const QImage* pictures, int parameter);

    // Opens it modally on the window's account: the index of the group chosen or to write to, or -1.
    static int run(MainWindow& window, int parameter);

    QListWidget* groupList() const { return m_groupList; } // 1037
    QLineEdit* nameEdit() const { return m_name; }         // 1038
    PeopleList* othersList() const { return m_others; }    // 1039: people not in the group
    PeopleList* membersList() const { return m_members; }  // 1040
    QPushButton* addButton() const { return m_add; }       // ">>"
    QPushButton* removeButton() const { return m_remove; } // "<<"
    QPushButton* newButton() const { return m_new; }
    QPushButton* deleteButton() const { return m_delete; }
    QPushButton* emailButton() const { return m_email; }
    int currentGroup() const { return m_current; }
    bool choosing() const { return m_choosing; }
    // What the dialog ended with.
    int result() const { return m_result; }

    void cmdOK_Click();
    void cmdEmail_Click();
    void cmdCancel_Click();
    void cmdNew_Click();
    void cmdDelete_Click();
    void cmdAdd_Click();
    void cmdRemove_Click();
    void lstGroups_Change();
    void lstOthers_Change();
    void lstMembers_Change();
    // A double click on a group: as "Email...", or in the chooser as "Add".
    void lstGroups_DblClick();

private:
    enum class Commit { Done, Refused };

    void buildGroupList();
    void selectGroupRow(int groupIndex);
    void showGroup();
    void enableDetails(bool enable);
    void fillEveryone();
    Commit commitName();
    bool reselectAfterCommit();
    void finish(int result);
    QString caption() const;

    QWidget* m_owner = nullptr;
    GroupList& m_groups;
    AddressBook& m_book;
    QString m_programFolder;
    QString m_accountFolder;
    bool m_choosing = false;
    int m_current = -1;
    int m_result = -1;
    int m_quiet = 0;

    QListWidget* m_groupList = nullptr;
    QLineEdit* m_name = nullptr;
    PeopleList* m_others = nullptr;
    PeopleList* m_members = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_remove = nullptr;
    QPushButton* m_new = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_email = nullptr;
};

} // namespace lumora
