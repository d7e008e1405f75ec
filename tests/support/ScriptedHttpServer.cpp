/*
 * Launches Python HTTP servers on loopback for tests and reads back what the scripted one saw. The
 * start functions only build a command line and hand it to the caller's LocalServer, which then
 * owns the running process. Reading back goes over a plain blocking socket: serverRequests fetches
 * JSON through serverGet and turns it into records that tests can sort, compare and print.
 */
#include "tests/support/ScriptedHttpServer.h"

#include "platform/Text.h"

#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QTcpSocket>

#include <tuple>

namespace orvel::test {

QString python() {
    return QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                 : QStringLiteral("python3");
}

QString supportFile(const QString& name) {
    return QDir(QStringLiteral(ORVEL_TEST_SUPPORT_DIR)).absoluteFilePath(name);
}

bool startScriptedHttpServer(LocalServer& server, const QStringList& extraArgs, int timeoutMs) {
    return server.start(
        python(), QStringList{supportFile(QStringLiteral("http_test_server.py")), QStringLiteral("{port}")} + extraArgs,
        0, timeoutMs);
}

bool startStaticHttpServer(LocalServer& server, const QString& directory, int timeoutMs) {
    return server.start(python(),
                        {QStringLiteral("-m"), QStringLiteral("http.server"), QStringLiteral("{port}"),
                         QStringLiteral("--bind"), QStringLiteral("127.0.0.1"), QStringLiteral("--directory"),
                         directory},
                        0, timeoutMs);
}

QByteArray serverGet(quint16 port, const char* path) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(5000))
        return {};
    socket.write(QByteArray("GET ") + path + " HTTP/1.0\r\n\r\n");
    QByteArray reply;
    // HTTP/1.0 without keep-alive has the server close after its answer, which ends this loop; a
    // connection left open ends it after 5 seconds of silence instead.
    while (socket.waitForReadyRead(5000))
        reply += socket.readAll();
    return reply.mid(reply.indexOf("\r\n\r\n") + 4);
}

// Orders by the same three fields that == compares, so sorted lists match whatever the arrival
// order or load counts were.
bool RecordedRequest::operator<(const RecordedRequest& o) const {
    return std::tie(method, target, body) < std::tie(o.method, o.target, o.body);
}

bool RecordedRequest::operator==(const RecordedRequest& o) const {
    return method == o.method && target == o.target && body == o.body;
}

std::ostream& operator<<(std::ostream& os, const RecordedRequest& r) {
    return os << r.method.toStdString() << " " << r.target.toStdString() << " [" << r.body.toStdString() << "]";
}

std::vector<RecordedRequest> serverRequests(quint16 port) {
    std::vector<RecordedRequest> out;
    // An empty or unparsable reply gives a null document, whose array is empty, so the loop does
    // not run.
    for (const QJsonValue v : QJsonDocument::fromJson(serverGet(port, "/requests")).array()) {
        const QJsonObject o = v.toObject();
        out.push_back({o[QStringLiteral("method")].toString(), o[QStringLiteral("target")].toString(),
                       o[QStringLiteral("body")].toString(), o[QStringLiteral("active")].toInt(),
                       o[QStringLiteral("connections")].toInt()});
    }
    return out;
}

QString percentBytes(const QString& text) {
    QString out;
    // The cast keeps bytes above 0x7F from turning negative: "é" is C3 A9 in UTF-8 and becomes
    // "%C3%A9". In "%%1" the first percent sign stays as text.
    for (const char byte : platform::text::encode(text))
        out += QStringLiteral("%%1").arg(static_cast<unsigned char>(byte), 2, 16, QLatin1Char('0')).toUpper();
    return out;
}

} // namespace orvel::test
