#include "lumora/windows/Dialogs.h"
#include "lumora/windows/MainWindow.h"

namespace lumora {

int runGroupsDialog(MainWindow&, int) {
    return -1;
}

} // namespace lumora
