#include "platform/webengine/LocalPageViewer.h"

#include "platform/ui/ScreenPlacement.h"
#include "platform/webengine/WebEngineBrowser.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace platform::web {

Q_LOGGING_CATEGORY(lcLocalPage, "orvel.web.localpage")

class LocalPageViewer::Page : public QWebEnginePage {
public:
    Page(const QString& folder, QObject* parent) : QWebEnginePage(parent), m_folder(folder) {
        QWebEngineSettings* s = settings();
        s->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
        s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
        s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
        s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
        s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override {
        if (LocalPageViewer::opensInViewer(url, m_folder))
            return true;
        if (isMainFrame && type == NavigationTypeLinkClicked && isAllowedAddress(url) && !isBlankPage(url.toString()))
            QDesktopServices::openUrl(url);
        else
            qCWarning(lcLocalPage) << "Refused to open an address with scheme" << url.scheme();
        return false;
    }

private:
    QString m_folder;
};

bool LocalPageViewer::opensInViewer(const QUrl& url, const QString& folder) {
    if (!url.isLocalFile() || folder.isEmpty())
        return false;
    const QFileInfo file(url.toLocalFile());
    return file.isFile() && QDir::cleanPath(file.absolutePath()) == QDir::cleanPath(folder);
}

LocalPageViewer::LocalPageViewer(const QString& path, QWidget* parent) : QWidget(parent, Qt::Window) {
    WebEngineBrowser::prepareEnvironment();
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("LocalPageViewer"));
    const QFileInfo file(path);
    m_folder = file.absolutePath();
    setWindowTitle(file.fileName());
    m_view = new QWebEngineView(this);
    m_view->setObjectName(QStringLiteral("webEngineView"));
    m_view->setPage(new Page(m_folder, m_view));
    connect(m_view, &QWebEngineView::titleChanged, this, [this](const QString& title) {
        if (!title.isEmpty())
            setWindowTitle(title);
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    resize(800, 600);
    // Left to the window manager, a window of this size may open partly below the screen's edge.
    platform::ui::placeInsideScreen(this);
    m_view->load(QUrl::fromLocalFile(file.absoluteFilePath()));
}

} // namespace platform::web
