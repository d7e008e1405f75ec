#include "lumora/windows/Dialogs.h"
#include "lumora/windows/MainWindow.h"

namespace lumora {

void runAboutDialog(MainWindow&) {}
void runPrintSetup(MainWindow&) {}
void printShownEmail(MainWindow&) {}

} // namespace lumora
