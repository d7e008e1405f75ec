#include "platform/web/WebBrowser.h"
#include "platform/web/FakeWebBrowser.h"
#include "tests/support/OrvelTest.h"

#include <QList>
#include <QPair>
#include <QSignalSpy>

using platform::web::CSC_NAVIGATEBACK;
using platform::web::CSC_NAVIGATEFORWARD;
using platform::web::FakeWebBrowser;
using platform::web::isAllowedAddress;

namespace {

class WebBrowserTest : public orvel::test::OrvelTest {};

TEST_F(WebBrowserTest, OpensOnlyHttpHttpsAndTheBlankPage) {
    const QList<QPair<QString, bool>> cases = {
        {"http://www.example.com/add.html", true},
        {"https://example.com/login?x=1", true},
        {"HTTP://EXAMPLE.COM/", true},
        {"  http://example.com/  ", true},
        {"http://127.0.0.1:8080/", true},
        {"http://example.com/add url.htm", true}, // engine data is not always well formed
        {"  javascript:alert(1)", false},
        {"about:blank", true},
        {"About:Blank", true},
        {"about:config", false},
        {"javascript:alert(1)", false},
        {"JavaScript:alert(document.cookie)", false},
        {"file:///etc/passwd", false},
        {"data:text/html,<script>alert(1)</script>", false},
        {"ftp://example.com/", false},
        {"chrome://settings", false},
        {"view-source:http://example.com/", false},
        {"http://", false},
        {"http:///path", false},
        {"www.example.com/add.html", false},
        {"", false},
    };
    for (const auto& [url, allowed] : cases)
        EXPECT_EQ(isAllowedAddress(url), allowed) << url.toStdString();
}

TEST_F(WebBrowserTest, RefusedAddressOpensNothingAndRaisesNothing) {
    FakeWebBrowser browser;
    QSignalSpy before(&browser, &FakeWebBrowser::BeforeNavigate2);
    ASSERT_TRUE(browser.Navigate("http://example.com/home"));
    EXPECT_FALSE(browser.Navigate("javascript:document.location='http://evil/'"));
    EXPECT_FALSE(browser.Navigate("file:///etc/passwd"));
    EXPECT_EQ(browser.navigations(), QStringList{"http://example.com/home"});
    EXPECT_EQ(browser.LocationURL(), "http://example.com/home");
    EXPECT_EQ(before.count(), 1);
}

TEST_F(WebBrowserTest, CancelInBeforeNavigateKeepsThePage) {
    FakeWebBrowser browser;
    browser.Navigate("http://example.com/a");
    QStringList seen;
    QObject::connect(&browser, &FakeWebBrowser::BeforeNavigate2, [&](const QString& url, bool* cancel) {
        seen << url;
        *cancel = url.endsWith("/b");
    });
    browser.Navigate("http://example.com/b");
    EXPECT_EQ(seen, QStringList{"http://example.com/b"});
    EXPECT_EQ(browser.LocationURL(), "http://example.com/a");
    EXPECT_EQ(browser.navigations(), QStringList{"http://example.com/a"});
    EXPECT_EQ(browser.calls(), (QStringList{"Navigate http://example.com/a", "Navigate http://example.com/b"}));
}

TEST_F(WebBrowserTest, CommandStateFollowsTheHistory) {
    FakeWebBrowser browser;
    QList<QPair<int, bool>> states;
    QObject::connect(&browser, &FakeWebBrowser::CommandStateChange, [&](int command, bool enable) {
        states.append({command, enable});
    });

    browser.Navigate("http://example.com/1");
    EXPECT_TRUE(states.isEmpty()); // nothing to go back to yet
    browser.Navigate("http://example.com/2");
    EXPECT_EQ(states, (QList<QPair<int, bool>>{{CSC_NAVIGATEBACK, true}}));

    states.clear();
    browser.GoBack();
    EXPECT_EQ(browser.LocationURL(), "http://example.com/1");
    EXPECT_EQ(states, (QList<QPair<int, bool>>{{CSC_NAVIGATEFORWARD, true}, {CSC_NAVIGATEBACK, false}}));

    states.clear();
    browser.GoBack(); // at the start: stays
    EXPECT_EQ(browser.LocationURL(), "http://example.com/1");
    EXPECT_TRUE(states.isEmpty());

    browser.GoForward();
    EXPECT_EQ(browser.LocationURL(), "http://example.com/2");
    EXPECT_EQ(states, (QList<QPair<int, bool>>{{CSC_NAVIGATEFORWARD, false}, {CSC_NAVIGATEBACK, true}}));

    // A new page drops the pages ahead.
    browser.GoBack();
    states.clear();
    browser.Navigate("http://example.com/3");
    EXPECT_EQ(states, (QList<QPair<int, bool>>{{CSC_NAVIGATEFORWARD, false}, {CSC_NAVIGATEBACK, true}}));
    EXPECT_EQ(browser.navigations(),
              (QStringList{"http://example.com/1", "http://example.com/2", "http://example.com/1",
                           "http://example.com/2", "http://example.com/1", "http://example.com/3"}));
}

} // namespace
