// The start check (what is ticked, which profiles lack engines, the time estimate) and the progress
// display it sets up.
#include "vl/submission/frmSubmit.h"

#include "platform/EventLoop.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/TreeView.h"
#include "vl/foundation/ColorProgress.h"
#include "vl/foundation/modLog.h"

#include <QLabel>

#include <QProgressBar>
#include <algorithm>

#include <cmath>

namespace vl {

namespace ui = platform::ui;

// True means there is something to submit, with m_lTotalURLs and m_dRemainTime set for the run.
// With selectAll it first ticks every URL it counts. It calls itself at most one level deep, as
// the question that leads there is asked only when selectAll is false.
bool frmSubmit::CalculateTimeURL(bool selectAll) {
    // Declared outside the try so that the catch can still log how many connections had been
    // counted.
    SubmitEstimate estimate;
    try {
        m_lTotalURLs = 0;
        m_dRemainTime = 0;
        // Both flags are members because the outer call reads them after the nested select-all
        // call has set them anew.
        m_bMsg101Declined = false;
        m_bTickedWithoutEngines = false;
        ui::Nodes& nodes = tvwProject->nodes();
        // An empty tree would give the range 0 to 0, which QProgressBar shows as a busy indicator
        // without end, so the maximum is at least 1.
        prgPrepare->setRange(0, std::max(1, nodes.count()));
        prgPrepare->setValue(0);
        setStatus(text("Status110", QStringLiteral("Prepare...")));
        showPrepare(true);
        platform::doEvents();

        QString withoutEngines;
        for (int i = 1; i <= nodes.count(); ++i) {
            prgPrepare->setValue(std::min(prgPrepare->maximum(), i));
            ui::Node* node = nodes.item(i);
            if (SubmitSelection::kindOf(node->key()) != SubmitSelection::Kind::Site || node->children() == 0)
                continue;
            int ticked = 0;
            // This relies on a site's URLs being the nodes directly behind it: a site at node 2
            // with three children covers nodes 3, 4 and 5. The second condition keeps the index
            // within the tree.
            for (int j = 1; j <= node->children() && i + j <= nodes.count(); ++j) {
                ui::Node* url = nodes.item(i + j);
                if (selectAll)
                    url->setChecked(true);
                if (url->checked())
                    ++ticked;
            }
            if (ticked == 0)
                continue;
            platform::doEvents();
            // addSite returns false for a site without engines. Such a site was ticked but adds
            // nothing to submit, so its name is collected for the question below.
            if (!estimate.addSite(node->parent() ? node->parent()->text() : QString(), node->text(), ticked))
                withoutEngines += node->text() + QStringLiteral("\r\n");
            m_lTotalURLs = estimate.totalURLs;
            m_dRemainTime = estimate.seconds;
        }
        showPrepare(false);
        setStatus({});
        m_bTickedWithoutEngines = !withoutEngines.isEmpty();

        const QString title = QStringLiteral("Auto Submit");
        // A scheduled run is not asked; it goes on with the sites that do have engines.
        if (!withoutEngines.isEmpty() && !m_bScheduler) {
            const QString message =
                text("Msg101",
                     QStringLiteral("You did not select any engine in the web site Profile window for following web "
                                    "sites: \r\n") +
                         withoutEngines +
                         QStringLiteral("Orvel Submission will not submit above web site(s).\r\n\r\nDo you want to "
                                        "continue?"),
                     {withoutEngines});
            // No is the default button, and any answer but Yes stops the start. The flag tells an
            // outer select-all call that the user has already decided, so that it shows no further
            // message.
            if (ui::msgBox(message,
                           platform::vbYesNo | platform::vbDefaultButton2 | platform::vbInformation |
                               platform::vbMsgBoxHelpButton,
                           title, 220, this) != platform::vbYes) {
                m_bMsg101Declined = true;
                return false;
            }
        }
        if (m_lTotalURLs > 0)
            return true;
        // A scheduled run has nobody to ask, and the nested call leaves the message to its caller,
        // which knows that everything has been ticked by now.
        if (m_bScheduler || selectAll)
            return false;
        // URLs were ticked, but only of web sites without engines: saying that no URL was selected
        // would send the user looking for the wrong thing.
        const QString ask =
            m_bTickedWithoutEngines
                ? text("Msg107", QStringLiteral("The selected web sites have no engines chosen, so there is nothing "
                                                "to submit. Please choose their engines in the web site Profile "
                                                "window, or select other web sites from the 'Project' list box "
                                                "above.\r\n\r\nDo you want to select all?"))
                : text("Msg102", QStringLiteral("No URL has been selected. Please select(or check) the URLs "
                                                "you want to submit from the 'Project' list box above then "
                                                "try again.\r\n\r\nDo you want to select all?"));
        if (ui::msgBox(ask,
                       platform::vbYesNo | platform::vbDefaultButton1 | platform::vbInformation |
                           platform::vbMsgBoxHelpButton,
                       windowTitle(), 420, this) != platform::vbYes)
            return false;
        // Ticks all URLs and counts again. The ticks stay in the tree even if this second check
        // fails too.
        if (CalculateTimeURL(true))
            return true;
        if (m_bMsg101Declined)
            return false;
        // URLs without engines are told apart from no URLs at all, because the user has to put
        // each right in a different place of the Profile window.
        if (m_lTotalURLs == 0 && m_bTickedWithoutEngines) {
            ui::msgBox(text("Msg108", QStringLiteral("None of your web site Profiles with URLs has an engine chosen, "
                                                     "so there is nothing to submit. Please choose the engines under "
                                                     "'Auto Engines' in the web site Profile window and try "
                                                     "again.\r\n")),
                       platform::vbOKOnly | platform::vbDefaultButton2 | platform::vbInformation |
                           platform::vbMsgBoxHelpButton,
                       title, 220, this);
            return false;
        }
        if (m_lTotalURLs == 0) {
            ui::msgBox(text("Msg103", QStringLiteral("It seems that you did not enter any web site URL for your web "
                                                     "site Profile. Please close this submitting window, go back to "
                                                     "the main screen and be sure to enter your web site URL under "
                                                     "the 'Profile' window and try again.\r\n")),
                       platform::vbOKOnly | platform::vbDefaultButton2 | platform::vbInformation |
                           platform::vbMsgBoxHelpButton,
                       title, 160, this);
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        // The bar may still be showing when something throws in the count, so it is hidden here as
        // well.
        showPrepare(false);
        WriteErrorLog(QStringLiteral("frmSubmit_CalculateTimeURL error: ") + describe(e) +
                      QStringLiteral(" - iConnection: ") + QString::number(estimate.connections));
        return false;
    }
}

// Needs the totals that CalculateTimeURL has just left in the members, so it runs after that check
// and before the run starts.
void frmSubmit::InitProgressDisplay() {
    lblTotalURL->setText(QString::number(m_lTotalURLs));
    lblNoURL->setText(QStringLiteral("0"));
    // One step more than there are URLs, with the first filled at once, so the bar is not empty
    // while the first URL is under way. Two URLs give 1 of 3, then 2, then 3.
    ColprgURL->setMax(m_lTotalURLs + 1);
    ColprgURL->setMin(0);
    ColprgURL->setValue(1);
    // Rounded once and used for both the bar and the label, so that they agree: 89.6 seconds
    // become 90 in both.
    const qint64 t = std::llround(m_dRemainTime);
    ColprgTime->setMax(int(t));
    ColprgTime->setMin(0);
    ColprgTime->setValue(0);
    lblRemaintime->setText(FormatRemainTime(double(t)));
}

} // namespace vl
