#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <QWidget>
#include <functional>

class QUrl;

// The web browser control of the windows: what the programs use of an embedded browser. Window code
// holds a WebBrowser; the program makes a WebEngineBrowser, tests a FakeWebBrowser.
namespace platform::web {

// The commands of CommandStateChange.
enum BrowserCommand : int {
    CSC_NAVIGATEFORWARD = 1,
    CSC_NAVIGATEBACK = 2,
};

// The addresses the browser opens: http and https addresses with a host, and the blank page
// "about:blank" (any case). Engine data is read from downloaded files; a "javascript:", "file:" or
// "data:" address there must not reach the browser.
bool isAllowedAddress(const QString& url);
bool isAllowedAddress(const QUrl& url);
bool isBlankPage(const QString& url);

// One document of the page shown, as the JavaScript bridge reports it.
struct PageDocument {
    QString url;
    // The maximum length of each password field in document order; -1 where none is set.
    QList<int> passwordMaxLengths;
    bool operator==(const PageDocument&) const = default;
};

// Caps of what the bridge reports of a page: documents, and password fields per document.
inline constexpr int kMaxPageDocuments = 100;
inline constexpr int kMaxPasswordFields = 1000;

class WebBrowser : public QWidget {
    Q_OBJECT
public:
    explicit WebBrowser(QWidget* parent = nullptr);

    // Opens `url`. An address that isAllowedAddress refuses opens nothing, raises no event and gives
    // false; true means the navigation was handed to the browser (BeforeNavigate2 may still cancel it).
    bool Navigate(const QString& url);

    virtual void GoBack() = 0;
    virtual void GoForward() = 0;
    virtual void Stop() = 0;
    virtual void Refresh() = 0;
    // The address of the page shown, "" before the first one.
    virtual QString LocationURL() const = 0;
    // The page's HTML as the browser holds it now, handed to `done` later on the UI thread. Attributes
    // only: values typed into a form are not part of it.
    virtual void DocumentHTML(std::function<void(const QString&)> done) = 0;

    // The JavaScript bridge through which the extensions (BrowserExtensions.h) walk the page. Both calls
    // are synchronous: they return when the page answered, or empty-handed after a bounded wait.
    // The documents of the page: the top document first, then every frame document the engine lets the
    // page reach (frames of other origins are out of reach), at any depth; at most kMaxPageDocuments.
    virtual QList<PageDocument> pageDocuments() { return {}; }
    // Sets the value of every password field of document `document` (an index into pageDocuments());
    // gives how many were set.
    virtual int setPasswordFields(int document, const QString& text) {
        Q_UNUSED(document);
        Q_UNUSED(text);
        return 0;
    }
    // The user agent the browser sends from its next request on ("" keeps the engine's own).
    virtual void SetUserAgent(const QString& userAgent) { Q_UNUSED(userAgent); }
    // Whether pages show scroll bars (on at start).
    virtual void SetScrollBars(bool on) { Q_UNUSED(on); }
    // What pages may do, each as the engine has it until set.
    enum class PageSetting {
        Scripts,
        Plugins,
        // Whether a page from a local file may read other local files, and reach addresses of the web.
        LocalPagesReadFiles,
        LocalPagesReachTheWeb,
    };
    virtual void SetPageSetting(PageSetting setting, bool on) {
        Q_UNUSED(setting);
        Q_UNUSED(on);
    }
    // Whether the browser also opens local files ("file:" addresses); off at start. A browser that plays
    // a design shipped with its pages turns it on.
    void SetLocalFiles(bool allowed) { m_localFiles = allowed; }
    // Whether the browser opens `url`: isAllowedAddress, or a local file where those are allowed.
    bool opens(const QUrl& url) const;

signals:
    // Before the browser leaves for `url` (typed, a link, a form, back or forward); a handler sets
    // *cancel to keep the page. Only addresses the browser would open are reported.
    void BeforeNavigate2(const QString& url, bool* cancel);
    // The browser now shows `url` (its document is still loading).
    void NavigateComplete2(const QString& url);
    // The page at `url` finished loading; `ok` is false when it failed.
    void DocumentComplete(const QString& url, bool ok);
    // Loading progress out of `progressMax`; a progress of -1 when the load ends.
    void ProgressChange(int progress, int progressMax);
    // Whether a command can run now changed: CSC_NAVIGATEFORWARD or CSC_NAVIGATEBACK.
    void CommandStateChange(int command, bool enable);
    void DownloadBegin();
    void DownloadComplete();
    // The page's title, and the status text (the address under the pointer, "" when it leaves a link).
    void TitleChange(const QString& text);
    void StatusTextChange(const QString& text);
    // A page asks for a new window. A handler sets *cancel to refuse it, or sets *browser to the browser
    // that shows it; when the request is left untouched the page opens in the desktop's own browser.
    // Nothing connected: the window opens nowhere.
    void NewWindow2(bool* cancel, platform::web::WebBrowser** browser);
    // A page's script asked to close the window (window.close()).
    void WindowClosing();
    // A page asked for full screen (true) or to leave it.
    void FullScreen(bool on);
    // A page's script asked to move or size its window (window.moveTo, window.resizeTo): `geometry` is
    // where the page wants its view, in screen coordinates.
    void WindowSetGeometry(const QRect& geometry);

protected:
    // Opens an address that passed the check.
    virtual void navigateTo(const QUrl& url) = 0;
    // The address as the caller gave it to Navigate (trimmed), for the navigation that navigateTo starts:
    // QUrl writes escapes of letters and digits as the characters themselves, which some servers tell apart.
    QString requestedAddress() const { return m_requestedAddress; }
    // Raises BeforeNavigate2 and gives whether the navigation may go on.
    bool beforeNavigate(const QString& url);
    // Raises CommandStateChange for each command whose state differs from the last one raised (both
    // start disabled).
    void updateCommandState(bool canGoBack, bool canGoForward);

private:
    bool m_canGoBack = false;
    bool m_canGoForward = false;
    bool m_localFiles = false;
    QString m_requestedAddress;
};

} // namespace platform::web
