#include "lumora/windows/Dialogs.h"
#include "lumora/windows/MainWindow.h"

namespace lumora {

int runConnectionSettingsDialog(MainWindow&, int) {
    return 0;
}
int runUserSettingsDialog(MainWindow&) {
    return 0;
}
int runSignatureDialog(MainWindow&) {
    return 0;
}
int runGeneralSettingsDialog(MainWindow&) {
    return 0;
}

} // namespace lumora
