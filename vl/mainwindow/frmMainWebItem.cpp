// Adding and renaming projects and profiles through the name dialog.
#include "vl/mainwindow/frmMain.h"

namespace vl {

void frmMain::EditWebItem(int) {}

} // namespace vl
