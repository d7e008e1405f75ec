#pragma once

#include "lumora/engine/MailSocket.h"
#include "lumora/engine/Servers.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <memory>

// The SMTP session: sends the current account's queued emails (the Out folder's emails in state 201 or
// 203) through the SMTP server of a server pair. EHLO, STARTTLS when the server offers it, then the
// authentication the pair asks for (of the methods the EHLO reply offers, CRAM-MD5, then LOGIN, then PLAIN,
// as the server accepts; a server that names none is tried with CRAM-MD5, and over TLS with the others
// too), then one transaction of MAIL FROM, RCPT TO per recipient and DATA per email, and QUIT when none is
// left. It is driven by the reply lines of its own connection and ends by itself; the driver learns the end
// from isIdle() or the finished() signal.
namespace lumora {

struct AddressBook;
struct Email;
struct Mailbox;
struct MailboxView;
class MailSocket;

// The digest of CRAM-MD5: MD5 of the 64-byte key block followed by the text.
QByteArray Hmac_Md5Pass(const std::array<char, 64>& keyBlock, QByteArrayView text);
// The answer to a CRAM-MD5 challenge (given in Base64, as the server sends it): the Base64 of the user
// name, a blank and the HMAC-MD5 of the challenge with the password, in lower-case hexadecimal.
QByteArray Smtp_CramMd5Answer(const QByteArray& userName, const QByteArray& password, QByteArrayView challenge64);

// A reply may have at most this many lines (continuation lines, lines that are no reply, and the pieces of an
// over-long line); a server that floods more ends the session.
inline constexpr int kMaxSmtpReplyLines = 100;

class SmtpSession : public QObject {
    Q_OBJECT
public:
    // The state, by the reply awaited.
    enum State : std::int32_t {
        kGreeting = 0,
        kStartTls = 1, // reply to STARTTLS
        kTlsHandshake = 2,
        kAuthWanted = 10, // reply to EHLO, authentication wanted
        kCramMd5 = 11,
        kCramMd5Answer = 12,
        kLoginNext = 20, // reply to NOOP, AUTH LOGIN next
        kLogin = 21,
        kLoginUser = 22,
        kPlainNext = 30, // reply to NOOP, AUTH PLAIN next
        kPlain = 31,
        kNextEmail = 40, // a reply that allows the next email
        kRecipient = 41, // reply to MAIL FROM or to an RCPT TO that is not the last
        kLastRecipient = 42,
        kData = 43,
        kReset = 44,  // reply to RSET after an email was refused; the next email follows
        kFailed = 50, // reply to NOOP, QUIT next
        kIdle = 51,   // idle, or QUIT sent
    };

    // `socket` is the session's own connection (not owned); the session uses it from start() on.
    explicit SmtpSession(MailSocket& socket, QObject* parent = nullptr);
    ~SmtpSession() override;

    std::int32_t state() const { return m_state; }

    // Begins a session on `pair` for the account that `view` shows (its user settings, folders, shown
    // mailbox and email, repaint hooks) and its address book. Nothing of these is owned; they must stay
    // until the session is idle (the account cannot be switched meanwhile). A session that is not idle is
    // left alone (false).
    bool start(const ServerPair& pair, MailboxView& view, AddressBook* addressBook, int origin);
    // State 51; the connection closed. The session posts nothing: finished() follows.
    void close();
    // Stop (command 9070, program exit): QUIT when connected, then closed.
    void stop();
    // One reply line, without its CR LF.
    void onReply(QByteArrayView line);

    bool isIdle() const { return m_state == kIdle; }
    bool isConnecting() const { return m_state == kGreeting; }
    // Emails still queued, counted before each email; 0 before the first count.
    std::int32_t queuedCount() const { return m_queuedCount < 0 ? 0 : m_queuedCount; }

    std::int32_t currentId() const { return m_currentId; }
    // From start() until the connection is closed (QUIT may still be on its way while idle).
    bool isRunning() const { return m_running; }
    bool boxesAllowed() const { return m_origin == 0 || (m_origin & 1) != 0; }

signals:
    // The session ended: its connection is closed.
    void finished();

private:
    // In the order they are tried.
    enum class Method { None, CramMd5, Login, Plain };

    void send(const QByteArray& command);
    void onLine(const QByteArray& line, bool complete);
    void replyTooLong();
    void onConnectFailed();
    void onTlsStarted();
    void onTlsFailed(const QString& description);
    void onPeerClosed();
    void onTimedOut();

    void sendEhlo();
    void noteCapability(QByteArrayView line);
    // The EHLO reply (its last line, "2") arrived: true when STARTTLS was sent.
    bool afterEhlo();
    // The reply `code` (its first character) in the current state.
    void react(char code, QByteArrayView line);
    // The first method after `after` (None: the first of all) that the EHLO reply offered; when it named none,
    // CRAM-MD5, and LOGIN and PLAIN over TLS only (they carry the password as it is). None when none is left.
    Method nextMethod(Method after) const;
    // AUTH with `method`.
    void startMethod(Method method);
    // The method's AUTH was refused as unknown (`reply`): NOOP and the next method, or the end, said.
    void tryNextMethod(QByteArrayView reply);
    // The log-in failed on `reply`: NOOP, QUIT, and a box with the server's words, the method's own box when
    // the server refused the user name or password (`credentials`). The emails stay queued.
    void logInFailed(QByteArrayView reply, bool credentials);
    // The box of a session that sent no email: the server `refused` something, it said `reply`.
    QString notSentText(const QString& refused, QByteArrayView reply) const;
    void sendNext(const QByteArray& command, State next);
    // NOOP, then QUIT.
    void fail();
    // The session ends for a reply that is not the current email's fault: it stays queued; the box shows
    // `text`, or the reply when there is none.
    void giveUp(QByteArrayView reply, const QString& text = {});
    // An AUTH refused as unknown (504, 503: NOOP, then the next method) or as not implemented (502: NOOP,
    // then the emails without authentication). False for any other reply.
    bool methodRefused(QByteArrayView reply);
    void box(const QString& text, const QString& title) const;
    // A verdict of the client's own on the session (MailSocket::verdictText), with the warning icon.
    void verdictBox(MailSocket::Verdict verdict, const QString& detail = {}) const;
    // The box, shown from the event loop once the current reply's handling is done: no session waits on it.
    void boxLater(const QString& text, const QString& title);
    // The box of a refusal of the current email: the address refused (none: the email itself), that the email
    // stays in Out, and the server's words.
    QString refusalText(QByteArrayView reply, const QString& address) const;

    QString outStem() const;
    bool outIsShown() const;
    // Reads the Out folder's index anew (others may have added to it); false when it cannot be written.
    bool loadOutIndex();
    // The first queued email not yet handled in this session; -1 for none.
    int findNextToSend() const;
    // The email just sent was accepted: sent in its record and index, counted in the address book.
    void emailAccepted();
    // The next email's MAIL FROM, or QUIT when none is left.
    void nextEmail();
    // The current email's state in the shown Out folder (and the shown email when it is selected).
    void showState(std::int32_t state);
    // The current email's state in its record and in the index.
    bool storeCurrentState(std::int32_t state);
    // The current email leaves the queue for good: back to being written.
    void leaveQueue();
    // A permanent refusal of the current email (of `address`, or of the email itself when empty): it leaves
    // the queue, and the session goes on.
    void refuseCurrent(QByteArrayView reply, const QString& address);
    // The current email's Message-ID, made and stored with it before its first transaction: every attempt sends
    // the same one.
    void keepMessageId();
    void sendMessage();

    MailSocket& m_socket;
    std::int32_t m_state = kIdle;
    int m_origin = 0;
    std::int32_t m_queuedCount = -1;
    std::int32_t m_currentId = -1;
    std::int32_t m_currentIndex = -1;
    std::int32_t m_recipientCounter = 0;
    std::unique_ptr<Mailbox> m_outIndex;
    std::unique_ptr<Email> m_email;
    // The current email as it goes after DATA, made before its MAIL FROM.
    QByteArray m_message;

    ServerPair m_pair;
    MailboxView* m_view = nullptr;
    AddressBook* m_addressBook = nullptr;

    // What the EHLO reply offered.
    bool m_ehloPending = false;
    bool m_offersStartTls = false;
    bool m_offersAuth = false; // an AUTH line named the methods
    bool m_offersCramMd5 = false;
    bool m_offersLogin = false;
    bool m_offersPlain = false;
    QStringList m_offeredMethods;
    // The method being tried.
    Method m_method = Method::None;
    bool m_triedTls = false;
    bool m_inLongLine = false; // the pieces after the first of an over-long line are skipped
    int m_extraLines = 0;      // lines and pieces since the last reply's last line
    bool m_running = false;
    // Emails sent or refused in this session: never taken up again, even when their state could not be
    // stored.
    QSet<std::int32_t> m_handled;
};

// Command 32771's sending: when `origin` asks for sending (0, or bit 2 set) and the session is idle, and the
// account's Out folder holds an email to send, starts the session on the account's server pair (the
// user settings' pair id; an id not in the list gives the first pair). The shown email is stored first
// when it changed. True when a session started.
bool Smtp_StartSending(SmtpSession& session, const ServerPairList& pairs, MailboxView& view, AddressBook* addressBook,
                       int origin);

} // namespace lumora
