#pragma once

#include <QList>

class QWidget;

namespace lumora {

class MainWindow;

// The main window's dialogs, as its commands open them. Each works on the stores the window keeps and
// is modal, owned by the window (or by `owner` where another dialog opens it) and centred on it.

// ---- accounts and servers ----
// "Accounts" in its managing mode (parameter 0); the result as the dialog ends.
int runAccountsDialog(MainWindow& window, int parameter);
// "Servers": the server pairs.
int runServersDialog(MainWindow& window);

// ---- settings ----
// "Connection settings" on server pair `pairIndex`: 1 after OK, 0 otherwise.
int runConnectionSettingsDialog(MainWindow& window, int pairIndex);
// "User settings": 1 after OK, 0 otherwise.
int runUserSettingsDialog(MainWindow& window);
// "Signature": 1 after OK, 0 otherwise.
int runSignatureDialog(MainWindow& window);
// "General Settings": 1 after OK, 0 otherwise.
int runGeneralSettingsDialog(MainWindow& window);

// ---- address book, groups, folders, standard replies ----
// "Address Book" opened with `parameter` (-1: on the first person): the index of the person to write to
// ("Email..."), or -1.
int runAddressBookDialog(MainWindow& window, int parameter);
// Opens the address book on a person of the shown email (`index` -1: the sender), adding them first for
// the add command. True when the dialog started an email.
bool AddressBook_ShowPerson(MainWindow& window, int command, int index);
// "Add people to "To:" list": the indexes of the people chosen; empty after Cancel.
QList<int> runAddPeopleDialog(MainWindow& window);
// "Groups" with `parameter` (-1 editing, -2 choosing a group to add, n >= 0 opening on group n): the
// index of the group chosen or to write to, or -1.
int runGroupsDialog(MainWindow& window, int parameter);
// "Folders".
int runFoldersDialog(MainWindow& window);
// "Insert Standard Reply" (parameter 1, choosing) or the editing of the replies (0): the index of the reply
// to insert, or -1.
int runStandardReplyDialog(MainWindow& window, int parameter);
// "Import" of address books, opened from the address book dialog `owner`: 1 when people were added.
int runImportDialog(MainWindow& window, QWidget* owner);

// ---- Brain, properties, lists ----
// "Brain".
void runBrainDialog(MainWindow& window);
// "Properties" of the shown email.
void runPropertiesDialog(MainWindow& window);
// The pop-up list of all recipients (command 9003) or all attachments (9004) of the shown email.
void runViewAllDialog(MainWindow& window, int command);

// ---- About, printing ----
void runAboutDialog(MainWindow& window);
void runPrintSetup(MainWindow& window);
// Prints the shown email on the printer chosen in the print set-up.
void printShownEmail(MainWindow& window);

} // namespace lumora
