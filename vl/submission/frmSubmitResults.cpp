// The engine list: a row per engine as it connects, its judged answer, and the counters of the URL.
#include "vl/submission/frmSubmit.h"

#include "platform/ui/ListView.h"
#include "vl/foundation/ColorProgress.h"

#include <QLabel>

namespace vl {

namespace ui = platform::ui;

void frmSubmit::run_engineConnected(const QString& EngineName) {
    // A row of that engine that is there already stays as it is.
    if (ui::ListItem* row = lvwEngines->listItems().tryAdd(EngineName, EngineName, QStringLiteral("Connect")))
        row->setSubItem(1, QStringLiteral("Submitting ..."));
}

// Every step passes over its own failure, so a missing row never stops the rest.
void frmSubmit::run_engineAnswered(const QString& EngineName, const SubmitRun::Judgement& judged, bool counted,
                                   int seconds) {
    const SubmitCounters& counters = m_run->counters();
    if (counted) {
        try {
            colPrgEngine->setValue(colPrgEngine->Value() + 1);
        } catch (const std::exception&) {
            // an answer beyond the URL's engines pushes the bar past its maximum
        }
        lblNoEngine->setText(QString::number(counters.answered));
        lblRemaintime->setText(FormatRemainTime(counters.remainSeconds));
        try {
            ColprgTime->setValue(ColprgTime->Value() + seconds);
        } catch (const std::exception&) {
            // the estimate was short: the bar stays full
        }
    }
    if (ui::ListItem* row = lvwEngines->listItems().find(EngineName)) {
        row->setSubItem(1, judged.rowText);
        row->setSmallIcon(judged.picture); // every judgement's picture is in the window's image list
    }
    lblSucessfulEng->setText(QString::number(counters.successful));
    lblFailedEng->setText(QString::number(counters.failed));
    lblSkipEng->setText(QString::number(counters.skipped));
}

} // namespace vl
