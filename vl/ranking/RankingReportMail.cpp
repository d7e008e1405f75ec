#include "vl/ranking/RankingReportMail.h"

#include "platform/Conversion.h"
#include "platform/RuntimeError.h"
#include "vl/foundation/clsPreference.h"
#include "vl/foundation/modLog.h"
#include "vl/net/frmSendMail.h"
#include "vl/projects/clsProfile.h"

#include <exception>

namespace vl {

RankingReportMail::RankingReportMail(QObject* parent) : QObject(parent) {
    m_poll.setInterval(kPollMs);
    connect(&m_poll, &QTimer::timeout, this, &RankingReportMail::poll);
}

RankingReportMail::~RankingReportMail() = default;

bool RankingReportMail::isBusy() const {
    return m_sending || !m_waiting.empty();
}

void RankingReportMail::SentEmail(const QString& report, const clsProfile& profile) {
    try {
        const clsPreference& preference = g_oPreference();
        Mail mail;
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
        mail.to = profile.SentTo;
        mail.subject = profile.Subject;
        mail.body = report;
        mail.cc = profile.CC;
        m_waiting.push_back(std::move(mail));
    } catch (const std::exception& e) {
        const QString error = platform::describe(e);
        WriteErrorLog(QStringLiteral("frmZevIdidide_SentEmail error: ") + error);
        emit mailFinished(false, error);
        return;
    }
    if (!m_sending)
        startNext();
}

void RankingReportMail::startNext() {
    while (!m_sending && !m_waiting.empty()) {
        const Mail mail = std::move(m_waiting.front());
        m_waiting.pop_front();
        if (!m_frmSendMail)
            m_frmSendMail = std::make_unique<frmSendMail>();
        frmSendMail& sender = *m_frmSendMail;
        sender.From(mail.fromName, mail.fromAddress);
        sender.setSMTPAuth(mail.auth);
        sender.setSMTPPassword(mail.password);
        sender.setSMTPUsername(mail.username);
        sender.MailServer(mail.server, mail.port);
        sender.SendMail(mail.to, mail.subject, mail.body, mail.cc, QString());
        if (sender.SendStatus() == 0) {
            // Refused before any connection (no server set, say): the reason is known at once.
            emit mailFinished(false, sender.ErrorMsg());
            continue;
        }
        m_sending = true;
        m_poll.start();
    }
}

void RankingReportMail::poll() {
    if (!m_frmSendMail || m_frmSendMail->SendStatus() != 0)
        return;
    m_poll.stop();
    m_sending = false;
    const QString error = m_frmSendMail->ErrorMsg();
    emit mailFinished(error.isEmpty(), error);
    startNext();
}

void RankingReportMail::Cancel() {
    m_poll.stop();
    if (!m_waiting.empty()) {
        WriteErrorLog(QStringLiteral("frmZevIdidide_SentEmail error: ") + QString::number(m_waiting.size()) +
                      QStringLiteral(" report mail(s) not sent: the window closed."));
        m_waiting.clear();
    }
    if (m_sending && m_frmSendMail)
        m_frmSendMail->SendCancel();
    m_sending = false;
}

} // namespace vl
