#include "lumora/engine/MessageWriter.h"

#include "lumora/engine/AddressList.h"
#include "lumora/engine/Attachments.h"
#include "lumora/engine/DateTimes.h"
#include "lumora/engine/Email.h"
#include "lumora/engine/MessageCodecs.h"
#include "lumora/engine/MessageSink.h"
#include "lumora/engine/Settings.h"

#include "platform/Random.h"
#include "platform/SaveFile.h"
#include "platform/Text.h"

#include <QDateTime>
#include <QFile>
#include <QIODevice>
#include <QMimeDatabase>
#include <QMimeType>
#include <QSysInfo>

#include <algorithm>

namespace lumora {

namespace {

constexpr qsizetype kQuotedLineLength = 73;
constexpr qint64 kBase64InputLine = 45;

void writeLine(QIODevice& out, const QString& line) {
    out.write(platform::text::encode(line) + "\r\n");
}

constexpr qsizetype kEncodedLineWidth = 76;
constexpr qsizetype kEncodedWordWidth = 75;
constexpr QByteArrayView kEncodedWordStart = "=?UTF-8?B?";
constexpr QByteArrayView kEncodedWordEnd = "?=";

qsizetype lastLineLength(const QByteArray& text) {
    return text.size() - (text.lastIndexOf('\n') + 1);
}

// A name in double quotes, its quotes and backslashes escaped.
QByteArray quotedName(const QString& name) {
    QByteArray out = "\"";
    for (const char c : platform::text::encode(name)) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + '"';
}

// A display name, then the address in angle brackets; one whose encoded words fill the line has its
// address on a continuation line.
QByteArray nameAndAddress(const QString& name, const QString& address, qsizetype used, QByteArrayView indent) {
    QByteArray out = Header_NeedsEncodedWords(name) ? Header_EncodeText(name, used, indent) : quotedName(name);
    const QByteArray bracketed = '<' + platform::text::encode(address) + '>';
    if (Header_NeedsEncodedWords(name) &&
        (out.contains('\n') ? 0 : used) + lastLineLength(out) + 2 + bracketed.size() > kEncodedLineWidth)
        out += "\r\n" + indent.toByteArray();
    else
        out += ' ';
    return out + bracketed;
}

QByteArray recipientText(const EmailRecipient& r, qsizetype used) {
    const QString name = Header_CleanText(r.name);
    const QString address = Header_CleanText(r.address);
    if (name == address)
        return platform::text::encode(address);
    return nameAndAddress(name, address, used, "    ");
}

// One line per recipient, the first after the field's name, the others indented.
void writeRecipientField(QIODevice& out, const QByteArray& field, const Email& email) {
    QByteArray text = field;
    for (qsizetype i = 0; i < email.recipients.size(); ++i) {
        if (i > 0)
            text += "    ";
        text += recipientText(email.recipients[i], lastLineLength(text));
        if (i + 1 < email.recipients.size())
            text += ',';
        text += "\r\n";
    }
    if (email.recipients.isEmpty())
        text += "\r\n";
    out.write(text);
}

// An unstructured field: its text as it is when that is plain ASCII, else as encoded words.
void writeTextField(QIODevice& out, const QByteArray& field, const QString& text) {
    const QString clean = Header_CleanText(text);
    if (Header_NeedsEncodedWords(clean))
        out.write(field + Header_EncodeText(clean, field.size(), " ") + "\r\n");
    else
        out.write(field + platform::text::encode(clean) + "\r\n");
}

// The text the body part carries: the body, and the signature when the message is sent.
bool textIsAscii(MessageTarget target, const Email& email, const UserSettings& user) {
    const auto ascii = [](const QString& text) {
        return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 128; });
    };
    return ascii(email.body) && (target != MessageTarget::Send || ascii(user.signature));
}

// Plain ASCII text keeps the plain type line; anything else says it is UTF-8.
QString textContentType(MessageTarget target, const Email& email, const UserSettings& user) {
    return textIsAscii(target, email, user) ? QStringLiteral("Content-Type: text/plain")
                                            : QStringLiteral("Content-Type: text/plain; charset=utf-8");
}

// The line of a file name parameter. A plain ASCII name stands in quotes; any other goes, in the
// disposition, as continued parameters of percent-encoded UTF-8 ("filename*0*=UTF-8''..."), and in the
// type's name, which older readers take, as encoded words.
void writeFileNameLine(QIODevice& out, const QByteArray& parameter, const QString& fileName, bool continued) {
    if (!Header_NeedsEncodedWords(fileName)) {
        out.write(parameter + (continued ? "=" : "") + quotedName(fileName) + "\r\n");
        return;
    }
    if (!continued) {
        out.write(parameter + '"' + Header_EncodeText(fileName, parameter.size() + 1, " ") + "\"\r\n");
        return;
    }
    constexpr qsizetype kSegmentChars = 54;
    const QByteArray encoded = fileName.toUtf8().toPercentEncoding();
    QByteArray text;
    int segment = 0;
    for (qsizetype at = 0; at < encoded.size(); ++segment) {
        qsizetype length = std::min(kSegmentChars, encoded.size() - at);
        // A "%XY" stays whole.
        const qsizetype percent = encoded.lastIndexOf('%', at + length - 1);
        if (percent >= at && percent + 3 > at + length)
            length = percent - at;
        if (!text.isEmpty())
            text += ";\r\n";
        text += parameter + '*' + QByteArray::number(segment) + "*=" + (segment == 0 ? "UTF-8''" : "") +
                encoded.mid(at, length);
        at += length;
    }
    out.write(text + "\r\n");
}

QString contentTypeOf(const EmailAttachment& attachment, const QString& fileName) {
    if (fileName.contains(QLatin1StringView(".gif"), Qt::CaseInsensitive))
        return QStringLiteral("Content-Type: image/gif;");
    if (fileName.contains(QLatin1StringView(".jpg"), Qt::CaseInsensitive))
        return QStringLiteral("Content-Type: image/jpeg;");
    // Any other file by its content, then its name. A text file stays plain bytes: its character set is
    // not known.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(Attachments_FilePath(attachment));
    if (type.isValid() && !type.isDefault() && !type.inherits(QStringLiteral("text/plain")) &&
        !type.name().startsWith(QLatin1StringView("text/")))
        return QStringLiteral("Content-Type: ") + type.name() + u';';
    return QStringLiteral("Content-Type: application/octet-stream;");
}

void writeText(QIODevice& out, MessageTarget target, const Email& email, const UserSettings& user) {
    Message_WriteQuotedPrintable(out, email.body.toUtf8());
    if (user.signature.isEmpty())
        return;
    // A file gets the line break that would come before the signature, not the signature itself.
    Message_WriteQuotedPrintable(out, QByteArrayLiteral("\r\n"));
    if (target == MessageTarget::Send)
        Message_WriteQuotedPrintable(out, user.signature.toUtf8());
}

} // namespace

void Message_WriteHeaders(QIODevice& out, MessageTarget target, const Email& email, const UserSettings& user,
                          const QString& boundary, platform::Random& random) {
    const bool send = target == MessageTarget::Send;
    out.write("From: " +
              nameAndAddress(Header_CleanText(send ? user.fullName : email.senderName),
                             Header_CleanText(send ? user.emailAddress : email.senderAddress), 6, " ") +
              "\r\n");
    if (email.hideRecipients == 1) {
        // An empty group: a valid address field that names no one and keeps the words a reader shows.
        writeLine(out, QStringLiteral("To: Undisclosed Recipients:;"));
        // What is sent names the hidden recipients nowhere: the server has them from RCPT TO.
        if (!send)
            writeRecipientField(out, "Bcc: ", email);
    } else {
        writeRecipientField(out, "To: ", email);
    }
    writeTextField(out, "Subject: ", email.subject);
    writeLine(out, QStringLiteral("Date: ") +
                       (send ? Dates_FormatRfc822Now()
                             : Dates_FormatRfc822FileTime(email.received == 1 ? email.date : email.createdTime)));
    writeLine(out, QStringLiteral("MIME-Version: 1.0"));
    const QString id = Message_StoredId(email);
    writeLine(out, QStringLiteral("Message-ID: ") +
                       (id.isEmpty() ? Message_NewId(send ? user.emailAddress : email.senderAddress, random) : id));
    // A reply names the message it answers, so that it joins its thread at the other end.
    if (email.received != 1)
        out.write(platform::text::encode(Thread_OutgoingFields(email.headerText)));
    writeTextField(out, "X-Mailer: ", email.mailer);
    if (email.attachments.isEmpty()) {
        writeLine(out, textContentType(target, email, user));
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

QStringList Message_WriteBody(QIODevice& out, MessageTarget target, const Email& email, const UserSettings& user,
                              const QString& boundary) {
    QStringList unreadable;
    if (email.attachments.isEmpty()) {
        writeText(out, target, email, user);
        return unreadable;
    }
    writeLine(out, QStringLiteral("--") + boundary);
    writeLine(out, textContentType(target, email, user));
    writeLine(out, QStringLiteral("Content-Transfer-Encoding: quoted-printable"));
    writeLine(out, QString());
    writeText(out, target, email, user);
    writeLine(out, QString());
    for (const EmailAttachment& a : email.attachments) {
        const QString fileName = Header_CleanText(a.fileName);
        writeLine(out, QStringLiteral("--") + boundary);
        writeLine(out, contentTypeOf(a, fileName));
        writeFileNameLine(out, " name=", fileName, false);
        writeLine(out, QStringLiteral("Content-Transfer-Encoding: base64"));
        writeLine(out, QStringLiteral("Content-Disposition: attachment;"));
        writeFileNameLine(out, " filename", fileName, true);
        writeLine(out, QString());
        if (!Message_WriteAttachmentBase64(out, a))
            unreadable.append(Attachments_FilePath(a));
        writeLine(out, QString());
    }
    writeLine(out, QStringLiteral("--") + boundary + QStringLiteral("--"));
    return unreadable;
}

QString Message_MissingFileText(const QString& path) {
    return QStringLiteral("Couldn't find the file:\n\n  %1\n\nMaybe you've moved or deleted it?").arg(path);
}

bool Header_NeedsEncodedWords(const QString& text) {
    for (const QChar c : text)
        if (c.unicode() >= 127)
            return true;
    // Plain text that reads as an encoded word would be changed by the receiver's decoder.
    return text.contains(QLatin1StringView("=?"));
}

QByteArray Header_EncodeText(const QString& text, qsizetype used, QByteArrayView indent) {
    const qsizetype overhead = kEncodedWordStart.size() + kEncodedWordEnd.size();
    // The most UTF-8 bytes whose Base64 fits in `width` characters of a word.
    const auto bytesFor = [&](qsizetype width) {
        return std::max<qsizetype>(0, (std::min(width, kEncodedWordWidth) - overhead) / 4 * 3);
    };
    QByteArray out;
    qsizetype room = bytesFor(kEncodedLineWidth - used);
    QByteArray chunk;
    const auto flush = [&] {
        out += kEncodedWordStart.toByteArray() + chunk.toBase64() + kEncodedWordEnd.toByteArray();
        chunk.clear();
    };
    const QList<uint> codePoints = text.toUcs4();
    for (const uint codePoint : codePoints) {
        // A word holds whole characters only.
        const QByteArray bytes = QString::fromUcs4(reinterpret_cast<const char32_t*>(&codePoint), 1).toUtf8();
        if (chunk.size() + bytes.size() > room) {
            // The word is full (or the line had no room for one): the next starts a continuation line.
            if (!chunk.isEmpty())
                flush();
            out += "\r\n" + indent.toByteArray();
            room = bytesFor(kEncodedLineWidth - indent.size());
        }
        chunk += bytes;
    }
    if (!chunk.isEmpty())
        flush();
    return out;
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
        // A line break goes as CR LF, however the text ended its line: CR LF, a lone LF (pasted from a program of
        // this system) or a lone CR. Encoded, it would be no line break at the other end.
        if (b == '\r' || b == '\n') {
            if (b == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            line += "\r\n";
            out.write(line);
            line.clear();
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
    // A read that failed part way is no whole file either.
    return file.error() == QFileDevice::NoError;
}

QString Message_StoredId(const Email& email) {
    if (email.received == 1)
        return {};
    return Thread_MessageIds(HeaderBlock_FieldValue(email.headerText, u"Message-ID")).value(0);
}

QString Message_NewId(const QString& address, platform::Random& random) {
    // What may stand after the "@" as it is: a host name's letters, digits, hyphens and dots, short enough that the
    // id reads back as one.
    const auto plainDomain = [](const QString& domain) {
        return !domain.isEmpty() && domain.size() <= 200 && !domain.startsWith(u'.') && !domain.endsWith(u'.') &&
               std::all_of(domain.begin(), domain.end(), [](QChar c) {
                   return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
                          c == u'-' || c == u'.';
               });
    };
    QString domain = address.contains(u'@') ? address.section(u'@', -1) : QString();
    if (!plainDomain(domain))
        domain = QSysInfo::machineHostName();
    if (!plainDomain(domain))
        domain = QStringLiteral("localhost");
    int numbers[5];
    for (int& n : numbers)
        n = random.next() % 1000;
    // The time makes two messages' ids differ even where the generator's numbers repeat.
    return QStringLiteral("<%1.%2@%3>")
        .arg(QString::number(QDateTime::currentMSecsSinceEpoch(), 36),
             QString::asprintf("%03d.%03d.%03d.%03d.%03d", numbers[0], numbers[1], numbers[2], numbers[3], numbers[4]),
             domain);
}

QString Message_RefusedAddress(const Email& email, const UserSettings& user) {
    if (!Address_IsAcceptable(user.emailAddress) || !Address_IsSendable(user.emailAddress))
        return user.emailAddress;
    for (const EmailRecipient& r : email.recipients)
        if (!Address_IsAcceptable(r.address) || !Address_IsSendable(r.address))
            return r.address;
    return {};
}

bool Message_WriteForSending(QIODevice& out, const Email& email, const UserSettings& user, platform::Random& random,
                             QString* unreadableFile) {
    if (!Message_RefusedAddress(email, user).isEmpty())
        return false;
    const QString boundary = Email_MakeBoundary(random);
    Message_WriteHeaders(out, MessageTarget::Send, email, user, boundary, random);
    const QStringList unreadable = Message_WriteBody(out, MessageTarget::Send, email, user, boundary);
    if (!unreadable.isEmpty()) {
        if (unreadableFile)
            *unreadableFile = unreadable.first();
        return false;
    }
    return true;
}

bool Email_SaveAsTextFile(const Email& email, const UserSettings& user, const QString& path, platform::Random& random) {
    platform::SaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QString boundary = Email_MakeBoundary(random);
    Message_WriteHeaders(file, MessageTarget::File, email, user, boundary, random);
    const QStringList unreadable = Message_WriteBody(file, MessageTarget::File, email, user, boundary);
    const bool saved = file.commit();
    // The saved text keeps an empty part for each such file; the user is told which.
    for (const QString& path : unreadable)
        showMessage(QStringLiteral("Lumora Email"), Message_MissingFileText(path), MessageIcon::Information);
    return saved;
}

} // namespace lumora
