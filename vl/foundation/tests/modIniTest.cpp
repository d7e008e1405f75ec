/*
 * Checks reading, writing and listing of INI files in the test's temporary folder, and two small
 * text and folder helpers.
 */
#include "vl/foundation/modIni.h"
#include "tests/support/OrvelTest.h"

using namespace vl;

class modIniTest : public orvel::test::OrvelTest {};

TEST_F(modIniTest, ReadWriteAndSections) {
    const QString file = tempPath("FTP.dat");
    EXPECT_EQ(ReadIniValue(file, "Site", "Host"), "");
    EXPECT_FALSE(GetIniSections(file).has_value()); // a missing file gives no list, not an empty one

    EXPECT_EQ(WriteIniValue(file, "Site", QString("Host"), QString("ftp.example.com  ")), "1");
    EXPECT_EQ(WriteIniValue(file, "Other", QString("Port"), QString("21")), "1");
    // Section and key match without case, and the blanks written after the value are gone.
    EXPECT_EQ(ReadIniValue(file, "site", "HOST"), "ftp.example.com");
    EXPECT_EQ(WriteIniValue(file, "Site", QString("Long"), QString(600, 'v')), "1");
    // Of 600 characters the first 559 come back, although the write reported success.
    EXPECT_EQ(ReadIniValue(file, "Site", "Long"), QString(559, 'v'));
    EXPECT_EQ(GetIniSections(file), (QStringList{"Site", "Other"}));

    // With neither key nor value the whole section is deleted.
    EXPECT_EQ(WriteIniValue(file, "Site", std::nullopt, std::nullopt), "1");
    EXPECT_EQ(GetIniSections(file), (QStringList{"Other"}));
    // The folder is not created, so the write reports "0".
    EXPECT_EQ(WriteIniValue(tempPath("missing/dir/x.ini"), "S", QString("k"), QString("v")), "0");
}

TEST_F(modIniTest, SmallHelpers) {
    EXPECT_EQ(TrimAtNull("abc"), "abc");
    EXPECT_EQ(TrimAtNull(QString("ab") + QChar(0) + "cd"), "ab");
    EXPECT_TRUE(GetWindowsFolder().endsWith('/'));
    EXPECT_FALSE(GetWindowsFolder().endsWith("//"));
}
