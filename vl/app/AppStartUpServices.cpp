#include "vl/app/AppStartUpServices.h"

#include "vl/mainwindow/frmMain.h"
#include "vl/projects/frmProfile.h"
#include "vl/submission/frmEngineBuilder.h"
#include "vl/submission/frmSubmitManual.h"
#include "vl/submission/frmUpdateEngines.h"

#include <QLabel>

namespace vl {

QWidget* AppStartUpServices::showMainWindow() {
    auto* window = new frmMain;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    return window;
}

void AppStartUpServices::showUpdateEngines(const QString& titleText) {
    frmUpdateEngines dialog;
    dialog.lblTitle()->setText(titleText);
    dialog.exec();
}

void RegisterAppForms() {
    // The profile editor: one at a time, a child of the main window's document area.
    RegisterFormFactory(QStringLiteral("frmProfile"), [](QWidget* parent) { return new frmProfile(parent); });
    // Modal from the File menu (the main window keeps it while it lives) or hidden for the unattended
    // update, which deletes itself: either way it goes when closed.
    RegisterFormFactory(QStringLiteral("frmUpdateEngines"), [](QWidget* parent) {
        auto* dialog = new frmUpdateEngines(parent);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        return dialog;
    });
    // Top-level and one for the program; closing saves its accounts and unloads it, so the next opening
    // starts afresh.
    RegisterFormFactory(QStringLiteral("frmSubmitManual"), [](QWidget* parent) {
        auto* window = new frmSubmitManual(nullptr, parent);
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    });
    // Modeless from the Tools menu; it writes its engines back as it closes and goes with it.
    RegisterFormFactory(QStringLiteral("frmEngineBuilder"), [](QWidget* parent) {
        auto* window = new frmEngineBuilder(parent);
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    });
}

} // namespace vl
