#include "lumora/windows/Dialogs.h"
#include "lumora/windows/MainWindow.h"

namespace lumora {

void runBrainDialog(MainWindow&) {}

} // namespace lumora
