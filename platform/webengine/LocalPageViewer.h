#pragma once

#include <QString>
#include <QWidget>

class QUrl;
class QWebEngineView;

// A window of the program that shows local HTML files the program wrote from outside text (reports,
// saved search-result pages). Such a file may carry a page's scripts: it is shown with scripts,
// plug-ins and local-file access switched off. Links to other files of the same folder open in the
// window; web links go to the desktop's browser; anything else opens nowhere. Opened through
// platform::web::showLocalPage (platform/web/Browsers.h).
namespace platform::web {

class LocalPageViewer : public QWidget {
    Q_OBJECT
public:
    // Shows `path`; the window deletes itself when closed.
    explicit LocalPageViewer(const QString& path, QWidget* parent = nullptr);

    QWebEngineView* view() const { return m_view; }
    // Whether the window opens `url` itself, given the folder of its first page.
    static bool opensInViewer(const QUrl& url, const QString& folder);

private:
    class Page;
    QWebEngineView* m_view = nullptr;
    QString m_folder;
};

} // namespace platform::web
