#include "lumora/engine/SmtpSession.h"

#include "lumora/engine/AddressBook.h"
#include "lumora/engine/Email.h"
#include "lumora/engine/Folders.h"
#include "lumora/engine/MailSocket.h"
#include "lumora/engine/Mailbox.h"
#include "lumora/engine/MailboxOps.h"
#include "lumora/engine/MailboxView.h"
#include "lumora/engine/MessageCodecs.h"
#include "lumora/engine/MessageSink.h"
#include "lumora/engine/MessageWriter.h"
#include "lumora/engine/Settings.h"

#include "platform/Base64.h"
#include "platform/Random.h"
#include "platform/Text.h"

#include <QBuffer>
#include <QCryptographicHash>

namespace lumora {

namespace {

const QString kTitle = QStringLiteral("Lumora Email");

QByteArray md5(QByteArrayView bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5);
}

bool startsWith(QByteArrayView line, const char* code) {
    return line.startsWith(QByteArrayView(code));
}

// The words of a capability line of an EHLO reply, upper-case, after its code ("250-AUTH=LOGIN PLAIN").
QList<QByteArray> capabilityWords(QByteArrayView line) {
    QList<QByteArray> words;
    if (line.size() < 4)
        return words;
    QByteArray text = line.sliced(4).toByteArray().toUpper();
    text.replace('=', ' ');
    for (const QByteArray& word : text.split(' '))
        if (!word.isEmpty())
            words.append(word);
    return words;
}

// A name that goes into a command line loses what could end the line early.
QByteArray commandText(const QString& text) {
    QByteArray bytes = platform::text::encode(text);
    bytes.removeIf([](char c) { return c == '\r' || c == '\n' || c == '\0'; });
    return bytes;
}

} // namespace

QByteArray Hmac_Md5Pass(const std::array<char, 64>& keyBlock, QByteArrayView text) {
    QCryptographicHash hash(QCryptographicHash::Md5);
    hash.addData(QByteArrayView(keyBlock.data(), qsizetype(keyBlock.size())));
    hash.addData(text);
    return hash.result();
}

QByteArray Smtp_CramMd5Answer(const QByteArray& userName, const QByteArray& password, QByteArrayView challenge64) {
    const QByteArray challenge = platform::base64::decode(challenge64);
    const QByteArray key = password.size() > 64 ? md5(password) : password;
    std::array<char, 64> inner{};
    std::array<char, 64> outer{};
    for (std::size_t i = 0; i < 64; ++i) {
        const char k = i < std::size_t(key.size()) ? key[qsizetype(i)] : '\0';
        inner[i] = char(k ^ 0x36);
        outer[i] = char(k ^ 0x5C);
    }
    const QByteArray digest = Hmac_Md5Pass(outer, Hmac_Md5Pass(inner, challenge));
    return platform::base64::encode(userName + ' ' + digest.toHex());
}

SmtpSession::SmtpSession(MailSocket& socket, QObject* parent) : QObject(parent), m_socket(socket) {
    connect(&m_socket, &MailSocket::lineReceived, this, &SmtpSession::onLine);
    connect(&m_socket, &MailSocket::connectFailed, this, &SmtpSession::onConnectFailed);
    connect(&m_socket, &MailSocket::tlsStarted, this, &SmtpSession::onTlsStarted);
    connect(&m_socket, &MailSocket::tlsFailed, this, &SmtpSession::onTlsFailed);
    connect(&m_socket, &MailSocket::peerClosed, this, &SmtpSession::onPeerClosed);
    connect(&m_socket, &MailSocket::timedOut, this, &SmtpSession::onTimedOut);
}

SmtpSession::~SmtpSession() = default;

bool SmtpSession::start(const ServerPair& pair, MailboxView& view, AddressBook* addressBook, int origin) {
    if (m_running || !view.user || !view.folders || view.folders->count() <= kOutFolder)
        return false;
    m_pair = pair;
    m_view = &view;
    m_addressBook = addressBook;
    m_origin = origin;
    m_queuedCount = -1;
    m_currentId = -1;
    m_currentIndex = -1;
    m_recipientCounter = 0;
    m_handled.clear();
    m_ehloPending = false;
    m_offersStartTls = m_offersAuth = m_offersCramMd5 = m_offersLogin = m_offersPlain = false;
    m_offeredMethods.clear();
    m_method = Method::None;
    m_triedTls = false;
    m_inLongLine = false;
    m_extraLines = 0;
    m_running = true;
    m_state = kGreeting;
    m_socket.openConnection(pair.smtpServer, kSmtpPort, boxesAllowed());
    m_socket.setTimeout(pair.timeoutSeconds);
    return true;
}

void SmtpSession::close() {
    m_state = kIdle;
    m_socket.closeConnection();
    if (!m_running)
        return;
    m_running = false;
    // An email still on its way goes back to the queue; its record never left it.
    if (m_currentId != -1)
        showState(kStateQueued);
    m_currentId = -1;
    m_outIndex.reset();
    m_email.reset();
    m_message.clear();
    if (m_view && m_view->hooks)
        m_view->hooks->repaint(kRepaintEmailPane, 10);
    emit finished();
}

void SmtpSession::stop() {
    if (!m_running)
        return;
    if (m_state != kIdle && m_socket.isOpen())
        send("QUIT");
    close();
}

void SmtpSession::send(const QByteArray& command) {
    m_socket.sendLine(command);
}

void SmtpSession::onLine(const QByteArray& line, bool complete) {
    // The boxes of a reply (a store's, the session's end) are shown once this callback has ended: a box's own
    // event loop could stop the session, or let the time-out end it, while the reply is still being handled.
    QueuedBoxesScope queued;
    // Only the start of an over-long line is read as a reply; its further pieces carry no code.
    const bool piece = m_inLongLine;
    m_inLongLine = !complete;
    // Everything but the last line of a reply counts, so that a flood ends the session at once.
    const bool last = complete && !piece && line.size() >= 3 && line[0] >= '2' && line[0] <= '5' &&
                      (line.size() == 3 || line[3] != '-');
    if (last) {
        m_extraLines = 0;
    } else if (++m_extraLines > kMaxSmtpReplyLines) {
        replyTooLong();
        return;
    }
    if (!piece)
        onReply(line);
}

void SmtpSession::replyTooLong() {
    if (!m_running)
        return;
    close();
    verdictBox(MailSocket::Verdict::ReplyTooLong);
}

void SmtpSession::noteCapability(QByteArrayView line) {
    const QList<QByteArray> words = capabilityWords(line);
    if (words.isEmpty())
        return;
    if (words.first() == "STARTTLS")
        m_offersStartTls = true;
    // A bare "AUTH" names no method: as a server without the line.
    if (words.first() == "AUTH" && words.size() > 1) {
        m_offersAuth = true;
        // The names are kept for a box, within bounds.
        for (qsizetype i = 1; i < words.size() && m_offeredMethods.size() < 20; ++i)
            if (const QString name = QString::fromLatin1(words[i].left(40)); !m_offeredMethods.contains(name))
                m_offeredMethods.append(name);
        m_offersCramMd5 = m_offersCramMd5 || words.contains("CRAM-MD5");
        m_offersLogin = m_offersLogin || words.contains("LOGIN");
        m_offersPlain = m_offersPlain || words.contains("PLAIN");
    }
}

void SmtpSession::onReply(QByteArrayView line) {
    if (!m_running || line.isEmpty())
        return;
    const char code = line[0];
    // Anything else is no reply at all; a server that sends only such lines ends by the time-out.
    if (code < '2' || code > '5')
        return;
    if (m_ehloPending && code == '2')
        noteCapability(line);
    // "NNN-": more lines of the same reply follow; the last one ("NNN ") is the reply.
    if (line.size() >= 4 && line[3] == '-')
        return;
    m_socket.restartTimeout();
    if (m_ehloPending) {
        m_ehloPending = false;
        if (code == '2' && afterEhlo())
            return;
    }
    react(code, line);
}

bool SmtpSession::afterEhlo() {
    if (!m_offersStartTls || m_triedTls || m_socket.isEncrypted())
        return false;
    m_triedTls = true;
    sendNext("STARTTLS", kStartTls);
    return true;
}

void SmtpSession::sendEhlo() {
    m_ehloPending = true;
    m_offersStartTls = m_offersAuth = m_offersCramMd5 = m_offersLogin = m_offersPlain = false;
    m_offeredMethods.clear();
    send("EHLO " + commandText(m_pair.smtpServer));
}

SmtpSession::Method SmtpSession::nextMethod(Method after) const {
    for (const Method method : {Method::CramMd5, Method::Login, Method::Plain}) {
        if (method <= after)
            continue;
        const bool offered = method == Method::CramMd5 ? m_offersCramMd5
                             : method == Method::Login ? m_offersLogin
                                                       : m_offersPlain;
        if (m_offersAuth ? offered : method == Method::CramMd5 || m_socket.isEncrypted())
            return method;
    }
    return Method::None;
}

void SmtpSession::startMethod(Method method) {
    m_method = method;
    switch (method) {
    case Method::CramMd5:
        sendNext("AUTH CRAM-MD5", kCramMd5);
        return;
    case Method::Login:
        sendNext("AUTH LOGIN", kLogin);
        return;
    case Method::Plain: {
        QByteArray plain;
        plain += '\0';
        plain += platform::text::encode(m_pair.userName);
        plain += '\0';
        plain += platform::text::encode(m_pair.password);
        sendNext("AUTH PLAIN " + platform::base64::encode(plain), kPlain);
        return;
    }
    case Method::None:
        break;
    }
    // Nothing the server offers can be used.
    fail();
    box(QStringLiteral("Your SMTP server:\n\n       %1\n\noffers no way to log in that this program knows (it "
                       "offers %2), so your emails have not been sent. They stay queued in your Out folder.")
            .arg(m_pair.smtpServer, m_offeredMethods.join(u' ')),
        kTitle);
}

void SmtpSession::tryNextMethod(QByteArrayView reply) {
    const Method next = nextMethod(m_method);
    if (next == Method::None) {
        if (!m_offersAuth && !m_socket.isEncrypted()) {
            // The server named no method, and LOGIN and PLAIN would carry the password in the clear.
            fail();
            verdictBox(MailSocket::Verdict::NoSafeLogIn, platform::text::decode(reply));
        } else {
            logInFailed(reply, false);
        }
        return;
    }
    // A NOOP before each new method.
    m_method = next;
    sendNext("NOOP", next == Method::Login ? kLoginNext : kPlainNext);
}

QString SmtpSession::notSentText(const QString& refused, QByteArrayView reply) const {
    return QStringLiteral("Your SMTP server:\n\n       %1\n\n%2, so your emails have not been sent. They stay queued "
                          "in your Out folder.\n\nThe server said:\n\n       %3")
        .arg(m_pair.smtpServer, refused, platform::text::decode(reply));
}

void SmtpSession::logInFailed(QByteArrayView reply, bool credentials) {
    fail();
    const QString method = m_method == Method::CramMd5 ? QStringLiteral("CRAM-MD5")
                           : m_method == Method::Login ? QStringLiteral("LOGIN")
                                                       : QStringLiteral("PLAIN");
    if (credentials)
        box(QStringLiteral("Tried to authenticate with the %1 method but failed.\nCheck that your username and "
                           "password are entered correctly!\n\nThe server said:\n\n       %2")
                .arg(method, platform::text::decode(reply)),
            kTitle);
    else
        box(notSentText(m_method == Method::None
                            ? QStringLiteral("refused to log you in")
                            : QStringLiteral("refused to log you in with the %1 method").arg(method),
                        reply),
            kTitle);
}

void SmtpSession::box(const QString& text, const QString& title) const {
    if (boxesAllowed())
        showMessage(title, text, MessageIcon::Information);
}

void SmtpSession::verdictBox(MailSocket::Verdict verdict, const QString& detail) const {
    if (boxesAllowed())
        showMessage(kTitle, MailSocket::verdictText(MailSocket::Kind::Smtp, verdict, m_pair.smtpServer, detail),
                    MessageIcon::Warning);
}

void SmtpSession::boxLater(const QString& text, const QString& title) {
    // Behind the boxes the callback queued before it.
    QueuedBoxesScope queued;
    box(text, title);
}

QString SmtpSession::refusalText(QByteArrayView reply, const QString& address) const {
    const QString said = QStringLiteral("\n\nThe server said:\n\n       ") + platform::text::decode(reply);
    if (address.isEmpty())
        return QStringLiteral("The server refused the email \"%1\", so it wasn't sent. It stays in your Out folder.")
                   .arg(m_email->subject) +
               said;
    return QStringLiteral("The server refused the address:\n\n       %1\n\nso the email \"%2\" wasn't sent. It stays "
                          "in your Out folder.")
               .arg(address, m_email->subject) +
           said;
}

void SmtpSession::sendNext(const QByteArray& command, State next) {
    send(command);
    m_state = next;
}

void SmtpSession::fail() {
    sendNext("NOOP", kFailed);
}

void SmtpSession::giveUp(QByteArrayView reply, const QString& text) {
    if (m_currentId != -1)
        showState(kStateQueued);
    m_currentId = -1;
    fail();
    boxLater(text.isEmpty() ? platform::text::decode(reply) : text, m_pair.smtpServer);
}

bool SmtpSession::methodRefused(QByteArrayView reply) {
    if (startsWith(reply, "504") || startsWith(reply, "503")) {
        tryNextMethod(reply);
        return true;
    }
    if (startsWith(reply, "502")) {
        // The server has no authentication at all: the emails go without.
        sendNext("NOOP", kNextEmail);
        return true;
    }
    return false;
}

void SmtpSession::react(char code, QByteArrayView line) {
    switch (m_state) {
    case kGreeting:
        if (code != '2') {
            close();
            box(notSentText(QStringLiteral("refused the connection"), line), kTitle);
            return;
        }
        m_currentId = -1;
        m_currentIndex = -1;
        m_email = Email_Create();
        sendEhlo();
        m_state = m_pair.smtpAuthentication == 1 ? kAuthWanted : kNextEmail;
        return;
    case kStartTls:
        if (code == '2') {
            m_state = kTlsHandshake;
            // After this reply's handling: the switch empties the line buffer this line came from.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (m_running && m_state == kTlsHandshake)
                        m_socket.startTls(m_pair.smtpServer);
                },
                Qt::QueuedConnection);
            return;
        }
        // Refused: on as a server without it.
        m_state = m_pair.smtpAuthentication == 1 ? kAuthWanted : kNextEmail;
        react('2', line);
        return;
    case kTlsHandshake:
        return;
    case kAuthWanted:
        m_method = Method::None;
        if (code == '2')
            startMethod(nextMethod(Method::None));
        else
            logInFailed(line, false);
        return;
    case kCramMd5:
        if (code == '3') {
            sendNext(Smtp_CramMd5Answer(platform::text::encode(m_pair.userName),
                                        platform::text::encode(m_pair.password),
                                        line.sliced(qMin<qsizetype>(4, line.size()))),
                     kCramMd5Answer);
        } else if (!methodRefused(line)) {
            logInFailed(line, false);
        }
        return;
    case kLogin:
        if (code == '3') {
            sendNext(platform::base64::encode(platform::text::encode(m_pair.userName)), kLoginUser);
        } else if (!methodRefused(line)) {
            logInFailed(line, false);
        }
        return;
    case kPlain:
        if (code == '2') {
            sendNext("NOOP", kNextEmail);
        } else if (!methodRefused(line)) {
            logInFailed(line, code == '5');
        }
        return;
    case kLoginNext:
    case kPlainNext:
        // The reply to the NOOP before the next method.
        if (code == '2')
            startMethod(m_method);
        else
            logInFailed(line, false);
        return;
    case kCramMd5Answer:
        if (code == '2')
            sendNext("NOOP", kNextEmail);
        else
            logInFailed(line, code == '5');
        return;
    case kLoginUser:
        // The server's answer to the password is read as the reply that allows the first email.
        if (code == '3')
            sendNext(platform::base64::encode(platform::text::encode(m_pair.password)), kNextEmail);
        else
            logInFailed(line, code == '5');
        return;
    case kNextEmail:
        if (code == '2') {
            if (m_currentId != -1)
                emailAccepted();
            if (m_running)
                nextEmail();
        } else if (code == '5' && m_currentId != -1) {
            refuseCurrent(line, QString()); // the message itself was refused
        } else if (code == '5' || code == '4') {
            giveUp(line);
        }
        return;
    case kRecipient:
        if (code == '2') {
            send("RCPT TO:<" + commandText(m_email->recipients[m_recipientCounter].address) + '>');
            ++m_recipientCounter;
            if (m_recipientCounter >= m_email->recipients.size())
                m_state = kLastRecipient;
        } else if (code == '5' && m_recipientCounter > 0) {
            refuseCurrent(line, m_email->recipients[m_recipientCounter - 1].address);
        } else if (code == '5') {
            // The sender was refused: no email can go, and the queue waits for later.
            giveUp(line, QStringLiteral("The server refused your own address:\n\n       %1\n\nso no email was sent. "
                                        "They stay queued in your Out folder.\n\nThe server said:\n\n       %2")
                             .arg(m_view->user->emailAddress, platform::text::decode(line)));
        } else if (code == '4') {
            // The server cannot take mail now: the queue waits for later.
            giveUp(line);
        }
        return;
    case kLastRecipient:
    case kData:
        if (m_state == kLastRecipient && code == '2') {
            sendNext("DATA", kData);
        } else if (m_state == kData && code == '3') {
            m_state = kNextEmail;
            sendMessage();
        } else if (code == '5') {
            // The last recipient, or the email itself (DATA), was refused.
            refuseCurrent(line,
                          m_state == kLastRecipient ? m_email->recipients[m_recipientCounter - 1].address : QString());
        } else if (code == '4') {
            giveUp(line);
        }
        return;
    case kReset:
        if (code == '2')
            nextEmail();
        else
            fail();
        return;
    case kFailed:
        m_outIndex.reset();
        m_email.reset();
        sendNext("QUIT", kIdle);
        return;
    case kIdle:
        close();
        return;
    }
}

bool SmtpSession::outIsShown() const {
    return m_view && m_view->current && m_view->folders && m_view->folders->current == kOutFolder;
}

QString SmtpSession::outStem() const {
    return m_view->folders->folders[std::size_t(kOutFolder)].stem;
}

bool SmtpSession::loadOutIndex() {
    m_outIndex = Mailbox_Create(m_view->user->ownerId);
    return Mailbox_LoadIndex(*m_outIndex, m_view->programFolder, *m_view->user, outStem()) >= 0 &&
           !m_outIndex->readOnly;
}

void SmtpSession::showState(std::int32_t state) {
    if (!outIsShown())
        return;
    Mailbox& shown = *m_view->current;
    const int index = Mailbox_FindById(shown, m_currentId);
    if (index < 0)
        return;
    shown.icons[std::size_t(index)].state = state;
    shown.sending = Mailbox_IsSending(shown);
    if (index == shown.selected && m_view->shown) {
        m_view->shown->state = state;
        if (m_view->hooks)
            m_view->hooks->repaint(kRepaintEmailPane, 10);
    }
    if (m_view->hooks)
        m_view->hooks->repaint(kRepaintIconField, 3);
}

bool SmtpSession::storeCurrentState(std::int32_t state) {
    if (!loadOutIndex())
        return false;
    const int index = Mailbox_FindById(*m_outIndex, m_currentId);
    if (index < 0)
        return false;
    MailboxIcon& icon = m_outIndex->icons[std::size_t(index)];
    m_email->state = state;
    // The record is written over itself: only its state changes, so it keeps its size. One that would
    // not (it changed on disk meanwhile) is left alone rather than written over its neighbour.
    if (Email_Serialize(*m_email).size() == icon.recordSize &&
        Emails_Save(*m_email, m_view->programFolder, m_view->user->accountFolder, outStem(), icon.recordOffset) == 0)
        return false;
    icon.state = state;
    return Mailbox_SaveIndex(*m_outIndex, m_view->programFolder, *m_view->user, outStem()) == 1;
}

void SmtpSession::emailAccepted() {
    m_handled.insert(m_currentId);
    storeCurrentState(kStateSent);
    if (!m_running)
        return; // ended while a store's box was up
    showState(kStateSent);
    if (!m_addressBook)
        return;
    bool counted = false;
    for (const EmailRecipient& recipient : m_email->recipients) {
        const int person = AddressBook_FindByAddress(m_addressBook, recipient.address);
        if (person >= 0) {
            ++m_addressBook->people[std::size_t(person)].emailsSent;
            counted = true;
        }
    }
    if (counted)
        AddressBook_Save(*m_addressBook, m_view->programFolder, m_view->user->accountFolder);
}

void SmtpSession::refuseCurrent(QByteArrayView reply, const QString& address) {
    const QString text = refusalText(reply, address);
    leaveQueue();
    if (!m_running)
        return;
    // The refused transaction is dropped before the next one.
    sendNext("RSET", kReset);
    boxLater(text, m_pair.smtpServer);
}

void SmtpSession::leaveQueue() {
    m_handled.insert(m_currentId);
    storeCurrentState(kStateWriting);
    showState(kStateWriting);
    m_currentId = -1;
}

int SmtpSession::findNextToSend() const {
    for (int i = 0; i < m_outIndex->count(); ++i) {
        const MailboxIcon& icon = m_outIndex->icons[std::size_t(i)];
        if (!icon.deleted && (icon.state == kStateQueued || icon.state == kStateSending) &&
            !m_handled.contains(icon.id))
            return i;
    }
    return -1;
}

void SmtpSession::nextEmail() {
    m_currentId = -1;
    // A sender address that cannot be sent is no fault of the emails: they stay queued.
    const QString sender = Message_RefusedAddress(Email(), *m_view->user);
    if (!sender.isEmpty() || m_view->user->emailAddress.isEmpty()) {
        fail();
        box(QStringLiteral("Your own email address:\n\n       %1\n\nisn't one that emails can be sent from. Please "
                           "correct it in the account settings.")
                .arg(m_view->user->emailAddress),
            kTitle);
        return;
    }
    // What could not be sent is told once the session is in its next state, from the event loop.
    QStringList notes;
    for (;;) {
        loadOutIndex();
        if (!m_running)
            return;
        m_queuedCount = Mailbox_CountQueued(*m_outIndex);
        m_currentIndex = findNextToSend();
        if (m_currentIndex < 0) {
            sendNext("QUIT", kIdle);
            break;
        }
        MailboxIcon& icon = m_outIndex->icons[std::size_t(m_currentIndex)];
        m_currentId = icon.id;
        if (!Emails_Load(*m_email, m_view->programFolder, m_view->user->accountFolder, outStem(), icon.recordOffset)) {
            // An unreadable record (its box was shown) is left as it is and skipped.
            m_handled.insert(m_currentId);
            m_currentId = -1;
            if (!m_running)
                return;
            continue;
        }
        const QString refused = Message_RefusedAddress(*m_email, *m_view->user);
        QString note;
        if (!refused.isEmpty() || m_email->recipients.isEmpty()) {
            note = refused.isEmpty()
                       ? QStringLiteral("This email has no recipients, so it can't be sent:\n\n       %1")
                             .arg(m_email->subject)
                       : QStringLiteral("This email can't be sent to the address:\n\n       %1\n\nPlease check the "
                                        "address and send the email again.")
                             .arg(refused);
        } else {
            keepMessageId();
            if (!m_running)
                return; // ended while a store's box was up
            // The message is made whole before its transaction begins: a file it names that cannot be read keeps
            // it from being sent at all.
            m_message.clear();
            QBuffer out(&m_message);
            out.open(QIODevice::WriteOnly);
            QString unreadable;
            if (!Message_WriteForSending(out, *m_email, *m_view->user, platform::programRandom(), &unreadable))
                note = Message_MissingFileText(unreadable) +
                       QStringLiteral("\n\nSo the email \"%1\" wasn't sent. It stays in your Out folder: attach the "
                                      "file again, then queue the email.")
                           .arg(m_email->subject);
        }
        if (!note.isEmpty()) {
            notes.append(note);
            m_message.clear();
            leaveQueue();
            if (!m_running)
                return;
            continue;
        }
        icon.state = kStateSending;
        m_email->state = kStateSending;
        showState(kStateSending);
        m_recipientCounter = 0;
        sendNext("MAIL FROM:<" + commandText(m_view->user->emailAddress) + '>', kRecipient);
        break;
    }
    for (const QString& note : notes)
        boxLater(note, kTitle);
}

void SmtpSession::keepMessageId() {
    if (!Message_StoredId(*m_email).isEmpty())
        return;
    const QString before = m_email->headerText;
    Email_SetHeaderText(*m_email, before + QStringLiteral("Message-ID: ") +
                                      Message_NewId(m_view->user->emailAddress, platform::programRandom()) +
                                      QStringLiteral("\r\n"));
    // The record grows, so it is stored anew and its icon turned to it (the old one stays until the folder is
    // compacted): a kill leaves the email with its id or as it was.
    const QString path = Emails_BoxPath(m_view->programFolder, m_view->user->accountFolder, outStem());
    int error = 0;
    if (!Email_FitsRecord(*m_email) ||
        !Mailbox_Commit(*m_outIndex, path, Email_Serialize(*m_email), m_currentIndex, &error)) {
        // Not kept: it goes with an id of its own this once.
        Email_SetHeaderText(*m_email, before);
        showCouldntSave(path, error);
        return;
    }
    // The window's copy of the index follows the record, and the shown email has its id.
    if (!outIsShown())
        return;
    const MailboxIcon& icon = m_outIndex->icons[std::size_t(m_currentIndex)];
    Mailbox& shown = *m_view->current;
    const int index = Mailbox_FindById(shown, m_currentId);
    if (index < 0)
        return;
    shown.icons[std::size_t(index)].recordOffset = icon.recordOffset;
    shown.icons[std::size_t(index)].recordSize = icon.recordSize;
    if (index == shown.selected && m_view->shown)
        m_view->shown->headerText = m_email->headerText;
}

void SmtpSession::sendMessage() {
    m_socket.send(m_message);
    m_message.clear();
    send(".");
}

void SmtpSession::onConnectFailed() {
    close();
}

void SmtpSession::onTlsStarted() {
    if (m_state != kTlsHandshake)
        return;
    m_socket.restartTimeout();
    sendEhlo();
    m_state = m_pair.smtpAuthentication == 1 ? kAuthWanted : kNextEmail;
}

void SmtpSession::onTlsFailed(const QString& description) {
    if (!m_running)
        return;
    QueuedBoxesScope queued;
    // Nothing more goes over a line whose server could not be trusted, not even QUIT.
    close();
    verdictBox(MailSocket::Verdict::NotSecure, description);
}

void SmtpSession::onPeerClosed() {
    if (!m_running)
        return;
    QueuedBoxesScope queued;
    // After QUIT, or once the session failed (and said so), a close is no news.
    const bool expected = m_state == kIdle || m_state == kFailed;
    close();
    if (!expected)
        verdictBox(MailSocket::Verdict::Closed);
}

void SmtpSession::onTimedOut() {
    if (!m_running)
        return;
    // The box waits for the timer's callback to end, as a reply's boxes do.
    QueuedBoxesScope queued;
    if (m_socket.isOpen())
        send("QUIT");
    close();
    box(QStringLiteral("Got tired of waiting for the SMTP server to respond:\n\n       %1\n\nIt may be busy so please "
                       "try again later.")
            .arg(m_pair.smtpServer),
        kTitle);
}

bool Smtp_StartSending(SmtpSession& session, const ServerPairList& pairs, MailboxView& view, AddressBook* addressBook,
                       int origin) {
    if ((origin != 0 && (origin & 2) == 0) || !session.isIdle() || session.isRunning() || pairs.count() == 0 ||
        !view.user || !view.folders || view.folders->count() <= kOutFolder)
        return false;
    Mailbox_SaveCurrentEmail(view);
    Mailbox out;
    Mailbox_ReadIndex(out,
                      Emails_BoxPath(view.programFolder, view.user->accountFolder,
                                     view.folders->folders[std::size_t(kOutFolder)].stem),
                      view.user->ownerId);
    if (Mailbox_FindNextToSend(out) < 0)
        return false;
    const ServerPair& pair = pairs.pairs[Servers_IndexOfId(pairs, view.user->serverPairId)];
    return session.start(pair, view, addressBook, origin);
}

} // namespace lumora
