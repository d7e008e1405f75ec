#include "lumora/engine/MessageWriter.h"

#include "lumora/engine/Attachments.h"
#include "lumora/engine/DateTimes.h"
#include "lumora/engine/Email.h"
#include "lumora/engine/MessageCodecs.h"
#include "lumora/engine/MessageSink.h"
#include "lumora/engine/Settings.h"

#include "platform/Cp1252.h"
#include "platform/Random.h"

#include <QFile>
#include <QIODevice>
#include <QSaveFile>

namespace lumora {

namespace {

constexpr qsizetype kQuotedLineLength = 73;
constexpr qint64 kBase64InputLine = 45;

void writeLine(QIODevice& out, const QString& line) {
    out.write(platform::cp1252::encode(line) + "\r\n");
}

QString recipientText(const EmailRecipient& r) {
    const QString name = Header_CleanText(r.name);
    const QString address = Header_CleanText(r.address);
    if (name == address)
        return address;
    return u'"' + name + QStringLiteral("\" <") + address + u'>';
}

// One line per recipient, the first after the field's name, the others indented.
void writeRecipientField(QIODevice& out, const QString& field, const Email& email) {
    QString text = field;
    for (qsizetype i = 0; i < email.recipients.size(); ++i) {
        if (i > 0)
            text += QStringLiteral("    ");
        text += recipientText(email.recipients[i]);
        if (i + 1 < email.recipients.size())
            text += u',';
        text += QStringLiteral("\r\n");
    }
    if (email.recipients.isEmpty())
        text += QStringLiteral("\r\n");
    out.write(platform::cp1252::encode(text));
}

QString contentTypeOf(const QString& fileName) {
    if (fileName.contains(QLatin1StringView(".gif"), Qt::CaseInsensitive))
        return QStringLiteral("Content-Type: image/gif;");
    if (fileName.contains(QLatin1StringView(".jpg"), Qt::CaseInsensitive))
        return QStringLiteral("Content-Type: image/jpeg;");
    return QStringLiteral("Content-Type: application/octet-stream;");
}

void writeText(QIODevice& out, MessageTarget target, const Email& email, const UserSettings& user) {
    Message_WriteQuotedPrintable(out, platform::cp1252::encode(email.body));
    if (user.signature.isEmpty())
        return;
    // A file gets the line break that would come before the signature, not the signature itself.
    Message_WriteQuotedPrintable(out, QByteArrayLiteral("\r\n"));
    if (target == MessageTarget::Send)
        Message_WriteQuotedPrintable(out, platform::cp1252::encode(user.signature));
}

bool boxesAllowed(int origin) {
    return origin == 0 || origin % 2 != 0;
}

} // namespace

void Message_WriteHeaders(QIODevice& out, MessageTarget target, const Email& email, const UserSettings& user,
                          const QString& boundary, platform::Random& random) {
    const bool send = target == MessageTarget::Send;
    writeLine(out, QStringLiteral("From: \"") + Header_CleanText(send ? user.fullName : email.senderName) +
                       QStringLiteral("\" <") + Header_CleanText(send ? user.emailAddress : email.senderAddress) +
                       u'>');
    if (email.hideRecipients == 1) {
        writeLine(out, QStringLiteral("To: <Undisclosed Recipients>"));
        // What is sent names the hidden recipients nowhere: the server has them from RCPT TO.
        if (!send)
            writeRecipientField(out, QStringLiteral("Bcc: "), email);
    } else {
        writeRecipientField(out, QStringLiteral("To: "), email);
    }
    writeLine(out, QStringLiteral("Subject: ") + Header_CleanText(email.subject));
    writeLine(out, QStringLiteral("Date: ") +
                       (send ? Dates_FormatRfc822Now()
                             : Dates_FormatRfc822FileTime(email.received == 1 ? email.date : email.createdTime)));
    writeLine(out, QStringLiteral("MIME-Version: 1.0"));
    int ids[5];
    for (int& id : ids)
        id = random.next() % 1000;
    writeLine(out, QString::asprintf("Message-ID: <%03d.%03d.%03d.%03d.%03d@Lumora>", ids[0], ids[1], ids[2], ids[3],
                                     ids[4]));
    writeLine(out, QStringLiteral("X-Mailer: ") + Header_CleanText(email.mailer));
    if (email.attachments.isEmpty()) {
        writeLine(out, QStringLiteral("Content-Type: text/plain"));
        writeLine(out, QStringLiteral("Content-Transfer-Encoding: quoted-printable"));
        writeLine(out, QString());
        return;
    }
    writeLine(out, QStringLiteral("Content-Type: multipart/mixed;"));
    writeLine(out, QStringLiteral("    boundary=\"") + boundary + u'"');
    writeLine(out, QString());
    writeLine(out, QStringLiteral("This is a multi-part message in MIME format."));
    writeLine(out, QString());
}

void Message_WriteBody(QIODevice& out, MessageTarget target, const Email& email, const UserSettings& user,
                       const QString& boundary, int origin) {
    if (email.attachments.isEmpty()) {
        writeText(out, target, email, user);
        return;
    }
    writeLine(out, QStringLiteral("--") + boundary);
    writeLine(out, QStringLiteral("Content-Type: text/plain"));
    writeLine(out, QStringLiteral("Content-Transfer-Encoding: quoted-printable"));
    writeLine(out, QString());
    writeText(out, target, email, user);
    writeLine(out, QString());
    for (const EmailAttachment& a : email.attachments) {
        const QString fileName = Header_CleanText(a.fileName);
        writeLine(out, QStringLiteral("--") + boundary);
        writeLine(out, contentTypeOf(fileName));
        writeLine(out, QStringLiteral(" name=\"") + fileName + u'"');
        writeLine(out, QStringLiteral("Content-Transfer-Encoding: base64"));
        writeLine(out, QStringLiteral("Content-Disposition: attachment;"));
        writeLine(out, QStringLiteral(" filename=\"") + fileName + u'"');
        writeLine(out, QString());
        if (!Message_WriteAttachmentBase64(out, a) && boxesAllowed(origin))
            showMessage(QStringLiteral("Lumora Email"),
                        QStringLiteral("Couldn't find the file:\n\n  %1%2\n\nMaybe you've moved or deleted it?")
                            .arg(a.folder, a.fileName),
                        MessageIcon::Information);
        writeLine(out, QString());
    }
    writeLine(out, QStringLiteral("--") + boundary + QStringLiteral("--"));
}

void Message_WriteQuotedPrintable(QIODevice& out, const QByteArray& text) {
    QByteArray line;
    const auto softBreak = [&] {
        line += "=\r\n";
        out.write(line);
        line.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            line += "\r\n";
            out.write(line);
            line.clear();
            ++i;
        } else if ((b >= 32 && b <= 60) || (b >= 62 && b <= 127)) {
            if (b == '.' && line.isEmpty())
                line += '.';
            line += char(b);
            if (line.size() >= kQuotedLineLength)
                softBreak();
        } else {
            if (line.size() >= kQuotedLineLength)
                softBreak();
            line += '=';
            line += QByteArray::number(b, 16).toUpper().rightJustified(2, '0');
        }
    }
    if (!line.isEmpty()) {
        line += "\r\n";
        out.write(line);
    }
}

bool Message_WriteAttachmentBase64(QIODevice& out, const EmailAttachment& attachment) {
    QFile file(Attachments_FilePath(attachment));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    for (QByteArray chunk = file.read(kBase64InputLine); !chunk.isEmpty(); chunk = file.read(kBase64InputLine))
        out.write(chunk.toBase64() + "\r\n");
    return true;
}

QString Message_RefusedAddress(const Email& email, const UserSettings& user) {
    if (!Address_IsAcceptable(user.emailAddress))
        return user.emailAddress;
    for (const EmailRecipient& r : email.recipients)
        if (!Address_IsAcceptable(r.address))
            return r.address;
    return {};
}

bool Message_WriteForSending(QIODevice& out, const Email& email, const UserSettings& user, platform::Random& random,
                             int origin) {
    if (!Message_RefusedAddress(email, user).isEmpty())
        return false;
    const QString boundary = Email_MakeBoundary(random);
    Message_WriteHeaders(out, MessageTarget::Send, email, user, boundary, random);
    Message_WriteBody(out, MessageTarget::Send, email, user, boundary, origin);
    return true;
}

bool Email_SaveAsTextFile(const Email& email, const UserSettings& user, const QString& path, platform::Random& random) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QString boundary = Email_MakeBoundary(random);
    Message_WriteHeaders(file, MessageTarget::File, email, user, boundary, random);
    Message_WriteBody(file, MessageTarget::File, email, user, boundary, 1);
    return file.commit();
}

} // namespace lumora
