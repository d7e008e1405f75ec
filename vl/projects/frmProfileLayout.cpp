// The profile editor's layout: design places, the window's frame of title band, tabs and wizard buttons,
// and tabs 0, 1 and 5. All measures are twips; a control's place is read back from its pixels, so the
// rules work on what the screen really shows.
#include "vl/projects/frmProfile.h"
#include "vl/projects/frmProfileCategory.h"
#include "vl/projects/frmProfileEngines.h"
#include "vl/projects/frmProfileURLs.h"

#include "platform/ui/Build.h"
#include "platform/ui/ListView.h"
#include "platform/ui/TabbedDialog.h"
#include "vl/foundation/modLog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>

#include <algorithm>
#include <exception>
#include <functional>

namespace vl {

namespace {

using namespace platform::ui;

// Widths and heights that come out negative in a small window are 0: the editor lays out at any size.
void fitTwWidth(QWidget* w, int twips) {
    platform::ui::setTwWidth(w, std::max(0, twips));
}
void fitTwHeight(QWidget* w, int twips) {
    platform::ui::setTwHeight(w, std::max(0, twips));
}

// Runs one step of a layout; a failing step is skipped and the next one runs.
void step(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception&) {
        // The original goes on with the next step and reports nothing.
    }
}

// Design measures of the window, in twips.
constexpr int kTitleHeight = 330;
constexpr int kTabTop = 355;
constexpr int kButtonHeight = 375;
constexpr int kLabelHeight = 255;
constexpr int kBoxHeight = 315;

} // namespace

void frmProfile::SetDesignLayout() {
    const int design = 9600; // design width of wide controls, before the first layout
    place(Image1, 0, 0, 600, kTitleHeight);
    place(imgTitleBar, 600, 0, design, kTitleHeight);
    place(lblFormTitle, 720, 40, design, kTitleHeight - 60);
    place(imgHelp, design - 300, 30, 270, 270);
    imgHelp->raise();
    place(cmdHelp, 0, 0, 0, 0);
    cmdHelp->lower();
    place(picSpliterViewer, -45, 0, 45, 7200);
    place(sstProfile, 80, kTabTop, design, 6300);
    place(cmdSelectEngines, 80, 6750, 1695, kButtonHeight);
    place(cmdBack, 6400, 6750, 1215, kButtonHeight);
    place(cmdNext, 7660, 6750, 1215, kButtonHeight);

    // Tab 0: fraSiteInfo holds the fields, fraURL under it the URL list (placed by the list's code).
    place(fraTabSiteInfo, 50, 60, design - 100, 5850);
    place(fraSiteInfo, 70, 60, design - 240, 3300);
    place(lblTitle, 120, 120, 3000, kLabelHeight);
    place(txtSiteTitle, 120, 375, design - 480, kBoxHeight);
    place(lblKeywords, 120, 780, 4000, kLabelHeight);
    place(txtKeywords, 120, 1035, design - 480, 450);
    place(lblDescription, 120, 1575, 4000, kLabelHeight);
    place(txtDescription, 120, 1830, design - 480, 450);
    place(lblWebType, 120, 2370, 2400, kLabelHeight);
    place(cboWebType, 120, 2625, 2400, kBoxHeight);
    place(lblLanguage, 2700, 2370, 2400, kLabelHeight);
    place(cboLanguage, 2700, 2625, 2400, kBoxHeight);
    place(cmdFillMetaTag, 7000, 2625, 1695, kButtonHeight);
    place(fraURL, 70, 3360, design - 240, 2400);

    // Tab 1: labels left, boxes right; the five wide boxes follow the frame's width.
    place(fraContactInfo, 120, 120, design - 240, 4700);
    const char* labels[] = {"lblName",     "lblEmail",   "lblCompany", "lblAddress", "lblCity",    "lblState",
                            "lblPostcode", "lblCountry", "lblPhone",   "lblFax",     "lblPassword"};
    QWidget* boxes[] = {txtName,     txtEmail,   txtCompany, txtAddress, txtCity,    txtState,
                        txtPostcode, cboCountry, txtPhone,   txtFax,     txtPassword};
    const int boxWidths[] = {6000, 6000, 6000, 6000, 6000, 2400, 1500, 3000, 2400, 2400, 1500};
    for (int i = 0; i < 11; ++i) {
        const int rowTop = 240 + i * 405;
        place(child<QLabel>(fraContactInfo, labels[i]), 240, rowTop + 30, 1740, kLabelHeight);
        place(boxes[i], 2040, rowTop, boxWidths[i], kBoxHeight);
    }

    // Tab 5: three frames one under the other.
    place(fraSendReport, 120, 120, design - 240, 2280);
    place(chkSubmitReport, 240, 330, 7000, kLabelHeight);
    place(chkRankingReport, 240, 660, 7000, kLabelHeight);
    const char* mailLabels[] = {"lblSendTo", "lblSubject", "lblCC"};
    QLineEdit* mailBoxes[] = {txtSendTo, txtSubject, txtCC};
    for (int i = 0; i < 3; ++i) {
        const int rowTop = 1050 + i * 405;
        place(child<QLabel>(fraSendReport, mailLabels[i]), 240, rowTop + 30, 1140, kLabelHeight);
        place(mailBoxes[i], 1440, rowTop, 6000, kBoxHeight);
    }
    place(fraRanking, 120, 2520, design - 240, 840);
    place(child<QLabel>(fraRanking, "lblLinks"), 240, 390, 2400, kLabelHeight);
    place(cboLinks, 2700, 360, 1200, kBoxHeight);
    place(fraPageCreater, 120, 3480, design - 240, 840);
    place(child<QLabel>(fraPageCreater, "lblLogoURL"), 240, 390, 1740, kLabelHeight);
    place(txtLogoURL, 2040, 360, 6000, kBoxHeight);
}

void frmProfile::resizeControl() {
    const QWidget* sub = parentWidget();
    if (width() <= 0 || height() <= 0 || isMinimized() || (sub && sub->isMinimized()))
        return; // m_bResizePending stays set: the next resize or Prepare lays out
    const int clientWidth = twWidth(this);
    const int clientHeight = twHeight(this);

    step([&] {
        setTwLeft(picSpliterViewer, -twWidth(picSpliterViewer));
        fitTwHeight(picSpliterViewer, clientHeight);
    });
    step([&] {
        setTwLeft(imgHelp, clientWidth - twWidth(imgHelp) - 300);
        setTwLeft(imgTitleBar, twRight(Image1));
        fitTwWidth(imgTitleBar, clientWidth);
        fitTwWidth(lblFormTitle, clientWidth);
    });
    step([&] {
        setTwLeft(sstProfile, 80);
        fitTwWidth(sstProfile, clientWidth - 240);
        const int tabHeight = clientHeight - kTabTop - 120 - twHeight(cmdNext);
        if (tabHeight > 0)
            fitTwHeight(sstProfile, tabHeight);
    });
    step([&] {
        const int buttonTop = twBottom(sstProfile) + 90;
        setTwTop(cmdNext, buttonTop);
        const int nextLeft = clientWidth - 120 - twWidth(cmdNext);
        setTwLeft(cmdNext, nextLeft > 0 ? nextLeft : twLeft(sstProfile));
        setTwTop(cmdBack, buttonTop);
        setTwLeft(cmdBack, twLeft(cmdNext) - 45 - twWidth(cmdBack));
        setTwTop(cmdSelectEngines, buttonTop);
    });
    step([&] {
        switch (sstProfile->tab()) {
        case 0:
            ResizeSiteInfoTab();
            break;
        case 1:
            ResizeContactTab();
            break;
        case 2:
            m_category->ResizeCategoryTab();
            break;
        case 3:
            m_engines->ResizeAutoEngineTab();
            break;
        case 4:
            m_engines->ResizeMenuEngineTab();
            break;
        case 5:
            ResizeSettingTab();
            break;
        default:
            break;
        }
    });
    m_bResizePending = false;
}

void frmProfile::ResizeSiteInfoTab() {
    try {
        const int tabHeight = twHeight(sstProfile);
        // The widths follow the tab control, less the page's scroll bar when the page has to scroll.
        const auto applyWidths = [this](int tabWidth) {
            fitTwWidth(fraTabSiteInfo, tabWidth - 100);
            fitTwWidth(fraSiteInfo, tabWidth - 240);
            fitTwWidth(txtSiteTitle, twWidth(fraSiteInfo) - 240);
            fitTwWidth(txtKeywords, twWidth(txtSiteTitle));
            fitTwWidth(txtDescription, twWidth(txtSiteTitle));
            const int fillLeft = twWidth(fraTabSiteInfo) - twWidth(cmdFillMetaTag) - 250;
            setTwLeft(cmdFillMetaTag, fillLeft > twRight(cboLanguage) ? fillLeft : twRight(cboLanguage));
            setTwLeft(fraURL, twLeft(fraSiteInfo));
            fitTwWidth(fraURL, twWidth(fraSiteInfo));
        };
        fitTwHeight(fraTabSiteInfo, tabHeight - 450);

        const int boxHeight = tabHeight < 5445 ? 450 : tabHeight < 6915 ? 600 : 900;
        fitTwHeight(txtKeywords, boxHeight);
        fitTwHeight(txtDescription, boxHeight);

        setTwTop(lblDescription, twBottom(txtKeywords) + 90);
        setTwTop(txtDescription, twBottom(lblDescription));
        setTwTop(lblWebType, twBottom(txtDescription) + 90);
        setTwTop(lblLanguage, twBottom(txtDescription) + 90);
        setTwTop(cboWebType, twBottom(lblWebType));
        setTwTop(cboLanguage, twBottom(lblLanguage));
        setTwTop(cmdFillMetaTag, twTop(cboLanguage));

        fitTwHeight(fraSiteInfo, twBottom(cboWebType) + 180);
        setTwTop(fraURL, twBottom(fraSiteInfo));
        // A window too low for the URL list's first rows gets a scrolling page instead of a list that
        // shows hardly a row.
        bool scrolls = false;
        if (m_urls) {
            // The list's width if the page has to scroll: its buttons may need more rows there.
            const int narrowest = twWidth(sstProfile) - 480 -
                                  pixelsToTwips(scrSiteInfo->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
            const int needed = twTop(fraURL) + m_urls->MinimumFrameHeight(narrowest) + 150;
            if (twHeight(fraTabSiteInfo) < needed) {
                setTwHeight(fraTabSiteInfo, needed);
                scrolls = true;
            }
        }
        fitTwHeight(fraURL, std::max(0, twHeight(fraTabSiteInfo) - twTop(fraURL) - 150));
        const int scrollBar = scrolls ? scrSiteInfo->style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 0;
        applyWidths(twWidth(sstProfile) - pixelsToTwips(scrollBar));
        // The page holds the frame as the tab would; only a page grown for the URL list scrolls.
        scrSiteInfo->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        if (QWidget* page = scrSiteInfo->widget())
            page->resize(fraTabSiteInfo->geometry().right() + 1 + twipsToPixels(50),
                         fraTabSiteInfo->geometry().bottom() + 1 + twipsToPixels(60));

        if (m_urls)
            m_urls->ResizeList(twWidth(txtSiteTitle));
    } catch (const std::exception& e) {
        WriteErrorLog("frmProfile_ResizeSiteInfoTab error: " + describe(e));
    }
}

void frmProfile::ResizeContactTab() {
    step([&] {
        setTwLeft(fraContactInfo, 120);
        fitTwWidth(fraContactInfo, twWidth(sstProfile) - 240);
        fitTwWidth(txtName, twWidth(fraContactInfo) - 90 - twLeft(txtName));
        for (QLineEdit* box : {txtEmail, txtCompany, txtAddress, txtCity})
            fitTwWidth(box, twWidth(txtName));
    });
}

void frmProfile::ResizeSettingTab() {
    step([&] {
        const int frameWidth = twWidth(sstProfile) - 240;
        for (QFrame* frame : {fraSendReport, fraRanking, fraPageCreater})
            fitTwWidth(frame, frameWidth);
        fitTwWidth(txtSendTo, twWidth(fraSendReport) - 150 - twLeft(txtSendTo));
        fitTwWidth(txtSubject, twWidth(txtSendTo));
        fitTwWidth(txtCC, twWidth(txtSendTo));
        fitTwWidth(txtLogoURL, twWidth(fraPageCreater) - 150 - twLeft(txtLogoURL));
    });
}

void frmProfile::MoveSpliter(int x) {
    setTwLeft(picSpliterViewer, x - 2 * twWidth(picSpliterViewer));
    picSpliterViewer->raise();
}

} // namespace vl
