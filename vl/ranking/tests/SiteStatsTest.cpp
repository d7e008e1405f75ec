// The tracking-code block and its edits in page bytes and page files, the login address and the file list's
// size column.
#include "vl/ranking/SiteStats.h"

#include "tests/support/OrvelTest.h"
#include "vl/foundation/RegistryAPI.h"
#include "vl/foundation/clsPreference.h"
#include "vl/ranking/ServiceSettings.h"

#include <QFile>
#include <QFileInfo>

using namespace vl;

namespace {

// Settings stay in force until they are overwritten, so a test compares against the default host
// before its first setSetting call; kBlock, which names that host, matches block() only until
// then.
class SiteStatsTest : public orvel::test::OrvelTest {
protected:
    // Stores a string value under the preference key of the current user. The functions under test
    // look settings up on each call, so a new value shows in the very next address built, with no
    // reload between.
    static void setSetting(const char* name, const QString& value) {
        RegistryAPI::SetRegistryValue(RegistryAPI::HKEY_CURRENT_USER, clsPreference::PreferenceKey(),
                                      QString::fromLatin1(name), RegistryAPI::REG_SZ, value);
    }
};

// The block for "http://www.site.example/dir/" and site number "77", with the default service host.
const QByteArray kBlock = "<!-- Start of Orvel Site Stats Code -->\r\n"
                          "<!-- Customization Code -->\r\n"
                          "<!-- Remove leading // to activate custom variables -->\r\n"
                          "<script language=\"Javascript\">\r\n"
                          "//var DOCUMENTNAME='';\r\n"
                          "//var ACTION='';\r\n"
                          "</script>\r\n"
                          "<!-- End of Customization Code -->\r\n"
                          "<script language=\"javascript1.1\" src=\"http://www.site.example/tracking.js\"></script>"
                          "<noscript>\r\n"
                          "<img src=\"http://stats.korrindale.example/p.pl?a=77&js=no\" width=\"1\" height=\"1\">"
                          "</noscript><!--//-->\r\n"
                          "<!-- End of Tracking Code -->\r\n"
                          "<!-- End of Orvel Site Stats Code -->\r\n";

// The smallest complete block: both markers with one byte between. It gives removal something to
// take out, so that a refusal cannot be mistaken for Unchanged.
QByteArray oldBlockFor() {
    return "<!-- Start of Orvel Site Stats Code -->x<!-- End of Orvel Site Stats Code -->";
}

// The inputs differ from what kBlock shows on purpose: "/dir/" must drop out, because the script
// is addressed at the root of the host, and " 77 " must be trimmed to "77". The result is bytes
// because the edits work on page bytes.
QByteArray block() {
    return BuildTrackingCode(QStringLiteral("http://www.site.example/dir/"), QStringLiteral(" 77 ")).toLatin1();
}

} // namespace

TEST_F(SiteStatsTest, TheBlockIsBuiltFromTheBoxesAndTheServiceHost) {
    EXPECT_EQ(block(), kBlock);
    // The Web Site box left at its first text: the scheme followed directly by the script's path.
    EXPECT_TRUE(BuildTrackingCode(QStringLiteral("http://"), {})
                    .contains(QStringLiteral("src=\"http:///tracking.js\"></script><noscript>\r\n<img src=\"http://"
                                             "stats.korrindale.example/p.pl?a=&js=no\"")));
    setSetting(ServiceSettings::kStatsHostValue, QStringLiteral("127.0.0.1:8123/"));
    EXPECT_TRUE(BuildTrackingCode(QStringLiteral("www.x.example"), QStringLiteral("5"))
                    .contains(QStringLiteral("src=\"http://www.x.example/tracking.js\"")));
    // With no web site at all the image address is still complete, since it depends only on the
    // service host and the site number.
    EXPECT_TRUE(
        BuildTrackingCode({}, QStringLiteral("5")).contains(QStringLiteral("\"http://127.0.0.1:8123/p.pl?a=5&")));
}

// Insertion first takes out complete old blocks, then puts the new one before every closing body
// tag, which it writes back in lower case. With no closing body tag nothing changes, so an old
// block stays too. Removal needs no body tag.
TEST_F(SiteStatsTest, InsertAndRemoveChangeOnlyCompleteBlocks) {
    const QByteArray oldBlock = "<!-- START of orvel site stats code -->\nold\n<!-- end OF Orvel Site Stats Code -->";
    struct Case {
        const char* name;
        QByteArray page;
        TrackingEdit insertResult;
        QByteArray inserted;
        TrackingEdit removeResult;
        QByteArray removed;
    };
    // A start marker without an end gives no limit for the cut. The closing body tag is there, so
    // the refusal can only come from the orphan.
    const QByteArray orphan = "<html><body>\n<!-- Start of Orvel Site Stats Code -->\nkept\n</BODY>";
    // Pairing the first start marker with the only end marker would delete "mine" along with the
    // old block, so both edits refuse the page whole.
    const QByteArray orphanThenBlock = "<body><!-- Start of Orvel Site Stats Code -->mine\n" + oldBlock + "\n</body>";
    const Case cases[] = {
        {"capital body tag", "<HTML><BODY>\nText\n</BODY></HTML>", TrackingEdit::Changed,
         "<HTML><BODY>\nText\n" + kBlock + "</body></HTML>", TrackingEdit::Unchanged,
         "<HTML><BODY>\nText\n</BODY></HTML>"},
        {"two closing body tags", "a</body>b</Body>c", TrackingEdit::Changed,
         "a" + kBlock + "</body>b" + kBlock + "</body>c", TrackingEdit::Unchanged, "a</body>b</Body>c"},
        {"no body, old block", "<p>x</p>\r\n" + oldBlock + "\r\n<p>y</p>", TrackingEdit::NoBody,
         "<p>x</p>\r\n" + oldBlock + "\r\n<p>y</p>", TrackingEdit::Changed, "<p>x</p>\r\n\r\n<p>y</p>"},
        {"old block in other cases", "<body>\r\n" + oldBlock + "\r\n</body>\r\n", TrackingEdit::Changed,
         "<body>\r\n\r\n" + kBlock + "</body>\r\n", TrackingEdit::Changed, "<body>\r\n\r\n</body>\r\n"},
        {"orphan start marker", orphan, TrackingEdit::OrphanStart, orphan, TrackingEdit::OrphanStart, orphan},
        {"orphan before a complete block", orphanThenBlock, TrackingEdit::OrphanStart, orphanThenBlock,
         TrackingEdit::OrphanStart, orphanThenBlock},
        {"end marker alone", "<body><!-- End of Orvel Site Stats Code --></body>", TrackingEdit::Changed,
         "<body><!-- End of Orvel Site Stats Code -->" + kBlock + "</body>", TrackingEdit::Unchanged,
         "<body><!-- End of Orvel Site Stats Code --></body>"},
        {"empty page", "", TrackingEdit::Empty, "", TrackingEdit::Unchanged, ""},
    };
    for (const Case& c : cases) {
        QByteArray page = c.page;
        EXPECT_EQ(InsertTrackingBlock(page, block()), c.insertResult) << c.name;
        EXPECT_EQ(page, c.inserted) << c.name;
        // The edits work in place, so removal has to start again from the original page, not from
        // the one insertion has just changed.
        page = c.page;
        EXPECT_EQ(RemoveTrackingBlocks(page), c.removeResult) << c.name;
        EXPECT_EQ(page, c.removed) << c.name;
    }
}

TEST_F(SiteStatsTest, InsertingTwiceLeavesOneBlockOfTheSecondBoxes) {
    QByteArray page = "<html><body>\nHi\n</body></html>";
    ASSERT_EQ(InsertTrackingBlock(page, block()), TrackingEdit::Changed);
    // Address and number both differ from the first block, so the comparison fails if anything of
    // the first one survives.
    const QByteArray second = BuildTrackingCode(QStringLiteral("http://other.example"), QStringLiteral("9")).toLatin1();
    ASSERT_EQ(InsertTrackingBlock(page, second), TrackingEdit::Changed);
    // Each removed block leaves its last line break behind.
    EXPECT_EQ(page, "<html><body>\nHi\n\r\n" + second + "</body></html>");
    // The block ends with a line break after its end marker, and the cut stops at the marker. Two
    // blocks have now been removed, so two "\r\n" stand before the closing tag.
    ASSERT_EQ(RemoveTrackingBlocks(page), TrackingEdit::Changed);
    EXPECT_EQ(page, "<html><body>\nHi\n\r\n\r\n</body></html>");
}

TEST_F(SiteStatsTest, PageFilesAreWrittenExactlyAsReadPlusTheChange) {
    // LF line ends, a last line without a line end and 8-bit characters stay as they are.
    const QByteArray original = "<html><body>\ncaf\xE9 \x93quoted\x94\n</body></html>";
    // The bytes E9, 93 and 94 are Windows-1252 characters and do not form valid UTF-8 here, which
    // is what lets this page through where the UTF-8 pages of the next test are refused.
    const QString path = writeFile("site/page.htm", original);
    ASSERT_EQ(InsertTrackingCodeInFile(path, QString::fromLatin1(kBlock.constData())), TrackingEdit::Changed);
    EXPECT_EQ(readFile(path), "<html><body>\ncaf\xE9 \x93quoted\x94\n" + kBlock + "</body></html>");
    ASSERT_EQ(RemoveTrackingCodeFromFile(path), TrackingEdit::Changed);
    EXPECT_EQ(readFile(path), "<html><body>\ncaf\xE9 \x93quoted\x94\n\r\n</body></html>");
    // Nothing to remove: the file is not written at all.
    const QString plain = writeFile("site/plain.htm", "<body></body>");
    EXPECT_EQ(RemoveTrackingCodeFromFile(plain), TrackingEdit::Unchanged);
    // A file that does not exist gives the same result as one of zero length.
    EXPECT_EQ(InsertTrackingCodeInFile(tempPath("site/missing.htm"), QString::fromLatin1(kBlock)), TrackingEdit::Empty);
    EXPECT_EQ(InsertTrackingCodeInFile(writeFile("site/empty.htm", {}), QString::fromLatin1(kBlock)),
              TrackingEdit::Empty);
}

TEST_F(SiteStatsTest, BadPageFilesAreRefusedAndLeftUnchanged) {
    const QByteArray page = "<html><body>\n</body></html>";
    struct Case {
        const char* name;
        QByteArray bytes;
        TrackingEdit result;
    };
    // The two arrays holding NUL bytes need their explicit lengths, 8 and 14; without them the
    // literal would end at its first NUL and the case would test something else. C3 and A9 are
    // each valid in Windows-1252, so that page is refused because the pair reads as UTF-8. Byte 81
    // has no character in Windows-1252.
    const Case cases[] = {
        {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" + page, TrackingEdit::NotText},
        {"UTF-8 without a mark", "<body>caf\xC3\xA9</body>", TrackingEdit::NotText},
        {"UTF-16", QByteArray("\xFF\xFE<\0b\0>\0", 8), TrackingEdit::NotText},
        {"a NUL byte", QByteArray("<body>\0</body>", 14), TrackingEdit::NotText},
        {"an undefined byte", "<body>\x81</body>", TrackingEdit::NotText},
    };
    for (const Case& c : cases) {
        const QString path = writeFile(QStringLiteral("bad/%1.htm").arg(QLatin1String(c.name)), c.bytes);
        EXPECT_EQ(InsertTrackingCodeInFile(path, QString::fromLatin1(kBlock)), c.result) << c.name;
        EXPECT_EQ(readFile(path), c.bytes) << c.name;
    }

    // 50 MB: refused before it is read.
    const QString big = writeFile("bad/big.htm", page);
    {
        // Growing the file fills it with NUL bytes, which would give NotText if they were looked
        // at; TooLarge shows that the size is tested first. The inner scope closes the file before
        // the edit.
        QFile file(big);
        ASSERT_TRUE(file.resize(50LL * 1024 * 1024));
    }
    EXPECT_EQ(InsertTrackingCodeInFile(big, QString::fromLatin1(kBlock)), TrackingEdit::TooLarge);
    EXPECT_EQ(QFileInfo(big).size(), 50LL * 1024 * 1024);

    // Read-only: the rename that would replace it is never made.
    const QString locked = writeFile("bad/locked.htm", page + oldBlockFor());
    // On POSIX systems a rename asks for write access to the folder, not to the file it replaces,
    // so the file's own permission has to be tested beforehand.
    ASSERT_TRUE(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    EXPECT_EQ(InsertTrackingCodeInFile(locked, QString::fromLatin1(kBlock)), TrackingEdit::ReadOnly);
    EXPECT_EQ(RemoveTrackingCodeFromFile(locked), TrackingEdit::ReadOnly);
    EXPECT_EQ(readFile(locked), page + oldBlockFor());
}

TEST_F(SiteStatsTest, TheLoginAddressHasItsFiveKeysInOrderAndEncodesTheLogin) {
    EXPECT_EQ(SiteStatsLoginAddress(QStringLiteral("me"), QStringLiteral("pw")),
              "https://stats.korrindale.example/action/Login?userid=me&password=pw&bspid=1000&resid=0"
              "&eventSubmit_doLogin=Login");
    setSetting(ServiceSettings::kStatsHostValue, QStringLiteral("127.0.0.1:8080"));
    setSetting(ServiceSettings::kResellerNumberValue, QStringLiteral("4711"));
    // The scheme is accepted in any case and written in lower case.
    setSetting(ServiceSettings::kLoginSchemeValue, QStringLiteral("HTTP"));
    // Without encoding, the "&" in the name would start a new key and the "#" would cut off the
    // rest of the address. A space becomes "%20", not "+".
    EXPECT_EQ(SiteStatsLoginAddress(QStringLiteral("Tom & Jerry"), QStringLiteral("p=w?#")),
              "http://127.0.0.1:8080/action/Login?userid=Tom%20%26%20Jerry&password=p%3Dw%3F%23&bspid=1000"
              "&resid=4711&eventSubmit_doLogin=Login");
    // Only http and https are schemes of the login.
    setSetting(ServiceSettings::kLoginSchemeValue, QStringLiteral("ftp"));
    // The refused scheme falls back to https, while the host set earlier still applies.
    EXPECT_TRUE(SiteStatsLoginAddress({}, {}).startsWith(QStringLiteral("https://127.0.0.1:8080/")));
}

TEST_F(SiteStatsTest, ServiceSettingsHaveExampleDefaults) {
    EXPECT_EQ(ServiceSettings::StatsHost(), "stats.korrindale.example");
    EXPECT_EQ(ServiceSettings::StatsHomePage(), "https://stats.korrindale.example/");
    EXPECT_EQ(ServiceSettings::ResellerNumber(), "0");
    EXPECT_EQ(ServiceSettings::LoginScheme(), "https");
    EXPECT_EQ(ServiceSettings::SupportAddress(), "support@korrindale.example");
    setSetting(ServiceSettings::kSupportAddressValue, QStringLiteral(" help@site.example "));
    // A host of blanks only counts as not set and gives the default again, whereas blanks around a
    // real value are just trimmed.
    setSetting(ServiceSettings::kStatsHostValue, QStringLiteral("   "));
    EXPECT_EQ(ServiceSettings::SupportAddress(), "help@site.example");
    EXPECT_EQ(ServiceSettings::StatsHost(), "stats.korrindale.example");
}

TEST_F(SiteStatsTest, FileSizesRoundHalvesToEven) {
    // 2560 bytes are 2.5 KB and go down to 2, while 3584 are 3.5 KB and go up to 4. 1075 (about
    // 1.05) would fail if sizes were rounded up, and 1587 (about 1.55) if they were cut off.
    // 10240000 shows that no thousands separator is written.
    const std::pair<qint64, const char*> cases[] = {
        {0, "0 KB"}, {2560, "2 KB"}, {3584, "4 KB"}, {10240000, "10000 KB"}, {1075, "1 KB"}, {1587, "2 KB"},
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(FileSizeText(bytes), QLatin1String(text)) << bytes;
}
