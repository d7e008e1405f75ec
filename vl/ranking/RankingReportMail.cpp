/*
 * Turns a finished report into a mail built from the profile and the preferences, and hands it to
 * the shared outbox with this object as its owner. The queries count by that same owner, so mails
 * of other senders stay out of the numbers. They look only for an outbox that exists already;
 * sending is what asks for the instance.
 */
#include "vl/ranking/RankingReportMail.h"

#include "platform/RuntimeError.h"
#include "vl/foundation/modLog.h"
#include "vl/net/ReportMailOutbox.h"
#include "vl/net/frmSendMail.h"
#include "vl/projects/clsProfile.h"

#include <exception>

namespace vl {

RankingReportMail::RankingReportMail(QObject* parent) : QObject(parent) {}

RankingReportMail::~RankingReportMail() = default;

frmSendMail* RankingReportMail::Sender() const {
    const ReportMailOutbox* outbox = ReportMailOutbox::existing();
    return outbox ? outbox->Sender() : nullptr;
}

bool RankingReportMail::isBusy() const {
    const ReportMailOutbox* outbox = ReportMailOutbox::existing();
    return outbox && outbox->CountFor(this) > 0;
}

int RankingReportMail::WaitingCount() const {
    const ReportMailOutbox* outbox = ReportMailOutbox::existing();
    // With three mails of this object queued and one of them being sent, the result is 2.
    if (!outbox)
        return 0;
    // The one being sent is not waiting.
    return outbox->CountFor(this) - (outbox->RunningFor(this) ? 1 : 0);
}

void RankingReportMail::SentEmail(const QString& report, const clsProfile& profile) {
    ReportMailMessage mail;
    try {
        mail = ReportMailMessage::FromPreferences(profile.SentTo, profile.Subject, report, profile.CC);
    } catch (const std::exception& e) {
        // The message could not be built, so nothing is queued; the signal is emitted before this
        // call returns.
        const QString error = platform::describe(e);
        WriteErrorLog(QStringLiteral("frmZevIdidide_SentEmail error: ") + error);
        emit mailFinished(false, error);
        return;
    }
    ReportMailOutbox::instance().Send(mail, this,
                                      [this](bool sent, const QString& error) { emit mailFinished(sent, error); });
}

} // namespace vl
