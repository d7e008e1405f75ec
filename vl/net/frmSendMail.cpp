#include "vl/net/frmSendMail.h"

#include "platform/LogFile.h"
#include "platform/MousePointer.h"
#include "platform/SocketControl.h"
#include "vl/foundation/modBase64Encode.h"
#include "vl/foundation/modGlobals.h"
#include "vl/foundation/modLog.h"
#include "vl/net/modDSSockets.h"

#include "platform/Text.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHostInfo>
#include <QRandomGenerator>
#include <QTimer>

#include <algorithm>
#include <exception>

using platform::SocketControl;

namespace vl {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// One mail log for every sender window, so that their entries follow each other in the order written.
platform::LogFile& mailLog() {
    static platform::LogFile log;
    return log;
}

// A header value or an address must stay on its line: a line break in it would end the header early
// or start a command of its own.
QString withoutLineBreaks(QString text) {
    text.remove(u'\r');
    text.remove(u'\n');
    return text;
}

// The name EHLO and HELO give: this machine's, as the protocol asks.
QString localHostName() {
    const QString name = QHostInfo::localHostName();
    return name.isEmpty() ? QStringLiteral("localhost") : name;
}

bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// A reply line "250-..." announces more lines of the same reply.
bool isContinuationLine(const QString& line) {
    return line.size() >= 4 && isDigit(line[0]) && isDigit(line[1]) && isDigit(line[2]) && line[3] == u'-';
}

// The code of a complete reply, read from its last line: three digits followed by a blank or nothing.
// Anything else gives 0, which the dialogue ignores.
int replyCode(const QString& lastLine) {
    if (lastLine.size() < 3 || !isDigit(lastLine[0]) || !isDigit(lastLine[1]) || !isDigit(lastLine[2]))
        return 0;
    if (lastLine.size() > 3 && lastLine[3] != u' ')
        return 0;
    return lastLine.left(3).toInt();
}

// Printable ASCII alone can stand in a header as it is; "=?" would read as the start of an encoded word.
bool isPlainHeaderText(const QString& text) {
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    return !text.contains(QLatin1String("=?"));
}

// Text for a header: as it is when plain, else UTF-8 encoded words of at most 75 characters each,
// folded onto lines of their own (RFC 2047). Each word holds whole characters.
QString headerText(const QString& text) {
    if (isPlainHeaderText(text))
        return text;
    constexpr qsizetype kBytesPerWord = 45; // 60 characters of Base64 and 12 of frame
    const QByteArray bytes = platform::text::encode(text);
    QStringList words;
    for (qsizetype at = 0; at < bytes.size();) {
        qsizetype length = platform::text::wholePrefix(QByteArrayView(bytes).sliced(at), kBytesPerWord);
        if (length <= 0)
            length = 1;
        words << QStringLiteral("=?UTF-8?B?") + QString::fromLatin1(bytes.mid(at, length).toBase64()) +
                     QStringLiteral("?=");
        at += length;
    }
    return words.join(QStringLiteral("\r\n "));
}

// "Name <address>": a plain name with special characters is quoted, any other is encoded.
QString mailbox(const QString& name, const QString& address) {
    QString phrase = name.trimmed();
    if (phrase.isEmpty())
        return u'<' + address + u'>';
    if (isPlainHeaderText(phrase)) {
        static const QString specials = QStringLiteral("()<>[]:;@\\,.\"");
        if (std::any_of(phrase.cbegin(), phrase.cend(), [](QChar c) { return specials.contains(c); })) {
            phrase.replace(u'\\', QStringLiteral("\\\\"));
            phrase.replace(u'"', QStringLiteral("\\\""));
            phrase = u'"' + phrase + u'"';
        }
    } else {
        phrase = headerText(phrase);
    }
    return phrase + QStringLiteral(" <") + address + u'>';
}

// The body's lines as quoted-printable of their UTF-8 bytes, each line at most 76 characters.
QString quotedPrintable(const QStringList& lines) {
    QStringList out;
    for (const QString& line : lines) {
        const QByteArray bytes = platform::text::encode(line);
        QString encoded;
        qsizetype width = 0;
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            const uchar b = uchar(bytes[i]);
            const bool last = i + 1 == bytes.size();
            QString token;
            if ((b >= 33 && b <= 126 && b != '=') || ((b == ' ' || b == '\t') && !last))
                token = QChar(b);
            else
                token = QStringLiteral("=%1").arg(b, 2, 16, QChar(u'0')).toUpper();
            if (width + token.size() > 75) {
                encoded += QStringLiteral("=\r\n");
                width = 0;
            }
            encoded += token;
            width += token.size();
        }
        out << encoded;
    }
    return out.join(QStringLiteral("\r\n"));
}

// The addresses of one list, cut at ",", each trimmed, empty ones dropped.
void addAddresses(QStringList& addresses, const QString& list) {
    if (list.trimmed().isEmpty())
        return;
    for (const QString& item : list.split(u',')) {
        const QString address = item.trimmed();
        if (!address.isEmpty())
            addresses.append(address);
    }
}

QString oneLine(const QString& reply) {
    return QString(reply).replace(kCrLf, QStringLiteral(" "));
}

QString errorText(int number, const QString& description, const QString& host) {
    return u' ' + QString::number(number) + QStringLiteral(" - ") + description + QStringLiteral(", SMTPHost:") + host;
}

// Whether a body goes as HTML: when "<HTML>" stands in its first 300 characters, or when it begins as an HTML
// document does, so that a report template whose head of comments runs longer, or whose tag has attributes,
// is not sent as text: after a byte-order mark, blanks, comments, a doctype or an XML declaration, "<html".
bool isHtmlBody(const QString& body) {
    constexpr auto CI = Qt::CaseInsensitive;
    if (body.left(300).contains(QStringLiteral("<HTML>"), CI))
        return true;
    const QStringView text(body);
    qsizetype at = text.startsWith(QChar(0xFEFF)) ? 1 : 0;
    for (;;) {
        while (at < text.size() && text[at].isSpace())
            ++at;
        const QStringView rest = text.mid(at);
        qsizetype end = -1;
        if (rest.startsWith(QLatin1String("<!--"))) {
            // "<!-->" and "<!--->" end where they begin, as a browser reads them.
            if (rest.mid(4).startsWith(u'>'))
                end = at + 5;
            else if (rest.mid(4).startsWith(QLatin1String("->")))
                end = at + 6;
            else if (const qsizetype close = text.indexOf(QLatin1String("-->"), at + 4); close >= 0)
                end = close + 3;
        } else if (rest.startsWith(QLatin1String("<!doctype"), CI) || rest.startsWith(QLatin1String("<?"))) {
            if (const qsizetype close = text.indexOf(u'>', at); close >= 0)
                end = close + 1;
        } else {
            break;
        }
        if (end < 0)
            return false; // a comment that never ends holds the rest
        at = end;
    }
    const QStringView tag = text.mid(at, 6);
    return tag.size() == 6 && tag.left(5).compare(QLatin1String("<html"), CI) == 0 &&
           (tag[5].isSpace() || tag[5] == u'>' || tag[5] == u'/');
}

} // namespace

frmSendMail::frmSendMail(QObject* parent)
    : QObject(parent), m_dsSocket(std::make_unique<SocketControl>()), m_inactivityTimer(new QTimer(this)) {
    m_dsSocket->setObjectName(QStringLiteral("dsSocket"));
    // One Receive per reply line; the lines of a multi-line reply are gathered here.
    m_dsSocket->setLineMode(true);
    m_dsSocket->setEolChar(10);
    m_dsSocket->setMaxLineLength(kMaxReplyLineLength);
    m_inactivityTimer->setSingleShot(true);
    connect(m_inactivityTimer, &QTimer::timeout, this, &frmSendMail::onInactive);
    connect(m_dsSocket.get(), &SocketControl::Receive, this, &frmSendMail::dsSocket_Receive);
    connect(m_dsSocket.get(), &SocketControl::SendReady, this, &frmSendMail::dsSocket_SendReady);
    connect(m_dsSocket.get(), &SocketControl::Close, this, &frmSendMail::dsSocket_Close);
    connect(m_dsSocket.get(), &SocketControl::Exception, this, &frmSendMail::dsSocket_Exception);
}

frmSendMail::~frmSendMail() {
    m_dsSocket->disconnect(this);
}

QString frmSendMail::SendMailLogPath() {
    return ProgramFolder() + QStringLiteral("sendmail.log");
}

void frmSendMail::Form_Load() {
    m_loaded = true;
    m_dsSocket->setSendBufferSize(2048);
    m_mailLogPath = SendMailLogPath();
    const QFileInfo log(m_mailLogPath);
    if (log.exists() && log.size() > kMailLogLimit)
        QFile::remove(m_mailLogPath);
    m_logOn = true;
}

void frmSendMail::From(const QString& name, const QString& address) {
    m_senderName = withoutLineBreaks(name);
    m_senderAddress = withoutLineBreaks(address);
}

void frmSendMail::MailServer(const QString& host, int port) {
    m_serverHost = withoutLineBreaks(host).trimmed();
    m_serverPort = port;
}

void frmSendMail::MailLog(const QString& text) {
    WriteErrorLog(text);
}

QString frmSendMail::NewMessageId(const QString& senderAddress) {
    QString domain = senderAddress.mid(senderAddress.lastIndexOf(u'@') + 1).trimmed();
    if (!senderAddress.contains(u'@') || domain.isEmpty() || !isPlainHeaderText(domain) || domain.contains(u'>') ||
        domain.contains(u' '))
        domain = QStringLiteral("localhost");
    const quint64 random = QRandomGenerator::global()->generate64();
    return QStringLiteral("<%1.%2@%3>")
        .arg(QDateTime::currentMSecsSinceEpoch())
        .arg(random, 16, 16, QChar(u'0'))
        .arg(domain);
}

void frmSendMail::setMessageId(const QString& id) {
    m_messageId = withoutLineBreaks(id);
}

QStringList frmSendMail::Recipients(const QString& toList, const QString& ccList, const QString& bccList) {
    QStringList addresses;
    addAddresses(addresses, withoutLineBreaks(toList));
    addAddresses(addresses, withoutLineBreaks(ccList));
    addAddresses(addresses, withoutLineBreaks(bccList));
    return addresses;
}

void frmSendMail::SendMail(const QString& toList, const QString& subject, const QString& body, const QString& ccList,
                           const QString& bccList, const QStringList& alreadyDelivered) {
    if (!m_loaded)
        Form_Load();
    m_allRecipientsSent = false;
    m_messageTaken = false;
    m_nextRecipient = 0;
    m_accepted.clear();
    m_refused.clear();
    m_refusalCode = 0;
    m_refusalReply.clear();
    m_refusalStep = StepEhlo;
    m_refusalAnswered.clear();
    m_greeted = false;
    m_logOnStarted = false;
    m_toList = withoutLineBreaks(toList);
    m_subject = withoutLineBreaks(subject);
    m_body = body;
    m_ccList = withoutLineBreaks(ccList);
    m_bccList = withoutLineBreaks(bccList);

    m_lstAddressList.clear();
    setAddressList(m_toList);
    if (!m_ccList.isEmpty())
        setAddressList(m_ccList);
    if (!m_bccList.isEmpty())
        setAddressList(m_bccList);
    for (const QString& address : alreadyDelivered)
        m_lstAddressList.removeAll(address);

    MailLog(QStringLiteral("SMTPServer: ") + m_serverHost);
    const int port = m_serverPort == 0 ? kDefaultPort : m_serverPort;
    MailLog(QStringLiteral("SendMail start: server=") + m_serverHost + QStringLiteral(", To=") + m_toList);

    if (m_serverHost.isEmpty()) {
        m_ErrorMsg = QStringLiteral("Invalid SMTP mail server: you did not set up the SMTP mail server yet.");
        MailLog(m_ErrorMsg);
        return;
    }
    // Without a recipient the server would refuse DATA and the dialogue could not end by itself.
    if (m_lstAddressList.isEmpty()) {
        m_SendStatus = 0;
        m_ErrorMsg = QStringLiteral("Invalid recipient: the mail has no recipient address.");
        MailLog(m_ErrorMsg);
        return;
    }

    m_SendStatus = 1;
    m_ErrorMsg.clear();
    m_step = StepEhlo;
    m_challenges = 0;
    m_replyLines.clear();
    stillActive();
    m_dsSocket->setRemotePort(port);
    m_dsSocket->setRemoteHost(m_serverHost);
    if (const SocketControl::Error error = m_dsSocket->connectToRemote()) {
        m_SendStatus = 0;
        m_inactivityTimer->stop();
        if (error.number == SocketControl::kErrIsConnected)
            m_dsSocket->close();
        m_ErrorMsg = errorText(error.number, error.description, m_serverHost);
        MailLog(QStringLiteral("frmSendMail_SendMail_Error: ") + m_ErrorMsg);
    }
}

void frmSendMail::SendCancel() {
    platform::setMousePointer(platform::vbDefault);
    m_SendStatus = 0;
    m_ErrorMsg = QStringLiteral("Cancel send email report by user.");
    m_replyLines.clear();
    m_inactivityTimer->stop();
    DropPending(*m_dsSocket);
    m_dsSocket->close();
}

void frmSendMail::setAddressList(const QString& list) {
    addAddresses(m_lstAddressList, list);
}

void frmSendMail::sendCCAddress() {
    if (m_nextRecipient < m_lstAddressList.size()) {
        SendData(QStringLiteral("RCPT TO:<") + m_lstAddressList[m_nextRecipient] + u'>' + kCrLf);
        ++m_nextRecipient;
    }
    if (m_nextRecipient >= m_lstAddressList.size())
        m_allRecipientsSent = true;
}

// What a full socket cannot take yet waits in the shared SendData's queue and goes out, in order, as the
// socket becomes ready: no command is lost to a refused send and nothing waits here. The shared trace
// also masks the authentication answers.
void frmSendMail::SendData(const QString& text) {
    if (m_dsSocket->state() != SocketControl::StateConnected) {
        const SocketControl::Error error = m_dsSocket->send(text);
        MailLog(QStringLiteral("SendData Error: ") + error.description);
        return;
    }
    vl::SendData(*m_dsSocket, text);
}

void frmSendMail::WriteSendMailLog(const QString& text) {
    mailLog().setPath(m_mailLogPath);
    mailLog().append(text);
}

QStringList frmSendMail::BodyPieces(const QString& body) {
    QString text = body;
    text.replace(kCrLf, QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    QStringList lines = text.split(u'\n');
    // A line "." would end the data early: every line that begins with "." gets one more.
    for (QString& line : lines) {
        if (line.startsWith(u'.'))
            line.prepend(u'.');
    }
    const QString wire = lines.join(kCrLf);

    QStringList pieces;
    qsizetype at = 0;
    while (wire.size() - at > kBodyPieceLength) {
        // A piece ends between characters: each goes out on its own, encoded.
        const qsizetype length =
            wire[at + kBodyPieceLength - 1].isHighSurrogate() ? kBodyPieceLength - 1 : kBodyPieceLength;
        pieces.append(wire.mid(at, length));
        at += length;
    }
    pieces.append(wire.mid(at) + kCrLf);
    return pieces;
}

void frmSendMail::sendMessage() {
    const bool html = isHtmlBody(m_body);
    // The body goes as it is when it is ASCII in lines a server takes; else as quoted-printable UTF-8. So
    // the whole message is ASCII on the wire, whatever the socket's code page.
    QString text = m_body;
    text.replace(kCrLf, QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    const QStringList lines = text.split(u'\n');
    const bool plain = std::all_of(lines.cbegin(), lines.cend(), [](const QString& line) {
        return line.size() <= 998 &&
               std::all_of(line.cbegin(), line.cend(), [](QChar c) { return c.unicode() < 0x80 && c.unicode() != 0; });
    });
    QStringList header;
    header << QStringLiteral("From: ") + mailbox(m_senderName, m_senderAddress);
    header << QStringLiteral("To: ") + m_toList;
    if (!m_ccList.isEmpty())
        header << QStringLiteral("Cc: ") + m_ccList;
    header << QStringLiteral("Subject: ") + headerText(m_subject);
    header << QStringLiteral("Date: ") + QDateTime::currentDateTime().toString(Qt::RFC2822Date);
    header << QStringLiteral("Message-ID: ") + (m_messageId.isEmpty() ? NewMessageId(m_senderAddress) : m_messageId);
    header << QStringLiteral("MIME-Version: 1.0");
    header << (html ? QStringLiteral("Content-Type: text/html; charset=utf-8")
                    : QStringLiteral("Content-Type: text/plain; charset=utf-8"));
    header << QStringLiteral("Content-Transfer-Encoding: ") +
                  (plain ? QStringLiteral("7bit") : QStringLiteral("quoted-printable"));
    header << QStringLiteral("X-Mailer: Orvel Tollspire Zuzozevod");
    header << QString();

    // The whole message is handed over at once: no write lets events run, and the socket takes it as
    // fast as the server reads.
    for (const QString& line : header)
        SendData(line + kCrLf);
    for (const QString& piece : BodyPieces(plain ? m_body : quotedPrintable(lines)))
        SendData(piece);
    if (m_beforeEndOfData) {
        if (const QString refused = m_beforeEndOfData(); !refused.isEmpty()) {
            fail(refused);
            return;
        }
    }
    SendData(QStringLiteral(".") + kCrLf);
}

// Ends the dialogue: the caller's poll sees SendStatus 0 and, for a failure, the first error.
void frmSendMail::finish(const QString& error) {
    if (m_ErrorMsg.isEmpty())
        m_ErrorMsg = error;
    const bool wasSending = m_SendStatus != 0;
    m_SendStatus = 0;
    m_step = StepEhlo;
    m_replyLines.clear();
    m_inactivityTimer->stop();
    platform::setMousePointer(platform::vbDefault);
    DropPending(*m_dsSocket);
    m_dsSocket->close();
    if (wasSending)
        emit ended();
}

// A failure of the dialogue itself (not a reply of the server's): logged, and the session ends.
void frmSendMail::fail(const QString& error) {
    MailLog(error);
    finish(error);
}

void frmSendMail::stillActive() {
    m_inactivityTimer->start(m_inactivityTimeOut);
}

void frmSendMail::onInactive() {
    if (m_SendStatus == 1)
        fail(QStringLiteral("Error sending mail: the mail server did not answer in time."));
}

void frmSendMail::dsSocket_Receive(const QString& data) {
    try {
        stillActive();
        // The socket hands a longer line out in pieces of this length without the line end.
        if (data.size() >= kMaxReplyLineLength && !data.endsWith(u'\n')) {
            fail(QStringLiteral("Error sending mail: the server sent a reply line longer than %1 characters.")
                     .arg(kMaxReplyLineLength));
            return;
        }
        QString line = data;
        while (line.endsWith(u'\n') || line.endsWith(u'\r'))
            line.chop(1);
        m_replyLines.append(line);
        if (isContinuationLine(line)) {
            if (m_replyLines.size() >= kMaxReplyLines)
                fail(QStringLiteral("Error sending mail: the server sent a reply of more than %1 lines.")
                         .arg(kMaxReplyLines));
            return;
        }
        const QString reply = m_replyLines.join(kCrLf);
        const int code = replyCode(line);
        m_replyLines.clear();
        handleReply(reply, code);
    } catch (const std::exception& error) {
        MailLog(QStringLiteral("frmSendMail_dsSocket_Receive error:  ") + QString::fromLocal8Bit(error.what()));
    }
}

void frmSendMail::handleReply(const QString& reply, int code) {
    if (m_logOn)
        WriteSendMailLog(reply);
    // A recipient the server will forward (251) or cannot verify but takes (252) is taken as with 250.
    if (m_step == StepRcptTo && (code == 251 || code == 252))
        code = 250;

    if (code == 220) {
        m_greeted = true;
        if (m_SMTPAuth) {
            SendData(QStringLiteral("EHLO ") + localHostName() + kCrLf);
            m_step = StepEhlo;
            m_challenges = 0;
        } else {
            SendData(QStringLiteral("HELO ") + localHostName() + kCrLf);
            m_step = StepHelo;
        }
    } else if (code == 250) {
        switch (m_step) {
        case StepEhlo:
            if (m_SMTPAuth) {
                m_challenges = 0;
                m_logOnStarted = true;
                SendData(QStringLiteral("AUTH LOGIN") + kCrLf);
            }
            break;
        case StepHelo:
            m_step = StepMailFrom;
            SendData(QStringLiteral("MAIL FROM:<") + m_senderAddress + u'>' + kCrLf);
            break;
        case StepMailFrom:
            m_step = StepRcptTo;
            sendCCAddress();
            break;
        case StepRcptTo:
            m_accepted << m_lstAddressList.value(m_nextRecipient - 1);
            if (m_allRecipientsSent) {
                m_step = StepData;
                SendData(QStringLiteral("DATA") + kCrLf);
            } else {
                sendCCAddress();
            }
            break;
        case StepMessage:
            m_step = StepQuit;
            m_messageTaken = true;
            SendData(QStringLiteral("QUIT") + kCrLf);
            emit messageTaken();
            break;
        default:
            break;
        }
    } else if (code == 334) {
        ++m_challenges;
        if (m_challenges == 1)
            SendData(Base64Encode(m_SMTPUsername) + kCrLf);
        else if (m_challenges == 2)
            SendData(Base64Encode(m_SMTPPassword) + kCrLf);
        else
            SendData(QStringLiteral("*") + kCrLf); // a challenge beyond LOGIN's two: give up the exchange
    } else if (code == 235) {
        m_step = StepMailFrom;
        SendData(QStringLiteral("MAIL FROM:<") + m_senderAddress + u'>' + kCrLf);
    } else if (code == 354) {
        m_step = StepMessage;
        sendMessage();
    } else if (code == 221) {
        WriteSendMailLog(QString(60, u'-'));
        WriteSendMailLog(QString());
        m_logOn = false;
        const bool afterError = m_step == StepFailed;
        MailLog(afterError ? QStringLiteral("Disconnected from mail server after error...")
                           : QStringLiteral("Send Message Done."));
        // A 221 before the message was taken is the server ending the dialogue on its own.
        finish(afterError || m_step == StepQuit ? QString()
                                                : QStringLiteral("Disconnected from mail server: ") + reply);
    } else if (code >= 400 && code <= 599) {
        // A refused recipient is that recipient's failure alone; a 421 closes the whole connection.
        if (m_step == StepRcptTo && code != 421) {
            recipientRefused(reply, code);
            return;
        }
        const QString failure =
            QStringLiteral("Error sending mail: ") + QString::number(code) + QStringLiteral(" - ") + oneLine(reply);
        MailLog(failure);
        if (m_ErrorMsg.isEmpty())
            m_ErrorMsg = failure;
        if (m_step == StepFailed) {
            finish(failure); // the server refused even the QUIT
        } else {
            m_refusalCode = code;
            m_refusalReply = oneLine(reply);
            m_refusalStep = m_step;
            m_refusalAnswered = answered();
            m_step = StepFailed;
            SendData(QStringLiteral("QUIT") + kCrLf);
        }
    }
}

// As every mail server does: the mail goes on to the next recipient, and DATA goes to those taken. When none
// was taken, nothing is sent.
void frmSendMail::recipientRefused(const QString& reply, int code) {
    const QString address = m_lstAddressList.value(m_nextRecipient - 1);
    m_refused.append({address, code, oneLine(reply)});
    MailLog(QStringLiteral("Error sending mail: recipient ") + address + QStringLiteral(" refused: ") +
            QString::number(code) + QStringLiteral(" - ") + oneLine(reply));
    if (!m_allRecipientsSent) {
        sendCCAddress();
        return;
    }
    if (!m_accepted.isEmpty()) {
        m_step = StepData;
        SendData(QStringLiteral("DATA") + kCrLf);
        return;
    }
    QStringList each;
    for (const RefusedRecipient& refused : std::as_const(m_refused))
        each << refused.address + QStringLiteral(": ") + refused.reply;
    const QString failure =
        QStringLiteral("Error sending mail: every recipient was refused, so nothing is sent: ") + each.join(u"; ");
    MailLog(failure);
    if (m_ErrorMsg.isEmpty())
        m_ErrorMsg = failure;
    m_step = StepFailed;
    SendData(QStringLiteral("QUIT") + kCrLf);
}

// What the reply awaited in the current step answers, in words.
QString frmSendMail::answered() const {
    switch (m_step) {
    case StepEhlo:
        if (!m_greeted)
            return QStringLiteral("the greeting");
        return m_logOnStarted ? QStringLiteral("the logon") : QStringLiteral("EHLO");
    case StepHelo:
        return QStringLiteral("HELO");
    case StepMailFrom:
        return QStringLiteral("MAIL FROM");
    case StepRcptTo:
        return QStringLiteral("RCPT TO");
    case StepData:
        return QStringLiteral("DATA");
    case StepMessage:
        return QStringLiteral("the end of the data");
    case StepQuit:
        return QStringLiteral("QUIT");
    default:
        return QString();
    }
}

void frmSendMail::dsSocket_SendReady() {
    if (m_SendStatus == 1)
        stillActive(); // the server took what was waiting
    SetSendReadyFlag(true);
}

void frmSendMail::dsSocket_Close(int number, const QString& description) {
    MailLog(QStringLiteral("Send Mail Completed. ") + description);
    // Closed by the server before its 221: the mail did not go.
    if (m_SendStatus == 1)
        finish(errorText(number, description, m_serverHost));
    else
        platform::setMousePointer(platform::vbDefault);
}

void frmSendMail::dsSocket_Exception(int number, const QString& description) {
    MailLog(QStringLiteral("SendMail_Error: ") + u' ' + QString::number(number) + kCrLf + description);
    // A failed connection or a broken one: nothing more will come, so the dialogue ends here.
    if (m_SendStatus == 1)
        finish(errorText(number, description, m_serverHost));
}

} // namespace vl
