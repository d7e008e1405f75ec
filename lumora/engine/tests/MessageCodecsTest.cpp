#include "lumora/engine/MessageCodecs.h"

#include "lumora/engine/Email.h"

#include <gtest/gtest.h>

using namespace lumora;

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
        QString in, out;
    } cases[] = {
        {"=?iso-8859-1?Q?caf=E9__au_lait?=", "caf\u00e9  au lait"},
        {"=?ISO-8859-1?q?caf=E9__au_lait?=", "caf\u00e9  au lait"},
        {"=?iso-8859-1?B?SGVsbG8=?=", "Hello"},
        // Blanks between adjacent words go; blanks and text between a word and plain text stay.
        {"Re: =?iso-8859-1?b?SGVsbG8=?= =?iso-8859-1?Q?W?= end", "Re: HelloW end"},
        {"=?utf-8?Q?a?= and =?utf-8?Q?b?=", "a and b"},
        {"=?utf-8?Q?caf=C3=A9?=", "caf\u00e9"},
        {"=?UTF-8?B?w5FhbmTDug==?=", "\u00d1and\u00fa"},
        {"=?UTF-8?B?w5FhbmTDug?=", "\u00d1and\u00fa"},
        // A character cut between two words of one character set.
        {"=?utf-8?B?w5FhbmTD?=\r\n =?utf-8?B?ug==?=", "\u00d1and\u00fa"},
        {"=?iso-8859-15?Q?Prix_en_=A4?=", "Prix en \u20ac"},
        {"=?windows-1252?Q?=93Hi=94?=", "\u201cHi\u201d"},
        {"=?us-ascii?Q?plain?=", "plain"},
        {"=?utf-8*en?Q?hi?=", "hi"},
        // Every character is kept, one of two UTF-16 units and a zero-width one too.
        {"=?utf-8?Q?=E2=9C=93_done=E2=80=8B?=", "\u2713 done\u200b"},
        {"=?utf-8?B?8J+YgA==?=", QStringLiteral(u"😀")},
        // An unknown character set is read as undeclared text.
        {"=?x-unknown?Q?caf=C3=A9?=", "caf\u00e9"},
        // No word: unclosed, without an encoding letter, or with a blank inside.
        {"=?iso-8859-1?Q?unclosed", "=?iso-8859-1?Q?unclosed"},
        {"=?iso-8859-1?X?x?=", "=?iso-8859-1?X?x?="},
        {"=?utf-8?Q?a b?=", "=?utf-8?Q?a b?="},
        {"a =? b ?= c", "a =? b ?= c"},
        {"plain", "plain"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Header_DecodeWords(c.in), c.out) << c.in.toStdString();
    QByteArray bytes = "=?utf-8?Q?caf=C3=A9_=E2=82=AC?=";
    Header_DecodeWords(bytes);
    EXPECT_EQ(bytes, "caf\xc3\xa9 \xe2\x82\xac");
}

TEST(MessageCodecs, ReceivedTextByCharset) {
    struct Case {
        QByteArray bytes, charset;
        QString text;
    } cases[] = {
        {"pr\xc3\xaate \xe2\x82\xac", "utf-8", "pr\u00eate \u20ac"},
        {"pr\xc3\xaate \xe2\x82\xac", "UTF8", "pr\u00eate \u20ac"},
        {"\xef\xbb\xbf\xe2\x9c\x93x", "utf-8", "\u2713x"},
        {"caf\xe9 \x80", "iso-8859-1", "caf\u00e9 \u20ac"},
        {"\xa4\xbd\xa6", "ISO-8859-15", "\u20ac\u0153\u0160"},
        {"\x93\x85\x94", "windows-1252", "\u201c\u2026\u201d"},
        {"plain", "us-ascii", "plain"},
        // Undeclared text (and 8-bit bytes under US-ASCII): UTF-8 when valid, else Windows-1252.
        {"\xc3\x91"
         "and\xc3\xba",
         "", "\u00d1and\u00fa"},
        {"\xc3\x91"
         "and\xc3\xba",
         "us-ascii", "\u00d1and\u00fa"},
        {"caf\xe9", "", "caf\u00e9"},
        {"\xc3\xa9 \x80", "", "\u00c3\u00a9 \u20ac"},
        {"\xc0\xaf", "", "\u00c0\u00af"},           // an overlong form is no UTF-8
        {"\xed\xa0\x80", "", "\u00ed\u00a0\u20ac"}, // nor is a surrogate
    };
    for (const auto& c : cases)
        EXPECT_EQ(Received_DecodeText(c.bytes, c.charset), c.text)
            << c.bytes.toHex().toStdString() << " " << c.charset.toStdString();
    if (QStringDecoder("koi8-r").isValid()) {
        EXPECT_EQ(Received_DecodeText("\xf0\xd2\xc9", "koi8-r"), QStringLiteral(u"При"));
    }
}

TEST(MessageCodecs, ReceivedTextCutBetweenPieces) {
    for (const QByteArray& charset : {QByteArray("utf-8"), QByteArray()}) {
        ReceivedTextDecoder decoder(charset);
        QString out;
        for (const QByteArray& piece :
             {QByteArray("a\xe2"), QByteArray("\x82"), QByteArray("\xac\xc3"), QByteArray("\xa9")})
            decoder.decode(out, piece);
        decoder.finish(out);
        EXPECT_EQ(out, "a\u20ac\u00e9") << charset.toStdString();
    }
    // Undeclared text whose cut sequence is never completed falls back to Windows-1252.
    ReceivedTextDecoder undeclared;
    QString out;
    undeclared.decode(out, "x\xc3");
    undeclared.finish(out);
    EXPECT_EQ(out, "x\u00c3");
}

TEST(MessageCodecs, ParametersOfHeaderValues) {
    EXPECT_EQ(Received_CharsetOf("text/plain; charset=\"UTF-8\"; format=flowed"), "utf-8");
    EXPECT_EQ(Received_CharsetOf("text/plain;\r\n\tCharset = iso-8859-15 "), "iso-8859-15");
    EXPECT_EQ(Received_CharsetOf("text/plain; format=\"a;charset=x\""), "");
    EXPECT_EQ(Received_CharsetOf("text/plain"), "");
    bool found = true;
    EXPECT_EQ(Received_ParameterText("attachment", "filename", &found), "");
    EXPECT_FALSE(found);
    EXPECT_EQ(Received_ParameterText("attachment; filename=\"a \\\"b\\\".txt\"", "filename", &found), "a \"b\".txt");
    EXPECT_TRUE(found);
    EXPECT_EQ(Received_ParameterText("attachment; filename*=''%41%4g.txt", "filename"), "A%4g.txt");
    EXPECT_EQ(Received_ParameterText("attachment; filename=report.pdf size=12", "filename"), "report.pdf");
    // A gap in the numbered sections ends the name.
    EXPECT_EQ(Received_ParameterText("attachment; filename*0=a; filename*2=c", "filename"), "a");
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
    // Undeclared text is UTF-8 when the line is valid UTF-8, else Windows-1252.
    EXPECT_EQ(bodyOf({"\xc3\xa9 \x80"}, kEncodingOther, kBodyPlain), QStringLiteral("\u00c3\u00a9 \u20ac\r\n"));
    EXPECT_EQ(bodyOf({"\xc3\xa9 \xe2\x82\xac"}, kEncodingOther, kBodyPlain), QStringLiteral("\u00e9 \u20ac\r\n"));
    // A character cut between two base64 lines.
    EXPECT_EQ(bodyOf({"wqnD", "qQ0K"}, kEncodingBase64, kBodyPlain), QStringLiteral("\u00a9\u00e9\r\n"));
}

TEST(MessageCodecs, HtmlBecomesText) {
    struct Case {
        QList<QByteArray> lines;
        QString text;
    } cases[] = {
        {{"one<br>two"}, "one\r\ntwo"},
        {{"<p>first</p><P>second</p>"}, "first\r\n\r\nsecond\r\n"},
        {{"<p>a</p>", "<p></p><p></p><div>b</div>"}, "a\r\n\r\nb\r\n"},
        {{"&lt;&gt;&amp;&#65;&quot;&pound;&nbsp;x&bogus;&#31;"}, "<>&A\"\u00a3 x"},
        {{"&nbsp;x"}, "x"},
        {{"a<hr>b<HR size=2>"},
         "a\r\n----------------------------------------\r\nb\r\n"
         "----------------------------------------\r\n"},
        {{"<a href=\"http://x.example/p\">the site</a>"}, "http://x.example/p the site"},
        {{"<a href='http://x.example/'>s</a>"}, "http://x.example/ s"},
        {{"<A HREF=http://x.example/>s</a>"}, "http://x.example/ s"},
        // A line's end separates the words of two lines, as a blank does.
        {{"a long", "sentence"}, "a long sentence"},
        {{"in June.", "Read more"}, "in June. Read more"},
        {{"  lead  and \r\n  more\t"}, "lead and more"},
        {{"<a", "href=\"http://x.example/\">x</a>"}, "http://x.example/ x"},
        // Block elements end lines; cells of a row are apart.
        {{"one<br/>two<BR />three"}, "one\r\ntwo\r\nthree"},
        {{"<div>a</div><div>b</div>c"}, "a\r\nb\r\nc"},
        {{"<h1>Title</h1>text<h2>Sub</h2>"}, "Title\r\ntext\r\nSub\r\n"},
        {{"<ul><li>one</li><li>two</li></ul>after"}, "one\r\ntwo\r\nafter"},
        {{"<table><tr><td>June</td><td>Read</td></tr><tr><th>x</th></tr></table>"}, "June Read\r\nx\r\n"},
        // Head matter is not shown, whatever it holds.
        {{"<head><title>News &amp; more</title>", "<style>p { color: red } a > b {}</style></head>", "<p>Hi</p>"},
         "Hi\r\n"},
        {{"a <script>x</script> b"}, "a b"},
        {{"<STYLE>x</stylesheet>y</Style>z"}, "z"},
        {{"<title/>shown"}, "shown"},
        // An "&" that starts no entity is text; numbers name Unicode characters.
        {{"AT&T rocks; Q&A. &copy"}, "AT&T rocks; Q&A. &copy"},
        {{"&#8364;&#x20ac;&#150;&#8203;&#9731;"}, "\u20ac\u20ac\u2013\u200b\u2603"},
        // Named references are HTML's whole set, with case; spaces of any width are blanks.
        {{"End &euro; &eacute;t&eacute; &Eacute;&rsquo;&hellip;&hearts;&zwnj;"},
         "End \u20ac \u00e9t\u00e9 \u00c9\u2019\u2026\u2665\u200c"},
        {{"a&ensp;b&NewLine;c&AMP;&Lt;"}, "a b c&\u226a"},
        // A link's target wherever its href stands, its references read.
        {{"<a class=\"b\" href=\"http://x.example/?a=1&amp;b=2\" target=\"_blank\">s</a>"},
         "http://x.example/?a=1&b=2 s"},
        {{"<a name=top>t</a><a title='x y' HREF = http://x.example/>s</a>"}, "thttp://x.example/ s"},
        // What a style hides is not shown, its own elements and references included; a hidden picture hides
        // nothing after it.
        {{"a<div style=\"color:red; display: none !important\">pre<div>in</div>&euro;<br></div>b"}, "ab"},
        {{"<img style=\"display:none\" src=x>a<span style=\"mso-display:none\">b</span>"}, "ab"},
        {{"<p style=\"display:none\">preview<p>Hello<p>there"}, "Hello\r\nthere"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(bodyOf(c.lines, kEncoding7bit, kBodyHtml), c.text) << c.lines.join('|').toStdString();
    EXPECT_EQ(bodyOf({"PGI+Ym9sZDwvYj4mYW1wOw=="}, kEncodingBase64, kBodyHtml), QStringLiteral("bold&"));
    // A bare LF inside decoded HTML is a blank too.
    EXPECT_EQ(bodyOf({QByteArray("in June.\nRead<a\nhref=x>").toBase64()}, kEncodingBase64, kBodyHtml),
              QStringLiteral("in June. Readx "));
    // A tag and an entity reach over a soft line break, which is no blank.
    EXPECT_EQ(bodyOf({"x<b=", "r>y&a=", "mp;z"}, kEncodingQuotedPrintable, kBodyHtml), QStringLiteral("x\r\ny&z"));
    EXPECT_EQ(bodyOf({"<a href=3D\"http://x.=", "example/\">s</a>"}, kEncodingQuotedPrintable, kBodyHtml),
              QStringLiteral("http://x.example/ s"));
    // A script's "<" starts no tag, and its end tag is found across a soft line break.
    EXPECT_EQ(bodyOf({"a<script type=3D\"x\">if (a<b && c) { s =3D '<p>'; }</scr=", "ipt>b"}, kEncodingQuotedPrintable,
                     kBodyHtml),
              QStringLiteral("ab"));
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
