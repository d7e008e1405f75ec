#include "lumora/windows/Dialogs.h"
#include "lumora/windows/MainWindow.h"

namespace lumora {

int runFoldersDialog(MainWindow&) {
    return 0;
}

} // namespace lumora
