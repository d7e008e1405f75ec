#pragma once

#include "vl/projects/ProfileForm.h"
#include "vl/ranking/clsRanking.h"
#include "vl/ranking/clsRankingEngine.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QTimer;

namespace platform::ui {
class ListItem;
class ListView;
} // namespace platform::ui

namespace vl {

class ProfileEditorHost;
class RankingReportMail;

// "Web Ranking": where the current profile's site stands in the results of chosen search engines for
// one keyword. The user picks or types a keyword, ticks engines and presses Start; a clsRanking runs the
// check and the window shows per engine the result count, the current and last positions and the status.
// The selection is kept per profile in "Profile.dat", the results per keyword in ".wrk" files
// (RankingResults.h), and after every completed check the HTML report is written and, when the profile
// asks for it, mailed (RankingReport.h). A child of the main window, whose progress bar and status text
// it drives while a check runs.
class frmZevIdidide : public QWidget, public ProfileForm {
    Q_OBJECT
public:
    explicit frmZevIdidide(QWidget* parent = nullptr);
    ~frmZevIdidide() override;

    // ---- ProfileForm ----
    QWidget* form() override { return this; }
    std::shared_ptr<clsProfile> Profile() const override { return m_Profile; }
    // Stops a running check, saves the engine selection of the profile held so far, then holds `profile`.
    void setProfile(std::shared_ptr<clsProfile> profile) override;
    void Prepare() override;
    // Captions the window with the profile's name of now.
    void ProfileRenamed() override;
    void MoveSpliter(int x) override;
    // After an engine data update. A running check finishes on the old records first.
    void ReloadEngineData() override;

    // Reads the engine data file into the window's collection; the selection and results of engines
    // that are still there are kept. False when the file could not be read to its end.
    bool LoadRankingEngine();

    const RankingEngineCollection& engines() const { return m_colRankingEngines; }
    QString Keyword() const { return m_sKeyword; }
    bool isRunning() const { return m_bRunning; }
    // The check of the last start, or null.
    clsRanking* ranking() const { return m_oRanking; }
    // The report mail sender, made with the window.
    RankingReportMail* reportMail() const { return m_mail; }

    // ---- Controls ----
    QLabel* imgCorner;
    QLabel* imgTitleBar;
    QLabel* lblFormTitle;
    QLabel* imgHelp;
    QLabel* lblKeywords;
    QComboBox* cboKeywords;
    QLabel* lblURLs;
    platform::ui::ListView* lvwURLs;
    platform::ui::ListView* lvwRanking;
    QCheckBox* chkShowAll;
    QCheckBox* chkSelectAll;
    QPushButton* cmdStart;
    QPushButton* cmdReport;
    QPushButton* cmdHelp;
    QTimer* tmrResume;
    QFrame* picSpliterViewer;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void connectHandlers();
    void Form_Load();
    void InitRankingList();
    void SizeRankingColumns();
    void resizeControl();
    QString message(const QString& key, const QString& english) const;
    ProfileEditorHost* host() const;
    void setStatus(const QString& text) const;

    void LoadKeywords();
    void LoadURLs();
    void KeywordChanged();
    void keywordTyped();
    void ShowRankingResult();
    void rowTicked(platform::ui::ListItem* item);
    bool SelectedEngines();

    void cmdStart_Click();
    void cmdReport_Click();
    void cmdHelp_Click();
    void chkShowAll_Click();
    void chkSelectAll_Click();
    void tmrResume_Timer();
    void StartRanking();
    void UpdateUI();
    void Disconnect();
    // Ends a running check at once (closing, another profile): no further request starts.
    void stopCheck();

    void m_oRanking_Progress();
    void m_oRanking_Completed();
    void m_oRanking_Cancelled();
    void reportMailFinished(bool sent, const QString& error);
    // The status text of a mail's outcome.
    std::function<QString(bool sent, const QString& error)> mailOutcomeText() const;

    // The keyword's results (its ".wrk" file) and the report made from them.
    void LoadRankingResult();
    void SaveRankingResult();
    void CreateHTMLReport();

    QString m_sTitle;
    RankingEngineCollection m_colRankingEngines;
    std::shared_ptr<clsProfile> m_Profile;
    QString m_sKeyword;
    bool m_bShowAll = true;
    bool m_bRunning = false;
    bool m_bPreparing = false;
    bool m_bReloadPending = false;
    int m_progressValue = 0;
    int m_progressMax = 0;
    RankingReportMail* m_mail;
    QPointer<clsRanking> m_oRanking;
};

} // namespace vl
