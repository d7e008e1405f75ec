#include "vl/app/AppStartUpServices.h"

#include "vl/mainwindow/frmMain.h"

namespace vl {

QWidget* AppStartUpServices::showMainWindow() {
    auto* window = new frmMain;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    return window;
}

} // namespace vl
