#pragma once

#include "vl/foundation/modCommonWindows.h"
#include "vl/projects/ProfileForm.h"
#include "vl/projects/clsProfile.h"
#include "vl/tools/PageFile.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>
#include <optional>

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QResizeEvent;
class QTimer;
class frmHTTP;

namespace platform::ui {
class TabStrip;
}
namespace platform::web {
class WebBrowser;
}

namespace vl {

class ProfileEditorHost;

// "Web Site Optimizer": a child window of the main window bound to the current web-site profile. The
// user picks or types an address (or a local HTML file) and a keyword phrase, presses Optimize and reads
// the report, the highlight page and the tips in the embedded browser. The judging, the report and the
// highlight page are the widget-free PageAnalysis and OptimizerReport; this window fetches the page,
// writes the two files and shows them.
class frmOptimizer : public QWidget, public ProfileForm {
    Q_OBJECT
public:
    // The browser becomes the window's; without one the window makes one on the web engine.
    explicit frmOptimizer(platform::web::WebBrowser* browser = nullptr, QWidget* parent = nullptr);
    ~frmOptimizer() override;

    // ProfileForm
    QWidget* form() override { return this; }
    std::shared_ptr<clsProfile> Profile() const override { return m_oProfile; }
    void setProfile(std::shared_ptr<clsProfile> profile) override { m_oProfile = std::move(profile); }
    void Prepare() override;
    // Captions the window with the profile's name of now.
    void ProfileRenamed() override;
    void MoveSpliter(int x) override;

    // The click on Optimize (the run starts from the timer's first tick).
    void cmdOptimize_Click();
    QString reportFile() const { return m_sReportFile; }
    QString hilightFile() const { return m_sHilightFile; }
    bool optimizing() const { return m_bOptimizing; }

    // ---- Controls ----
    QLabel* imgCorner;
    QLabel* imgTitleBar;
    QLabel* lblFormTitle;
    QLabel* lblURL;
    QComboBox* cboURL;
    QPushButton* cmdFileLocation;
    QPushButton* cmdOptimize;
    QLabel* lblKeywords;
    QComboBox* cboKeywords;
    QLabel* imgBack;
    QLabel* imgForward;
    platform::ui::TabStrip* tbsOptimizer;
    platform::web::WebBrowser* wbsOptimizer;
    QLabel* imgHelp;
    QPushButton* cmdHelp;
    QFrame* picSpliterViewer;
    QTimer* tmrResume;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void Form_Load();
    void Form_Unload();
    void Optimize();
    // What a run was asked for, taken when Optimize is pressed: the reply is judged and saved for this,
    // whatever the window shows when it comes.
    struct Request {
        QString urlBox;
        QString keyword;
        QString project;
        QString webSite;
        qint64 renames = 0; // the renames made before it was asked for (ItemRenameCount)
    };
    Request currentRequest() const;
    // The request's profile as it is now: renamed meanwhile, it follows the rename. False when the project
    // list no longer holds it (deleted meanwhile).
    static bool followProfile(Request& request);
    bool requestShown(const Request& request) const;
    // Forgets a report of a profile other than the one now set, and leaves the browser blank if it shows it.
    void forgetOtherReport();
    void OptimizePage(const Request& request, const QString& page);
    // The page with the request's keywords marked; nothing after a failure, which is logged.
    std::optional<QString> HighlightPage(const Request& request, const QString& page);
    void EndOptimize();
    void m_frmHttp_Completed(qint16 index, qint32 status, const QString& data);
    // The fetch's outcome for `request`, handled once the pool's callback has returned.
    void fetchCompleted(const Request& request, qint32 status, const QString& data);
    // A box about the run for `request`: under the window's title while its profile is shown, under that
    // profile's own window title when the user has gone to another.
    void showRunMessage(const Request& request, const QString& prompt);
    void tbsOptimizer_Click();
    void cmdFileLocation_Click();
    void cmdHelp_Click();
    void setPageScripts(bool enabled);
    void showFile(const QString& path);
    void releaseHttp();

    QString message(const QString& key, const QString& english, const QStringList& values = {}) const;
    void showMessage(const QString& prompt) const;
    ProfileEditorHost* host() const;
    void progress(int value) const;

    std::shared_ptr<clsProfile> m_oProfile;
    QPointer<frmHTTP> m_frmHttp;
    QStringList m_asColor;
    QString m_sReportFile;
    QString m_sHilightFile;
    Request m_request;                                // of the run in progress
    Request m_reportRequest;                          // of the report shown (m_sReportFile)
    PageCharset m_pageCharset = PageCharset::Western; // of the page being optimized
    bool m_bOptimizing = false;
    bool m_bReplyPending = false; // the fetch has ended; its outcome is handled next
    QString m_sFormTitle;
    bool m_bCanGoBack = false;
    bool m_bCanGoForward = false;
    int m_splitLeft = 0;
    CommonDialog CommonDialog1;
};

} // namespace vl
