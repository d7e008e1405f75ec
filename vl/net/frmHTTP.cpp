#include "vl/net/frmHTTP.h"

#include "platform/Conversion.h"
#include "platform/HttpControl.h"
#include "platform/RuntimeError.h"
#include "vl/foundation/clsPreference.h"
#include "vl/foundation/modHTMLParse.h"
#include "vl/foundation/modLog.h"

#include <QTimer>

#include <cmath>

using platform::HttpControl;
using platform::RuntimeError;

namespace {

constexpr int kCancelInterval = 800;
constexpr int kDefaultTimeOutMs = 60000;
constexpr double kLongestTimeOutMs = 62000;

// What the pool takes from the program-wide preferences.
struct PoolPreference {
    qint16 connections = 0;
    qint16 accessType = 0;
    QString proxy;
    QString port;
    QString userName;
    QString password;
    QString agent;
};

PoolPreference readPreference() {
    const clsPreference& p = g_oPreference();
    return {p.Connections(), p.AccessType(), p.Proxy(), p.Port(), p.HTTPUserName(), p.HTTPPassword(), p.HTTPAgent()};
}

} // namespace

int frmHTTP::TimeOutInterval() {
    const QString text = g_oPreference().TimeOut();
    double ms = 0;
    bool usable = platform::IsNumeric(text);
    if (usable) {
        try {
            ms = std::nearbyint(platform::CDbl(text) * 1000.0); // halves to even, as the run time rounds
        } catch (const RuntimeError&) {
            return kDefaultTimeOutMs; // beyond a double: far above the longest time-out anyway
        }
        // A time-out of 0 or below would never fire, so it counts as no number at all.
        usable = ms >= 1;
    }
    if (!usable) {
        g_oPreference().setTimeOut(QStringLiteral("60"));
        return kDefaultTimeOutMs;
    }
    return ms > kLongestTimeOutMs ? kDefaultTimeOutMs : static_cast<int>(ms);
}

namespace {

// Submission URLs carry a profile's e-mail address and password in the query (and a URL may carry
// credentials before the host): the log shows neither.
QString RedactURL(const QString& url) {
    QString shown = url;
    const qsizetype query = shown.indexOf('?');
    if (query >= 0)
        shown = shown.left(query + 1) + QStringLiteral("(redacted)");
    const qsizetype scheme = shown.indexOf(QLatin1String("://"));
    if (scheme >= 0) {
        const qsizetype hostStart = scheme + 3;
        qsizetype hostEnd = shown.size();
        for (const QChar end : {QChar('/'), QChar('?'), QChar('#')}) {
            const qsizetype at = shown.indexOf(end, hostStart);
            if (at >= 0 && at < hostEnd)
                hostEnd = at;
        }
        const qsizetype at = shown.lastIndexOf('@', hostEnd - 1);
        if (at >= hostStart)
            shown.replace(hostStart, at - hostStart, QStringLiteral("(redacted)"));
    }
    return shown;
}

QString errorText(qint32 number, const QString& description) {
    return QString::number(number) + QStringLiteral(" - ") + description;
}

} // namespace

frmHTTP::frmHTTP(QObject* parent)
    : QObject(parent), m_Connections(readPreference().connections), m_cancelTimer(new QTimer(this)) {
    m_cancelTimer->setInterval(kCancelInterval);
    connect(m_cancelTimer, &QTimer::timeout, this, &frmHTTP::onCancelTimer);
}

frmHTTP::~frmHTTP() {
    unloadNow(false);
}

void frmHTTP::setConnections(qint16 count) {
    if (m_loaded && count != m_Connections)
        throw RuntimeError(platform::errors::InvalidProcedureCall,
                           QStringLiteral("frmHTTP: Connections cannot change once the pool is loaded"),
                           QStringLiteral("frmHTTP.Connections"));
    m_Connections = count;
}

void frmHTTP::Load() {
    if (m_loaded)
        return;
    if (m_Connections <= 0)
        throw RuntimeError(kInvalidConnections, QStringLiteral("frmHttp.Form_load: Invalid Connection Value"),
                           QStringLiteral("frmHttp.Form_load"));
    m_slots.clear();
    for (int i = 0; i < m_Connections; ++i)
        addSlot();
    m_closePending = false;
    m_loaded = true;
}

void frmHTTP::addSlot() {
    const PoolPreference pref = readPreference();
    auto s = std::make_unique<Slot>();
    const int index = static_cast<int>(m_slots.size()) + 1;
    s->control = new HttpControl();
    s->control->setUserAgent(pref.agent);
    s->timer = new QTimer();
    if (pref.accessType == 2 && !pref.proxy.isEmpty()) {
        s->control->setProxy(pref.proxy.trimmed() + QLatin1Char(':') + pref.port.trimmed());
        if (!pref.password.isEmpty() && !pref.userName.isEmpty()) {
            s->control->setProxyPassword(pref.password);
            s->control->setProxyUserName(pref.userName);
        }
    }
    connect(s->control, &HttpControl::stateChanged, this, [this, index] { onControlState(index); });
    connect(s->control, &HttpControl::error, this,
            [this, index](qint32 number, const QString& text) { onControlError(index, number, text); });
    connect(s->timer, &QTimer::timeout, this, [this, index] { onSlotTimer(index); });
    m_slots.push_back(std::move(s));
}

void frmHTTP::ResetForm(qint16 count) {
    if (count <= m_Connections)
        return;
    if (m_loaded) {
        while (static_cast<int>(m_slots.size()) < count)
            addSlot();
    }
    m_Connections = count;
}

qint32 frmHTTP::SlotState(qint16 index) const {
    if (!m_loaded || index < 1 || index > static_cast<int>(m_slots.size()))
        return -1;
    return m_slots[static_cast<size_t>(index - 1)]->state;
}

void frmHTTP::Connect(qint16 index, const QString& URL, const QString& method, const QString& postData) {
    Load();
    if (index < 1 || index > static_cast<int>(m_slots.size()))
        throw RuntimeError::subscriptOutOfRange(QStringLiteral("frmHTTP.Connect"));
    Slot& s = slot(index);
    const QString url = vl::AddHTTPToURL(URL);

    if (s.control->state() != HttpControl::Idle) {
        // The new request is dropped: the caller hears of this slot through the old request's end.
        s.timer->start();
        s.state = TimedOut;
        s.control->abort();
        return;
    }
    s.result.clear();
    s.postData.clear();
    s.errorNumber = 0;
    s.errorText.clear();
    s.state = Idle;
    s.URL = url;
    s.method = method;
    s.postData = postData;
    s.timer->setInterval(TimeOutInterval());

    try {
        s.control->setUrl(s.URL);
        s.timer->start();
        s.state = Busy;
        if (method.compare(QLatin1String("POST"), Qt::CaseInsensitive) == 0)
            s.control->post(s.postData);
        else
            s.control->get();
    } catch (const RuntimeError& e) {
        failStart(index, e.number(), e.description());
    }
}

QString frmHTTP::FailureText(qint32 status, const QString& data) {
    switch (status) {
    case kConnectError: {
        // "Connect Error: <number> - <description>": the description is what the user can act on.
        const qsizetype dash = data.indexOf(QStringLiteral(" - "));
        return QStringLiteral("the connection failed: ") + (dash < 0 ? data : data.mid(dash + 3));
    }
    case kTimeOut:
    case kTimeOutEmpty:
        return QStringLiteral("the web server did not answer in time");
    case kCancelEmpty:
        return QStringLiteral("the request was cancelled");
    case kDataEmpty:
        return QStringLiteral("the web server sent an empty page");
    case kTooLarge:
        return QStringLiteral("the page is larger than %1 MB, more than is read")
            .arg(platform::HttpControl::kDefaultMaxBodySize / (1024 * 1024));
    default:
        if (status == 200)
            return data.isEmpty() ? QStringLiteral("the web server sent an empty page") : QString();
        return QStringLiteral("the web server answered with HTTP status %1").arg(status);
    }
}

void frmHTTP::failStart(int index, int number, const QString& description) {
    Slot& s = slot(index);
    vl::WriteErrorLog(QStringLiteral("frmHTTP_Connect_Error: ") + errorText(number, description) +
                      QStringLiteral("\r\nURL: ") + RedactURL(s.URL));
    // The request never started, so its timer must not report it a second time.
    if (s.state == Busy) {
        s.timer->stop();
        s.state = Done;
    }
    emit Completed(static_cast<qint16>(index), kConnectError,
                   QStringLiteral("Connect Error: ") + errorText(number, description));
}

void frmHTTP::onControlState(int index) {
    Slot& s = slot(index);
    if (s.control->state() != HttpControl::Idle)
        return;
    s.timer->stop();
    s.result = s.control->result();
    qint32 emptyStatus;
    QString emptyText;
    switch (s.state) {
    case Busy:
        s.state = Done;
        emptyStatus = kDataEmpty;
        emptyText = QStringLiteral("Connection Error(Data Empty) - ");
        break;
    case TimedOut:
        s.state = Done;
        emptyStatus = kTimeOutEmpty;
        emptyText = QStringLiteral("Connection Error(Timeout) - ");
        break;
    case Cancelling:
        emptyStatus = kCancelEmpty;
        emptyText = QStringLiteral("Connection Error(Cancel) - ");
        break;
    default:
        return;
    }
    const QString data = s.result;
    if (s.control->bodyTooLarge()) {
        emit Completed(static_cast<qint16>(index), kTooLarge,
                       QStringLiteral("Connection Error(Too Large) - ") + s.control->url());
    } else if (emptyStatus == kTimeOutEmpty && !data.isEmpty()) {
        // Part of a page is no answer: a caller would take it for the whole page.
        emit Completed(static_cast<qint16>(index), kTimeOut, QStringLiteral("Time out"));
    } else if (data.isEmpty() && emptyStatus == kDataEmpty && s.errorNumber != 0 && s.control->statusCode() == 0) {
        // No server answered at all (refused, unknown host, broken connection): that is no empty
        // answer, which callers count as a success, but a request that could not be made.
        emit Completed(static_cast<qint16>(index), kConnectError,
                       QStringLiteral("Connect Error: ") + errorText(s.errorNumber, s.errorText));
    } else if (data.isEmpty() && emptyStatus == kDataEmpty && s.control->statusCode() >= 400) {
        // A server's error without a body is still that error, never an empty answer that passes for
        // a success.
        emit Completed(static_cast<qint16>(index), s.control->statusCode(), data);
    } else if (data.isEmpty())
        emit Completed(static_cast<qint16>(index), emptyStatus, emptyText + s.control->url());
    else
        emit Completed(static_cast<qint16>(index), s.control->statusCode(), data);
}

void frmHTTP::onControlError(int index, qint32 number, const QString& text) {
    Slot& s = slot(index);
    if (s.state == Busy) {
        s.errorNumber = number;
        s.errorText = text;
    }
    if (!m_LogError)
        return;
    vl::WriteErrorLog(QStringLiteral("Http_Error: ") + errorText(number, text) + QStringLiteral(". Error URL: ") +
                      RedactURL(slot(index).control->url()));
}

void frmHTTP::onSlotTimer(int index) {
    Slot& s = slot(index);
    if (s.state == Busy && s.control->state() != HttpControl::Idle) {
        // Abort and keep the timer running: if the control never reports its end, the next tick does.
        s.state = TimedOut;
        s.control->abort();
        return;
    }
    s.timer->stop();
    if (s.state == Busy || s.state == TimedOut) {
        s.state = Done;
        emit Completed(static_cast<qint16>(index), kTimeOut, QStringLiteral("Time out"));
    }
}

void frmHTTP::Disconnect() {
    try {
        Load();
        // Each aborted control reports its end from the event loop, after this returns: a Completed
        // handler never runs inside the caller's Disconnect, where it could unload or delete the pool.
        for (const auto& s : m_slots) {
            if (s->state != Busy)
                continue;
            s->state = Cancelling;
            s->control->abort();
        }
        m_cancelTimer->start();
    } catch (const RuntimeError& e) {
        vl::WriteErrorLog(QStringLiteral("frmHttp_Disconnect_error: ") + errorText(e.number(), e.description()));
        emit Cancelled();
    }
}

void frmHTTP::onCancelTimer() {
    for (const auto& s : m_slots) {
        if (s->state == Cancelling && s->control->state() != HttpControl::Idle)
            return;
    }
    m_cancelTimer->stop();
    if (m_closePending)
        unloadNow(true);
    else
        emit Cancelled();
}

bool frmHTTP::Unload() {
    if (!m_loaded)
        return true;
    for (const auto& s : m_slots) {
        if (s->state == Busy) {
            m_closePending = true;
            Disconnect();
            return false;
        }
    }
    unloadNow(true);
    return true;
}

void frmHTTP::unloadNow(bool announce) {
    m_cancelTimer->stop();
    // Unloading may happen inside a handler of one of these controls or timers: delete them later.
    for (const auto& s : m_slots) {
        s->control->disconnect(this);
        s->timer->disconnect(this);
        s->timer->stop();
        s->control->abort();
        s->control->deleteLater();
        s->timer->deleteLater();
    }
    m_slots.clear();
    m_closePending = false;
    const bool wasLoaded = m_loaded;
    m_loaded = false;
    if (announce && wasLoaded)
        emit Unloaded();
}

void ReleasePool(frmHTTP* pool, QObject* owner) {
    if (!pool)
        return;
    QObject::disconnect(pool, nullptr, owner, nullptr);
    if (pool->Unload()) {
        delete pool;
        return;
    }
    pool->setParent(nullptr);
    QObject::connect(pool, &frmHTTP::Unloaded, pool, &QObject::deleteLater);
}
