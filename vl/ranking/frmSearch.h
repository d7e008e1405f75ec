#pragma once

#include "vl/projects/ProfileForm.h"
#include "vl/projects/clsProfile.h"
#include "vl/ranking/clsRankingEngine.h"
#include "vl/ranking/frmToolTitleBar.h"

#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QResizeEvent;

namespace platform::ui {
class Toolbar;
}
namespace platform::web {
class WebBrowser;
}

namespace vl {

class ProfileEditorHost;

// "Web Search": a child window of the main window bound to the current web-site profile. The user picks
// an engine of the ranking engine file and a search type, types a keyword or picks one of the profile's
// URLs, and the engine's result page opens in the embedded browser. The query itself is WebSearch.h's.
class frmSearch : public QWidget, public ProfileForm {
    Q_OBJECT
public:
    // The browser becomes the window's; without one the window makes one on the web engine.
    explicit frmSearch(platform::web::WebBrowser* browser = nullptr, QWidget* parent = nullptr);
    ~frmSearch() override;

    // ProfileForm
    QWidget* form() override { return this; }
    std::shared_ptr<clsProfile> Profile() const override { return m_oProfile; }
    void setProfile(std::shared_ptr<clsProfile> profile) override { m_oProfile = std::move(profile); }
    void Prepare() override;
    void MoveSpliter(int x) override;
    void ReloadEngineData() override { loadEngineData(); }

    // Reads "ovreng4.dat" again; true when it was read to its end.
    bool loadEngineData();
    const RankingEngineCollection& engines() const { return m_colRankingEngines; }

    void cmdSearch_Click();
    void cboSearchType_Click();

    // ---- Controls ----
    QLabel* imgCorner;
    QLabel* imgTitleBar;
    QLabel* lblFormTitle;
    QLabel* lblEngine;
    QComboBox* cboEngine;
    QLabel* lblSearchType;
    QComboBox* cboSearchType;
    QLabel* lblKeywords;
    QComboBox* cboKeywords;
    QComboBox* cboURL;
    QPushButton* cmdSearch;
    QFrame* fraSearch;
    platform::ui::Toolbar* tlbManu;
    platform::web::WebBrowser* wbsSearch;
    QLabel* imgHelp;
    QPushButton* cmdHelp;
    QFrame* picSpliterViewer;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void Form_Load();
    void tlbManu_ButtonClick(const QString& key);
    void cmdHelp_Click();
    void wbsSearch_BeforeNavigate2(const QString& url);
    void wbsSearch_ProgressChange(int progress, int progressMax);
    void wbsSearch_DownloadComplete();

    QString message(const QString& key, const QString& english) const;
    void showMessage(const QString& prompt) const;
    void showCorruptEngineFile() const;
    ProfileEditorHost* host() const;

    std::shared_ptr<clsProfile> m_oProfile;
    ToolTitleBar m_titleBar;
    RankingEngineCollection m_colRankingEngines;
    bool m_bCanGoBack = false;
    bool m_bCanGoForward = false;
    int m_progressMax = 0;
    int m_splitLeft = 0;
};

} // namespace vl
