#include "lumora/windows/Dialogs.h"
#include "lumora/windows/MainWindow.h"

namespace lumora {

void runPropertiesDialog(MainWindow&) {}

} // namespace lumora
