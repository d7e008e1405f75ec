/*
 * Checks how an email is turned into bytes, both as the message handed to a mail server and as a
 * text file saved to disk. The low-level writers are compared with exact expected bytes. Whole
 * messages are mostly built from letter() and me(), written into memory by sent(), stripped of
 * doubled dots by received() and read back by a Python parser, so the writer is judged by an
 * independent reader. The two forms differ on purpose: sending takes the sender and signature from
 * the user settings, while saving uses the sender stored in the email. Random sources get fixed
 * seeds, and a test that fixes the clock must release it again because that setting outlives the
 * call.
 */
#include "EngineTest.h"

#include "lumora/engine/AddressList.h"
#include "lumora/engine/DateTimes.h"
#include "lumora/engine/Email.h"
#include "lumora/engine/MessageWriter.h"
#include "lumora/engine/Settings.h"

#include "platform/Cp1252.h"
#include "platform/Random.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSysInfo>

#include <gtest/gtest.h>

using namespace lumora;

namespace {

// Monday 5 January 2004, 9:05:07: an hour below ten.
std::int64_t morning() {
    SystemTime st;
    st.year = 2004;
    st.month = 1;
    st.day = 5;
    st.hour = 9;
    st.minute = 5;
    st.second = 7;
    return Dates_FromSystemTime(st);
}

// Runs the quoted-printable writer alone, with no headers around it, so a case can state the whole
// output. The input is raw bytes: the byte E9 comes out as the single escape =E9, whatever charset
// it belongs to.
QByteArray quoted(const QByteArray& text) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    Message_WriteQuotedPrintable(buffer, text);
    return buffer.data();
}

// Holds the helpers for tests of whole messages. Bytes from sent() still have their doubled dots,
// so body text can be compared with the original only after received() has been applied.
class MessageWriterTest : public AccountStoreTest {
protected:
    QByteArray readAll(const QString& path) {
        QFile f(path);
        // Only an expectation, so a missing file marks the test as failed but still returns an
        // empty array to the caller.
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }

    // The message as the receiving server stores it: one dot is taken from every line that begins with
    // two.
    static QByteArray received(const QByteArray& sent) {
        QByteArray out;
        // Splitting at LF leaves the CR on each piece, so CR LF comes back unchanged. For
        // "a\r\n..b\r\n" the pieces are "a\r", "..b\r" and an empty one.
        for (const QByteArray& line : sent.split('\n'))
            out += (line.startsWith("..") ? line.mid(1) : line) + '\n';
        // The loop adds an LF after the last piece too, which the input did not have there; this
        // takes it off again.
        out.chop(1);
        return out;
    }

    // Expects the writer to succeed, so tests of refused messages call Message_WriteForSending
    // themselves. A new generator with the same seed is made for each call, so no call depends on
    // random numbers drawn by an earlier one.
    static QByteArray sent(const Email& e, const UserSettings& user) {
        platform::Random random(7);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        EXPECT_TRUE(Message_WriteForSending(buffer, e, user, random));
        return buffer.data();
    }

    // The stored sender differs from me() so that a test can tell which of the two reached the
    // From line. The recipients cover three shapes: no name, a name equal to the address, and a
    // real name.
    static Email letter() {
        Email e;
        Email_Clear(e);
        Email_SetSenderName(e, "Stored Sender");
        Email_SetSenderAddress(e, "stored@x.example");
        e.recipients = {{"", "a@x.example"}, {"b@x.example", "b@x.example"}, {"Cy Dee", "cy@x.example"}};
        Email_SetSubject(e, "Re: Q3 plans!", 0);
        Email_SetMailer(e, "Lumora Email");
        return e;
    }

    // Has no signature; tests that need one set it on the copy they get.
    static UserSettings me() {
        UserSettings user;
        user.fullName = "Me Myself";
        user.emailAddress = "me@home.example";
        return user;
    }
};

} // namespace

TEST(MessageWriter, QuotedPrintable) {
    // A long line is broken after 73 plain characters, so 100 letters become 73, a soft break, and
    // the remaining 27.
    const QByteArray letters100(100, 'a');
    // Besides escapes and soft breaks, the cases fix how the text ends: a closing CR LF is added
    // when missing and not doubled when present, while an empty text yields nothing at all. A dot
    // is doubled only at the start of a line, so "mid.dle" stays as it is. A tab at the end of a
    // line is escaped.
    struct Case {
        QByteArray text, out;
    } cases[] = {
        {".start\r\nmid.dle\r\n.", "..start\r\nmid.dle\r\n..\r\n"},
        {"no end", "no end\r\n"},
        {letters100, QByteArray(73, 'a') + "=\r\n" + QByteArray(27, 'a') + "\r\n"},
        {"caf\xe9 = tab\t", "caf=E9 =3D tab=09\r\n"},
        // Every line break goes as CR LF, whatever ends the line in the text.
        {"lone\rcr\nlf", "lone\r\ncr\r\nlf\r\n"},
        {"a\n\nb\n", "a\r\n\r\nb\r\n"},
        {"a\r\rb\r\n\nc", "a\r\n\r\nb\r\n\r\nc\r\n"},
        {"x\n.dot", "x\r\n..dot\r\n"},
        {QByteArray(73, 'b') + "\xff", QByteArray(73, 'b') + "=\r\n=FF\r\n"},
        // An escape that starts below 73 may carry the line to 76 characters before its "=".
        {QByteArray(72, 'b') + "\xe9" + "cc", QByteArray(72, 'b') + "=E9c=\r\nc\r\n"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(quoted(c.text), c.out) << c.text.toStdString();
}

// Compares the whole saved file with a literal, so a change to header order, folding or blank
// lines shows up here. Only the two random values, the boundary and the Message-ID, are replaced
// by fixed words first.
TEST_F(MessageWriterTest, SavedTextFileHasTheHeadersTextAndAttachments) {
    const QString files = program + "/files";
    ASSERT_TRUE(QDir().mkpath(files));
    // 46 bytes is one more than a full base64 line holds, so the second line must carry a single
    // byte with padding. The upper-case extension shows that the type is found without regard to
    // case.
    writeBytes(files + "/picture.GIF", QByteArray(46, 'x'));
    // An empty file still gets a part with full headers, just without base64 lines.
    writeBytes(files + "/archive.jpg.zip", QByteArray());

    Email e;
    Email_Clear(e);
    e.received = 0;
    // For an email that was not received, the Date line comes from this time. The different value
    // in date would show if the writer took the wrong field.
    e.createdTime = morning();
    e.date = 1;
    Email_SetSenderName(e, "Me");
    Email_SetSenderAddress(e, "me@home.example");
    e.recipients = {{"", "a@x.example"}, {"b@x.example", "b@x.example"}, {"Cy", "cy@x.example"}};
    Email_SetSubject(e, "Re: Q3 plans!", 0);
    Email_SetText(e, "Hi\r\n.dot");
    Email_SetMailer(e, "Lumora Email");
    // Attachment folders are stored with backslashes and a closing separator, so the test's path
    // is converted to that form.
    const QString folder = QString(files).replace('/', '\\') + "\\";
    // The last entry names a file that was not created. Saving goes on without it, unlike sending,
    // which refuses such a message.
    e.attachments = {{"picture.GIF", folder, 46}, {"archive.jpg.zip", folder, 0}, {"gone.txt", folder, 3}};
    UserSettings user;
    // Must not appear in the result: the saved text ends with the email's own words, as the
    // signature is added only on sending.
    user.signature = "-- me";

    // Fixes just the zone offset at zero, which makes the Date line end in +0000 on any machine.
    // The time itself needs no fixing because it comes from createdTime.
    Dates_SetFixedClock(std::nullopt, 0);
    platform::Random random(1);
    const QString path = program + "/out.txt";
    // The old bytes must be gone afterwards; the comparison of the full file would show any that
    // were left.
    writeBytes(path, "old contents");
    ASSERT_TRUE(Email_SaveAsTextFile(e, user, path, random));
    Dates_SetFixedClock(std::nullopt, std::nullopt);

    QByteArray text = readAll(path);
    const QRegularExpressionMatch m =
        QRegularExpression("boundary=\"(======Boundary=\\d{4}=\\d{4}=\\d{4}======)\"").match(QString::fromLatin1(text));
    ASSERT_TRUE(m.hasMatch());
    const QByteArray b = m.captured(1).toLatin1();
    // Replaces the boundary in the header and in each delimiter at once. If a delimiter used
    // another value, it would stay unreplaced and the comparison would fail.
    text.replace(b, "BOUNDARY");
    // The id is a run of digits and lower-case letters, then five groups of three digits, then the
    // domain of the stored sender, since the user settings here hold no address.
    const QByteArray id = QRegularExpression("Message-ID: <[0-9a-z]+\\.(\\d{3}\\.){4}\\d{3}@home\\.example>")
                              .match(QString::fromLatin1(text))
                              .captured(0)
                              .toLatin1();
    ASSERT_FALSE(id.isEmpty());
    text.replace(id, "Message-ID: <ID>");
    // Base64 turns 3 bytes into 4 characters, so 45 bytes fill exactly 60. The 46th byte, "x",
    // follows as "eA==".
    const QByteArray x60 = QByteArray(45, 'x').toBase64();
    // The first recipient keeps empty quotes for its missing name, while the second, whose name
    // equals its address, is written bare. Body dots are doubled in the saved file too. The
    // missing file leaves a part with headers and no content.
    EXPECT_EQ(text.toStdString(), QByteArray("From: \"Me\" <me@home.example>\r\n"
                                             "To: \"\" <a@x.example>,\r\n"
                                             "    b@x.example,\r\n"
                                             "    \"Cy\" <cy@x.example>\r\n"
                                             "Subject: Re: Q3 plans!\r\n"
                                             "Date: Mon, 5 Jan 2004 09:05:07 +0000\r\n"
                                             "MIME-Version: 1.0\r\n"
                                             "Message-ID: <ID>\r\n"
                                             "X-Mailer: Lumora Email\r\n"
                                             "Content-Type: multipart/mixed;\r\n"
                                             "    boundary=\"BOUNDARY\"\r\n"
                                             "\r\n"
                                             "This is a multi-part message in MIME format.\r\n"
                                             "\r\n"
                                             "--BOUNDARY\r\n"
                                             "Content-Type: text/plain\r\n"
                                             "Content-Transfer-Encoding: quoted-printable\r\n"
                                             "\r\n"
                                             "Hi\r\n"
                                             "..dot\r\n"
                                             "\r\n"
                                             "\r\n"
                                             "--BOUNDARY\r\n"
                                             "Content-Type: image/gif;\r\n"
                                             " name=\"picture.GIF\"\r\n"
                                             "Content-Transfer-Encoding: base64\r\n"
                                             "Content-Disposition: attachment;\r\n"
                                             " filename=\"picture.GIF\"\r\n"
                                             "\r\n" +
                                             x60 + "\r\neA==\r\n" +
                                             "\r\n"
                                             "--BOUNDARY\r\n"
                                             "Content-Type: image/jpeg;\r\n"
                                             " name=\"archive.jpg.zip\"\r\n"
                                             "Content-Transfer-Encoding: base64\r\n"
                                             "Content-Disposition: attachment;\r\n"
                                             " filename=\"archive.jpg.zip\"\r\n"
                                             "\r\n"
                                             "\r\n"
                                             "--BOUNDARY\r\n"
                                             "Content-Type: application/octet-stream;\r\n"
                                             " name=\"gone.txt\"\r\n"
                                             "Content-Transfer-Encoding: base64\r\n"
                                             "Content-Disposition: attachment;\r\n"
                                             " filename=\"gone.txt\"\r\n"
                                             "\r\n"
                                             "\r\n"
                                             "--BOUNDARY--\r\n")
                                      .toStdString());
    // One box for the missing file and none for the empty one. The assertion stops the test before
    // boxes[0] is read from an empty list.
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].text,
              "Couldn't find the file:\n\n  " + files + "/gone.txt\n\nMaybe you've moved or deleted it?");
}

// Without attachments the text is the whole body, with no multipart wrapper or boundary.
TEST_F(MessageWriterTest, HiddenRecipientsAndAPlainMessage) {
    Email e;
    Email_Clear(e);
    e.received = 1;
    e.date = Dates_Now();
    e.hideRecipients = 1;
    e.recipients = {{"Ann", "ann@x.example"}};
    Email_SetText(e, "plain");
    UserSettings user;
    platform::Random random(3);
    const QString path = program + "/plain.txt";
    ASSERT_TRUE(Email_SaveAsTextFile(e, user, path, random));
    const QByteArray text = readAll(path);
    // The saved copy hides the recipients from the To line but still lists them under Bcc. The
    // subject was left unset, and its header is written all the same with an empty value.
    EXPECT_TRUE(text.contains("To: Undisclosed Recipients:;\r\nBcc: \"Ann\" <ann@x.example>\r\nSubject: \r\n"));
    EXPECT_TRUE(
        text.endsWith("Content-Type: text/plain\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\nplain\r\n"));

    // A file that cannot be written leaves nothing behind.
    EXPECT_FALSE(Email_SaveAsTextFile(e, user, program + "/no/such/folder/x.txt", random));
    EXPECT_FALSE(QFile::exists(program + "/no/such/folder/x.txt"));
}

// Sends one message with awkward text and four attachments, checks the wire form first, then has
// Python take it apart and compares each piece with what went in.
TEST_F(MessageWriterTest, SentMessageParsesBackWithPython) {
    const QString files = program + "/files";
    ASSERT_TRUE(QDir().mkpath(files));
    QByteArray binary;
    // As 7 and 256 share no factor, the first 256 steps produce each byte value once, including
    // zero, CR, LF and the dot. The content would be damaged if it were handled as text.
    for (int i = 0; i < 1000; ++i)
        binary += char(i * 7 % 256);
    writeBytes(files + "/report.pdf", binary);
    writeBytes(files + "/photo.JPG", QByteArray("\xff\xd8\xff\xe0 tiny", 9));
    // A picture typed by its name, and one by its content alone.
    const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    // The array was built with an explicit length of 16 because the data holds zero bytes, at
    // which a plain C string would end.
    writeBytes(files + "/chart.png", png);
    writeBytes(files + "/scan", png);

    Email e = letter();
    // Each piece of the body aims at one rule: a leading dot, a line too long for one row, a
    // two-byte letter right at the row's limit, and an equals sign with a tab at the line's end.
    const QString body = "Hi\r\n.start of a line\r\n" + QString(100, 'a') + "\r\n" + QString(72, 'b') +
                         QString::fromUtf8("écc\r\ncafé = tab\t");
    Email_SetText(e, body);
    const QString folder = QString(files).replace('/', '\\') + "\\";
    e.attachments = {
        {"report.pdf", folder, 1000}, {"photo.JPG", folder, 9}, {"chart.png", folder, 16}, {"scan", folder, 16}};
    UserSettings user = me();
    user.signature = "Me\r\nhome.example";

    // The offset counts minutes the other way round from the header: -60 is written as +0100. The
    // letter's Date is taken from this fixed clock.
    Dates_SetFixedClock(morning(), -60);
    const QByteArray message = sent(e, user);
    Dates_SetFixedClock(std::nullopt, std::nullopt);

    // The wire form: the date's hour in two digits, doubled dots, quoted-printable lines of at most 76.
    EXPECT_TRUE(message.contains("\r\nDate: Mon, 5 Jan 2004 09:05:07 +0100\r\n"));
    EXPECT_TRUE(message.contains("\r\n..start of a line\r\n"));
    EXPECT_TRUE(message.contains("\r\n" + QByteArray(73, 'a') + "=\r\n" + QByteArray(27, 'a') + "\r\n"));
    EXPECT_TRUE(QRegularExpression(
                    "\r\nMessage-ID: <[0-9a-z]+\\.\\d{3}\\.\\d{3}\\.\\d{3}\\.\\d{3}\\.\\d{3}@home\\.example>\r\n")
                    .match(QString::fromLatin1(message))
                    .hasMatch());
    // The text goes as UTF-8: "é" is two bytes, and a soft break may fall between them.
    EXPECT_TRUE(message.contains("\r\n" + QByteArray(72, 'b') + "=C3=\r\n=A9cc\r\n"));
    EXPECT_TRUE(message.contains("\r\nContent-Type: text/plain; charset=utf-8\r\n"));
    for (const QByteArray& line : message.split('\n'))
        EXPECT_LE(line.size(), 78) << line.toStdString(); // 76 characters, the "=" and the CR

    // The doubled dots have to be undone first, as the server would do, or the parsed body would
    // hold "..start" instead of ".start".
    const QJsonObject parsed = parseWithPython(received(message));
    EXPECT_EQ(parsed["defects"].toInt(), 0);
    EXPECT_EQ(parsed["header_defects"].toArray(), QJsonArray());
    EXPECT_EQ(parsed["from"].toArray(), QJsonArray({QJsonArray({"Me Myself", "me@home.example"})}));
    // The second recipient comes back without a name, since a name that only repeats the address
    // is not written.
    EXPECT_EQ(parsed["to"].toArray(), QJsonArray({QJsonArray({"", "a@x.example"}), QJsonArray({"", "b@x.example"}),
                                                  QJsonArray({"Cy Dee", "cy@x.example"})}));
    EXPECT_EQ(parsed["subject"].toString(), "Re: Q3 plans!");
    EXPECT_EQ(parsed["date"].toString(), "2004-01-05 09:05:07+01:00");
    EXPECT_EQ(parsed["mime_version"].toString(), "1.0");
    EXPECT_EQ(parsed["mailer"].toString(), "Lumora Email");
    const QJsonArray parts = parsed["parts"].toArray();
    // The text and the four files, in the order in which they were attached. The indexes used
    // below rely on this count.
    ASSERT_EQ(parts.size(), 5);
    // The parser hands over each byte as one character with the same code, so toLatin1() restores
    // the exact bytes, for binary parts as well.
    const auto bytesOf = [&](int i) { return parts[i].toObject()["bytes"].toString().toLatin1(); };
    EXPECT_EQ(parts[0].toObject()["type"].toString(), "text/plain");
    // The signature follows the text after one more line break.
    EXPECT_EQ(bytesOf(0), (body + "\r\n\r\nMe\r\nhome.example\r\n").toUtf8());
    EXPECT_EQ(parts[0].toObject()["charset"].toString(), "utf-8");
    EXPECT_EQ(parts[1].toObject()["type"].toString(), "application/pdf");
    EXPECT_EQ(parts[1].toObject()["filename"].toString(), "report.pdf");
    EXPECT_EQ(bytesOf(1), binary);
    EXPECT_EQ(parts[2].toObject()["type"].toString(), "image/jpeg");
    EXPECT_EQ(parts[2].toObject()["filename"].toString(), "photo.JPG");
    EXPECT_EQ(bytesOf(2), QByteArray("\xff\xd8\xff\xe0 tiny", 9));
    // chart.png and scan hold the same bytes, but only the first has an extension, so an equal
    // type for both shows that the content was looked at.
    for (int i : {3, 4}) {
        EXPECT_EQ(parts[i].toObject()["type"].toString(), "image/png") << i;
        EXPECT_EQ(bytesOf(i), png) << i;
    }
    EXPECT_TRUE(boxes.isEmpty());
}

// The sent form must hold no trace of hidden recipients, in contrast to the saved form, which
// lists them under Bcc.
TEST_F(MessageWriterTest, HiddenRecipientsAreNotInTheSentMessage) {
    Email e = letter();
    e.hideRecipients = 1;
    Email_SetText(e, "plain");
    const QByteArray message = sent(e, me());
    // An empty group: it names no one, and a reader shows its words.
    EXPECT_TRUE(message.contains("\r\nTo: Undisclosed Recipients:;\r\nSubject: Re: Q3 plans!\r\n"));
    // Searches the complete message, not only the To line, so an address that slipped into another
    // header or the body would be caught too.
    for (const char* hidden : {"Bcc", "a@x.example", "b@x.example", "cy@x.example"})
        EXPECT_FALSE(message.contains(hidden)) << hidden;
    const QJsonObject parsed = parseWithPython(received(message));
    EXPECT_EQ(parsed["defects"].toInt(), 0);
    EXPECT_EQ(parsed["header_defects"].toArray(), QJsonArray());
    EXPECT_EQ(parsed["to"].toString(), "Undisclosed Recipients:;");
    // isNull() is true only for a value given as null; a key missing from the result would be
    // undefined and fail here.
    EXPECT_TRUE(parsed["bcc"].isNull());
    EXPECT_EQ(parsed["parts"].toArray()[0].toObject()["bytes"].toString(), "plain\r\n");
}

// Line breaks and zero characters are dropped from header values and the text on either side is
// joined, so a value stays on its own line. The tested breaks are CR LF, a lone LF and a lone CR.
TEST_F(MessageWriterTest, NoTextEndsAHeaderLineEarly) {
    Email e = letter();
    Email_SetSenderName(e, "Eve\r\nX-Injected: from");
    e.recipients = {{"Ann\nX-Injected: name", "ann@x.example"}};
    // The two breaks in a row matter most: written as they stand, they would form the empty line
    // that ends the header, and the rest would become body.
    Email_SetSubject(e, "Hi\r\nBcc: evil@x.example\r\n\r\nbody", 0);
    // The explicit length keeps the text going past the zero in the middle. 28 also takes in the
    // literal's closing zero, so one stands at the very end as well, and both must be gone from
    // the header.
    Email_SetMailer(e, QString::fromLatin1("Mailer\0\r\nX-Injected: mailer", 28));
    Email_SetText(e, "text");
    UserSettings user = me();
    user.fullName = "Me\rX-Injected: user";

    // Serves both forms of the message. It looks for the words only after a line break, because
    // they may remain inside a value, as in "HiBcc: ...". No body line begins with a dot here, so
    // the bytes are parsed without received().
    const auto checkHeaders = [&](const QByteArray& message) {
        EXPECT_FALSE(message.contains("\nX-Injected")) << message.toStdString();
        EXPECT_FALSE(message.contains("\nBcc")) << message.toStdString();
        EXPECT_FALSE(message.contains('\0'));
        const QJsonObject parsed = parseWithPython(message);
        EXPECT_EQ(parsed["subject"].toString(), "HiBcc: evil@x.example"
                                                "body");
        EXPECT_FALSE(parsed["header_names"].toArray().contains("X-Injected"));
        return parsed;
    };
    QJsonObject parsed = checkHeaders(sent(e, user));
    // The sent form names the user from the settings, so the lone CR is tested here. The saved
    // form below takes the stored sender with its CR LF instead.
    EXPECT_EQ(parsed["from"].toArray()[0].toArray()[0].toString(), "MeX-Injected: user");
    EXPECT_EQ(parsed["mailer"].toString(), "MailerX-Injected: mailer");

    const QString path = program + "/saved.txt";
    platform::Random random(2);
    ASSERT_TRUE(Email_SaveAsTextFile(e, user, path, random));
    parsed = checkHeaders(readAll(path));
    EXPECT_EQ(parsed["from"].toArray()[0].toArray()[0].toString(), "EveX-Injected: from");
    EXPECT_EQ(parsed["to"].toArray()[0].toArray()[0].toString(), "AnnX-Injected: name");
}

// Message_RefusedAddress returns the offending address itself, or an empty string when the user's
// address and the recipients can all be used.
TEST_F(MessageWriterTest, AddressesThatCouldBreakACommandAreRefused) {
    const QString good = "b@x.example";
    // The refused text is compared whole, with its control characters, so it must be returned
    // unaltered. An empty value means that the message is written.
    struct Case {
        QString user, recipient;
        QString refused;
    } cases[] = {
        {"me@home.example", good, ""},
        {"me@home.example>\r\nRCPT TO:<evil@x.example", good, "me@home.example>\r\nRCPT TO:<evil@x.example"},
        {"me@home.example", "b@x.example> NOTIFY=NEVER", "b@x.example> NOTIFY=NEVER"},
        {"me@home.example", "<b@x.example", "<b@x.example"},
        {"me@home.example", QString::fromLatin1("b@x.example\0", 12), QString::fromLatin1("b@x.example\0", 12)},
        {"me@home.example", "b@x.\texample", "b@x.\texample"},
        {"me@home.example", QString::fromUtf8("b@x.example\u0085"), QString::fromUtf8("b@x.example\u0085")},
        // An entry that is no address: it never becomes an RCPT TO.
        {"me@home.example", "plain", "plain"},
        {"me@home.example", "\"Doe", "\"Doe"},
        {"me@home.example", "@x.example", "@x.example"},
        {"me", good, "me"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.recipient.toStdString());
        Email e = letter();
        // Added behind three good recipients, so the check has to go through the complete list and
        // not stop at the first entry.
        e.recipients.append({"Bo", c.recipient});
        UserSettings user = me();
        user.emailAddress = c.user;
        EXPECT_EQ(Message_RefusedAddress(e, user), c.refused);
        platform::Random random(1);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        EXPECT_EQ(Message_WriteForSending(buffer, e, user, random), c.refused.isEmpty());
        // The addresses are checked before output starts: a refused message leaves the buffer
        // empty, while an accepted one has written something.
        EXPECT_EQ(buffer.data().isEmpty(), !c.refused.isEmpty());
    }
}

// An email is never sent without a file it names: the message is refused, the file is named, and no box is
// shown (the sender tells the user once its work is done).
TEST_F(MessageWriterTest, AnAttachmentThatCannotBeReadStopsTheMessage) {
    const QString files = program + "/files";
    // A folder with a file's name exists on disk, so testing for existence alone would let it
    // through; it still cannot be read as a file.
    ASSERT_TRUE(QDir().mkpath(files + "/folder.pdf"));
    writeBytes(files + "/here.txt", "here");
    const QString folder = QString(files).replace('/', '\\') + "\\";
    // In the first case a readable file comes before the missing one. In the second, both entries
    // are unreadable and the first is the one reported.
    struct Case {
        const char* name;
        QList<EmailAttachment> attachments;
        QString unreadable;
    } const cases[] = {
        {"moved away", {{"here.txt", folder, 4}, {"gone.txt", folder, 3}}, files + "/gone.txt"},
        {"a folder now", {{"folder.pdf", folder, 3}, {"gone.txt", folder, 3}}, files + "/folder.pdf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Email e = letter();
        e.attachments = c.attachments;
        platform::Random random(7);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QString unreadable;
        // The path comes back with forward slashes although the attachment's folder was stored
        // with backslashes.
        EXPECT_FALSE(Message_WriteForSending(buffer, e, me(), random, &unreadable));
        EXPECT_EQ(unreadable, c.unreadable);
    }
    EXPECT_TRUE(boxes.isEmpty());
}

// Names and subjects in other languages: encoded words of UTF-8 in lines of at most 76 characters, and a
// body that says its charset. What a reader shows is the text as written.
TEST_F(MessageWriterTest, OtherLanguagesGoAsEncodedWordsAndUtf8) {
    Email e = letter();
    // Mixes characters of two, three and four UTF-8 bytes. The long runs of x and é have no space
    // in them, so the encoder cannot count on finding one where a line must end.
    const QString subject = QString::fromUtf8("Résumé: Grüße aus Köln, 東京 und 😀 — ") + QString(40, u'x') +
                            QString::fromUtf8(" ünd ") + QString(30, u'é');
    Email_SetSubject(e, subject, 0);
    // The comma would divide the name into two list entries if it were written without quoting or
    // encoding.
    const QString jane = QString::fromUtf8("Doe, Jané");
    const QString longName = QString::fromUtf8("Åsa-Märta ") + QString(50, u'ø') + " Lind";
    e.recipients = {{jane, "jane@example.org"},
                    {"Ann \"Q\" Lee\\", "ann@example.org"},
                    {longName, "asa@example.org"},
                    {"plain@example.org", "plain@example.org"}};
    const QString body = QString::fromUtf8("Hej Jané,\r\nhär är mitt CV. 😀\r\n");
    Email_SetText(e, body);
    UserSettings user = me();
    user.fullName = QString::fromUtf8("Zoë Ådahl");
    user.signature = QString::fromUtf8("— Zoë");

    const QByteArray message = sent(e, user);
    // Cuts at the first empty line; the two added characters keep the CR LF of the last header
    // line, so that it is checked like the others.
    const QByteArray header = message.left(message.indexOf("\r\n\r\n") + 2);
    for (const char c : header)
        ASSERT_LT(static_cast<unsigned char>(c), 128) << header.toStdString();
    for (const QByteArray& line : header.split('\n')) {
        EXPECT_LE(line.size(), 77) << line.toStdString(); // 76 characters and the CR
        EXPECT_FALSE(line.startsWith("\r")) << "an empty line ends the header early";
    }
    // 75 characters is the limit the standard sets for one encoded word, counting its frame. With
    // a space before it, such a word just fills a line of 76.
    static const QRegularExpression word("=\\?UTF-8\\?B\\?[A-Za-z0-9+/=]*\\?=");
    for (QRegularExpressionMatchIterator it = word.globalMatch(QString::fromLatin1(header)); it.hasNext();)
        EXPECT_LE(it.next().capturedLength(), 75);
    EXPECT_TRUE(header.contains("\r\nSubject: =?UTF-8?B?"));
    EXPECT_TRUE(header.contains("\r\n    plain@example.org\r\n"));

    const QJsonObject parsed = parseWithPython(received(message));
    EXPECT_EQ(parsed["defects"].toInt(), 0);
    EXPECT_EQ(parsed["subject"].toString(), subject);
    EXPECT_EQ(parsed["from"].toArray(), QJsonArray({QJsonArray({user.fullName, "me@home.example"})}));
    const QJsonArray to = parsed["to"].toArray();
    ASSERT_EQ(to.size(), 4);
    EXPECT_EQ(to[0].toArray(), QJsonArray({jane, "jane@example.org"}));
    EXPECT_EQ(to[1].toArray(), QJsonArray({"Ann \"Q\" Lee\\", "ann@example.org"}));
    // Only the address is compared here; the long name spans several encoded words and is checked
    // through to_decoded below.
    EXPECT_EQ(to[2].toArray()[1].toString(), "asa@example.org");
    EXPECT_EQ(to[3].toArray(), QJsonArray({"", "plain@example.org"}));
    // A name of several encoded words, read by a decoder that joins adjacent words as it should.
    EXPECT_TRUE(parsed["to_decoded"].toString().contains(longName + " <asa@example.org>"))
        << parsed["to_decoded"].toString().toStdString() << header.toStdString();
    const QJsonObject text = parsed["parts"].toArray()[0].toObject();
    EXPECT_EQ(text["charset"].toString(), "utf-8");
    // The body already ends with a line break, so one more makes the blank line before the
    // signature. A body without a closing break gets two, as in the test with Python above, and
    // the result looks the same.
    EXPECT_EQ(text["bytes"].toString().toLatin1(), (body + "\r\n" + user.signature + "\r\n").toUtf8());
}

// Takes the encoder's output apart word by word. In a full word of 75 characters the frame takes
// 12, and of the 63 left 60 can hold base64, which is 45 bytes: room for 22 é of two bytes or 11 😀
// of four, with a spare byte that must not be filled with part of the next character.
TEST(MessageWriter, EncodedWordsHoldWholeCharactersAndFitTheirLines) {
    struct Case {
        QString text;
        // Columns already taken on the first line, such as 9 for "Subject: ". At 70 only 6 remain,
        // fewer than the 12 an encoded word needs for its frame alone.
        qsizetype used;
    } cases[] = {
        {QString(100, u'é'), 9},
        {QString::fromUtf8("😀").repeated(40), 9},
        {QString::fromUtf8("東京").repeated(30), 4},
        {QString::fromUtf8("x😀"), 70}, // no room for a word: it starts on the next line
        {QString::fromUtf8("é"), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const QByteArray encoded = Header_EncodeText(c.text, c.used, " ");
        QString decoded;
        const QList<QByteArray> lines = encoded.split('\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            QByteArray line = lines[i];
            if (line.endsWith('\r'))
                line.chop(1);
            // Only the first line shares its space with what stands before it; the later ones have
            // all 76 columns.
            EXPECT_LE((i == 0 ? c.used : 0) + line.size(), 76) << line.toStdString();
            const QByteArray trimmed = line.trimmed();
            // When the first line has no room for a word it holds nothing but blanks or is empty,
            // which is allowed.
            if (trimmed.isEmpty())
                continue;
            ASSERT_TRUE(trimmed.startsWith("=?UTF-8?B?") && trimmed.endsWith("?=")) << line.toStdString();
            // Skips the 10 characters of "=?UTF-8?B?" and leaves off the closing "?=", hence 12
            // less than the full length.
            const QByteArray bytes = QByteArray::fromBase64(trimmed.mid(10, trimmed.size() - 12));
            // Each word decodes alone: no character is cut between two words.
            const QString part = QString::fromUtf8(bytes);
            // A character cut in two would decode to a replacement character, and that would turn
            // back into other bytes than the ones read.
            EXPECT_EQ(part.toUtf8(), bytes);
            EXPECT_FALSE(part.contains(QChar::ReplacementCharacter));
            decoded += part;
        }
        EXPECT_EQ(decoded, c.text);
    }
    // Plain ASCII that happens to look like an encoded word must be encoded itself, or a reader
    // would decode it and show something else.
    EXPECT_TRUE(Header_NeedsEncodedWords("a =?x?Q?y?= b"));
    EXPECT_FALSE(Header_NeedsEncodedWords("Re: Q3 plans!"));
}

// A reply written here names the message it answers; a received message's own fields are not sent again.
TEST_F(MessageWriterTest, ReplyCarriesItsThreadFields) {
    Email e = letter();
    Email_SetText(e, "ok");
    Email_SetHeaderText(e, "In-Reply-To: <m1@x.example>\r\nReferences: <r0@x.example> <m1@x.example>\r\n");
    const QByteArray message = sent(e, me());
    // Fixes the place of the thread fields: straight after the Message-ID, whose end is matched
    // here, and before X-Mailer.
    EXPECT_TRUE(message.contains("@home.example>\r\nIn-Reply-To: <m1@x.example>\r\n"
                                 "References: <r0@x.example> <m1@x.example>\r\nX-Mailer: "))
        << message.toStdString();
    const QJsonObject parsed = parseWithPython(received(message));
    EXPECT_EQ(parsed["defects"].toInt(), 0);
    EXPECT_TRUE(parsed["header_names"].toArray().contains("In-Reply-To"));

    // With the stored header text emptied, the same email goes out as a new message that answers
    // nothing.
    Email_SetHeaderText(e, QString());
    EXPECT_FALSE(sent(e, me()).contains("In-Reply-To"));

    e.received = 1;
    Email_SetHeaderText(e, "In-Reply-To: <m1@x.example>\r\n");
    const QString path = program + "/received.txt";
    platform::Random random(2);
    ASSERT_TRUE(Email_SaveAsTextFile(e, me(), path, random));
    EXPECT_FALSE(readAll(path).contains("In-Reply-To"));
}

// The Message-ID an email was given before it first went out is the one every later message of it carries, sent
// or saved; a received email's own id is never taken for it. A new id names the sender's mail domain, or the
// host's name when the address has none that may stand there.
TEST_F(MessageWriterTest, AKeptMessageIdIsTheOneWritten) {
    Email e = letter();
    // The stored fields stand in the opposite order to the one expected in the message, so the
    // writer has to pick them out by name and cannot copy the block as it is.
    Email_SetHeaderText(e, "In-Reply-To: <m1@x.example>\r\nMessage-ID: <kept.1@home.example>\r\n");
    EXPECT_EQ(Message_StoredId(e), "<kept.1@home.example>");
    const QByteArray message = sent(e, me());
    EXPECT_TRUE(message.contains("\r\nMessage-ID: <kept.1@home.example>\r\nIn-Reply-To: <m1@x.example>\r\n"))
        << message.toStdString();
    // The kept id replaces the new one and is not repeated along with the other stored fields.
    EXPECT_EQ(message.count("Message-ID:"), 1);
    const QString path = program + "/saved.txt";
    platform::Random random(3);
    ASSERT_TRUE(Email_SaveAsTextFile(e, me(), path, random));
    EXPECT_TRUE(readAll(path).contains("\r\nMessage-ID: <kept.1@home.example>\r\n"));

    e.received = 1;
    EXPECT_EQ(Message_StoredId(e), "");
    // A new id is made in its place, although the header text still holds the old one.
    EXPECT_FALSE(sent(e, me()).contains("kept.1"));

    const QString host = QSysInfo::machineHostName();
    // The host's name steps in for an address literal in brackets, for text without an @, and for
    // a domain that ends in a dot.
    const QList<QPair<QString, QString>> domains{
        {"me@home.example", "home.example"}, {"me@[192.0.2.1]", host}, {"no domain", host}, {"me@ex.ample.", host}};
    for (const auto& [address, domain] : domains) {
        platform::Random numbers(4);
        const QString id = Message_NewId(address, numbers);
        EXPECT_TRUE(id.endsWith("@" + domain + ">")) << id.toStdString();
        // The new id must survive the reader used for thread fields as exactly one id, or replies
        // could not be matched to it.
        EXPECT_EQ(Thread_MessageIds(id), QStringList{id}) << id.toStdString();
    }
}

// A file name in another language: the disposition's continued UTF-8 parameter gives it back whole.
TEST_F(MessageWriterTest, ForeignFileNameReadsBackWhole) {
    const QString files = program + "/files";
    ASSERT_TRUE(QDir().mkpath(files));
    const QString name = QString::fromUtf8("Résumé – Jané Doe – 東京 2026, final version (2) ünd mehr.txt");
    writeBytes(files + "/" + name, "cv");
    writeBytes(files + "/plain.txt", "p");
    Email e = letter();
    Email_SetText(e, "see attached");
    const QString folder = QString(files).replace('/', '\\') + "\\";
    e.attachments = {{name, folder, 2}, {"plain.txt", folder, 1}};
    const QByteArray message = sent(e, me());
    for (const QByteArray& line : message.split('\n'))
        EXPECT_LE(line.size(), 77) << line.toStdString();
    // The first piece gives the charset once, and each UTF-8 byte outside ASCII is written in hex
    // after a percent sign: é becomes %C3%A9.
    EXPECT_TRUE(message.contains("\r\n filename*0*=UTF-8''R%C3%A9sum%C3%A9"));
    // A name in plain ASCII keeps the simple quoted form, in the same message as the encoded one.
    EXPECT_TRUE(message.contains("\r\n name=\"plain.txt\"\r\n"));
    EXPECT_TRUE(message.contains("\r\n filename=\"plain.txt\"\r\n"));
    const QJsonObject parsed = parseWithPython(received(message));
    EXPECT_EQ(parsed["defects"].toInt(), 0);
    const QJsonArray parts = parsed["parts"].toArray();
    ASSERT_EQ(parts.size(), 3);
    EXPECT_EQ(parts[1].toObject()["filename"].toString(), name);
    EXPECT_EQ(parts[1].toObject()["bytes"].toString(), "cv");
    EXPECT_EQ(parts[2].toObject()["filename"].toString(), "plain.txt");
}
