#include "vl/ranking/RankingReportMail.h"

#include "platform/RuntimeError.h"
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
        m_waiting.push_back(ReportMailMessage::FromPreferences(profile.SentTo, profile.Subject, report, profile.CC));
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
        const ReportMailMessage mail = std::move(m_waiting.front());
        m_waiting.pop_front();
        if (!m_frmSendMail)
            m_frmSendMail = std::make_unique<frmSendMail>();
        frmSendMail& sender = *m_frmSendMail;
        mail.SendWith(sender);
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
