#pragma once

#include "vl/tools/modKeywordBuilder.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>

class QComboBox;
class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class frmHTTP;

namespace platform::ui {
class ListView;
class StatusBar;
} // namespace platform::ui

namespace vl {

// "Keyword Builder": a modal dialog that turns a master keyword into a list of related keywords, from
// the suggestion service or from the keywords meta tags of an engine's result pages. The shown list is
// kept per engine and keyword under "KeywordBuilder"; chosen rows move into the keyword library.
class frmKeywordBuilder : public QDialog {
    Q_OBJECT
public:
    explicit frmKeywordBuilder(QWidget* parent = nullptr);
    ~frmKeywordBuilder() override;

    // The master keyword handed over by the keyword library; it is chosen in the keyword box.
    void setSelectedKeyword(const QString& keyword);
    QString SelectedKeyword() const { return m_sSelectedKeyword; }

    bool isRunning() const { return m_bRunning; }
    bool listChanged() const { return m_bListChanged; }

    // ---- The window's operations; its controls call them ----
    void cmdGet_Click();
    void ConnectSearchEngine();
    void StopSearch();
    void KeywordChanged();
    void cboEngine_Click();
    void AddToLibrary();

    // ---- Controls ----
    QLabel* lblKeywordBuilder;
    QFrame* Frame1;
    QLabel* lblTitle;
    QLabel* lblKeyword;
    QComboBox* cboKeyword;
    QLabel* lblEngine;
    QComboBox* cboEngine;
    QPushButton* cmdGet;
    QLabel* lblRelaventKeywords;
    QFrame* Frame2;
    platform::ui::ListView* lvwKeywords;
    QPushButton* cmdAddToList;
    QPushButton* cmdClose;
    QPushButton* cmdHelp;
    platform::ui::StatusBar* stbStatus;
    QProgressBar* pbrSearch;
    QTimer* tmrResume;
    QTimer* tmrSearchMetaTag;

public slots:
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QString engineFile() const;
    QString listFilePath(const QString& engine, const QString& keyword) const;
    void PopulateKeyword();
    void LoadRelaventKeywordsFile();
    void SaveListView();
    void UpdateControls();
    void EndRun();
    // Replaces the list's rows.
    void ShowRows(const modKeywordBuilder::KeywordRows& rows);
    void GetMetaTagKeywords();
    void StepProgress();
    void ReleasePools();
    void m_frmSearchEngine_Completed(qint16 slot, qint32 status, const QString& page);
    void m_frmMetatag_Completed(qint16 slot, qint32 status, const QString& page);
    void Cancelled();
    QString message(const QString& key, const QString& english, const QStringList& values = {}) const;

    QPointer<frmHTTP> m_frmSearchEngine;
    QPointer<frmHTTP> m_frmMetatag;
    bool m_bRunning = false;
    bool m_bStop = false;
    bool m_bUnloaded = false;
    QStringList m_colLinks;
    QStringList m_asPageKeywords;
    int m_iDone = 0;
    int m_iNextLink = 0;
    QString m_sEngine;
    QString m_sKeyword;
    bool m_bListChanged = false;
    modKeywordBuilder::EngineMarkers m_markers;
    QString m_sSelectedKeyword;
};

} // namespace vl
