#pragma once

#include <QString>

namespace vl {

class frmSendMail;

// A report mail as the report windows send it: sender, server and log-in taken from the preferences
// when the report is made, so that a mail waiting for a free sender goes out as it was meant.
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
};

} // namespace vl
