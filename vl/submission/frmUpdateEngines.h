#pragma once

#include "vl/foundation/clsLanguage.h"

#include <QDialog>
#include <QString>

#include <array>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace platform {
class HttpControl;
class SaveFile;
} // namespace platform

namespace vl {

// "Update Engine Data": downloads the six engine data files one after another from the engine data
// server and puts them where the program reads them.
//
// Interactive: shown with exec(); Start fetches, Cancel stops, Close closes. Unattended: made without
// being shown, AutoUpdate() starts at once; after a complete update the preference LastUpdate gets
// today's date, and a second after the end (success or failure) the dialog deletes itself.
//
// Each downloaded file is first written to a temporary file beside its target; only when all six
// are in are they renamed into place, so a failed or cancelled update leaves the old data whole.
class frmUpdateEngines : public QDialog {
    Q_OBJECT

public:
    static constexpr int kFileCount = 6;
    // The files in download order, with whether each lies in the program folder (else the Windows folder).
    struct EngineFile {
        const char* name;
        bool inProgramFolder;
    };
    static const std::array<EngineFile, kFileCount> kEngineFiles;

    // Registry values under the preferences key; the defaults apply when they are missing.
    static constexpr const char* kServerValueName = "EngineDataServer";
    static constexpr const char* kDefaultServer = "https://www.korrindale.example";
    static constexpr const char* kSupportEmailValueName = "SupportEmail";
    static constexpr const char* kDefaultSupportEmail = "support@korrindale.example";

    explicit frmUpdateEngines(QWidget* parent = nullptr);
    ~frmUpdateEngines() override;

    // Unattended mode: starts the download at once.
    Q_INVOKABLE void AutoUpdate();

    // The intro text; callers may replace it before showing the dialog.
    QLabel* lblTitle() const { return m_lblTitle; }

    // The full path where file `index` of kEngineFiles is saved.
    static QString EngineFilePath(int index);
    // The engine data server's base address, without a trailing "/".
    static QString ServerAddress();

    // Byte progress of the current file (the HTTP control's progress notice).
    void Http1_Progress(qint64 done, qint64 total);
    void Http1_Error(qint32 number, const QString& text);

    int state() const { return m_iState; }

protected:
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void cmdUpdateEngine_Click(int index);
    void StartDownloadFile();
    void GetFile();
    bool saveEngineData(const QString& sData);
    bool commitEngineData();
    void discardEngineData();
    // Shows the failure text, followed by why the update failed when that is known.
    void setErrorMsg();
    // The download stopped by the user's Cancel: said as such, in black, never as a failure.
    void setCancelled();
    // Ends a failed update; `reason` says what went wrong, for the user and the window's text.
    void failed(const QString& reason);
    void retireHttp();
    void Http1_StateChanged(int state);
    void tmrAutoUnload_Timer();
    void setProgressLink(bool hover);
    // The window's texts in the chosen language.
    const LanguageSection res{QStringLiteral("frmUpdateEngines")};

    QLabel* m_lblTitle;
    QLabel* m_lblProgress;
    QProgressBar* m_ProgressBar1;
    std::array<QPushButton*, 2> m_cmdUpdateEngine{};
    platform::HttpControl* m_Http1;
    QTimer* m_tmrAutoUnload;

    qint16 m_iState = 0;
    bool m_bAutoUpdate = false;
    QString m_sData;
    QString m_sHttpError; // the transfer failure of the current request, for the error log
    QString m_sFailure;   // why the last update failed, as the window says it
    int m_iHttpState = 0;
    // The downloaded files, written but not yet renamed into place.
    std::array<std::unique_ptr<platform::SaveFile>, kFileCount> m_staged;
};

} // namespace vl
