#pragma once

// The scripted HTTP test server of the source tree, started for a benchmark on a free loopback port.
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <cstdio>

namespace bench {

inline quint16 freePort() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

inline bool waitForServer(quint16 port) {
    for (int i = 0; i < 600; ++i) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        if (socket.waitForConnected(100))
            return true;
        QThread::msleep(100);
    }
    return false;
}

// Starts the server in `server` and gives its port, or 0 (said on stderr) when it does not listen.
// HTTP_POOL_BENCH_SERVER names the script when the source tree is not where it was built.
inline quint16 startTestServer(QProcess& server) {
    QString script = qEnvironmentVariable("HTTP_POOL_BENCH_SERVER");
    if (script.isEmpty())
        script = QStringLiteral(ORVEL_SOURCE_DIR "/tests/support/http_test_server.py");
    const quint16 port = freePort();
    server.start(QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                   : QStringLiteral("python3"),
                 {script, QString::number(port)});
    if (port == 0 || !server.waitForStarted() || !waitForServer(port)) {
        std::fprintf(stderr, "cannot start %s\n", qPrintable(script));
        return 0;
    }
    return port;
}

} // namespace bench
