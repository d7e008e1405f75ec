#include "platform/Collection.h"
#include "platform/ui/Forms.h"
#include "tests/support/OrvelTest.h"
#include "vl/foundation/modCommonWindows.h"

#include <QFile>

using namespace vl;

class modCommonShellTest : public orvel::test::OrvelTest {
protected:
    void SetUp() override {
        OrvelTest::SetUp();
        m_path = qgetenv("PATH");
    }
    void TearDown() override {
        qputenv("PATH", m_path);
        OrvelTest::TearDown();
    }
    QByteArray m_path;
};

TEST_F(modCommonShellTest, ShellOpenReportsTheOutcomeAndRestoresThePointer) {
    const QString tool = writeFile("bin/xdg-open", "#!/bin/sh\nexit 0\n");
    QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("PATH", tempPath("bin").toLocal8Bit());
    EXPECT_EQ(ShellOpen(tempPath("report.htm"), 1), 1);
    EXPECT_EQ(platform::mousePointer(), platform::vbDefault);

    QFile::remove(tool); // no desktop handler at all
    EXPECT_EQ(ShellOpen("http://www.example.com/", 10), 0);
    EXPECT_EQ(platform::mousePointer(), platform::vbDefault);
}

TEST(modCommon, CollectionHasKey) {
    std::optional<platform::Collection<QString>> none;
    EXPECT_FALSE(CollectionHasKey(none, "a"));
    std::optional<platform::Collection<QString>> empty{platform::Collection<QString>{}};
    EXPECT_FALSE(CollectionHasKey(empty, "a"));
    std::optional<platform::Collection<QString>> some{platform::Collection<QString>{}};
    some->add("x", "Google");
    EXPECT_TRUE(CollectionHasKey(some, "GOOGLE"));
    EXPECT_FALSE(CollectionHasKey(some, "Yahoo"));
}
