#pragma once

#include "platform/web/WebBrowser.h"

#include <QVariant>

class QWebEnginePage;
class QWebEngineView;

namespace platform::web {

// The browser on Qt WebEngine. Navigations of the main frame, typed or from the page, pass the address
// check and BeforeNavigate2; pages from the other schemes are not opened. A page's request for a new
// window raises NewWindow2: refused, shown in the browser the handler gives, or, left alone, opened in the
// desktop's browser. Without a handler such windows open nowhere.
class WebEngineBrowser : public WebBrowser {
    Q_OBJECT
public:
    explicit WebEngineBrowser(QWidget* parent = nullptr);

    void GoBack() override;
    void GoForward() override;
    void Stop() override;
    void Refresh() override;
    QString LocationURL() const override;
    void DocumentHTML(std::function<void(const QString&)> done) override;
    // The bridge runs a script in an isolated world of the page and waits for its answer with a local
    // event loop (platform::waitUntil) of at most kBridgeTimeoutMs: events, the caller's included, run
    // meanwhile. No answer in time gives an empty answer.
    QList<PageDocument> pageDocuments() override;
    int setPasswordFields(int document, const QString& text) override;
    void SetUserAgent(const QString& userAgent) override;
    void SetScrollBars(bool on) override;
    void SetPageSetting(PageSetting setting, bool on) override;
    static constexpr int kBridgeTimeoutMs = 5000;

    QWebEngineView* view() const { return m_view; }

    // The engine's environment, set once before the first WebEngine object: without a sandbox when
    // running as root (the engine refuses to start otherwise) and without the GPU, unless the
    // environment already says otherwise. The constructor calls it.
    static void prepareEnvironment();

protected:
    void navigateTo(const QUrl& url) override;

private:
    class Page;
    class DesktopPage;
    friend class Page;
    QWebEnginePage* createWindow();
    bool acceptNavigation(const QUrl& url);
    void refreshCommandState();
    QVariant runBridge(int document, const QString& text);
    void replaceLocation(const QString& address);

    QWebEngineView* m_view = nullptr;
    // An address waiting for the blank page that takes it.
    QString m_exactAddress;
};

} // namespace platform::web
