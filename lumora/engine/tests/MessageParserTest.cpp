/*
 * Feeds whole messages to the parser and checks what comes out in three places: the fields of the
 * Email, the tree of MimePart objects, and the files stored under the program folder's
 * Attachments. The fixture owns the folder and the Email; parse() refills the Email and hands the
 * tree to the caller, and leaves() and attachment() then lead from the tree to the stored bytes.
 * Expected results come from tables in the code, from data files, or from messages and JSON that
 * Python scripts write first. The random generator, the clock and the parser's list of problems
 * are shared by the whole program, so tests seed, reset or read them at set points. The last tests
 * use very large, deeply nested and randomly damaged messages and check limits rather than exact
 * text.
 */
#include "lumora/engine/MessageParser.h"

#include "lumora/engine/DateTimes.h"
#include "lumora/engine/Email.h"
#include "lumora/engine/Filing.h"
#include "lumora/engine/MessageCodecs.h"
#include "lumora/engine/tests/FeedMessage.h"

#include "platform/Base64.h"
#include "platform/Cp1252.h"
#include "platform/Random.h"
#include "tests/support/OrvelTest.h"
#include "tests/support/Sanitizer.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace lumora;

namespace {

// Each test has its own temporary program folder. Tests that parse several messages and then count
// files or expect a plain file name empty Attachments between them, because parse() leaves the
// files of the previous message in place.
class MessageParserTest : public orvel::test::OrvelTest {
protected:
    // The base class goes first, since tempPath() belongs to it. The fixed seed makes whatever is
    // drawn from the program-wide generator, such as the numbers put into file names, repeat from
    // run to run.
    void SetUp() override {
        OrvelTest::SetUp();
        program = tempPath("program");
        QDir().mkpath(program);
        platform::programRandom().seed(7);
    }
    // The fixed clock outlives the test object, so it is taken away here and not at the end of the
    // test that sets it: a failed ASSERT leaves the test body early, but TearDown still runs.
    void TearDown() override {
        Dates_SetFixedClock(std::nullopt, std::nullopt);
        OrvelTest::TearDown();
    }

    // Feeds a message as the POP3 session does: line by line without line ends, a doubled leading dot
    // undone.
    std::unique_ptr<MimePart> parse(const QByteArray& message) {
        // One test may parse many messages, and nothing of the last one, such as its recipients or
        // suspicion bits, may count for the next. The returned tree belongs to the caller and is
        // not touched by this reset.
        email = Email{};
        return test::FeedMessage(email, message, program, true);
    }

    // A single-part HTML message in the charset, sent as it is and in base64 lines that cut characters, reads
    // as `wanted` both ways.
    void expectHtmlReadsAs(const QByteArray& html, const QByteArray& charset, const QString& wanted) {
        QByteArray base64;
        // 76 base64 characters carry 57 bytes, so a line ends after bytes 57, 114 and so on of the
        // HTML, wherever that falls. A two-byte character at bytes 57 and 58 is split over two
        // lines and has to be joined again by the decoder.
        const QByteArray encoded = html.toBase64();
        for (qsizetype i = 0; i < encoded.size(); i += 76)
            base64 += encoded.mid(i, 76) + "\r\n";
        // The 8-bit form needs CRLF line ends to be cut into lines, so a copy of the HTML gets
        // them. The base64 form keeps the bare LFs inside the encoded data, and both must still
        // give the same text.
        const struct {
            QByteArray encoding, body;
        } sent[] = {{"8bit", QByteArray(html).replace("\n", "\r\n")}, {"base64", base64}};
        for (const auto& s : sent) {
            SCOPED_TRACE(s.encoding.toStdString());
            parse("Content-Type: text/html; charset=" + charset + "\r\nContent-Transfer-Encoding: " + s.encoding +
                  "\r\n\r\n" + s.body);
            EXPECT_EQ(email.body, wanted) << email.body.toStdString();
        }
    }

    // Walks the tree depth first with a stack of its own and returns the parts without children in
    // message order. For a root holding A (with a1 and a2) and B, the children go on in reverse,
    // so A comes off before B, then a1 before a2, giving a1, a2, B. The pointers are borrowed and
    // last only as long as the tree.
    static std::vector<const MimePart*> leaves(const MimePart& root) {
        std::vector<const MimePart*> out;
        std::vector<const MimePart*> stack{&root};
        while (!stack.empty()) {
            const MimePart* p = stack.back();
            stack.pop_back();
            // The root has no parent and is left out even when it has no children, so a
            // single-part message gives an empty list. A nested part without children is listed
            // whatever its kind.
            if (p->children.empty() && p->parent)
                out.push_back(p);
            for (auto it = p->children.rbegin(); it != p->children.rend(); ++it)
                stack.push_back(it->get());
        }
        return out;
    }

    // Goes by the part's file name alone and builds the path with slashes, because the part's own
    // folder text is kept with backslashes. A part without a file has an empty name and can't be
    // read this way.
    QByteArray attachment(const MimePart& part) const { return readFile(program + "/Attachments/" + part.fileName); }

    // A folder that doesn't exist gives an empty list, so this also serves for messages that store
    // nothing.
    QStringList attachmentFiles() const { return QDir(program + "/Attachments").entryList(QDir::Files); }

    QString program;
    Email email;
};

// The JSON carries raw bytes as the characters U+0000 to U+00FF. Turning them back into bytes and
// reading those as Windows-1252 gives the wanted text: U+0080 becomes byte 0x80, which is the euro
// sign.
QString latin1(const QJsonValue& v) {
    return platform::cp1252::decode(v.toString().toLatin1());
}

TEST_F(MessageParserTest, MessagesMadeByPythonParseToTheirParts) {
    const QString folder = tempPath("python");
    const QString python = QFile::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
    // The script writes the messages, the expected parts and expected.json into the folder.
    // Nothing below can be checked without them, so a failure ends the test here.
    ASSERT_EQ(QProcess::execute(python, {ORVEL_TEST_DATA_DIR "/mime_messages.py", folder}), 0);
    const QJsonObject expected = QJsonDocument::fromJson(readFile(folder + "/expected.json")).object();
    // A missing or unreadable JSON file gives an empty object, and the loop over its keys would
    // then pass without checking a thing.
    ASSERT_EQ(expected.size(), 2);
    for (const QString& name : expected.keys()) {
        SCOPED_TRACE(name.toStdString());
        const QJsonObject e = expected[name].toObject();
        // The file count at the end of the loop is for this message alone, and a name still taken
        // by an earlier message would get a number.
        QDir(program + "/Attachments").removeRecursively();
        const auto root = parse(readFile(folder + "/" + name + ".eml"));
        EXPECT_EQ(email.subject, latin1(e["subject"]));
        EXPECT_EQ(email.senderName, latin1(e["senderName"]));
        EXPECT_EQ(email.senderAddress, latin1(e["senderAddress"]));
        EXPECT_EQ(email.replyToName, latin1(e["replyToName"]));
        EXPECT_EQ(email.replyToAddress, latin1(e["replyToAddress"]));
        QStringList recipients;
        for (const EmailRecipient& r : email.recipients)
            recipients << r.name + " | " + r.address;
        QStringList wanted;
        for (const QJsonValue& r : e["recipients"].toArray())
            wanted << latin1(r.toArray()[0]) + " | " + latin1(r.toArray()[1]);
        EXPECT_EQ(recipients, wanted);
        EXPECT_EQ(email.body, latin1(e["text"]));
        // Only this bit is tested, as other suspicions may rightly be set for these messages.
        EXPECT_EQ(email.suspicions & kSuspicionMultipartsUnmatched, 0);
        const QJsonArray files = e["files"].toArray();
        const auto parts = leaves(*root);
        ASSERT_EQ(parts.size(), std::size_t(files.size()));
        for (qsizetype i = 0; i < files.size(); ++i) {
            // A "*" in an expected name stands for the random number. It becomes "[0-9]*", which
            // as a wildcard means one digit and then any run of characters, so "a_*.txt" accepts
            // "a_12.txt" but not "a_x.txt". The conversion is unanchored, so the "^" and "$" are
            // added by hand to make the whole name match.
            const QString pattern = QRegularExpression::wildcardToRegularExpression(
                files[i].toString().replace("*", "[0-9]*"), QRegularExpression::UnanchoredWildcardConversion);
            EXPECT_TRUE(QRegularExpression("^" + pattern + "$").match(parts[i]->fileName).hasMatch())
                << parts[i]->fileName.toStdString();
            const QByteArray bytes = readFile(QString("%1/%2.%3.part").arg(folder, name).arg(i));
            EXPECT_EQ(attachment(*parts[i]), bytes) << i;
            // The part's own byte count has to agree with the decoded size on disk, not with the
            // size of the encoded lines.
            EXPECT_EQ(parts[i]->bytesWritten, bytes.size());
            EXPECT_EQ(parts[i]->folder, QString(program + "/Attachments/").replace('/', '\\'));
        }
        EXPECT_EQ(attachmentFiles().size(), files.size());
    }
}

TEST_F(MessageParserTest, RecipientFieldsAndFolding) {
    parse("To: a@x.example, \"Last, First\" <b@x.example>;\r\n"
          "To: dropped@x.example\r\n"
          "CC: c@x.example,\r\n"
          "\tA@X.example\r\n"
          "Subject: one\r\n"
          "\t two  \r\n"
          "  three\r\n"
          "\r\n");
    QStringList got;
    for (const EmailRecipient& r : email.recipients)
        got << r.name + "|" + r.address;
    EXPECT_EQ(got, QStringList({"a@x.example|a@x.example", "Last, First|b@x.example", "c@x.example|c@x.example"}));
    // Where a line is folded, the blanks on both sides of the break shrink to a single one. The
    // header text checked next keeps the lines as they came, breaks and blanks included.
    EXPECT_EQ(email.subject, "one two three");
    EXPECT_TRUE(email.headerText.startsWith("To: a@x.example"));
    EXPECT_TRUE(email.headerText.endsWith("  three\r\n"));
}

TEST_F(MessageParserTest, DecodedNamesNeverCarryLineBreaksAndBadAddressesAreRefused) {
    parse("From: =?iso-8859-1?Q?Mal=0D=0ABcc:_x@evil.example?= <m@x.example>\r\n"
          "Reply-To: =?iso-8859-1?Q?R=00?= <r\x01>\r\n"
          "To: ok@x.example, =?iso-8859-1?Q?N=0A?= <n@x.example>, <bad\x7f>, Nobody <nowhere>\r\n"
          "Subject: =?iso-8859-1?Q?Hi=0D=0AX-Injected:_1?=\r\n"
          "\r\n");
    EXPECT_EQ(email.senderName, "MalBcc: x@evil.example");
    EXPECT_EQ(email.senderAddress, "m@x.example");
    EXPECT_EQ(email.subject, "HiX-Injected: 1");
    // Without an "@" the whole text is name and address; such an address is refused.
    EXPECT_EQ(email.replyToName, "R <r\x01>");
    EXPECT_EQ(email.replyToAddress, "");
    // Two of the four recipients are left: one is refused for its control character and the other
    // for having no "@". The entries around them are kept, so a bad address costs only itself.
    ASSERT_EQ(email.recipients.size(), 2);
    EXPECT_EQ(email.recipients[1].name, "N");
    EXPECT_EQ(email.recipients[1].address, "n@x.example");
    for (const EmailRecipient& r : email.recipients)
        EXPECT_TRUE(Address_IsAcceptable(r.address));
}

// The cases also fix which rule wins. "Outlook Express" must be found before the shorter
// "Outlook"; an unknown X-Mailer is kept as written, while an unknown User-Agent gives nothing;
// and the host in the Message-ID counts only when no mailer is named, so KMail wins over yahoo.
TEST_F(MessageParserTest, MailerRecognition) {
    struct Case {
        QByteArray headers;
        QString mailer;
    } cases[] = {
        {"X-Mailer: Microsoft Outlook Express 6.00", "Outlook Express"},
        {"X-Mailer: Microsoft Outlook 16", "Outlook"},
        {"X-Mailer: Some Tool 1.0", "Some Tool 1.0"},
        {"X-Mailer: MIME-tools 5.4", kWebMailHost},
        {"X-Mailer: ELM [version 2.5]", "Elm"},
        {"X-Mailer: elm", "elm"},
        {"User-Agent: Mutt/1.5", "Mutt"},
        {"User-Agent: Nothing known", ""},
        {"Message-ID: <1@mail.yahoo.com>", "Yahoo"},
        {"X-Mailer: KMail\r\nMessage-ID: <1@yahoo>", "KMail"},
        {"X-MimeOLE: Produced By Microsoft Exchange V6.5", "Microsoft Exchange"},
    };
    for (const auto& c : cases) {
        parse(c.headers + "\r\n\r\n");
        EXPECT_EQ(email.mailer, c.mailer) << c.headers.toStdString();
    }
}

TEST_F(MessageParserTest, DateChecks) {
    // 15 December 2026 12:00 local, local time = UTC.
    const std::int64_t now = Dates_FromSystemTime({2026, 12, 2, 15, 12, 0, 0, 0});
    Dates_SetFixedClock(now, 0);
    // A date that isn't believed is replaced by the current time. Nine hours ahead is flagged; two
    // hours ahead is not flagged but is still set back to now; one hour ago is kept as it is.
    // Times count in units of 100 nanoseconds, so that hour is 3600 * 10,000,000 = 36,000,000,000.
    struct Case {
        QByteArray date;
        std::int32_t suspicions;
        std::int64_t time; // 0: now
    } cases[] = {
        {"", kSuspicionNoDate, 0},
        {"Date: Tue, 15 Dec 2026 21:00:00 +0000", kSuspicionFutureDate, 0},
        {"Date: Tue, 15 Dec 2026 14:00:00 +0000", 0, 0},
        {"Date: Tue, 15 Dec 2026 11:00:00 +0000", 0, now - 36000000000LL},
        {"Date: Mon, 1 Jan 2024 11:00:00 +0000", kSuspicionOldDate, 0},
        {"Date: nonsense", kSuspicionBadTimeZone | kSuspicionNoDate, 0},
    };
    for (const auto& c : cases) {
        // With an empty date the message starts with its blank line, so the parser sees no header
        // field at all.
        parse(c.date + "\r\n\r\n");
        EXPECT_EQ(email.suspicions, c.suspicions) << c.date.toStdString();
        EXPECT_EQ(email.date, c.time ? c.time : now) << c.date.toStdString();
    }
}

TEST_F(MessageParserTest, BoundariesMustMatchExactly) {
    // An unquoted boundary runs to the end of the value: no delimiter matches it.
    auto root = parse("Content-Type: multipart/mixed; boundary=B1; charset=x\r\n\r\n--B1\r\n\r\nhi\r\n--B1--\r\n");
    EXPECT_TRUE(root->children.empty());
    EXPECT_TRUE(attachmentFiles().isEmpty());
    EXPECT_EQ(root->boundary, "B1; charset=x");
    // A delimiter with a blank after it is content.
    root = parse("Content-Type: multipart/mixed; boundary=\"B1\"; x=y\r\n\r\npreamble\r\n--B1\r\n\r\nhi\r\n--B1 \r\n"
                 "--B1--\r\nepilogue\r\n");
    // Just one part comes out: the preamble and the epilogue belong to no part, and the line "--B1
    // " stays in the part's content. ASSERT is needed because the child is used by index right
    // after.
    ASSERT_EQ(root->children.size(), 1u);
    EXPECT_EQ(attachment(*root->children[0]), "hi\r\n--B1 \r\n");
    EXPECT_EQ(email.suspicions & kSuspicionMultipartsUnmatched, 0);
    // Parts that never close leave the current part below the root.
    root = parse("Content-Type: multipart/mixed; boundary=\"B1\"\r\n\r\n--B1\r\n\r\nhi\r\n");
    EXPECT_NE(email.suspicions & kSuspicionMultipartsUnmatched, 0);
    // A part whose header never ends gets no file.
    root = parse("Content-Type: multipart/mixed; boundary=\"B1\"\r\n\r\n--B1\r\nContent-Type: text/plain\r\n"
                 "--B1\r\n\r\nx\r\n--B1--\r\n");
    // The second delimiter arrives while the first part is still in its header. It ends that part
    // and opens the next, so both are in the tree, though the first never reached a body to store.
    ASSERT_EQ(root->children.size(), 2u);
    EXPECT_EQ(root->children[0]->kind, kMimeNoFile);
    EXPECT_TRUE(root->children[0]->fileName.isEmpty());
}

TEST_F(MessageParserTest, SinglePartKinds) {
    parse("Content-Type: text/html\r\n\r\n<p>a &amp; b</p>\r\n");
    EXPECT_EQ(email.body, "a & b\r\n");
    EXPECT_NE(email.suspicions & kSuspicionNoPlainText, 0);
    // A single part that isn't text leaves nothing behind, neither body text nor a file.
    parse("Content-Type: image/gif\r\nContent-Transfer-Encoding: base64\r\n\r\nR0lGODlh\r\n");
    EXPECT_EQ(email.body, "");
    EXPECT_TRUE(attachmentFiles().isEmpty());
    parse("Subject: none given\r\n\r\nline one\r\n\r\n");
    EXPECT_EQ(email.body, "line one\r\n\r\n");
    // Base64 data brings its own line ends, so none is added: this gives "Hello" and no CRLF,
    // while each plain line above gets one.
    parse("Content-Transfer-Encoding: base64\r\n\r\nSGVsbG8=\r\n");
    EXPECT_EQ(email.body, "Hello");
    EXPECT_GE(email.bodyCapacity, email.body.size() + 1);
}

TEST_F(MessageParserTest, MailInOtherCharsetsReadsRight) {
    // Messages made by Python's email package: encoded words in B and Q, raw 8-bit UTF-8 headers, bodies in
    // base64 and quoted-printable with characters cut between lines, an HTML part and RFC 2231 file names.
    const QString folder = tempPath("charsets");
    const QString python = QFile::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
    ASSERT_EQ(QProcess::execute(python, {ORVEL_TEST_DATA_DIR "/charset_messages.py", folder}), 0);
    const QJsonObject expected = QJsonDocument::fromJson(readFile(folder + "/expected.json")).object();
    ASSERT_EQ(expected.size(), 8);
    for (const QString& name : expected.keys()) {
        SCOPED_TRACE(name.toStdString());
        const QJsonObject e = expected[name].toObject();
        QDir(program + "/Attachments").removeRecursively();
        const auto root = parse(readFile(folder + "/" + name + ".eml"));
        // This JSON holds real Unicode text, so it is compared directly, without the step through
        // latin1() that the other Python test needs.
        EXPECT_EQ(email.subject, e["subject"].toString());
        EXPECT_EQ(email.senderName, e["senderName"].toString());
        QStringList files;
        // The text of a multipart message is brought into the Email by this call, so it has to
        // come before the body is compared. A single-part message already has its text from the
        // parse, and its list of files stays empty.
        if (root->isMultipart) {
            MakeAttachmentIntoEmailsText(email, root.get(), kMimeHtml, true);
            for (const MimePart* p : leaves(*root))
                if (p->kind == kMimeOther)
                    files << p->fileName;
        }
        EXPECT_EQ(email.body, e["text"].toString()) << email.body.toStdString();
        QStringList wanted;
        for (const QJsonValue& f : e["files"].toArray())
            wanted << f.toString();
        EXPECT_EQ(files, wanted);
    }
}

TEST_F(MessageParserTest, CharsetsOfHeadersAndBodies) {
    // Neighbouring words of one character set are joined as bytes before they are decoded. In the
    // first case "bmTD" ends with byte C3 and "ug==" is byte BA; only together are they the letter
    // U+00FA. Decoding each word by itself would give two broken characters. The second case shows
    // that text declared as ISO-8859-1 is read as Windows-1252, where byte 0x80 is the euro sign.
    struct Case {
        const char* name;
        QByteArray message;
        QString subject, sender, body;
    } cases[] = {
        {"adjacent UTF-8 words, a character cut between them",
         "From: =?UTF-8?B?w5Fh?= =?UTF-8?B?bmTD?=\r\n =?UTF-8?B?ug==?= <n@x.example>\r\n"
         "Subject: =?utf-8?q?caf=C3=A9?= =?utf-8?q?_cr=C3=A8me?= and =?ISO-8859-1?Q?th=E9?=\r\n\r\n",
         "caf\u00e9 cr\u00e8me and th\u00e9", "\u00d1and\u00fa", ""},
        {"ISO 8859-15 word and Latin-1 body",
         "Subject: =?iso-8859-15?q?Prix_en_=A4?=\r\n"
         "Content-Type: text/plain; charset=ISO-8859-1\r\n\r\ncaf\xe9 \x80\r\n",
         "Prix en \u20ac", "", "caf\u00e9 \u20ac\r\n"},
        {"raw 8-bit UTF-8 subject and undeclared UTF-8 body",
         "Subject: \xc3\x91"
         "and\xc3\xba\r\n\r\n\xc3\xa9t\xc3\xa9\r\n",
         "\u00d1and\u00fa", "", "\u00e9t\u00e9\r\n"},
        {"undeclared bytes that are no UTF-8 stay Windows-1252", "Subject: caf\xe9 \x93x\x94\r\n\r\ncaf\xe9\r\n",
         "caf\u00e9 \u201cx\u201d", "", "caf\u00e9\r\n"},
        {"UTF-8 HTML, a character cut by a soft line break",
         "Content-Type: text/html; charset=\"utf-8\"\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n"
         "<p>pr=C3=\r\n=AAte =E2=82=AC =E2=9C=93</p>\r\n",
         "", "", "pr\u00eate \u20ac \u2713\r\n"},
        {"characters beyond Windows-1252 are kept", "Subject: =?utf-8?B?8J+YgCDinJMgw6k=?=\r\n\r\n",
         QStringLiteral(u"😀 ✓ é"), "", ""},
        {"US-ASCII declared around UTF-8 bytes", "Content-Type: text/plain; charset=us-ascii\r\n\r\nZo\xc3\xab\r\n", "",
         "", "Zo\u00eb\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        parse(c.message);
        EXPECT_EQ(email.subject, c.subject);
        EXPECT_EQ(email.senderName, c.sender);
        EXPECT_EQ(email.body, c.body);
    }
}

TEST_F(MessageParserTest, Rfc2231FileNames) {
    // An extended value is made of a character set, a language and percent-encoded text, parted by
    // single quotes. Only section 0 names the character set, and it holds for the later ones:
    // "R%C3%A9sum%C3%A9", "%20Zo%C3%AB" and the plain ".pdf" join to one name. A section without
    // the closing "*" in its key is taken as it stands.
    struct Case {
        QByteArray header;
        QString file;
    } cases[] = {
        {"Content-Disposition: attachment; filename*=UTF-8''R%C3%A9sum%C3%A9%20Zo%C3%AB.pdf",
         "R\u00e9sum\u00e9 Zo\u00eb.pdf"},
        {"Content-Disposition: attachment;\r\n\tfilename*0*=UTF-8''R%C3%A9sum%C3%A9;\r\n\tfilename*1*=%20Zo%C3%AB;\r\n"
         "\tfilename*2=\".pdf\"",
         "R\u00e9sum\u00e9 Zo\u00eb.pdf"},
        {"Content-Type: application/pdf; name*=iso-8859-1'fr'caf%E9.pdf", "caf\u00e9.pdf"},
        // Sections out of order are put in order; the plain form is used only without the extended one.
        {"Content-Disposition: attachment; filename=\"fallback.pdf\"; filename*1*=%C3%AB.pdf; "
         "filename*0*=utf-8'en'Zo",
         "Zo\u00eb.pdf"},
        {"Content-Disposition: attachment; filename=\"=?UTF-8?B?WsO2ZS5wZGY=?=\"", "Z\u00f6e.pdf"},
        {"Content-Disposition: attachment; filename=\"Zo\xc3\xab.pdf\"", "Zo\u00eb.pdf"},
        {"Content-Disposition: attachment; filename=\"a;b.pdf\"", "a;b.pdf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header.toStdString());
        // The first two cases expect the same name. With the first file still there, the second
        // would be stored under a numbered name and the exact comparison below would fail.
        QDir(program + "/Attachments").removeRecursively();
        const auto root = parse("Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n--b\r\n" + c.header +
                                "\r\n\r\nJVBERi0=\r\n--b--\r\n");
        const auto parts = leaves(*root);
        ASSERT_EQ(parts.size(), 1u);
        EXPECT_EQ(parts[0]->fileName, c.file);
        EXPECT_EQ(attachmentFiles(), QStringList{c.file});
    }
}

TEST_F(MessageParserTest, NewsletterHtmlBecomesReadableText) {
    // A newsletter's shape: head with title and styles, layout tables, paragraphs broken over lines, a list,
    // cells side by side, a script and a footer; in UTF-8, sent as it is and in base64 lines that cut
    // characters.
    const QByteArray html = readFile(ORVEL_TEST_DATA_DIR "/newsletter.html");
    ASSERT_FALSE(html.isEmpty());
    const QString wanted = QString::fromUtf8("Le Journal du Jardin\r\n\r\n"
                                             "Bonjour Zoë,\r\n\r\n"
                                             "Les roses sont en fleur en June. Read our guide to pruning them.\r\n"
                                             "Arrosage : 2 fois par semaine\r\n"
                                             "Engrais : 12 € le sac\r\n"
                                             "Semis Récolte\r\n"
                                             "© 2026 Jardin & Cie\r\n"
                                             "Se désabonner\r\n");
    // The quotes are part of the argument and end up in the header, so this also checks a quoted
    // charset; the next test passes a bare one.
    expectHtmlReadsAs(html, "\"UTF-8\"", wanted);
}

TEST_F(MessageParserTest, NewsletterEntitiesHiddenPreviewAndLinksReadAsABrowserShowsThem) {
    // Named references of every kind a newsletter writes, a preview text hidden by its style (with a
    // hidden element inside it), links whose href comes after other attributes, one of them past 255
    // characters of tag, and a "&amp;" inside a link.
    const QByteArray html = readFile(ORVEL_TEST_DATA_DIR "/preview_newsletter.html");
    ASSERT_FALSE(html.isEmpty());
    const QString wanted = QString::fromUtf8(
        "Offres d\u2019\u00e9t\u00e9 \u2013 Juin\r\n\r\n"
        "End \u20ac \u00e9t\u00e9 \u2026 \u00ab Caf\u00e9 \u00bb \u2014 Na\u00efve & cr\u00e8me "
        "br\u00fbl\u00e9e.\r\n\r\n"
        "https://click.example.com/ls/click?upn=abc123&utm_source=newsletter&utm_medium=email&utm_campaign=juin-2026"
        "&utm_content=bouton-principal-de-la-lettre Voir les offres\r\n\r\n"
        "Prix : 12 \u20ac \u00d7 2 \u2022 \u00a9 2026 Jardin\u2122 \u2665\r\n\r\n"
        "Merci !\r\n\r\n"
        "https://news.example.com/unsub?id=7 Se d\u00e9sabonner\r\n");
    // The heart sign is neither in ISO-8859-1 nor in Windows-1252, so whatever the declared
    // character set, it can come only from a character reference in the HTML.
    expectHtmlReadsAs(html, "iso-8859-1", wanted);
}

TEST_F(MessageParserTest, AttachmentFileNames) {
    // Encoded words are decoded before the folder part is cut off: "..=2F..=2Fx" first becomes
    // "../../x" and then "x". In the other order the decoded slashes would stay in the name.
    // Slash, backslash and a drive's colon all end a folder part, and a name with nothing usable
    // left becomes "Unnamed.txt".
    struct Case {
        QString name, file;
    } cases[] = {
        {"report.pdf", "report.pdf"},
        {"../../etc/passwd", "passwd"},
        {"C:\\Windows\\evil.exe", "evil.exe"},
        {"c:evil.txt", "evil.txt"},
        {"..", "Unnamed.txt"},
        {"dir/", "Unnamed.txt"},
        {"a\x01\nb\r.txt", "ab.txt"},
        {"=?iso-8859-1?Q?r=E9sum=E9.doc?=", "r\u00e9sum\u00e9.doc"},
        {"=?iso-8859-1?Q?..=2F..=2Fx?=", "x"},
        {QString(300, 'n') + ".pdf", QString(76, 'n') + ".pdf"},
        {"noext", "noext"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Attachments_MakeFileName(c.name, false), c.file) << c.name.toStdString();
    // The number has one to six digits and no leading zero, so it lies between 1 and 999999. Two
    // random draws could be equal by chance; the fixed seed makes the comparison of the two names
    // come out alike in every run.
    platform::programRandom().seed(1);
    const QString numbered = Attachments_MakeFileName("report.pdf", true);
    EXPECT_TRUE(QRegularExpression("^report_[1-9][0-9]{0,5}\\.pdf$").match(numbered).hasMatch())
        << numbered.toStdString();
    EXPECT_NE(Attachments_MakeFileName("report.pdf", true), numbered);
}

// A name longer than a path's room keeps its extension: it is cut to 80 characters first, extension kept.
TEST_F(MessageParserTest, ALongAttachmentNameKeepsItsExtension) {
    const QByteArray name = QByteArray(300, 'n') + ".pdf";
    const auto root = parse("Content-Type: multipart/mixed; boundary=\"B\"\r\n\r\n--B\r\n"
                            "Content-Type: application/pdf\r\nContent-Disposition: attachment; filename=\"" +
                            name + "\"\r\n\r\nbody\r\n--B--\r\n");
    ASSERT_EQ(root->children.size(), 1u);
    const QString fileName = root->children[0]->fileName;
    // The limit of 80 characters includes the extension: 80 - 4 leaves 76 for the stem. The same
    // name is used on disk, as reading the file back shows.
    EXPECT_EQ(fileName, QString(76, 'n') + ".pdf");
    EXPECT_EQ(attachment(*root->children[0]), "body\r\n");
}

TEST_F(MessageParserTest, SameNamesGetNumbersAndNothingIsOverwritten) {
    // The parser hasn't run yet, so the folder has to be made before a file can be put into it.
    QDir().mkpath(program + "/Attachments");
    QFile old(program + "/Attachments/a.txt");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    QByteArray message = "Content-Type: multipart/mixed; boundary=\"B\"\r\n\r\n";
    for (int i = 0; i < 3; ++i)
        message += "--B\r\nContent-Type: text/plain; name=\"a.txt\"\r\n\r\npart " + QByteArray::number(i) + "\r\n";
    message += "--B--\r\n";
    const auto root = parse(message);
    ASSERT_EQ(root->children.size(), 3u);
    QSet<QString> names;
    for (const auto& part : root->children) {
        // The first part gets a number too, because "a.txt" is already taken by the old file.
        EXPECT_TRUE(QRegularExpression("^a_[0-9]+\\.txt$").match(part->fileName).hasMatch());
        names.insert(part->fileName);
    }
    EXPECT_EQ(names.size(), 3);
    EXPECT_EQ(readFile(program + "/Attachments/a.txt"), "old");
    EXPECT_EQ(attachment(*root->children[2]), "part 2\r\n");
}

// Big and hostile messages: each stays within the documented bounds and is stored, with what was cut
// recorded in the parser's problems.
TEST_F(MessageParserTest, HugeMessagesStayWithinBounds) {
    const qsizetype mb = 1024 * 1024;
    // Half as much again as the body may hold, in a single-part message: a body that grew without
    // bound would pass the bound by megabytes.
    const qsizetype total = kMaxBodyTextChars + kMaxBodyTextChars / 2;
    // Calls the parser directly in the order that it needs: begin, header lines, an empty line to
    // close the header, body lines, end. Lines are passed without line ends, and the large body
    // never has to exist as one message in memory.
    Message_Begin(email);
    Message_ParseLine(email, "Subject: big", program);
    Message_ParseLine(email, "", program);
    const QByteArray line(1000, 'x');
    // Each line adds 1002 characters to the body, its 1000 and the CRLF, so the loop counts those
    // two as well.
    for (qsizetype n = 0; n < total; n += line.size() + 2)
        Message_ParseLine(email, line, program);
    Message_End(email);
    // The body may pass its limit by the line that reaches it, which is why one line with its CRLF
    // is allowed on top.
    EXPECT_LE(email.body.size(), kMaxBodyTextChars + line.size() + 2);
    EXPECT_EQ(email.subject, "big");
    // The list belongs to the shared parser, so it is read before parse() starts on another
    // message.
    EXPECT_FALSE(Message_Parser().problems.isEmpty());

    // A header line of 10 MB.
    const QByteArray hugeLine = "Subject: " + QByteArray(10 * mb, 's');
    parse("From: a@x.example\r\n" + hugeLine + "\r\nX-Other: " + QByteArray(10 * mb, 'o') + "\r\n\r\nbody\r\n");
    // The overlong value is cut to exactly the limit and not dropped. Parsing goes on behind it:
    // the sender before the long lines and the body after them are both complete.
    EXPECT_EQ(email.subject.size(), kMaxHeaderValue);
    EXPECT_LE(email.headerText.size(), 1024 * 1024);
    EXPECT_EQ(email.senderAddress, "a@x.example");
    EXPECT_EQ(email.body, "body\r\n");
}

TEST_F(MessageParserTest, ManyPartsAndDeepNesting) {
    QByteArray many = "Content-Type: multipart/mixed; boundary=\"B\"\r\n\r\n";
    for (int i = 0; i < 10000; ++i)
        many += "--B\r\nContent-Type: text/plain; name=\"p.txt\"\r\n\r\nx\r\n";
    many += "--B--\r\n";
    auto root = parse(many);
    EXPECT_EQ(root->children.size(), 10000u);
    // Every part stays in the tree, but only the first 1000 get a file, and the reason is noted
    // among the problems.
    EXPECT_EQ(attachmentFiles().size(), 1000);
    EXPECT_EQ(email.suspicions & kSuspicionMultipartsUnmatched, 0);
    EXPECT_TRUE(Message_Parser().problems.join(' ').contains("1000"));
    root.reset();
    QDir(program + "/Attachments").removeRecursively();

    QByteArray deep = "Content-Type: multipart/mixed; boundary=\"L0\"\r\n\r\n";
    const int depth = 1000;
    // Level i sits inside the delimiter of level i - 1 and declares its own boundary, so L0 to
    // L1000 make 1001 nested boundaries around one text part. The closing lines follow from the
    // innermost outwards, which makes the message well formed.
    for (int i = 1; i <= depth; ++i)
        deep += "--L" + QByteArray::number(i - 1) + "\r\nContent-Type: multipart/mixed; boundary=\"L" +
                QByteArray::number(i) + "\"\r\n\r\n";
    deep += "--L1000\r\n\r\ninnermost\r\n--L1000--\r\n";
    for (int i = depth - 1; i >= 0; --i)
        deep += "--L" + QByteArray::number(i) + "--\r\n";
    root = parse(deep);
    EXPECT_EQ(email.suspicions & kSuspicionMultipartsUnmatched, 0);
    // Nesting stops at 100: the part there holds the rest whole.
    const auto files = leaves(*root);
    ASSERT_EQ(files.size(), 1u);
    // From here on the deeper delimiters are just content lines of this part, while the closing
    // lines of the levels above are still recognised, so nothing counts as unmatched.
    EXPECT_EQ(files[0]->depth, 100);
    EXPECT_TRUE(attachment(*files[0]).contains("innermost"));
    root.reset();

    // More parts than the parser keeps: the rest of the message is ignored.
    QByteArray tooMany = "Content-Type: multipart/mixed; boundary=\"B\"\r\n\r\n";
    // Each delimiter comes while the part before it is still in its header and so opens another
    // part: 2 * 20005 = 40010 in all, about twice what the tree may hold. The message never closes
    // its boundary, yet the unmatched flag stays clear once the parser has stopped at its limit.
    for (int i = 0; i < 20005; ++i)
        tooMany += "--B\r\n--B\r\n";
    root = parse(tooMany);
    EXPECT_LT(root->children.size(), 20000u);
    EXPECT_EQ(email.suspicions & kSuspicionMultipartsUnmatched, 0);
}

// Random damage to a message with every kind of part, and random bytes through the codecs, with a fixed
// seed: nothing crashes, hangs or grows past its bounds.
TEST_F(MessageParserTest, FuzzedInput) {
    const QByteArray seed =
        "From: =?iso-8859-1?Q?A=E9?= <a@x.example>\r\nTo: b@x.example, \"C, D\" <c@x.example>\r\n"
        "Subject: =?iso-8859-1?B?SGVsbG8=?= there\r\nDate: Mon, 14 Dec 2026 10:00:00 +0000\r\n"
        "Content-Type: multipart/mixed; boundary=\"OUT\"\r\n\r\n--OUT\r\n"
        "Content-Type: multipart/alternative; boundary=IN\r\n\r\n--IN\r\nContent-Type: text/plain\r\n"
        "Content-Transfer-Encoding: quoted-printable\r\n\r\nsoft=\r\nline=3D\r\n--IN\r\n"
        "Content-Type: text/html\r\n\r\n<p>x &amp; <a href=\"u\">y</a>\r\n--IN--\r\n--OUT\r\n"
        "Content-Type: image/gif; name=\"=?iso-8859-1?Q?p=2F..?=\"\r\nContent-Transfer-Encoding: base64\r\n\r\n"
        "R0lGODlhAQABAAAAACw=\r\n--OUT--\r\n";
    // These are the marks that the parser and the codecs react to, so an insertion often lands in
    // a meaningful state. The NUL needs its length given, since a plain "\0" would make an empty
    // array.
    const QByteArray pieces[] = {"\r\n",
                                 "--OUT",
                                 "--IN",
                                 "=?iso-8859-1?Q?",
                                 "?=",
                                 "=",
                                 "<",
                                 ">",
                                 "&",
                                 ";",
                                 "boundary=",
                                 "name=\"",
                                 "\t",
                                 " ",
                                 QByteArray("\0", 1),
                                 "..",
                                 "/",
                                 "multipart/mixed"};
    // A generator of its own keeps the damage the same however many numbers the parser draws from
    // the program-wide one.
    platform::Random random(12345);
    const int rounds = orvel::test::kUnderSanitizer ? 300 : 2000;
    for (int round = 0; round < rounds; ++round) {
        QByteArray m = seed;
        const int edits = 1 + random.next() % 20;
        for (int e = 0; e < edits; ++e) {
            // The position may be the very end, which suits an insertion; overwriting a byte needs
            // one that exists and so checks for it.
            const qsizetype at = random.next() % (m.size() + 1);
            switch (random.next() % 4) {
            case 0:
                if (at < m.size())
                    m[at] = char(random.next() & 0xFF);
                break;
            case 1:
                m.insert(at, pieces[random.next() % std::size(pieces)]);
                break;
            case 2:
                // A length that reaches past the end removes just what is there.
                m.remove(at, random.next() % 40);
                break;
            default:
                m.insert(at, m.mid(random.next() % m.size(), random.next() % 200));
                break;
            }
        }
        const auto root = parse(m);
        // However the message is damaged, the limits on the subject, the check of each recipient's
        // address and the clean-up of file names must hold. These checks say nothing about what
        // the text should be.
        EXPECT_LE(email.subject.size(), kMaxHeaderValue);
        for (const EmailRecipient& r : email.recipients)
            EXPECT_TRUE(Address_IsAcceptable(r.address));
        EXPECT_FALSE(email.subject.contains('\n'));
        for (const MimePart* p : leaves(*root)) {
            EXPECT_FALSE(p->fileName.contains('/') || p->fileName == "..") << p->fileName.toStdString();
        }
        // Files pile up over the rounds, so the folder is emptied after every hundred.
        if (round % 100 == 99)
            QDir(program + "/Attachments").removeRecursively();
    }
    // Nothing was written outside the Attachments folder.
    for (const QString& entry : QDir(program).entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
        EXPECT_EQ(entry, "Attachments");

    for (int round = 0; round < rounds * 5; ++round) {
        QByteArray bytes;
        const int n = random.next() % 300;
        // About one byte in three is the first character of a piece, such as "=", "<" or "&"; the
        // others may have any value. Purely random bytes would seldom start an encoded word, a tag
        // or an entity.
        for (int i = 0; i < n; ++i)
            bytes.append(random.next() % 3 == 0 ? pieces[random.next() % std::size(pieces)].at(0)
                                                : char(random.next() & 0xFF));
        // The 13 characters in front take the decoder straight into an encoded word with a known
        // character set; they are the 13 in the limit below.
        QByteArray words = "=?iso-8859-1?" + bytes;
        Header_DecodeWords(words);
        // Each byte becomes at most one character, of at most three bytes in UTF-8.
        EXPECT_LE(words.size(), 3 * (bytes.size() + 13));
        // Four characters give at most three bytes, with a started group counted in full: 5
        // characters allow (5 + 3) / 4 * 3 = 6 bytes.
        EXPECT_LE(platform::base64::decode(bytes).size(), (bytes.size() + 3) / 4 * 3);
        QByteArray out;
        // Decoding never makes a line longer except for the CRLF put at its end, as when "x"
        // becomes three bytes.
        EXPECT_LE(Message_DecodeQuotedPrintableLine(out, bytes), bytes.size() + 2);
        Email e;
        HtmlState state;
        Message_AddBodyLine(e, bytes, random.next() % 4 - 1, kBodyHtml, state);
        // The state carries an unfinished tag or entity over to the next line. Without these
        // limits, a "<" or "&" that is never closed could collect text for the rest of the
        // message.
        EXPECT_LE(state.tagText.size(), kMaxHtmlTagText);
        EXPECT_LE(state.entityText.size(), 47);
    }
}

} // namespace
