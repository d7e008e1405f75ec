#include "vl/foundation/StartUpServices.h"

#include "vl/foundation/modGlobals.h"
#include "vl/foundation/modStartUp.h"

#include <QMainWindow>

namespace vl {

StartUpServices::~StartUpServices() = default;

QStringList StartUpServices::settleProfileSaves(const QString&) {
    return {};
}

void StartUpServices::showUpdateEnginesOnce(const QString& titleText) {
    if (m_updateEnginesShown)
        return;
    // Set before the call, so that a request arriving while the modal window is open returns at
    // once.
    m_updateEnginesShown = true;
    showUpdateEngines(titleText);
}

void DefaultStartUpServices::createEngineCol() {
    CreateEngineCol([this](const QString& titleText) { showUpdateEnginesOnce(titleText); });
}

QWidget* DefaultStartUpServices::showMainWindow() {
    auto* window = new QMainWindow;
    window->setObjectName(QStringLiteral("frmMain"));
    // The window deletes itself on closing, so the returned pointer is good only until then.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(QString::fromLatin1(kAppTitle));
    window->resize(800, 600);
    window->show();
    return window;
}

} // namespace vl
