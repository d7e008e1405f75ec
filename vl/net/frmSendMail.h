#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <memory>

class QTimer;

namespace platform {
class SocketControl;
}

namespace vl {

// The invisible mail window: sends one e-mail at a time to an SMTP server over one socket, with AUTH
// LOGIN or without. SendMail only starts the work; the dialogue runs on in the socket's events, one step
// per reply, and never waits inside them: what the socket cannot take at once goes out as it becomes
// ready. The caller polls SendStatus (1 while sending, 0 once the dialogue has ended), or listens to
// ended, and then reads ErrorMsg, which is empty when the server took the mail. A window is reused for
// the caller's next mail.
//
// The server's replies go to "sendmail.log" in the program folder (until this window's first reply
// 221; each mail adds a line of 60 "-" at its end); commands and authentication answers never do. The
// start, end and failures of each mail go to "error.log".
//
// A recipient the server refuses at RCPT TO does not stop the others: DATA goes to those it took, and each
// refusal is logged with the server's words. When it refuses them all, nothing is sent and ErrorMsg says so.
//
// The server's replies are bounded: a reply line longer than kMaxReplyLineLength characters (its line
// end included) or a reply of more than kMaxReplyLines lines ends the dialogue with an error, and so
// does a server that neither sends anything nor takes what is sent for InactivityTimeOut milliseconds.
class frmSendMail : public QObject {
    Q_OBJECT
public:
    // The dialogue steps: the reply awaited in each.
    enum Step : qint16 {
        StepEhlo = 0,     // 250 to EHLO, then the 334 challenges and 235
        StepHelo = 1,     // 250 to HELO
        StepMailFrom = 2, // 250 to MAIL FROM
        StepRcptTo = 3,   // 250 to a RCPT TO
        StepData = 4,     // 354 to DATA
        StepMessage = 5,  // 250 to the message
        StepQuit = 6,     // 221 to QUIT
        StepFailed = 999, // 221 to the QUIT that follows a failure reply
    };

    static constexpr int kDefaultPort = 25;
    static constexpr int kBodyPieceLength = 1024;
    static constexpr qint64 kMailLogLimit = 32000;
    static constexpr int kMaxReplyLineLength = 4096;
    static constexpr int kMaxReplyLines = 100;
    static constexpr int kDefaultInactivityTimeOut = 60000;

    explicit frmSendMail(QObject* parent = nullptr);
    ~frmSendMail() override;

    void From(const QString& name, const QString& address);
    // A port of 0 means 25 when the mail is sent.
    void MailServer(const QString& host, int port);

    bool SMTPAuth() const { return m_SMTPAuth; }
    void setSMTPAuth(bool on) { m_SMTPAuth = on; }
    QString SMTPUsername() const { return m_SMTPUsername; }
    void setSMTPUsername(const QString& name) { m_SMTPUsername = name; }
    QString SMTPPassword() const { return m_SMTPPassword; }
    void setSMTPPassword(const QString& password) { m_SMTPPassword = password; }

    // A recipient the server refused at RCPT TO, with its reply.
    struct RefusedRecipient {
        QString address;
        int code = 0;
        QString reply; // the server's words, the lines of a longer reply joined by blanks
    };

    // Each list holds addresses separated by ","; blanks around them and empty items are dropped. The
    // recipients are the To addresses, then the CC, then the BCC ones; the BCC list stands in no header.
    // Those in `alreadyDelivered` (an earlier try gave them the mail) get no RCPT TO; the header stays as it is.
    void SendMail(const QString& toList, const QString& subject, const QString& body, const QString& ccList = {},
                  const QString& bccList = {}, const QStringList& alreadyDelivered = {});
    // The Message-ID the mails go with from now on, so that each try of one mail carries the same and a receiver
    // can tell a copy of it; empty (as at first): a new one for each mail.
    void setMessageId(const QString& id);
    // A Message-ID unique to a new mail, on the domain of `senderAddress` ("localhost" when it names none).
    static QString NewMessageId(const QString& senderAddress);
    // The recipients of the three lists, in the order SendMail sends them.
    static QStringList Recipients(const QString& toList, const QString& ccList, const QString& bccList = {});
    // Called right before the line that ends the data goes out, from then on the moment the server may have
    // the mail: what must be on disk before that (the mark of a kept copy) is written here. A text it gives
    // ends the dialogue with that error, the data unended, so the server does not take the mail.
    void setBeforeEndOfData(std::function<QString()> hook) { m_beforeEndOfData = std::move(hook); }
    // How long the dialogue waits for the server to answer or take data, in milliseconds.
    int InactivityTimeOut() const { return m_inactivityTimeOut; }
    void setInactivityTimeOut(int ms) { m_inactivityTimeOut = ms; }

    qint16 SendStatus() const { return m_SendStatus; }
    QString ErrorMsg() const { return m_ErrorMsg; }
    // Stops the dialogue at once: SendStatus 0 and ErrorMsg "Cancel send email report by user.".
    void SendCancel();
    // Appends `text` to "error.log".
    void MailLog(const QString& text);

    // The server may hold the whole message: its data has gone out and the reply to its end is awaited.
    bool AwaitingDataReply() const { return m_SendStatus == 1 && m_step == StepMessage; }
    // The server took the current (or last) mail: it answered 250 to the end of its data. What follows
    // (QUIT and its 221, or their failure) does not undo that.
    bool MessageTaken() const { return m_messageTaken; }

    // The recipients of the current mail, in the order they are sent.
    QStringList lstAddressList() const { return m_lstAddressList; }
    // Of the current (or last) mail: the recipients the server took at RCPT TO, and those it refused, in order.
    QStringList AcceptedRecipients() const { return m_accepted; }
    QList<RefusedRecipient> RefusedRecipients() const { return m_refused; }
    // The server's failure reply that ended the current (or last) mail: its code, 0 when none did (sent,
    // cancelled, cut off, timed out, every recipient refused); its words; the step it answered and what that
    // was in words ("the greeting", "EHLO", "HELO", "the logon", "MAIL FROM", "RCPT TO", "DATA", "the end of
    // the data").
    int RefusalCode() const { return m_refusalCode; }
    QString RefusalReply() const { return m_refusalReply; }
    qint16 RefusalStep() const { return m_refusalStep; }
    QString RefusalAnswered() const { return m_refusalAnswered; }

    static QString SendMailLogPath();
    // The body as it goes out after DATA: every line ended by CR LF, lines that begin with "." doubled,
    // cut into pieces of 1,024 characters; the last piece ends with the closing CR LF.
    static QStringList BodyPieces(const QString& body);

signals:
    // A dialogue that was under way has ended by itself (SendStatus is 0 now): sent, failed or timed out.
    // Sent from inside the socket's handlers: a listener that starts the next mail does so queued.
    void ended();
    // The server answered 250 to the end of the data: the mail is delivered, whatever happens to QUIT.
    // Sent from inside the socket's handlers, as ended is.
    void messageTaken();

private:
    void Form_Load();
    void setAddressList(const QString& list);
    void sendCCAddress();
    void SendData(const QString& text);
    void WriteSendMailLog(const QString& text);
    void sendMessage();
    void handleReply(const QString& reply, int code);
    void recipientRefused(const QString& reply, int code);
    QString answered() const;
    void finish(const QString& error);
    void fail(const QString& error);
    void stillActive();
    void onInactive();

    void dsSocket_Receive(const QString& data);
    void dsSocket_SendReady();
    void dsSocket_Close(int number, const QString& description);
    void dsSocket_Exception(int number, const QString& description);

    std::unique_ptr<platform::SocketControl> m_dsSocket;
    bool m_loaded = false;
    bool m_SMTPAuth = false;
    QString m_SMTPUsername;
    QString m_SMTPPassword;
    qint16 m_SendStatus = 0;
    QString m_ErrorMsg;
    QString m_senderName;
    QString m_senderAddress;
    QString m_serverHost;
    int m_serverPort = 0;

    QString m_toList;
    QString m_subject;
    QString m_body;
    QString m_ccList;
    QString m_bccList;
    QString m_messageId;
    QStringList m_lstAddressList;
    qsizetype m_nextRecipient = 0;
    bool m_allRecipientsSent = false;
    bool m_messageTaken = false;
    QStringList m_accepted;
    QList<RefusedRecipient> m_refused;
    int m_refusalCode = 0;
    QString m_refusalReply;
    qint16 m_refusalStep = StepEhlo;
    QString m_refusalAnswered;
    bool m_greeted = false;      // the server's 220 came
    bool m_logOnStarted = false; // AUTH LOGIN sent

    qint16 m_step = StepEhlo;
    int m_challenges = 0; // 334 challenges answered since AUTH LOGIN
    bool m_logOn = false; // replies go to the mail log until the first 221
    QString m_mailLogPath;
    QStringList m_replyLines; // the lines of a reply that has not ended yet
    int m_inactivityTimeOut = kDefaultInactivityTimeOut;
    std::function<QString()> m_beforeEndOfData;
    QTimer* m_inactivityTimer;
};

} // namespace vl
