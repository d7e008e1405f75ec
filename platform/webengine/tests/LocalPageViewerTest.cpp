/*
 * Writes a small site to a temporary folder and shows one of its pages in a real LocalPageViewer,
 * then checks the settings of the loaded page, asks opensInViewer about four addresses, and closes
 * the window to see it delete itself.
 */
#include "platform/webengine/LocalPageViewer.h"

#include "platform/EventLoop.h"
#include "tests/support/OrvelTest.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>

using platform::waitUntil;
using platform::web::LocalPageViewer;

namespace {

// Runs as a static initializer, before main, because Qt wants this attribute set before the
// application object exists.
const bool kLocalPageShareContexts = [] {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    return true;
}();

} // namespace

class LocalPageViewerTest : public orvel::test::OrvelTest {};

// A saved page is shown with its scripts switched off, and links stay within the page's own folder.
TEST_F(LocalPageViewerTest, ShowsSavedPagesWithoutScripts) {
    const QString page =
        writeFile(QStringLiteral("reports/page.html"), "<html><head><title>Saved page</title></head><body>"
                                                       "<script>document.title = 'script ran';</script>"
                                                       "<a href='other.html'>next</a></body></html>");
    writeFile(QStringLiteral("reports/other.html"), "<html><title>Other</title></html>");
    writeFile(QStringLiteral("elsewhere/secret.html"), "<html><title>Secret</title></html>");

    // The QPointer turns null once the viewer is destroyed; the last check relies on that, where a
    // plain pointer would dangle.
    QPointer<LocalPageViewer> viewer = new LocalPageViewer(page);
    viewer->show();
    QSignalSpy loaded(viewer->view(), &QWebEngineView::loadFinished);
    ASSERT_TRUE(waitUntil([&] { return !loaded.isEmpty(); }, 30000));
    EXPECT_TRUE(loaded.first().at(0).toBool());
    // Had the script run, the title would be "script ran".
    EXPECT_EQ(viewer->view()->title(), QStringLiteral("Saved page"));
    const QWebEngineSettings* settings = viewer->view()->page()->settings();
    EXPECT_FALSE(settings->testAttribute(QWebEngineSettings::JavascriptEnabled));
    EXPECT_FALSE(settings->testAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls));
    EXPECT_FALSE(settings->testAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls));

    const QString folder = tempPath(QStringLiteral("reports"));
    EXPECT_TRUE(LocalPageViewer::opensInViewer(QUrl::fromLocalFile(tempPath("reports/other.html")), folder));
    EXPECT_FALSE(LocalPageViewer::opensInViewer(QUrl::fromLocalFile(tempPath("elsewhere/secret.html")), folder));
    // As written, this path begins inside reports/ yet leads to elsewhere/secret.html, so a bare
    // prefix comparison would accept it.
    EXPECT_FALSE(
        LocalPageViewer::opensInViewer(QUrl::fromLocalFile(tempPath("reports/../elsewhere/secret.html")), folder));
    EXPECT_FALSE(LocalPageViewer::opensInViewer(QUrl(QStringLiteral("http://127.0.0.1/other.html")), folder));

    // Closing deletes the window.
    viewer->close();
    // The wait runs the event loop, so a deletion that is put off until events are handled gets
    // its turn.
    EXPECT_TRUE(waitUntil([&] { return viewer.isNull(); }, 30000));
}
