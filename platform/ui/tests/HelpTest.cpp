/*
 * Exercises the help page lookup against real files in a temporary folder, with the two outward
 * effects replaced. An opener installed by the fixture records each URL it is given and returns a
 * chosen result, while DialogSeam supplies the button for a message box and keeps what was shown.
 * Tests create pages, point Help at the program folder and then compare return values, recorded
 * URLs and boxes. Help's settings are static, so the fixture clears them after each test.
 */
#include "platform/ui/Help.h"
#include "platform/MessageBox.h"
#include "platform/ui/DialogSeam.h"
#include "tests/support/OrvelTest.h"

#include <QDir>
#include <QList>
#include <QUrl>
#include <gtest/gtest.h>

using namespace platform::ui;

namespace {

class HelpTest : public orvel::test::OrvelTest {
protected:
    void SetUp() override {
        OrvelTest::SetUp();
        // The lambda captures this fixture, so it must not outlive it; TearDown replaces it with
        // an empty one.
        Help::setOpener([this](const QUrl& url) {
            m_opened.append(url);
            return m_openerSucceeds;
        });
    }
    void TearDown() override {
        Help::setOpener({});
        Help::setFolder({});
        OrvelTest::TearDown();
    }
    QList<QUrl> m_opened;
    bool m_openerSucceeds = true;
};

TEST_F(HelpTest, ExistsWhenTheContentsPageIsThere) {
    EXPECT_FALSE(Help::exists()); // no folder set
    EXPECT_EQ(Help::topicPath(170), "");

    const QString program = tempPath("root/vl");
    QDir().mkpath(program + "/help");
    Help::setProgramFolder(program);
    // The help folder is derived from the program folder by adding "/help".
    EXPECT_EQ(Help::folder(), program + "/help");
    EXPECT_FALSE(Help::exists()); // a folder without its contents page
    EXPECT_FALSE(Help::showTopic(170));
    EXPECT_TRUE(m_opened.isEmpty());

    writeFile("root/vl/help/index.html", "<html></html>");
    EXPECT_TRUE(Help::exists());
}

TEST_F(HelpTest, TopicsOpenTheirPages) {
    writeFile("root/vl/help/index.html", "<html></html>");
    writeFile("root/vl/help/170.html", "<html></html>");
    Help::setProgramFolder(tempPath("root/vl"));
    const QString folder = tempPath("root/vl/help");

    const struct {
        int context;
        QString page;
    } cases[] = {
        {170, "170.html"}, {0, "index.html"}, // no topic: the contents
    };
    for (const auto& c : cases) {
        // Emptied per case, so the size check below counts this call alone.
        m_opened.clear();
        EXPECT_TRUE(Help::showTopic(c.context)) << c.context;
        ASSERT_EQ(m_opened.size(), 1) << c.context;
        EXPECT_EQ(m_opened.first(), QUrl::fromLocalFile(folder + "/" + c.page)) << c.context;
    }
    EXPECT_TRUE(DialogSeam::shown().isEmpty());
}

TEST_F(HelpTest, AMissingPageOrAMissingBrowserIsOneBoxNamingThePage) {
    writeFile("root/vl/help/index.html", "<html></html>");
    Help::setProgramFolder(tempPath("root/vl"));
    const QString folder = tempPath("root/vl/help");

    // A topic without a page of its own: the user is told which page is missing; nothing opens.
    DialogSeam::queueButton(platform::vbOK);
    // 999 maps to "999.html", which was not written; the opener is not reached although it would
    // succeed.
    EXPECT_FALSE(Help::showTopic(999));
    EXPECT_TRUE(m_opened.isEmpty());
    ASSERT_EQ(DialogSeam::shown().size(), 1);
    EXPECT_EQ(DialogSeam::lastShown().text, "Help page '" + folder +
                                                "/999.html' is missing or could not be found. Please re-install "
                                                "the full installation file and try again.");
    EXPECT_EQ(DialogSeam::lastShown().title, "Help");

    m_openerSucceeds = false; // no handler for HTML files on this desktop
    DialogSeam::queueButton(platform::vbOK);
    EXPECT_FALSE(Help::showContents());
    // The list of shown boxes accumulates: one from the missing page plus this one.
    ASSERT_EQ(DialogSeam::shown().size(), 2);
    EXPECT_TRUE(DialogSeam::lastShown().text.startsWith("Help page '" + folder + "/index.html' could not be opened"))
        << DialogSeam::lastShown().text.toStdString();
}

} // namespace
