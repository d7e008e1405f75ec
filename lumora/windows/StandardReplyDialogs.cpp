#include "lumora/windows/Dialogs.h"
#include "lumora/windows/MainWindow.h"

namespace lumora {

int runStandardReplyDialog(MainWindow&, int) {
    return -1;
}
int runImportDialog(MainWindow&, QWidget*) {
    return 0;
}

} // namespace lumora
