#include "lumora/windows/Dialogs.h"
#include "lumora/windows/MainWindow.h"

namespace lumora {

void runViewAllDialog(MainWindow&, int) {}

} // namespace lumora
