// The engine module's entry: what platform::web::makeWebBrowser and showLocalPage call once the module
// is loaded (platform/web/Browsers.h).
#include "platform/web/Browsers.h"
#include "platform/webengine/LocalPageViewer.h"
#include "platform/webengine/WebEngineBrowser.h"

#include <QQuickWindow>

namespace {

platform::web::WebBrowser* makeEngineBrowser(QWidget* parent) {
    return new platform::web::WebEngineBrowser(parent);
}

QWidget* makeEngineLocalPageViewer(const QString& path, QWidget* parent) {
    return new platform::web::LocalPageViewer(path, parent);
}

constexpr platform::web::WebEngineEntry kEntry{platform::web::kWebEngineEntryVersion, &makeEngineBrowser,
                                               &makeEngineLocalPageViewer};

} // namespace

extern "C" Q_DECL_EXPORT const platform::web::WebEngineEntry* orvel_web_engine_entry() {
    // The engine draws through Qt Quick on OpenGL; a program that links the engine gets this choice made
    // as its application object is made, a program that loads it later here, before the first page.
    const QSGRendererInterface::GraphicsApi api = QQuickWindow::graphicsApi();
    if (api != QSGRendererInterface::OpenGL && api != QSGRendererInterface::Vulkan &&
        api != QSGRendererInterface::Metal && api != QSGRendererInterface::Direct3D11)
        QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    return &kEntry;
}
