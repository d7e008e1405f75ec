#include "tests/support/LocalServer.h"
#include "tests/support/OrvelTest.h"

#include <QTcpServer>
#include <QTcpSocket>

using orvel::test::LocalServer;

class LocalServerTest : public orvel::test::OrvelTest {};

// The launcher the protocol tests start their real peers with: a free port, a wait until it listens,
// and a stop that frees the port again.
TEST_F(LocalServerTest, StartsWaitsAndStopsARealServer) {
    writeFile("site/index.html", "<html>hello</html>");
    LocalServer server;
    ASSERT_TRUE(server.start("/usr/bin/python3", {"-m", "http.server", "{port}", "--bind", "127.0.0.1"}, 0, 15000,
                             tempPath("site")))
        << server.errorString().toStdString();
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, server.port());
    ASSERT_TRUE(socket.waitForConnected(3000));
    socket.write("GET /index.html HTTP/1.0\r\n\r\n");
    QByteArray reply;
    while (socket.waitForReadyRead(3000))
        reply += socket.readAll();
    EXPECT_TRUE(reply.startsWith("HTTP/1.0 200")) << reply.toStdString();
    EXPECT_TRUE(reply.endsWith("<html>hello</html>"));

    const quint16 port = server.port();
    server.stop();
    EXPECT_FALSE(server.isRunning());
    EXPECT_FALSE(orvel::test::waitForPort(port, 300));
}

TEST_F(LocalServerTest, ReportsAServerThatEndsBeforeListening) {
    LocalServer server;
    EXPECT_FALSE(server.start("/usr/bin/python3", {"-c", "import sys; print('bad config'); sys.exit(3)"}, 0, 5000));
    EXPECT_TRUE(server.errorString().contains("bad config")) << server.errorString().toStdString();
}

// Tests run in parallel and choose free ports on their own: a port that another process listens on
// must not pass for this server listening.
TEST_F(LocalServerTest, AnotherProcessOnThePortIsNotTakenForTheServer) {
    QTcpServer other;
    ASSERT_TRUE(other.listen(QHostAddress::LocalHost, 0));
    LocalServer server;
    EXPECT_FALSE(server.start("/usr/bin/python3", {"-m", "http.server", "{port}", "--bind", "127.0.0.1"},
                              other.serverPort(), 15000, tempPath()));
    EXPECT_TRUE(server.errorString().contains("ended before it listened")) << server.errorString().toStdString();
}
