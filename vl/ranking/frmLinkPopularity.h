#pragma once

#include "vl/ranking/clsLinkPopularity.h"
#include "vl/ranking/clsRankingEngine.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

class QProgressBar;
class QTimer;
class frmHTTP;

namespace platform::ui {
class ImageList;
class ListItem;
class ListView;
class StatusBar;
class Toolbar;
class ToolbarImages;
} // namespace platform::ui

namespace vl {

class LinkPopularityCheck;

// "Link Popularity": for each domain of the user's domain list, how many pages each link-popularity
// engine reports as linking to it. The user ticks domains and starts a check (an online test and one
// link query per engine, domain after domain), or verifies row by row that the ticked domains answer.
// Selection, online state and counts are kept in "LinkPopularity.dat" from one opening to the next and
// written when the window closes; "Report" writes them as "linkpopularity.html" from the template.
// A top-level window of its own; its close box is refused while a check or a verification runs.
class frmLinkPopularity : public QWidget {
    Q_OBJECT
public:
    explicit frmLinkPopularity(QWidget* parent = nullptr);
    ~frmLinkPopularity() override;

    const RankingEngineCollection& engines() const { return m_colRankingEngines; }
    const LinkPopularityCollection& domains() const { return m_colLinkPopularity; }
    bool isRunning() const { return m_bRunning; }
    LinkPopularityCheck* check() const { return m_check; }
    // The progress bar's maximum of the last check or verification.
    int progressMaximum() const;

    // Writes the report of the list as shown and opens it.
    void CreateLinkPopularityReport();
    // Without engine data the window does not open: it closes instead of showing.
    void setVisible(bool visible) override;

    platform::ui::Toolbar* tlbLinkPopularity;
    platform::ui::ListView* lvwLinkPopularity;
    platform::ui::StatusBar* stbStatus;
    QProgressBar* prgProgress;
    QTimer* tmrResume;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildControls();
    void Form_Load();
    void Form_Unload();
    QString message(const QString& key, const QString& english, const QStringList& values = {}) const;
    void setStatus(const QString& text);

    void LoadEngineData();
    void PopulataLinkPopularity();
    // The columns' shares of the list's width, each widened to what it shows.
    void fitColumns();
    void rowTicked(platform::ui::ListItem* item);
    void tlbLinkPopularity_ButtonClick(const QString& key);
    void showAll(bool all);
    void Start();
    void UpdateProgress();
    void EnableButtons();
    void StopCheck();
    void checkFinished();
    void VerifyURL();
    void m_frmVerifyURL_Completed(qint16 Index, qint32 Status, const QString& Data);
    void m_frmVerifyURL_Cancelled();
    // Marks the domain under verification with `icon`, on its row when the list shows it.
    void markVerified(const QString& icon);
    void endVerification();

    RankingEngineCollection m_colRankingEngines;
    LinkPopularityCollection m_colLinkPopularity;
    platform::ui::ImageList* ImageList2;
    platform::ui::ToolbarImages* ImageList1;
    bool m_bShowAll = true;
    bool m_bRunning = false;
    bool m_bVerifying = false;
    bool m_bStopVerify = false; // Stop during a verification ends it after the row in progress
    bool m_bUnloaded = false;
    // A verification works on the domains ticked when Verify was pressed, whatever the list shows later.
    struct VerifyTarget {
        QString domain; // the row's key
        int row;        // the row's position when Verify was pressed
    };
    QList<VerifyTarget> m_verifyTargets;
    int m_nNextIndex = 0;  // the position in m_verifyTargets of the domain being verified
    int m_nVerified = 0;   // targets that got their answer or their mark
    int m_nVerifyRows = 0; // rows listed when Verify was pressed: the progress bar's maximum
    // The icons the last verification gave, by domain (lower case), shown again when the list is refilled
    // until the next check or verification.
    QHash<QString, QString> m_verifyMarks;
    LinkPopularityCheck* m_check;
    frmHTTP* m_frmVerifyURL = nullptr;
};

} // namespace vl
