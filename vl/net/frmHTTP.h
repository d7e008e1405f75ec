#pragma once

#include <QObject>
#include <QString>
#include <QtGlobal>

#include <memory>
#include <vector>

class QTimer;

namespace platform {
class HttpControl;
}

// The main program's pool of parallel HTTP requests: slots 1 to Connections, each with an HTTP
// control and a time-out timer of its own. Connect starts one request on a slot; the end of every
// request arrives once through Completed, with the HTTP status and the body, or one of the pool's
// own codes (see the constants). The pool never retries, queues or follows a request.
//
// A reply body is bounded by the HTTP control's cap (16 MB): a longer one ends as kTooLarge, and the
// connection is dropped as soon as the cap is passed. A request that times out is reported as a time-out
// even when part of its body had arrived.
//
// Completed for a slot is raised only once its control is idle again, so a handler may start the
// next request on the same slot at once; the data is the slot's result, which that start clears.
class frmHTTP : public QObject {
    Q_OBJECT
public:
    // The pool's own status codes.
    static constexpr qint32 kConnectError = 10000; // "Connect Error: <number> - <description>"
    static constexpr qint32 kTimeOut = 20000;      // "Time out"
    static constexpr qint32 kCancelEmpty = 60000;  // "Connection Error(Cancel) - <URL>"
    static constexpr qint32 kTimeOutEmpty = 60010; // "Connection Error(Timeout) - <URL>"
    static constexpr qint32 kDataEmpty = 60020;    // "Connection Error(Data Empty) - <URL>"
    static constexpr qint32 kTooLarge = 60030;     // "Connection Error(Too Large) - <URL>"
    // The error number of a load with Connections of 0 or less (hexadecimal 800403E8).
    static constexpr int kInvalidConnections = -2147220504;

    // The slot states.
    enum SlotState : qint32 { Idle = 0, Busy = 1, TimedOut = 2, Cancelling = 3, Done = 4 };

    // Connections from the program-wide preference, LogError on; not loaded yet.
    explicit frmHTTP(QObject* parent = nullptr);
    ~frmHTTP() override;

    qint16 Connections() const { return m_Connections; }
    // Only before the pool loads; a loaded pool grows through ResetForm alone (RuntimeError otherwise).
    void setConnections(qint16 count);
    // Whether the controls' error events are written to "error.log".
    bool LogError() const { return m_LogError; }
    void setLogError(bool on) { m_LogError = on; }

    // Makes the slots (Connect and Disconnect load a pool implicitly). Throws platform::RuntimeError
    // kInvalidConnections, source "frmHttp.Form_load", when Connections is 0 or less. Nothing when loaded.
    void Load();
    bool isLoaded() const { return m_loaded; }

    // Grows the pool to `count` slots; a count not above Connections does nothing.
    void ResetForm(qint16 count);

    // Starts one request on slot `index` (1 to Connections); a method equal to "POST" in any case
    // posts `postData`, any other gets. The outcome always arrives through Completed, a failure to
    // start before Connect returns. On a busy slot the new request is dropped and the old one is
    // aborted. Throws platform::RuntimeError for an index outside the slots, or when loading fails.
    void Connect(qint16 index, const QString& URL, const QString& method, const QString& postData = {});

    // Cancels every busy slot; their Completed arrive from the event loop after this returns, and
    // Cancelled follows once every cancelled control has stopped, checked every 800 ms.
    void Disconnect();

    // Asks the pool to close. With no busy slot it unloads at once and gives true. Otherwise it
    // refuses (false), cancels the busy slots, and unloads itself when they have stopped, raising
    // Unloaded instead of Cancelled. An owner that lets go of a busy pool keeps the object alive until
    // Unloaded (for example by connecting it to deleteLater).
    bool Unload();

    // The time-out that Connect gives a request, in milliseconds, from the program-wide preference
    // TimeOut in seconds: one that is empty, not a number, or not above 0 is first set to "60"; more
    // than 62,000 ms becomes 60,000.
    static int TimeOutInterval();

    // Why a request that Completed with `status` and `data` brought no page, in words for the user: the
    // HTTP status, the pool's own code, or the connection's failure. Empty for a 200 with a body.
    static QString FailureText(qint32 status, const QString& data);

    // The state of slot `index` (Idle .. Done); -1 outside the slots or when not loaded.
    qint32 SlotState(qint16 index) const;

signals:
    void Completed(qint16 index, qint32 status, const QString& data);
    void Cancelled();
    void Unloaded();

private:
    struct Slot {
        QString URL;
        QString method;
        QString result;
        QString postData;
        qint32 state = Idle;
        // The control's failure during the current request (number 0: none).
        qint32 errorNumber = 0;
        QString errorText;
        platform::HttpControl* control = nullptr;
        QTimer* timer = nullptr;
    };

    void addSlot();
    Slot& slot(int index) { return *m_slots[static_cast<size_t>(index - 1)]; }
    void failStart(int index, int number, const QString& description);
    void onControlState(int index);
    void onControlError(int index, qint32 number, const QString& text);
    void onSlotTimer(int index);
    void onCancelTimer();
    void unloadNow(bool announce);

    qint16 m_Connections;
    bool m_LogError = true;
    bool m_closePending = false;
    bool m_loaded = false;
    std::vector<std::unique_ptr<Slot>> m_slots;
    QTimer* m_cancelTimer;
};

// Lets go of a pool that `owner` used: its signals no longer reach `owner`; an idle pool is deleted at
// once, a busy one (taken from any parent, so it outlives its owner) unloads itself once its requests
// have stopped and is deleted then.
void ReleasePool(frmHTTP* pool, QObject* owner);
