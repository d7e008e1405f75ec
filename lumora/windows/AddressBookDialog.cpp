#include "lumora/windows/Dialogs.h"
#include "lumora/windows/MainWindow.h"

namespace lumora {

int runAddressBookDialog(MainWindow&, int) {
    return -1;
}
bool AddressBook_ShowPerson(MainWindow&, int, int) {
    return false;
}
QList<int> runAddPeopleDialog(MainWindow&) {
    return {};
}

} // namespace lumora
