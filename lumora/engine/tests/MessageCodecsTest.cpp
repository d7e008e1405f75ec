#include "lumora/engine/MessageCodecs.h"

#include "lumora/engine/Email.h"

#include <gtest/gtest.h>

using namespace lumora;

TEST(MessageCodecs, Base64EncodeGivesPaddedGroups) {
    struct Case {
        QByteArray in, out;
    } cases[] = {
        {"", ""},       {"abc", "YWJj"},       {QByteArray(1, char(255)), "/w=="},
        {"ab", "YWI="}, {"Hello", "SGVsbG8="}, {QByteArray("\0\xfb\xff", 3), "APv/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Base64_Encode(c.in), c.out) << c.in.toHex().toStdString();
}

TEST(MessageCodecs, Base64DecodeReadsGroupsOfFour) {
    struct Case {
        QByteArray in, out;
    } cases[] = {
        {"", ""},
        {"YWJj", "abc"},
        {"YQ==", "a"},
        {"YWI=", "ab"},
        {"SGVsbG8=", "Hello"},
        // A short last group is completed with zero values; foreign characters count 0.
        {"YQ", QByteArray("a\0\0", 3)},
        {"Y!!!", QByteArray("`\0\0", 3)},
        // Three or four "=" leave nothing of their group.
        {"Y===YWJj", "abc"},
        {"====", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Base64_Decode(c.in), c.out) << c.in.toStdString();
}

TEST(MessageCodecs, Base64RoundTripsEveryByte) {
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all.append(char(i));
    for (qsizetype n = 0; n <= all.size(); n += 37) {
        const QByteArray part = all.left(n);
        EXPECT_EQ(Base64_Encode(part), part.toBase64());
        EXPECT_EQ(Base64_Decode(Base64_Encode(part)), part);
    }
    QByteArray out = "x";
    EXPECT_EQ(Base64_DecodeAppend(out, "YWJj"), 3);
    EXPECT_EQ(out, "xabc");
}

TEST(MessageCodecs, QuotedPrintableLine) {
    struct Case {
        QByteArray in, out;
    } cases[] = {
        {"", "\r\n"},
        {"a=3Db=", "a=b"},
        {"a=3Db", "a=b\r\n"},
        {"=", ""},
        {"x", "x\r\n"},
        {"caf=E9 =e9", "caf\xe9 \xe9\r\n"},
        // A first character that is no digit counts 0, a second adds nothing.
        {"=G1=1Gz", "\x01\x10z\r\n"},
        // A "=" on the second-to-last character takes what is left.
        {"ab=4", "ab@\r\n"},
    };
    for (const auto& c : cases) {
        QByteArray out;
        const std::int32_t n = Message_DecodeQuotedPrintableLine(out, c.in);
        EXPECT_EQ(out, c.out) << c.in.toStdString();
        EXPECT_EQ(n, out.size());
    }
}

TEST(MessageCodecs, EncodedWords) {
    struct Case {
        QByteArray in, out;
    } cases[] = {
        {"=?iso-8859-1?Q?caf=E9__au_lait?=", "caf\xe9  au lait"},
        {"=?ISO-8859-1?q?caf=E9__au_lait?=", "caf\xe9  au lait"},
        {"=?iso-8859-1?B?SGVsbG8=?=", "Hello"},
        {"Re: =?iso-8859-1?b?SGVsbG8=?= =?iso-8859-1?Q?W?= end", "Re: Hello W end"},
        {"=?utf-8?Q?caf=C3=A9?=", "=?utf-8?Q?caf=C3=A9?="},
        // A two-digit part number shifts the word: position 13 is "?", so it is quoted-printable and its
        // text begins with the "?" after the encoding letter.
        {"=?iso-8859-15?Q?a=E9?=", "?a\xe9"},
        {"=?iso-8859-1?Q?unclosed", "=?iso-8859-1?Q?unclosed"},
        {"plain", "plain"},
        {"", ""},
    };
    for (const auto& c : cases) {
        QByteArray text = c.in;
        Header_DecodeWords(text);
        EXPECT_EQ(text, c.out) << c.in.toStdString();
    }
    EXPECT_EQ(Header_DecodeWords(QStringLiteral("=?iso-8859-1?Q?caf=E9?=")), QStringLiteral("caf\u00e9"));
}

TEST(MessageCodecs, CleanTextAndAddressCheck) {
    EXPECT_EQ(Header_CleanText(QString::fromUtf8("a\r\nBcc: x\0y", 11)), QStringLiteral("aBcc: xy"));
    struct Case {
        QString address;
        bool ok;
    } cases[] = {
        {"bob@example.com", true}, {"", true},        {"bob@x>", false},  {"<bob@x", false},
        {"bob@x\r\n", false},      {"bob\tx", false}, {"bob\x7f", false}, {QString(QChar(0x81)), false},
        {"b\u00f6b@x", true},      {"a b@x", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Address_IsAcceptable(c.address), c.ok) << c.address.toStdString();
}

namespace {

// The text that a run of lines of one encoding and kind gives, from an empty Email and a fresh state.
QString bodyOf(const QList<QByteArray>& lines, std::int32_t encoding, std::int32_t kind) {
    Email email;
    HtmlState state;
    for (const QByteArray& line : lines)
        Message_AddBodyLine(email, line, encoding, kind, state);
    EXPECT_GE(email.bodyCapacity, email.body.size() + 1);
    return email.body;
}

} // namespace

TEST(MessageCodecs, PlainBodyLinesByEncoding) {
    EXPECT_EQ(bodyOf({"caf=E9 soft=", "end", ""}, kEncodingQuotedPrintable, kBodyPlain),
              QStringLiteral("caf\u00e9 softend\r\n\r\n"));
    EXPECT_EQ(bodyOf({"SGVsbG8N", "Cg=="}, kEncodingBase64, kBodyPlain), QStringLiteral("Hello\r\n"));
    EXPECT_EQ(bodyOf({"one", "", "two"}, kEncoding7bit, kBodyPlain), QStringLiteral("one\r\n\r\ntwo\r\n"));
    // Bytes reach the text through Windows-1252: UTF-8 shows as its two bytes.
    EXPECT_EQ(bodyOf({"\xc3\xa9 \x80"}, kEncodingOther, kBodyPlain), QStringLiteral("\u00c3\u00a9 \u20ac\r\n"));
}

TEST(MessageCodecs, HtmlBecomesText) {
    struct Case {
        QList<QByteArray> lines;
        QString text;
    } cases[] = {
        {{"one<br>two"}, "one\r\ntwo"},
        {{"<p>first</p><P>second</p>"}, "first\r\n\r\nsecond\r\n"},
        {{"<p>a</p>", "<p></p><p></p><div>b</div>"}, "a\r\n\r\nb"},
        {{"&lt;&gt;&amp;&#65;&quot;&pound;&nbsp;x&bogus;&#31;"}, "<>&A\"\u00a3 x"},
        {{"&nbsp;x"}, "x"},
        {{"a<hr>b<HR size=2>"},
         "a\r\n----------------------------------------\r\nb\r\n"
         "----------------------------------------\r\n"},
        {{"<a href=\"http://x.example/p\">the site</a>"}, "http://x.example/p the site"},
        {{"<a href='http://x.example/'>s</a>"}, "http://x.example/ s"},
        {{"<A HREF=http://x.example/>s</a>"}, "http://x.example/ s"},
        // Lines of a 7bit HTML body get no line end: a broken sentence joins its words.
        {{"a long", "sentence"}, "a longsentence"},
        {{"  lead  and \r\n  more"}, "lead and more"},
        // A tag and an entity reach over a line's end.
        {{"x<b", "r>y&a", "mp;z"}, "x\r\ny&z"},
        {{"<a href=\"http://x.", "example/\">"}, "http://x.example/ "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(bodyOf(c.lines, kEncoding7bit, kBodyHtml), c.text) << c.lines.join('|').toStdString();
    EXPECT_EQ(bodyOf({"PGI+Ym9sZDwvYj4mYW1wOw=="}, kEncodingBase64, kBodyHtml), QStringLiteral("bold&"));
}

TEST(MessageCodecs, PartLinesAlwaysEndWhenTakenUnchanged) {
    struct Case {
        QByteArray line;
        std::int32_t encoding;
        QByteArray out;
    } cases[] = {
        {"abc", kEncoding7bit, "abc\r\n"},
        {"abc", kEncodingOther, "abc\r\n"},
        {"a=3D=", kEncodingQuotedPrintable, "a="},
        {"YWJj", kEncodingBase64, "abc"},
    };
    for (const auto& c : cases) {
        QByteArray out;
        const std::int32_t n = Message_DecodePartLine(out, c.line, c.encoding);
        EXPECT_EQ(n, out.size());
        EXPECT_EQ(out, c.out);
    }
}

TEST(MessageCodecs, BodyStopsGrowingAtItsCap) {
    Email email;
    HtmlState state;
    const QByteArray line(1024 * 1024, 'x');
    for (int i = 0; i < 12; ++i)
        Message_AddBodyLine(email, line, kEncoding7bit, kBodyPlain, state);
    EXPECT_GE(email.body.size(), kMaxBodyTextChars);
    EXPECT_LT(email.body.size(), kMaxBodyTextChars + line.size() + 3);
}
