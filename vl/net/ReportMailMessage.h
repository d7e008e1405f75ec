#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace vl {

class frmSendMail;

// A report mail as the report windows send it: sender, server and log-in taken from the preferences
// when the report is made, so that a mail waiting for a free sender goes out as it was meant. Only its
// password is taken again when it goes out (WithPasswordOfNow): a password changed meanwhile is the one the
// server now wants.
struct ReportMailMessage {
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
    // its fields, the password protected for this user (platform/DataProtection.h). Nothing, with `error`
    // saying why, when the password cannot be protected: it is never kept in the clear, nor left out.
    std::optional<QByteArray> ToStored(QString* error) const;
    // Reads what ToStored wrote; nothing (with `error` saying why) for a file that is no such mail. A file of
    // an earlier version may say that the server may already have the mail (`mayHaveBeenDelivered`).
    static std::optional<ReportMailMessage> FromStored(const QByteArray& stored, bool* mayHaveBeenDelivered,
                                                       QString* error);
    static constexpr qint64 kMaxStoredBytes = 64 * 1024 * 1024;
};

} // namespace vl
