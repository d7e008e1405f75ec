#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace vl {

class frmSendMail;

// A report mail as the report windows send it: sender, server and log-in taken from the preferences
// when the report is made, so that a mail waiting for a free sender goes out as it was meant. Only its
// password is taken again when it goes out (WithPasswordOfNow): a password changed meanwhile is the one the
// server now wants.
struct ReportMailMessage {
    // A refusal for good by the server at the mail's last try, as it answered.
    struct Refusal {
        QString recipient; // the one refused at RCPT TO; empty: the whole mail was
        QString answered;  // what the refusal answered, in words ("the logon", "RCPT TO", "the end of the data")
        QString reply;     // the server's words
        bool operator==(const Refusal&) const = default;
    };

    QString fromName;
    QString fromAddress;
    bool auth = false;
    QString username;
    QString password;
    QString server;
    int port = 0;
    QString to;
    QString subject;
    QString body;
    QString cc;
    // The recipients that have it already: a later try goes to the others alone.
    QStringList deliveredTo;
    // Why the server refused it for good at its last try; empty when it did not.
    QList<Refusal> refusals;
    // The Message-ID it goes with at every try, so that a receiver can tell a second copy; empty: a new one at
    // each try.
    QString messageId;

    // The recipients of its To and CC that do not have it yet, in the order they are sent.
    QStringList Undelivered() const;

    // From the reporter name and e-mail, SMTP server, port and log-in preferences as they are now.
    // Throws platform::RuntimeError (overflow) for a port that is no whole number from 0 to 65535.
    static ReportMailMessage FromPreferences(const QString& to, const QString& subject, const QString& body,
                                             const QString& cc);
    // Starts the mail on `sender`; its outcome shows in the sender's state.
    void SendWith(frmSendMail& sender) const;
    // The mail with the password the preferences hold now for its account (the same server, port and user
    // name, logging in); as it is for another account, whose password now is not known.
    ReportMailMessage WithPasswordOfNow() const;

    // The mail as the report mail queue keeps it on disk until the server has taken it: a JSON object of
    // its fields, the password protected for this user (platform/DataProtection.h); "deliveredTo", "refusals"
    // and "messageId" only when they hold something. Nothing, with `error` saying why, when the password cannot be
    // protected: it is never kept in the clear, nor left out.
    std::optional<QByteArray> ToStored(QString* error) const;
    // Reads what ToStored wrote; nothing (with `error` saying why) for a file that is no such mail. A file of
    // an earlier version may say that the server may already have the mail (`mayHaveBeenDelivered`), and has
    // no "deliveredTo", "refusals" or "messageId": nobody has it, nothing refused it, and each try gives it a new
    // Message-ID; so does a "messageId" that is no single id ("<...@...>", printable, without blanks).
    static std::optional<ReportMailMessage> FromStored(const QByteArray& stored, bool* mayHaveBeenDelivered,
                                                       QString* error);
    static constexpr qint64 kMaxStoredBytes = 64 * 1024 * 1024;
};

} // namespace vl
