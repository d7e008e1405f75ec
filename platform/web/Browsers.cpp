#include "platform/web/Browsers.h"

#include "platform/MessageBox.h"
#include "platform/Modules.h"
#include "platform/web/WebBrowser.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QOpenGLContext>
#include <QTimer>

// Qt's own modules set the process-wide context that every OpenGL context shares with through this
// exported function; the engine needs it made before it is loaded.
QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
QT_END_NAMESPACE

namespace platform::web {

namespace {

Q_LOGGING_CATEGORY(lcBrowsers, "orvel.web.browsers")

constexpr char kModuleName[] = "orvel_webengine.so";
constexpr char kEntryName[] = "orvel_web_engine_entry";

QOpenGLContext* g_shareContext = nullptr;

void deleteShareContext() {
    if (QOpenGLContext::globalShareContext() == g_shareContext)
        qt_gl_set_global_share_context(nullptr);
    delete g_shareContext;
    g_shareContext = nullptr;
}

// What a program linked with the engine gets as its application object is made: the context all OpenGL
// contexts share with, and the attribute that says so. The engine checks for them when it is loaded.
void prepareOpenGL() {
    if (QOpenGLContext::globalShareContext())
        return;
    // Set at start, the attribute would make the application object load OpenGL at once; set now, Qt
    // warns that it comes late, which it does on purpose: the context it stands for is made here.
    static QtMessageHandler s_previous = nullptr;
    s_previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (s_previous && !text.contains(QLatin1String("AA_ShareOpenGLContexts")))
            s_previous(type, context, text);
    });
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    qInstallMessageHandler(s_previous);
    g_shareContext = new QOpenGLContext;
    g_shareContext->setFormat(QSurfaceFormat::defaultFormat());
    g_shareContext->create();
    qAddPostRoutine(deleteShareContext);
    qt_gl_set_global_share_context(g_shareContext);
}

struct LoadedEngine {
    bool tried = false;
    const WebEngineEntry* entry = nullptr;
    QString error;
};

LoadedEngine& loadedEngine() {
    static LoadedEngine engine;
    return engine;
}

const WebEngineEntry* engine() {
    LoadedEngine& loaded = loadedEngine();
    if (loaded.tried)
        return loaded.entry;
    loaded.tried = true;
    prepareOpenGL();
    using Entry = const WebEngineEntry* (*)();
#ifdef ORVEL_WEB_ENGINE_MODULE
    const QString built = QStringLiteral(ORVEL_WEB_ENGINE_MODULE);
#else
    const QString built;
#endif
    const auto entryPoint = reinterpret_cast<Entry>(
        platform::loadModuleEntry(QLatin1String(kModuleName), kEntryName, built, &loaded.error));
    if (entryPoint) {
        const WebEngineEntry* entry = entryPoint();
        if (entry && entry->version == kWebEngineEntryVersion) {
            loaded.entry = entry;
            return entry;
        }
        loaded.error = QStringLiteral("%1 belongs to another version of the program").arg(QLatin1String(kModuleName));
    }
    qCCritical(lcBrowsers) << "The web browser cannot be loaded:" << loaded.error;
    // Said from the event loop, once: the window that asked is still being made.
    QTimer::singleShot(0, [error = loaded.error] {
        platform::messageBox(
            QStringLiteral("Web pages cannot be shown: the web browser could not be loaded.\n\n") + error, vbCritical);
    });
    return nullptr;
}

// The browser of a program whose engine could not be loaded: it opens nothing and says nothing more.
class NoEngineBrowser : public WebBrowser {
public:
    using WebBrowser::WebBrowser;
    void GoBack() override {}
    void GoForward() override {}
    void Stop() override {}
    void Refresh() override {}
    QString LocationURL() const override { return {}; }
    void DocumentHTML(std::function<void(const QString&)> done) override {
        QTimer::singleShot(0, this, [done = std::move(done)] { done(QString()); });
    }

protected:
    void navigateTo(const QUrl&) override {}
};

std::function<void(const QString&)>& opener() {
    static std::function<void(const QString&)> function;
    return function;
}

} // namespace

WebBrowser* makeWebBrowser(QWidget* parent) {
    if (const WebEngineEntry* entry = engine())
        return entry->makeBrowser(parent);
    return new NoEngineBrowser(parent);
}

void showLocalPage(const QString& path, QWidget* parent) {
    if (opener()) {
        opener()(path);
        return;
    }
    const WebEngineEntry* entry = engine();
    if (!entry)
        return;
    QWidget* viewer = entry->makeLocalPageViewer(path, parent);
    viewer->show();
    viewer->raise();
}

void setLocalPageOpener(std::function<void(const QString&)> function) {
    opener() = std::move(function);
}

} // namespace platform::web
