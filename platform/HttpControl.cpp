#include "platform/HttpControl.h"

#include "platform/RuntimeError.h"
#include "platform/Text.h"

#include <QMetaObject>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace platform {

namespace {

const QString kSource = QStringLiteral("HttpControl");

// What a reply may hold that this control has not taken yet: beyond it the network layer stops reading
// from the connection until the control catches up. Without it the network thread queues everything it
// reads for this one, however far past the cap. A reply of a known small length needs no such limit,
// whose hand-shake between the two threads costs time on every reply.
constexpr qint64 kReplyReadBuffer = 1024 * 1024;

// "host:port" (an IPv6 host in brackets) -> an HTTP proxy; an empty text -> no proxy.
bool parseProxy(const QString& text, const QString& user, const QString& password, QNetworkProxy& proxy) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        proxy = QNetworkProxy(QNetworkProxy::NoProxy);
        return true;
    }
    const qsizetype colon = trimmed.lastIndexOf(':');
    if (colon <= 0)
        return false;
    QString host = trimmed.left(colon).trimmed();
    if (host.startsWith('[') && host.endsWith(']'))
        host = host.mid(1, host.size() - 2);
    bool ok = false;
    const uint port = trimmed.mid(colon + 1).trimmed().toUInt(&ok);
    if (host.isEmpty() || !ok || port == 0 || port > 65535)
        return false;
    proxy = QNetworkProxy(QNetworkProxy::HttpProxy, host, static_cast<quint16>(port), user, password);
    return true;
}

} // namespace

HttpControl::HttpControl(QObject* parent) : QObject(parent), m_manager(new QNetworkAccessManager(this)) {
    // Without this the manager would take the application proxy, which follows http_proxy.
    m_manager->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    m_template.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    m_template.setTransferTimeout(0);
}

void HttpControl::dropConnections() {
    // One by one: far cheaper than disconnecting the whole reply from this control.
    for (QMetaObject::Connection& connection : m_connections)
        disconnect(connection);
}

HttpControl::~HttpControl() {
    if (m_reply) {
        dropConnections();
        m_reply->abort();
        delete m_reply;
    }
}

void HttpControl::get() {
    start(QNetworkAccessManager::GetOperation, {});
}

void HttpControl::post(const QString& data) {
    start(QNetworkAccessManager::PostOperation, text::encode(data));
}

void HttpControl::start(QNetworkAccessManager::Operation operation, const QByteArray& body) {
    if (m_state != Idle)
        throw RuntimeError(errors::InvalidProcedureCall, QStringLiteral("The HTTP control is busy"), kSource);
    const QUrl url(m_url.trimmed(), QUrl::TolerantMode);
    const QString scheme = url.scheme();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        throw RuntimeError(errors::InvalidPropertyValue, QStringLiteral("Invalid URL"), kSource);
    QNetworkProxy proxy;
    if (!parseProxy(m_proxy, m_proxyUserName, m_proxyPassword, proxy))
        throw RuntimeError(errors::InvalidPropertyValue, QStringLiteral("Invalid proxy address"), kSource);
    // Setting the same proxy again would cost the manager its open connections.
    if (!(m_manager->proxy() == proxy))
        m_manager->setProxy(proxy);

    // A copy of the prepared request shares its attributes: only the URL and the agent change.
    QNetworkRequest request = m_template;
    request.setUrl(url);
    if (!m_userAgent.isEmpty())
        request.setRawHeader("User-Agent", cp1252::encode(m_userAgent));

    ++m_request;
    m_statusCode = 0;
    m_body.clear();
    m_result.clear();
    m_tooLarge = false;
    QNetworkReply* reply;
    if (operation == QNetworkAccessManager::PostOperation) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
        reply = m_manager->post(request, body);
    } else {
        reply = m_manager->get(request);
    }
    m_reply = reply;
    // Bounded before the request starts: the manager's own thread reads the body, and set any later it
    // can take in gigabytes before this thread sees the headers.
    reply->setReadBufferSize(kReplyReadBuffer);
    m_connections[0] = connect(reply, &QNetworkReply::metaDataChanged, this, &HttpControl::onMetaData);
    m_connections[1] = connect(reply, &QNetworkReply::readyRead, this, &HttpControl::readBody);
    m_connections[2] = connect(reply, &QNetworkReply::finished, this, &HttpControl::onFinished);
    m_connections[3] = connect(reply, &QNetworkReply::downloadProgress, this, &HttpControl::progress);
    setState(Requesting);
}

void HttpControl::abort() {
    if (m_state == Idle || m_state == Stopping)
        return;
    if (m_reply) {
        // Keep what arrived so far: an aborted request hands over its partial body.
        if (!readBody())
            return; // past the cap: that failure ends the request
        takeStatus();
    }
    stopReply();
}

// Lets go of the reply. The end is reported from the event loop, as for any other request, never inside
// the call that stopped it.
void HttpControl::stopReply() {
    if (QNetworkReply* reply = m_reply) {
        m_reply = nullptr;
        dropConnections();
        reply->abort();
        reply->deleteLater();
    }
    setState(Stopping);
    QMetaObject::invokeMethod(
        this, [this, request = m_request] { finishStopped(request); }, Qt::QueuedConnection);
}

void HttpControl::setState(int state) {
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged(state);
}

// Takes what has arrived of the body; false when that passes the cap, which ends the request.
bool HttpControl::readBody() {
    if (!m_reply)
        return true;
    // Checked before taking: the body never holds more than the cap.
    if (m_body.size() + m_reply->bytesAvailable() > m_maxBodySize) {
        failTooLarge();
        return false;
    }
    m_body += m_reply->readAll();
    return true;
}

void HttpControl::onMetaData() {
    if (!m_reply)
        return;
    // A length beyond the cap fails before any of the body is taken.
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() > m_maxBodySize) {
        failTooLarge();
        return;
    }
    if (m_state == Requesting)
        setState(Receiving);
}

// Drops the reply and what arrived of it; the end follows, the error first.
void HttpControl::failTooLarge() {
    m_tooLarge = true;
    m_body = QByteArray();
    m_statusCode = 0;
    stopReply();
}

void HttpControl::takeStatus() {
    if (!m_reply)
        return;
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid())
        m_statusCode = status.toInt();
}

void HttpControl::onFinished() {
    QNetworkReply* reply = m_reply;
    if (!reply || sender() != reply)
        return;
    if (!readBody())
        return;
    takeStatus();
    m_reply = nullptr;
    dropConnections();
    reply->deleteLater();
    const quint64 request = m_request;
    if (m_statusCode == 0 && reply->error() != QNetworkReply::NoError) {
        emit error(static_cast<qint32>(reply->error()), reply->errorString());
        if (request != m_request || m_state == Idle)
            return;
    }
    m_result = text::decodeDocument(m_body);
    m_body.clear();
    setState(Idle);
}

void HttpControl::finishStopped(quint64 request) {
    if (request != m_request || m_state != Stopping)
        return;
    if (m_tooLarge) {
        emit error(kErrBodyTooLarge, QStringLiteral("The reply is larger than %1 bytes").arg(m_maxBodySize));
        if (request != m_request || m_state != Stopping)
            return;
    }
    m_result = text::decodeDocument(m_body);
    m_body.clear();
    setState(Idle);
}

} // namespace platform
