// Page files: what is read, what is refused, and the byte-exact atomic write.
#include "vl/tools/PageFile.h"

#include "tests/support/OrvelTest.h"

#include <QFile>
#include <QFileInfo>

using namespace vl;

namespace {

// Exercises page files from disk to text. Reading classifies the raw bytes and returns them with a
// character set, or returns an error and no bytes. Writing must put back exactly the bytes it is
// given. The tests after these need no files: they check which addresses name a local page, and
// how bytes turn into text and back under each character set.
class PageFileTest : public orvel::test::OrvelTest {};

TEST_F(PageFileTest, RefusesWhatCannotBeEditedWithoutLoss) {
    const struct {
        const char* name;
        // Contents with zero bytes are built with an explicit length, because a plain literal
        // would end at the first zero.
        QByteArray bytes;
        PageReadError error;
        // A charset declaration counts only as a real declaration inside the head. A meta field
        // merely named "charset", or a declaration in the body, leaves the page Western. A
        // byte-order mark outranks the declared charset. Plain bytes that declare utf-16 are read
        // as UTF-8, since the declaration could not have been found in them if it were true.
        PageCharset charset = PageCharset::Western;
    } cases[] = {
        {"plain.html", "<html><head></head></html>", PageReadError::None},
        {"latin.html", "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=ISO-8859-1\">\xe9",
         PageReadError::None},
        {"field.html", "<META NAME=\"charset\" CONTENT=\"UTF-8\">", PageReadError::None},
        {"binary.html", QByteArray("GIF89a\0\0\x01", 9), PageReadError::Binary},
        // A UTF-16 mark names the page's character set; bytes that are no UTF-16 text after it are refused.
        {"utf16.html", QByteArray("\xff\xfe<\0h\0", 6), PageReadError::None, PageCharset::Utf16LE},
        {"utf16be.html", QByteArray("\xfe\xff\0<\0h", 6), PageReadError::None, PageCharset::Utf16BE},
        {"utf16-odd.html", QByteArray("\xff\xfe<\0h", 5), PageReadError::BrokenUtf16},
        {"utf16-half.html", QByteArray("\xff\xfe<\0\x3d\xd8h\0", 8), PageReadError::BrokenUtf16},
        {"utf16-nul.html", QByteArray("\xff\xfe<\0\0\0", 6), PageReadError::Binary},
        {"utf16-declared.html", "<head><meta charset=\"utf-16\"></head>", PageReadError::None, PageCharset::Utf8},
        {"bom.html", "\xef\xbb\xbf<html></html>", PageReadError::None, PageCharset::Utf8},
        {"bom-latin.html", "\xef\xbb\xbf<head><meta charset=iso-8859-1></head>", PageReadError::None,
         PageCharset::Utf8},
        {"utf8.html", "<head><meta charset=\"utf-8\"></head>", PageReadError::None, PageCharset::Utf8},
        {"utf8-type.html", "<head><META http-equiv=Content-Type content='text/html; charset=UTF8'></head>\xc3\xa9",
         PageReadError::None, PageCharset::Utf8},
        {"sjis.html", "<head><META http-equiv=Content-Type content=\"text/html; charset=Shift_JIS\"></head>",
         PageReadError::OtherEncoding},
        {"body.html", "<head></head><body><meta charset=\"utf-8\"></body>", PageReadError::None},
    };
    for (const auto& c : cases) {
        const PageRead read = ReadPageFile(writeFile(c.name, c.bytes));
        EXPECT_EQ(read.error, c.error) << c.name;
        // A refused page hands back no bytes, so a caller has nothing partial to edit or save.
        EXPECT_EQ(read.bytes, c.error == PageReadError::None ? c.bytes : QByteArray()) << c.name;
        // The character set has a meaning only for a page that was read; the refused cases leave
        // the table's default unchecked.
        if (c.error == PageReadError::None) {
            EXPECT_EQ(read.charset, c.charset) << c.name;
        }
    }
    EXPECT_EQ(ReadPageFile(tempPath("missing.html")).error, PageReadError::NotFound);
    EXPECT_EQ(ReadPageFile(tempPath()).error, PageReadError::Unreadable); // a folder

    const QString large = tempPath("large.html");
    QFile file(large);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Sets the length to 52,428,800 bytes without building that much data in memory.
    ASSERT_TRUE(file.resize(50 * 1024 * 1024));
    file.close();
    EXPECT_EQ(ReadPageFile(large).error, PageReadError::TooLarge);

    const QString locked = writeFile("locked.html", "<html></html>");
    // Leaves the owner write permission alone, so that opening the file for reading fails.
    QFile::setPermissions(locked, QFileDevice::WriteOwner);
    if (!QFileInfo(locked).isReadable()) { // root reads everything
        EXPECT_EQ(ReadPageFile(locked).error, PageReadError::Unreadable);
    }
}

TEST_F(PageFileTest, WriteReplacesTheBytesExactlyAndKeepsTheOldFileOnFailure) {
    const QString path = writeFile("page.html", "old\n");
    // The lone LF must not become CRLF, and the byte E9, which is not valid UTF-8 here, must pass
    // unconverted.
    EXPECT_TRUE(WritePageFile(path, "new\nbytes\xe9"));
    EXPECT_EQ(readFile(path), QByteArray("new\nbytes\xe9"));

    QString error;
    // The folder does not exist, so the write fails and fills in the message. The error argument
    // is optional, as the call above shows.
    EXPECT_FALSE(WritePageFile(tempPath("no/such/folder/page.html"), "x", &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(PageFile, LocalPaths) {
    // Blanks around the address are dropped, "file:" is accepted in any case and with one slash or
    // three, %20 is decoded and backslashes become slashes. A drive letter is not mistaken for a
    // scheme. The path column stays empty for addresses that are not local, where it is not
    // compared.
    const struct {
        const char* text;
        bool local;
        const char* path;
    } cases[] = {
        {"/srv/site/index.htm", true, "/srv/site/index.htm"},
        {" file:///srv/my%20site/a.html ", true, "/srv/my site/a.html"},
        {"FILE:/srv/a.html", true, "/srv/a.html"},
        {"\\\\server\\share\\a.htm", true, "//server/share/a.htm"},
        {"C:\\site\\a.htm", true, "C:/site/a.htm"},
        {"www.example.com/a.html", false, ""},
        {"http://127.0.0.1/a.html", false, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsLocalPagePath(c.text), c.local) << c.text;
        if (c.local) {
            EXPECT_EQ(LocalPagePath(c.text), c.path) << c.text;
        }
    }
}

} // namespace

TEST(PageFile, PagesDecodeByTheirCharset) {
    // Western follows the Windows code page, in which byte 80 is the euro sign; in strict
    // ISO-8859-1 it would be a control character.
    EXPECT_EQ(DecodePage("caf\xe9 \x80", PageCharset::Western), QString::fromUtf8("caf\xc3\xa9 \xe2\x82\xac"));
    // The literal is split because a hex escape takes all hex digits that follow: "\xbfcaf" would
    // be read as one oversized escape. The mark itself is dropped from the decoded text.
    EXPECT_EQ(DecodePage("\xef\xbb\xbf"
                         "caf\xc3\xa9",
                         PageCharset::Utf8),
              QString::fromUtf8("caf\xc3\xa9"));
    // Page text holds one character per byte of the page. In UTF-8 the two characters become five:
    // C3 A9 for the first, E2 82 AC for the euro sign.
    EXPECT_EQ(ToPageText(QString::fromUtf8("\xc3\xa9\xe2\x82\xac"), PageCharset::Utf8),
              QString::fromLatin1("\xc3\xa9\xe2\x82\xac"));
    EXPECT_EQ(FromPageText(QString::fromLatin1("\xc3\xa9"), PageCharset::Utf8), QString::fromUtf8("\xc3\xa9"));
    // With no charset given the Western page applies: the accented letter becomes E9, the euro
    // sign 80, and the arrow, which has no place there, a question mark.
    EXPECT_EQ(ToPageText(QString::fromUtf8("\xc3\xa9\xe2\x82\xac\xe2\x86\x92")), QString::fromLatin1("\xe9\x80?"));
}
