#include "lumora/windows/Dialogs.h"
#include "lumora/windows/MainWindow.h"

namespace lumora {

int runAccountsDialog(MainWindow&, int) {
    return 0;
}
int runServersDialog(MainWindow&) {
    return 0;
}

} // namespace lumora
