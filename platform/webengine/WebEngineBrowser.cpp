#include "platform/webengine/WebEngineBrowser.h"

#include "platform/EventLoop.h"
#include "platform/Shell.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QMetaMethod>
#include <QUrl>
#include <QVBoxLayout>
#include <QVariantList>
#include <QVariantMap>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <algorithm>
#include <memory>
#include <unistd.h>
#include <utility>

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
    QWebEnginePage* createWindow(WebWindowType) override { return m_owner->createWindow(); }

private:
    WebEngineBrowser* m_owner;
};

// The page of a new window that goes to the desktop's browser: it hands the first address it is sent to
// over to the desktop and goes away without loading anything.
class WebEngineBrowser::DesktopPage : public QWebEnginePage {
public:
    explicit DesktopPage(QObject* parent) : QWebEnginePage(parent) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override {
        if (!isMainFrame || m_done)
            return false;
        m_done = true;
        if (isAllowedAddress(url)) {
            QString error;
            if (!platform::openDocument(url.toString(), &error))
                qCWarning(lcWebEngine) << "The desktop's browser did not start:" << error;
        }
        deleteLater();
        return false;
    }

private:
    bool m_done = false;
};

void WebEngineBrowser::prepareEnvironment() {
    static bool done = false;
    if (done)
        return;
    done = true;
    if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // The engine's start-up report and its own log lines mean nothing to a user; ORVEL_WEB_DEBUG=1
    // (or flags and rules of one's own) brings them back.
    const bool debug = qEnvironmentVariableIntValue("ORVEL_WEB_DEBUG") != 0;
    if (!qEnvironmentVariableIsSet("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", debug ? "--disable-gpu" : "--disable-gpu --log-level=3");
    if (!debug)
        QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false\njs=false"));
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
    connect(page, &QWebEnginePage::titleChanged, this, &WebBrowser::TitleChange);
    connect(page, &QWebEnginePage::linkHovered, this, [this](const QString& url) { emit StatusTextChange(url); });
    connect(page, &QWebEnginePage::windowCloseRequested, this, &WebBrowser::WindowClosing);
    page->settings()->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, true);
    connect(page, &QWebEnginePage::fullScreenRequested, this, [this](QWebEngineFullScreenRequest request) {
        request.accept();
        emit FullScreen(request.toggleOn());
    });
    connect(page, &QWebEnginePage::geometryChangeRequested, this, &WebBrowser::WindowSetGeometry);
    connect(page, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        refreshCommandState();
        emit ProgressChange(-1, 100);
        emit DownloadComplete();
        emit DocumentComplete(LocationURL(), ok);
        // The blank page made for an address that waited: the address takes its place in the history.
        if (!m_exactAddress.isEmpty())
            replaceLocation(std::exchange(m_exactAddress, QString()));
    });
}

bool WebEngineBrowser::acceptNavigation(const QUrl& url) {
    if (!opens(url)) {
        qCWarning(lcWebEngine) << "A page tried to open an address with scheme" << url.scheme();
        return false;
    }
    return beforeNavigate(url.toString());
}

QWebEnginePage* WebEngineBrowser::createWindow() {
    // Without a handler a page's new window opens nowhere, as before the event existed.
    if (!isSignalConnected(QMetaMethod::fromSignal(&WebBrowser::NewWindow2)))
        return nullptr;
    bool cancel = false;
    WebBrowser* target = nullptr;
    emit NewWindow2(&cancel, &target);
    if (cancel)
        return nullptr;
    if (target) {
        auto* browser = qobject_cast<WebEngineBrowser*>(target);
        return browser ? browser->m_view->page() : nullptr;
    }
    return new DesktopPage(this);
}

void WebEngineBrowser::SetUserAgent(const QString& userAgent) {
    // The engine keeps one user agent per profile; every view of the program shares the default one.
    if (!userAgent.isEmpty())
        m_view->page()->profile()->setHttpUserAgent(userAgent);
}

void WebEngineBrowser::SetScrollBars(bool on) {
    m_view->page()->settings()->setAttribute(QWebEngineSettings::ShowScrollBars, on);
}

void WebEngineBrowser::SetPageSetting(PageSetting setting, bool on) {
    QWebEngineSettings::WebAttribute attribute = QWebEngineSettings::JavascriptEnabled;
    switch (setting) {
    case PageSetting::Scripts:
        attribute = QWebEngineSettings::JavascriptEnabled;
        break;
    case PageSetting::Plugins:
        attribute = QWebEngineSettings::PluginsEnabled;
        break;
    case PageSetting::LocalPagesReadFiles:
        attribute = QWebEngineSettings::LocalContentCanAccessFileUrls;
        break;
    case PageSetting::LocalPagesReachTheWeb:
        attribute = QWebEngineSettings::LocalContentCanAccessRemoteUrls;
        break;
    }
    m_view->page()->settings()->setAttribute(attribute, on);
}

void WebEngineBrowser::navigateTo(const QUrl& url) {
    // QUrl writes escapes of letters and digits as the characters themselves; an address written with
    // them goes to the engine as written, through a document's location.
    const QString exact = requestedAddress();
    const bool ascii =
        std::all_of(exact.cbegin(), exact.cend(), [](QChar c) { return c.unicode() > 0x20 && c.unicode() < 0x7F; });
    m_exactAddress.clear();
    // A page without scripts cannot take it: the address goes as QUrl writes it.
    const bool scripts = m_view->page()->settings()->testAttribute(QWebEngineSettings::JavascriptEnabled);
    if (scripts && ascii && !exact.isEmpty() && url.toEncoded() != exact.toLatin1() &&
        QUrl::fromEncoded(exact.toLatin1()) == url) {
        // A blank page first, loaded as any other, which the address then replaces: a page's own
        // navigation would not count as the user's, and the engine's Back would pass over it.
        m_exactAddress = exact;
        m_view->load(QUrl(QStringLiteral("about:blank")));
        return;
    }
    m_view->load(url);
}

void WebEngineBrowser::replaceLocation(const QString& address) {
    const QString quoted = QString::fromUtf8(QJsonDocument(QJsonArray{address}).toJson(QJsonDocument::Compact));
    m_view->page()->runJavaScript(QStringLiteral("window.location.replace(") + quoted.mid(1, quoted.size() - 2) +
                                      QStringLiteral(");"),
                                  QWebEngineScript::ApplicationWorld);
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

// The page walk of the bridge. Called with (-1, "") it reports the documents; with (n, text) it sets the
// password fields of document n and gives their number. Frames of another origin throw on access and are
// skipped: the engine keeps them out of reach.
static const char kBridgeScript[] = R"JS(
(function (target, text, maxDocuments, maxFields) {
    var docs = [];
    (function walk(d) {
        if (docs.length >= maxDocuments)
            return;
        docs.push(d);
        var frames = d.defaultView ? d.defaultView.frames : null;
        var n = frames ? frames.length : 0;
        for (var i = 0; i < n; ++i) {
            var sub = null;
            try { sub = frames[i].document; } catch (e) { sub = null; }
            if (sub)
                walk(sub);
        }
    })(document);
    function fields(d) {
        var out = [];
        var all = d.getElementsByTagName('input');
        for (var i = 0; i < all.length && out.length < maxFields; ++i)
            if (String(all[i].type).toLowerCase() === 'password')
                out.push(all[i]);
        return out;
    }
    if (target < 0)
        return docs.map(function (d) {
            return { url: String(d.URL), maxLengths: fields(d).map(function (f) { return f.maxLength; }) };
        });
    if (target >= docs.length)
        return 0;
    var list = fields(docs[target]);
    for (var i = 0; i < list.length; ++i)
        list[i].value = text;
    return list.length;
})
)JS";

QVariant WebEngineBrowser::runBridge(int document, const QString& text) {
    // The arguments travel as JSON, so no text of the caller can change the script.
    const QJsonArray arguments{document, text, kMaxPageDocuments, kMaxPasswordFields};
    const QString call = QString::fromUtf8(QJsonDocument(arguments).toJson(QJsonDocument::Compact));
    const QString script =
        QString::fromLatin1(kBridgeScript).trimmed() + QStringLiteral(".apply(null, ") + call + QStringLiteral(")");
    // The answer may come after the wait gave up: it then lands in the shared state only.
    auto answer = std::make_shared<std::pair<bool, QVariant>>(false, QVariant());
    m_view->page()->runJavaScript(script, QWebEngineScript::ApplicationWorld, [answer](const QVariant& result) {
        answer->first = true;
        answer->second = result;
    });
    if (!platform::waitUntil([answer] { return answer->first; }, kBridgeTimeoutMs)) {
        qCWarning(lcWebEngine) << "The page did not answer the bridge in time";
        return {};
    }
    return answer->second;
}

QList<PageDocument> WebEngineBrowser::pageDocuments() {
    QList<PageDocument> documents;
    const QVariantList list = runBridge(-1, QString()).toList();
    for (const QVariant& entry : list) {
        if (documents.size() >= kMaxPageDocuments)
            break;
        const QVariantMap map = entry.toMap();
        PageDocument document;
        document.url = map.value(QStringLiteral("url")).toString();
        const QVariantList lengths = map.value(QStringLiteral("maxLengths")).toList();
        for (const QVariant& length : lengths) {
            if (document.passwordMaxLengths.size() >= kMaxPasswordFields)
                break;
            document.passwordMaxLengths << length.toInt();
        }
        documents << document;
    }
    return documents;
}

int WebEngineBrowser::setPasswordFields(int document, const QString& text) {
    if (document < 0)
        return 0;
    return runBridge(document, text).toInt();
}

void WebEngineBrowser::refreshCommandState() {
    const QWebEngineHistory* history = m_view->history();
    updateCommandState(history->canGoBack(), history->canGoForward());
}

} // namespace platform::web
