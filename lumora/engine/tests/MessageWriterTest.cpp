#include "EngineTest.h"

#include "lumora/engine/DateTimes.h"
#include "lumora/engine/Email.h"
#include "lumora/engine/MessageWriter.h"
#include "lumora/engine/Settings.h"

#include "platform/Random.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace lumora;

namespace {

QByteArray quoted(const QByteArray& text) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    Message_WriteQuotedPrintable(buffer, text);
    return buffer.data();
}

class MessageWriterTest : public AccountStoreTest {
protected:
    QByteArray readAll(const QString& path) {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
};

} // namespace

TEST(MessageWriter, QuotedPrintable) {
    const QByteArray letters100(100, 'a');
    struct Case {
        QByteArray text, out;
    } cases[] = {
        {".start\r\nmid.dle\r\n.", "..start\r\nmid.dle\r\n..\r\n"},
        {"no end", "no end\r\n"},
        {letters100, QByteArray(73, 'a') + "=\r\n" + QByteArray(27, 'a') + "\r\n"},
        {"caf\xe9 = tab\t", "caf=E9 =3D tab=09\r\n"},
        {"lone\rcr\nlf", "lone=0Dcr=0Alf\r\n"},
        {QByteArray(73, 'b') + "\xff", QByteArray(73, 'b') + "=\r\n=FF\r\n"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(quoted(c.text), c.out) << c.text.toStdString();
}

TEST_F(MessageWriterTest, SavedTextFileHasTheHeadersTextAndAttachments) {
    const QString files = program + "/files";
    ASSERT_TRUE(QDir().mkpath(files));
    writeBytes(files + "/picture.GIF", QByteArray(46, 'x'));
    writeBytes(files + "/archive.jpg.zip", QByteArray());

    Email e;
    Email_Clear(e);
    e.received = 0;
    SystemTime st;
    st.year = 2004;
    st.month = 1;
    st.day = 5;
    st.hour = 9;
    st.minute = 5;
    st.second = 7;
    e.createdTime = Dates_FromSystemTime(st);
    e.date = 1;
    Email_SetSenderName(e, "Me");
    Email_SetSenderAddress(e, "me@home.example");
    e.recipients = {{"", "a@x.example"}, {"b@x.example", "b@x.example"}, {"Cy", "cy@x.example"}};
    Email_SetSubject(e, "Re: Q3 plans!", 0);
    Email_SetText(e, "Hi\r\n.dot");
    Email_SetMailer(e, "Lumora Email");
    const QString folder = QString(files).replace('/', '\\') + "\\";
    e.attachments = {{"picture.GIF", folder, 46}, {"archive.jpg.zip", folder, 0}, {"gone.txt", folder, 3}};
    UserSettings user;
    user.signature = "-- me";

    Dates_SetFixedClock(std::nullopt, 0);
    platform::Random random(1);
    const QString path = program + "/out.txt";
    writeBytes(path, "old contents");
    ASSERT_TRUE(Email_SaveAsTextFile(e, user, path, random));
    Dates_SetFixedClock(std::nullopt, std::nullopt);

    QByteArray text = readAll(path);
    const QRegularExpressionMatch m =
        QRegularExpression("boundary=\"(======Boundary=\\d{4}=\\d{4}=\\d{4}======)\"").match(QString::fromLatin1(text));
    ASSERT_TRUE(m.hasMatch());
    const QByteArray b = m.captured(1).toLatin1();
    text.replace(b, "BOUNDARY");
    const QByteArray id = QRegularExpression("Message-ID: <(\\d{3}\\.){4}\\d{3}@Lumora>")
                              .match(QString::fromLatin1(text))
                              .captured(0)
                              .toLatin1();
    ASSERT_FALSE(id.isEmpty());
    text.replace(id, "Message-ID: <ID>");
    const QByteArray x60 = QByteArray(45, 'x').toBase64();
    EXPECT_EQ(text.toStdString(), QByteArray("From: \"Me\" <me@home.example>\r\n"
                                             "To: \"\" <a@x.example>,\r\n"
                                             "    b@x.example,\r\n"
                                             "    \"Cy\" <cy@x.example>\r\n"
                                             "Subject: Re: Q3 plans!\r\n"
                                             "Date: Mon, 5 Jan 2004 9:05:07 +0000\r\n"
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
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].text,
              "Couldn't find the file:\n\n  " + folder + "gone.txt\n\nMaybe you've moved or deleted it?");
}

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
    EXPECT_TRUE(text.contains("To: <Undisclosed Recipients>\r\nBcc: \"Ann\" <ann@x.example>\r\nSubject: \r\n"));
    EXPECT_TRUE(
        text.endsWith("Content-Type: text/plain\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\nplain\r\n"));

    // A file that cannot be written leaves nothing behind.
    EXPECT_FALSE(Email_SaveAsTextFile(e, user, program + "/no/such/folder/x.txt", random));
    EXPECT_FALSE(QFile::exists(program + "/no/such/folder/x.txt"));
}
