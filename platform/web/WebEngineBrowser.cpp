#include "platform/web/WebEngineBrowser.h"

#include <QLoggingCategory>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <unistd.h>

namespace platform::web {

Q_LOGGING_CATEGORY(lcWebEngine, "orvel.web.engine")

class WebEngineBrowser::Page : public QWebEnginePage {
public:
    Page(WebEngineBrowser* owner, QObject* parent) : QWebEnginePage(parent), m_owner(owner) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override {
        // Frames of a page load what the page asks for; the page itself is ours to guard.
        if (!isMainFrame)
            return true;
        return m_owner->acceptNavigation(url);
    }

private:
    WebEngineBrowser* m_owner;
};

void WebEngineBrowser::prepareEnvironment() {
    static bool done = false;
    if (done)
        return;
    done = true;
    if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (!qEnvironmentVariableIsSet("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
}

WebEngineBrowser::WebEngineBrowser(QWidget* parent) : WebBrowser(parent) {
    prepareEnvironment();
    m_view = new QWebEngineView(this);
    m_view->setObjectName(QStringLiteral("webEngineView"));
    m_view->setPage(new Page(this, m_view));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);

    QWebEnginePage* page = m_view->page();
    connect(page, &QWebEnginePage::loadStarted, this, [this] {
        emit DownloadBegin();
        refreshCommandState();
    });
    connect(page, &QWebEnginePage::loadProgress, this, [this](int progress) { emit ProgressChange(progress, 100); });
    connect(page, &QWebEnginePage::urlChanged, this, [this](const QUrl& url) {
        emit NavigateComplete2(url.toString());
        refreshCommandState();
    });
    connect(page, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        refreshCommandState();
        emit ProgressChange(-1, 100);
        emit DownloadComplete();
        emit DocumentComplete(LocationURL(), ok);
    });
}

bool WebEngineBrowser::acceptNavigation(const QUrl& url) {
    if (!isAllowedAddress(url)) {
        qCWarning(lcWebEngine) << "A page tried to open an address with scheme" << url.scheme();
        return false;
    }
    return beforeNavigate(url.toString());
}

void WebEngineBrowser::navigateTo(const QUrl& url) {
    m_view->load(url);
}

void WebEngineBrowser::GoBack() {
    m_view->back();
}

void WebEngineBrowser::GoForward() {
    m_view->forward();
}

void WebEngineBrowser::Stop() {
    m_view->stop();
}

void WebEngineBrowser::Refresh() {
    m_view->reload();
}

QString WebEngineBrowser::LocationURL() const {
    const QUrl url = m_view->url();
    return url.isEmpty() ? QString() : url.toString();
}

void WebEngineBrowser::DocumentHTML(std::function<void(const QString&)> done) {
    if (!done)
        return;
    m_view->page()->toHtml([done = std::move(done)](const QString& html) { done(html); });
}

void WebEngineBrowser::refreshCommandState() {
    const QWebEngineHistory* history = m_view->history();
    updateCommandState(history->canGoBack(), history->canGoForward());
}

} // namespace platform::web
