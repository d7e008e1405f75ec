#pragma once

#include "vl/foundation/clsEngines.h"
#include "vl/projects/clsURL.h"
#include "vl/submission/SubmitRequests.h"
#include "vl/submission/clsSubmitData.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <memory>
#include <optional>
#include <vector>

class frmHTTP;

namespace vl {

class clsProfile;

// One submission run: the URLs of one profile submitted to the profile's automatic engines through a
// pool of parallel HTTP connections of its own. It judges nothing; every outcome and every skip goes
// out as a signal, and the driver turns them into results.
//
// The driver sets Profile, URLs and SubmitFailEngineOnly and calls Initialise once. On SubmitNextURL
// it calls NextURL, on SubmitNextEngine(Index) it calls SubmitNextEngineOn(Index) once; both from the
// message loop after the handler has returned (a queued call or a one-shot timer), never inside it.
// Disconnect stops the run: nothing is started afterwards, the running requests end (EngineCompleted,
// as a rule 60000), then Cancelled, after which the run raises nothing more.
class clsSubmit : public QObject {
    Q_OBJECT
public:
    // The run's own skip codes and end codes.
    static constexpr qint32 kSkipLastSuccess = 30000;    // "Skip"
    static constexpr qint32 kSkipResubmitPeriod = 40000; // "In resubmit period limit"
    static constexpr qint32 kSkipByParent = 50000;       // "Skip submit by <parent>"
    static constexpr qint32 kSkipNoParent = 50001;       // "Error: support engine not found"
    static constexpr qint32 kAllDone = 1000;
    static constexpr qint32 kInitialiseFailed = 1001;
    static constexpr qint32 kSendFailed = 1002;
    static constexpr qint32 kNextURLFailed = 1003;

    explicit clsSubmit(QObject* parent = nullptr);
    ~clsSubmit() override;

    // The profile with its settings, URL records and automatic engine list loaded; shared with the driver.
    void setProfile(std::shared_ptr<clsProfile> profile) { m_oProfile = std::move(profile); }
    // The URL texts to submit, in order; each should be a URL of the profile.
    const std::optional<QStringList>& URLs() const { return m_colURLs; }
    void setURLs(std::optional<QStringList> urls) { m_colURLs = std::move(urls); }
    // True: a URL goes only to engines whose stored result for it is no success.
    void setSubmitFailEngineOnly(bool on) { m_bSubmitFailEngineOnly = on; }
    // One result per automatic engine; the driver writes each engine's Result on EngineCompleted.
    SubmitResultCollection& SubmitResult() { return m_colSubmitResult; }
    void setSubmitResult(SubmitResultCollection results) { m_colSubmitResult = std::move(results); }

    void NextURL();
    void Initialise();
    // The record of that name in colEngines; nullptr when there is none.
    static const clsEngines* GetEngineObject(const QString& name);
    void Disconnect();
    // Unloads and lets go of the pool; a busy pool finishes its cancelled requests on its own.
    void CloseHTTPForm();
    // Sends the next queued request on slot `Index`. (The method of the SubmitNextEngine event; a C++
    // class cannot hold a signal and a method of the same name and arguments.)
    void SubmitNextEngineOn(qint16 Index);

signals:
    void Completed(qint32 ErrorCode);
    void Cancelled();
    void EngineConnect(const QString& URL, const QString& EngineName);
    void EngineCompleted(const QString& URL, const QString& EngineName, qint32 StatusCode,
                         const QString& ErrDescription);
    void StartNewURL(const QString& sURL);
    void URLCompleted(const QString& sURL);
    void SubmitNextURL();
    void SubmitNextEngine(qint16 Index);
    void Progress();

private:
    frmHTTP& pool();
    bool HasMoreURLs() const;
    void skip(const QString& engine, qint32 code, const QString& text);
    void SendQueue();
    void onHttpCompleted(qint16 index, qint32 status, const QString& data);
    void onHttpCancelled();

    frmHTTP* m_frmHttp = nullptr;
    int m_iNextItem = 0;
    std::vector<clsSubmitData> m_colSubmitData;
    SubmitResultCollection m_colSubmitResult;
    SubmitRequests m_requests; // the query table and the encoded fields
    std::optional<QStringList> m_colURLs;
    clsURL m_oURL;
    bool m_bStop = false;
    bool m_bCancelled = false; // Cancelled went out: the owner hears nothing more
    std::vector<int> m_iSlotItem;
    int m_iCompleted = 0;
    std::shared_ptr<clsProfile> m_oProfile;
    QString m_sURL;
    int m_iURLIndex = 0;
    bool m_bSubmitFailEngineOnly = false;
};

} // namespace vl
