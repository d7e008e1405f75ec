#pragma once

#include "lumora/engine/Groups.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <array>
#include <functional>

class QAction;
class QLabel;
class QLineEdit;
class QMenuBar;
class QPushButton;

namespace lumora {

class MainWindow;
class PeopleList;
struct AddressBook;
struct FolderList;
struct PaneFonts;
struct PaneGraphics;

// "Address Book" and "Add people to "To:" list": the people of the current account's address book in a
// list on the left, the current person's details on the right, and the menu of file commands and sort
// orders. The address book dialog edits the book in memory and writes it (and the groups) on OK and the
// email commands only; the add-people dialog shows the details read-only and hands back the people chosen.
class AddressBookDialog : public QDialog {
    Q_OBJECT
public:
    enum class Mode { AddressBook, AddPeople };

    // The menu's commands.
    enum Command : int {
        kMenuNew = 32819,
        kMenuCopy = 32828,
        kMenuDelete = 32821,
        kMenuSendEmail = 32820,
        kMenuImport = 32829,
        kMenuExit = 32827,
        kMenuSortName = 32822,
        kMenuSortIcon = 32823,
        kMenuSortSent = 32830,
        kMenuSortReceived = 32831,
        kMenuSortCreated = 32825,
        kMenuSurnameFirst = 32824,
    };

    // The detail edits in their order: name, address, street, second street line, town, county, zip,
    // country, phone, mobile, fax, website.
    static constexpr int kEditCount = 12;
    static constexpr std::array<int, kEditCount> kEditIds = {1000, 1001, 1014, 1015, 1016, 1017,
                                                             1018, 1019, 1024, 1025, 1026, 1027};

    // What the dialog works on and borrows of the windows.
    struct Context {
        AddressBook* book = nullptr;
        GroupList* groups = nullptr;
        const FolderList* folders = nullptr;
        QString programFolder;
        QString accountFolder;
        // The people's pictures and the folder tab, the font of the folder's name, and the title its
        // boxes take.
        const PaneGraphics* graphics = nullptr;
        const PaneFonts* fonts = nullptr;
        QString boxTitle;
        // The choices of a person's picture, sound and folder, and the import of address books, each
        // opened over `owner`: 1 when it changed something.
        // `name`: the person's name as typed, which the choice's caption shows.
        std::function<int(int person, const QString& name, QWidget* owner)> pickIcon;
        std::function<int(int person, const QString& name, QWidget* owner)> pickSound;
        std::function<int(int person, const QString& name, QWidget* owner)> pickDismissFolder;
        std::function<int(QWidget* owner)> import;
    };

    // `initialPerson` -1 (or an index no row carries) opens on the first row.
    AddressBookDialog(Context context, Mode mode, int initialPerson, QWidget* parent);

    Mode mode() const { return m_mode; }
    // Address book: -1, or the person to write to. Add people: the number of people chosen.
    int resultValue() const { return m_result; }
    // Add people: the chosen people's indexes in row order.
    const QList<int>& chosen() const { return m_chosen; }
    int currentPerson() const { return m_current; }

    PeopleList* peopleList() const { return m_list; }
    QLineEdit* edit(int id) const;
    QLineEdit* nameEdit() const { return m_edits[0]; }
    QLineEdit* addressEdit() const { return m_edits[1]; }
    QLabel* soundLabel() const { return m_soundLabel; }
    QPushButton* iconButton() const { return m_icon; }
    QPushButton* soundButton() const { return m_sound; }
    QPushButton* dismissButton() const { return m_dismiss; }
    QPushButton* newButton() const { return m_new; }       // null in add-people
    QPushButton* deleteButton() const { return m_delete; } // null in add-people
    QPushButton* emailButton() const { return m_email; }   // null in add-people
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }
    QMenuBar* menu() const { return m_menuBar; }
    QAction* menuAction(int command) const;
    // The client area below the menu, where the pictures are painted and clicked.
    QWidget* clientArea() const { return m_client; }

    // The buttons and the menu's commands.
    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdNew_Click();
    void cmdCopy_Click();
    void cmdDelete_Click();
    void cmdEmail_Click();
    void cmdIcon_Click();
    void cmdSound_Click();
    void cmdDismissTo_Click();
    void cmdImport_Click();
    void onMenuCommand(int command);
    // A press in the client area (its own coordinates): the picture, the sound name and the folder tab.
    void clientPressed(QPoint point);
    void paintClient(QWidget* target);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    void buildMenu();
    void rebuildList();          // the rows anew from the book
    void showSelection();        // the selected row's person becomes current and is shown
    void showSound();            // label 1029 from the current person's sound
    void showTypedName();        // the current person's row from the name edit
    QString typedName() const;   // the name edit's text as the book would store it
    void storeFields();          // the edits into the current person
    void enableDetails(bool on); // the detail controls and the menu items that need a person
    // Tests the edits before the current person is left: true when they may be stored.
    bool mayLeavePerson();
    // Selects the row of the person (no change when no row carries it), without the selection handler.
    void selectPersonRow(int person);
    void onSelectionChanged();
    void onRowDoubleClicked();
    void addPerson(bool copy);
    void setSortMode(int mode);
    void updateSortMarks();
    bool saveStores();
    void endWithEmail();
    int rowCount() const;
    AddressBook* book() const;
    QString boxTitle() const;

    Context m_context;
    Mode m_mode;
    int m_current = -1;
    int m_result = -1;
    QList<int> m_chosen;
    bool m_updating = false;
    bool m_centred = false;

    QMenuBar* m_menuBar = nullptr;
    QWidget* m_client = nullptr;
    PeopleList* m_list = nullptr;
    std::array<QLineEdit*, kEditCount> m_edits{};
    QLabel* m_soundLabel = nullptr;
    QPushButton* m_icon = nullptr;
    QPushButton* m_sound = nullptr;
    QPushButton* m_dismiss = nullptr;
    QPushButton* m_new = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_email = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

// The open account's address book and groups and the main window's part, as its commands open the dialog.
AddressBookDialog::Context addressBookContext(MainWindow& window);

// The widths the edits read back: 63 characters, the website 255. Control characters become blanks and
// characters outside the stores' code page become "?", so what the dialog holds is what the file keeps.
QString AddressBook_ReadEdit(const QLineEdit* edit, int width);

} // namespace lumora
