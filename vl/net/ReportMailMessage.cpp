#include "vl/net/ReportMailMessage.h"

#include "platform/Conversion.h"
#include "platform/RuntimeError.h"
#include "vl/foundation/clsPreference.h"
#include "vl/net/frmSendMail.h"

namespace vl {

ReportMailMessage ReportMailMessage::FromPreferences(const QString& to, const QString& subject, const QString& body,
                                                     const QString& cc) {
    const clsPreference& preference = g_oPreference();
    ReportMailMessage mail;
    mail.fromName = preference.ReporterName();
    mail.fromAddress = preference.Email();
    mail.auth = preference.SMTPAuthentication() != 0;
    mail.username = preference.SMTPUsername();
    mail.password = preference.SMTPPassword();
    mail.server = preference.SMTPServer();
    // Every TCP port is accepted, also those beyond a signed 16-bit number.
    const qint32 port = platform::CLng(preference.SMTPPort());
    if (port < 0 || port > 65535)
        throw platform::RuntimeError::overflow();
    mail.port = port;
    mail.to = to;
    mail.subject = subject;
    mail.body = body;
    mail.cc = cc;
    return mail;
}

void ReportMailMessage::SendWith(frmSendMail& sender) const {
    sender.From(fromName, fromAddress);
    sender.setSMTPAuth(auth);
    sender.setSMTPPassword(password);
    sender.setSMTPUsername(username);
    sender.MailServer(server, port);
    sender.SendMail(to, subject, body, cc, QString());
}

} // namespace vl
