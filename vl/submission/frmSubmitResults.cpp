// Each engine's answer: judged, shown in the engine list, counted and stored in the run's results.
#include "vl/submission/frmSubmit.h"

#include "platform/ui/ListView.h"
#include "vl/foundation/ColorProgress.h"
#include "vl/submission/clsSubmit.h"

#include <QLabel>

#include <algorithm>

namespace vl {

namespace ui = platform::ui;

namespace {

// The pool's own codes (beside the HTTP ones).
constexpr qint32 kCannotConnect = 10000;
constexpr qint32 kIdleTimeOut = 20000;
constexpr qint32 kCancelled = 60000;
constexpr qint32 kEmptyAfterTimeOut = 60010;
constexpr qint32 kEmptyAnswer = 60020;

void addOne(QLabel* counter) {
    counter->setText(QString::number(counter->text().toInt() + 1));
}

} // namespace

// 2xx and 3xx answers (and a normal empty answer) are a submission the engine took; a 4xx answer is the
// engine refusing the request, so it is a failure with its own text.
frmSubmit::Judgement frmSubmit::JudgeStatus(qint32 status, const QString& data) {
    const QString success = QStringLiteral("Success");
    const QString failed = QStringLiteral("Failed");
    const QString skip = QStringLiteral("Skip");
    auto same = [](const QString& text, const QString& picture, Counter counter) {
        return Judgement{text, picture, text, counter};
    };
    if ((status >= 200 && status <= 399) || status == kEmptyAnswer)
        return {success, success, QStringLiteral("Completed"), Counter::Successful};
    if (status >= 400 && status <= 499)
        return same(QStringLiteral("Client error"), failed, Counter::Failed);
    if (status >= 500 && status <= 599)
        return same(QStringLiteral("Server error"), failed, Counter::Failed);
    if (status == kCannotConnect)
        return same(QStringLiteral("Can not connect to server"), failed, Counter::Failed);
    if (status == kIdleTimeOut || status == kEmptyAfterTimeOut)
        return same(QStringLiteral("Time Out"), QStringLiteral("Timeout"), Counter::Failed);
    if (status == clsSubmit::kSkipLastSuccess)
        return same(QStringLiteral("Skip-Last submit success"), skip, Counter::Skipped);
    if (status == clsSubmit::kSkipResubmitPeriod)
        return same(QStringLiteral("Skip-in resubmit period limit"), skip, Counter::Skipped);
    if (status == clsSubmit::kSkipByParent)
        return same(data, skip, Counter::Skipped);
    if (status == clsSubmit::kSkipNoParent)
        return same(data, failed, Counter::Failed);
    if (status == kCancelled)
        return same(QStringLiteral("Connection Error"), failed, Counter::Failed);
    return same(QStringLiteral("Error"), failed, Counter::Failed);
}

void frmSubmit::m_oSumit_EngineConnect(const QString&, const QString& EngineName) {
    // A row of that engine may be there already.
    if (ui::ListItem* row = lvwEngines->listItems().tryAdd(EngineName, EngineName, QStringLiteral("Connect")))
        row->setSubItem(1, QStringLiteral("Submitting ..."));
}

// Every step passes over its own failure, so a missing row or result never stops the rest.
void frmSubmit::m_oSumit_EngineCompleted(const QString&, const QString& EngineName, qint32 Status,
                                         const QString& Data) {
    const int n = lblNoEngine->text().toInt();
    const bool counted = n <= m_iTotalEngines;
    if (counted) {
        try {
            colPrgEngine->setValue(colPrgEngine->Value() + 1);
        } catch (const std::exception&) {
            // an answer beyond the URL's engines pushes the bar past its maximum
        }
        lblNoEngine->setText(QString::number(n + 1));
        const int step = 10 / std::max<int>(1, m_iConnections);
        m_dRemainTag -= step;
        lblRemaintime->setText(FormatRemainTime(m_dRemainTag));
        try {
            ColprgTime->setValue(ColprgTime->Value() + step);
        } catch (const std::exception&) {
            // the estimate was short: the bar stays full
        }
    }

    const Judgement judged = JudgeStatus(Status, Data);
    if (m_oSumit && m_oSumit->SubmitResult().contains(EngineName))
        m_oSumit->SubmitResult().item(EngineName).setResult(judged.stored);
    if (ui::ListItem* row = lvwEngines->listItems().find(EngineName)) {
        row->setSubItem(1, judged.rowText);
        row->setSmallIcon(judged.picture); // every judgement's picture is in the window's image list
    }
    switch (judged.counter) {
    case Counter::Successful:
        addOne(lblSucessfulEng);
        break;
    case Counter::Failed:
        if (counted)
            addOne(lblFailedEng);
        break;
    case Counter::Skipped:
        if (counted)
            addOne(lblSkipEng);
        break;
    }
}

} // namespace vl
