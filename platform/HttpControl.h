#pragma once

#include <QByteArray>
#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QString>

class QNetworkReply;

namespace platform {

// The HTTP client control: one request at a time, started by get() or post(), which return at once;
// every change of state() is reported by stateChanged(), and the end of a request (also an aborted
// or failed one) by stateChanged(Idle). Once idle, statusCode() and result() hold the reply's HTTP
// status and its body as text (through the text table: UTF-8, else Windows-1252; UTF-16 after a UTF-16
// byte-order mark, text::decodeDocument); a failure without a reply leaves
// status 0 and an empty body and raises error() first.
//
// A body is bounded: one that grows past maxBodySize() (16 MB unless set otherwise) ends the request as
// a failure, kErrBodyTooLarge through error() with status 0 and an empty body, as soon as the cap is
// passed (or at once when the announced length is beyond it), and bodyTooLarge() tells it apart. The
// read buffer of a reply that may be large is bounded too, so the network layer never runs far ahead of
// the control.
//
// Each control has its own network manager, so that several controls really run at once (one
// manager would queue requests beyond six per host). Redirects are not followed (the caller sees
// the 3xx reply), no transfer time-out applies, the body is read for error statuses too, https
// certificates are verified, and the proxy comes from proxy() alone: the environment's proxy
// variables are not used.
class HttpControl : public QObject {
    Q_OBJECT
public:
    enum State : int {
        Idle = 0,
        Requesting = 1, // request sent, no reply yet
        Receiving = 2,  // the reply's headers are in, its body is arriving
        Stopping = 3,   // aborted; the end follows as soon as events run
    };

    static constexpr qint64 kDefaultMaxBodySize = 16 * 1024 * 1024;
    // The error number of a body beyond the cap (outside the manager's own numbers).
    static constexpr qint32 kErrBodyTooLarge = 1000;

    explicit HttpControl(QObject* parent = nullptr);
    ~HttpControl() override;

    QString userAgent() const { return m_userAgent; }
    void setUserAgent(const QString& value) { m_userAgent = value; }
    // "host:port"; empty for a direct connection. Checked when a request starts.
    QString proxy() const { return m_proxy; }
    void setProxy(const QString& value) { m_proxy = value; }
    QString proxyUserName() const { return m_proxyUserName; }
    void setProxyUserName(const QString& value) { m_proxyUserName = value; }
    QString proxyPassword() const { return m_proxyPassword; }
    void setProxyPassword(const QString& value) { m_proxyPassword = value; }
    QString url() const { return m_url; }
    void setUrl(const QString& value) { m_url = value; }

    qint64 maxBodySize() const { return m_maxBodySize; }
    void setMaxBodySize(qint64 bytes) { m_maxBodySize = bytes; }

    int state() const { return m_state; }
    // The HTTP status of the last reply; 0 when no reply arrived.
    int statusCode() const { return m_statusCode; }
    // The body of the last request (what arrived of it when it was aborted).
    QString result() const { return m_result; }
    // Whether the last request failed because its body passed maxBodySize().
    bool bodyTooLarge() const { return m_tooLarge; }

    // Start a request on url(); the body of post() goes as application/x-www-form-urlencoded,
    // encoded in UTF-8. Throw platform::RuntimeError, and change nothing, when the control is
    // busy, the URL is not an absolute http or https address, or the proxy is not "host:port".
    void get();
    void post(const QString& data);
    // Stops the current request; stateChanged(Idle) follows once events run. Nothing when idle.
    void abort();

signals:
    void stateChanged(int state);
    // Bytes of the body received so far, and the whole length when the server names it (else -1).
    void progress(qint64 received, qint64 total);
    // A failure of the transfer (no connection, proxy refused, certificate not trusted ...): the
    // manager's error number and its text. The request still ends through stateChanged(Idle).
    void error(qint32 number, const QString& text);

private:
    void start(QNetworkAccessManager::Operation operation, const QByteArray& body);
    void setState(int state);
    bool readBody();
    void onMetaData();
    void failTooLarge();
    void stopReply();
    void onFinished();
    void finishStopped(quint64 request);
    void takeStatus();
    void dropConnections();

    QNetworkAccessManager* m_manager;
    QPointer<QNetworkReply> m_reply;
    QMetaObject::Connection m_connections[4]; // of m_reply to this control
    QNetworkRequest m_template;               // the attributes every request carries
    QString m_userAgent;
    QString m_proxy;
    QString m_proxyUserName;
    QString m_proxyPassword;
    QString m_url;
    int m_state = Idle;
    int m_statusCode = 0;
    qint64 m_maxBodySize = kDefaultMaxBodySize;
    QByteArray m_body;
    QString m_result;
    bool m_tooLarge = false;
    quint64 m_request = 0; // counts requests, so a late end of an aborted one is recognised
};

} // namespace platform
