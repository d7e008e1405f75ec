// What the profile editor uses of the main window: the status strip, the progress bar, the Engine menu
// and the automatic submission window.
#include "vl/mainwindow/frmMain.h"
#include "vl/mainwindow/frmMainMenus.h"

#include "platform/ui/StatusBar.h"

#include <QProgressBar>

namespace vl {

void frmMain::setStatusText(const QString& text) {
    staStatus->setPanelText(1, text);
}

void frmMain::showProgress(int minimum, int maximum, int value) {
    prgProgress->setRange(minimum, maximum);
    prgProgress->setValue(value);
    prgProgress->setVisible(true);
}

void frmMain::setProgressValue(int value) {
    prgProgress->setValue(value);
}

void frmMain::hideProgress() {
    prgProgress->setVisible(false);
}

void frmMain::popupEngineMenu(const QPoint& globalPos) {
    m_menus->popupEngineMenu(globalPos);
}

void frmMain::openSubmission() {
    AutoSubmit();
}

} // namespace vl
