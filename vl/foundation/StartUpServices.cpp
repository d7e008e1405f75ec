#include "vl/foundation/StartUpServices.h"

#include "vl/foundation/RegistryAPI.h"
#include "vl/foundation/modGlobals.h"
#include "vl/foundation/modStartUp.h"

#include <QMainWindow>

namespace vl {

StartUpServices::~StartUpServices() = default;

StartUpServices::PreferenceSummary DefaultStartUpServices::readPreferences() {
    using namespace RegistryAPI;
    return {GetRegistryString(HKEY_CURRENT_USER, g_sPreferenceKey, QStringLiteral("Proxy"), QString()),
            GetRegistryString(HKEY_CURRENT_USER, g_sPreferenceKey, QStringLiteral("SMTPServer"), QString())};
}

QWidget* DefaultStartUpServices::showMainWindow() {
    auto* window = new QMainWindow;
    window->setObjectName(QStringLiteral("frmMain"));
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(QString::fromLatin1(kAppTitle));
    window->resize(800, 600);
    window->show();
    return window;
}

} // namespace vl
