#include "platform/web/Browsers.h"

#include "platform/EventLoop.h"
#include "platform/web/WebBrowser.h"
#include "tests/support/OrvelTest.h"

#include <QApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QUrl>
#include <QWidget>

#include <memory>

using platform::waitUntil;
using platform::web::WebBrowser;

namespace {

constexpr int kLoadTimeoutMs = 30000;

class BrowsersTest : public orvel::test::OrvelTest {};

// The engine (and with it Qt Quick and OpenGL) is loaded when the first browser is made, not at start;
// the browser it gives is the engine's and shows pages, with the page settings it was given. (CTest runs
// each test in a process of its own; run whole, this test comes first.)
TEST_F(BrowsersTest, TheEngineIsLoadedWithTheFirstBrowserAndShowsPages) {
    EXPECT_FALSE(libraryLoaded("libQt6WebEngineCore"));
    EXPECT_FALSE(libraryLoaded("libQt6Quick."));

    std::unique_ptr<WebBrowser> browser(platform::web::makeWebBrowser());
    ASSERT_TRUE(browser);
    EXPECT_TRUE(libraryLoaded("libQt6WebEngineCore"));
    EXPECT_STREQ(browser->metaObject()->className(), "platform::web::WebEngineBrowser");

    const QString page =
        writeFile(QStringLiteral("page.html"), "<html><head><title>Shown</title></head><body>"
                                               "<script>document.title = 'script ran';</script></body></html>");
    browser->SetLocalFiles(true);
    browser->SetPageSetting(WebBrowser::PageSetting::Scripts, false);
    browser->resize(400, 300);
    browser->show();
    QSignalSpy done(browser.get(), &WebBrowser::DocumentComplete);
    QStringList titles;
    QObject::connect(browser.get(), &WebBrowser::TitleChange, [&](const QString& title) { titles << title; });
    ASSERT_TRUE(browser->Navigate(QUrl::fromLocalFile(page).toString()));
    ASSERT_TRUE(waitUntil([&] { return !done.isEmpty(); }, kLoadTimeoutMs));
    EXPECT_TRUE(done.last().at(1).toBool());
    EXPECT_TRUE(titles.contains(QStringLiteral("Shown")));
    EXPECT_FALSE(titles.contains(QStringLiteral("script ran")));

    // A second browser comes from the module already loaded.
    std::unique_ptr<WebBrowser> second(platform::web::makeWebBrowser());
    EXPECT_STREQ(second->metaObject()->className(), "platform::web::WebEngineBrowser");
}

// A local page opens in a window of its own from the module; a test's opener takes the path instead.
TEST_F(BrowsersTest, LocalPagesOpenInTheEnginesWindowOrGoToTheOpenerSet) {
    const QString page = writeFile(QStringLiteral("reports/page.html"),
                                   "<html><head><title>Saved page</title></head><body></body></html>");
    QStringList opened;
    platform::web::setLocalPageOpener([&](const QString& path) { opened << path; });
    platform::web::showLocalPage(page);
    EXPECT_EQ(opened, QStringList{page});

    platform::web::setLocalPageOpener({});
    platform::web::showLocalPage(page);
    QPointer<QWidget> viewer;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == u"LocalPageViewer")
            viewer = widget;
    ASSERT_TRUE(viewer);
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_TRUE(waitUntil([&] { return viewer && viewer->windowTitle() == u"Saved page"; }, kLoadTimeoutMs));
    viewer->close();
    EXPECT_TRUE(waitUntil([&] { return viewer.isNull(); }, kLoadTimeoutMs));
}

} // namespace
