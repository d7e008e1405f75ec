#include "vl/net/ReportMailOutbox.h"

#include "platform/EventLoop.h"
#include "platform/MessageBox.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/LocalServer.h"
#include "tests/support/OrvelTest.h"
#include "tests/support/ScriptedHttpServer.h"
#include "vl/foundation/clsPreference.h"
#include "vl/foundation/modLog.h"
#include "vl/net/frmSendMail.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>

#include <cstdio>
#include <memory>

using namespace vl;

namespace {

// The preferences a report is made with: the loopback server on `port`, logging in.
void useServer(const QString& port) {
    SetPreferenceInstance(std::make_shared<clsPreference>());
    clsPreference& preference = g_oPreference();
    preference.setReporterName(QStringLiteral("Report Robot"));
    preference.setEmail(QStringLiteral("robot@bakers.example"));
    preference.setSMTPServer(QStringLiteral("127.0.0.1"));
    preference.setSMTPPort(port);
    preference.setSMTPAuthentication(1);
    preference.setSMTPUsername(QStringLiteral("robot"));
    preference.setSMTPPassword(QStringLiteral("pw"));
}

ReportMailMessage report(const QString& subject, const QString& body) {
    return ReportMailMessage::FromPreferences(QStringLiteral("owner@bakers.example"), subject, body, QString());
}

// A server that takes the mail (250 to the end of its data) and then never answers QUIT: what no real
// server shows at will.
class SilentAfterMessagePeer : public QObject {
public:
    SilentAfterMessagePeer() {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            QTcpSocket* socket = m_server.nextPendingConnection();
            socket->write("220 peer ready\r\n");
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                while (socket->canReadLine()) {
                    const QByteArray line = socket->readLine();
                    if (m_inData) {
                        if (line == ".\r\n") {
                            m_inData = false;
                            socket->write("250 taken\r\n");
                        }
                        continue;
                    }
                    const QByteArray verb = line.left(4).toUpper();
                    if (verb == "QUIT")
                        quitSeen = true;
                    else if (verb == "DATA") {
                        m_inData = true;
                        socket->write("354 go on\r\n");
                    } else {
                        socket->write("250 fine\r\n");
                    }
                }
            });
        });
    }
    quint16 port() const { return m_server.serverPort(); }
    bool quitSeen = false;

private:
    QTcpServer m_server;
    bool m_inData = false;
};

} // namespace

// vl as the program runs it: its ways out wired, two reports queued to the server on args[0], then the event
// loop until something ends the program.
ORVEL_TEST_CHILD(reportMailUntilEnded) {
    useServer(args.value(0));
    ReportMailOutbox::EndWithTheProgram();
    ReportMailOutbox::instance().Send(report(QStringLiteral("Monday"), QStringLiteral("first report")), nullptr, {});
    ReportMailOutbox::instance().Send(report(QStringLiteral("Tuesday"), QStringLiteral("second report")), nullptr, {});
    std::printf("queued\n");
    std::fflush(stdout);
    const int code = QCoreApplication::exec();
    CloseLogs();
    return code;
}

class ReportMailOutboxTest : public orvel::test::OrvelTest {
protected:
    void SetUp() override {
        OrvelTest::SetUp();
        m_record = tempPath(QStringLiteral("smtp-record.jsonl"));
        m_hold = tempPath(QStringLiteral("hold"));
        QFile hold(m_hold);
        ASSERT_TRUE(hold.open(QIODevice::WriteOnly));
        hold.close();
        ASSERT_TRUE(
            m_smtp.start(orvel::test::python(),
                         {QStringLiteral(ORVEL_TEST_DATA_DIR "/smtp_test_server.py"), QStringLiteral("{port}"),
                          m_record, QStringLiteral("robot"), QStringLiteral("pw"), QStringLiteral("--hold"), m_hold},
                         0, 60000))
            << m_smtp.errorString().toStdString();
        useServer(QString::number(m_smtp.port()));
    }
    void TearDown() override {
        // Nobody answers a box here again.
        platform::setMessageBoxDisplay([](const QString& prompt, int, const QString& title, int) {
            ADD_FAILURE() << "message box \"" << title.toStdString() << "\" shown: " << prompt.toStdString();
            return 0;
        });
        QFile::remove(m_hold);
        delete ReportMailOutbox::existing();
        m_smtp.stop();
        CloseLogs();
        OrvelTest::TearDown();
    }

    int heldCount() const { return int(readFile(m_hold + QStringLiteral(".log")).count('\n')); }
    // The bodies of the messages the server took, in the order their connections ended.
    QStringList delivered() const {
        QStringList bodies;
        for (const QByteArray& line : readFile(m_record).split('\n')) {
            if (line.trimmed().isEmpty())
                continue;
            for (const QJsonValue value :
                 QJsonDocument::fromJson(line).object()[QStringLiteral("messages")].toArray()) {
                const QString content = value.toObject()[QStringLiteral("content")].toString();
                bodies << content.mid(content.indexOf(QStringLiteral("\r\n\r\n")) + 4).trimmed();
            }
        }
        return bodies;
    }
    static QStringList kept() {
        return QDir(ReportMailOutbox::StoreFolder()).entryList({QStringLiteral("*.mail")}, QDir::Files, QDir::Name);
    }
    static QString errorLog() { return QString::fromUtf8(readFile(ErrorLogPath())); }

    orvel::test::LocalServer m_smtp;
    QString m_record;
    QString m_hold;
};

// vl is ended by SIGTERM (as at a logout) while the server holds its answer to the first report's data and
// the second waits: the program ends by itself, error.log says what was stopped (the first "may have been
// delivered", the second "not sent"), both stay on disk, and the next start names them; Yes sends them, in
// order, and their kept copies go.
TEST_F(ReportMailOutboxTest, ReportsStoppedBySigtermAreKeptAndSentAtTheNextStart) {
    std::unique_ptr<QProcess> child =
        orvel::test::startChild(QStringLiteral("reportMailUntilEnded"), {QString::number(m_smtp.port())});
    ASSERT_TRUE(platform::waitUntil([&] { return heldCount() == 1; }, 60000))
        << child->readAll().toStdString() << errorLog().toStdString();
    EXPECT_EQ(kept().size(), 2);

    child->terminate();
    ASSERT_TRUE(child->waitForFinished(60000));
    EXPECT_EQ(child->exitStatus(), QProcess::NormalExit) << child->readAll().toStdString();
    EXPECT_EQ(child->exitCode(), 0);
    const QString log = errorLog();
    EXPECT_EQ(log.count(QStringLiteral("Report mail may have been delivered: \"Monday\" to owner@bakers.example: the "
                                       "program was ended by SIGTERM while the server's answer was awaited; it is "
                                       "kept and offered again at the next start.\r\n")),
              1)
        << log.toStdString();
    EXPECT_EQ(log.count(QStringLiteral("Report mail not sent: \"Tuesday\" to owner@bakers.example: the program was "
                                       "ended by SIGTERM before it went out; it is kept and offered again at the next "
                                       "start.\r\n")),
              1)
        << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("The program was ended by SIGTERM: 2 report mail(s) stopped.\r\n")))
        << log.toStdString();
    EXPECT_EQ(kept().size(), 2);

    // The held connection ends without its message.
    QFile::remove(m_hold);
    ASSERT_TRUE(platform::waitUntil([&] { return readFile(m_record).count('\n') == 1; }, 30000));
    EXPECT_TRUE(delivered().isEmpty());

    // The next start.
    QStringList shown;
    int style = 0;
    platform::setMessageBoxDisplay([&](const QString& prompt, int s, const QString&, int) {
        shown << prompt;
        style = s;
        return int(platform::vbYes);
    });
    ReportMailOutbox::OfferLeft(QStringLiteral("Orvel"));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0], QStringLiteral("2 report mails were not sent before the program last ended:\n"
                                       "\"Monday\" to owner@bakers.example (may have been delivered)\n"
                                       "\"Tuesday\" to owner@bakers.example\n\n"
                                       "Send them now? No drops them."));
    EXPECT_EQ(style, platform::vbYesNo + platform::vbQuestion);
    ASSERT_TRUE(platform::waitUntil([&] { return delivered().size() == 2; }, 30000)) << errorLog().toStdString();
    EXPECT_EQ(delivered(), QStringList({QStringLiteral("first report"), QStringLiteral("second report")}));
    ASSERT_TRUE(platform::waitUntil([&] { return !ReportMailOutbox::existing()->isBusy(); }, 30000));
    EXPECT_TRUE(kept().isEmpty());
}

// The server has taken the report (250 to the end of its data) and the program ends while QUIT's answer is
// awaited: the report is delivered. Its kept copy is gone, the exit question names nothing, and the end says
// nothing of it.
TEST_F(ReportMailOutboxTest, AReportTheServerTookIsDoneThoughQuitIsUnanswered) {
    SilentAfterMessagePeer peer;
    useServer(QString::number(peer.port()));
    g_oPreference().setSMTPAuthentication(0);
    int sentAnswers = 0;
    int otherAnswers = 0;
    QObject receiver;
    ReportMailOutbox::instance().Send(report(QStringLiteral("Monday"), QStringLiteral("first report")), &receiver,
                                      [&](bool sent, const QString&) { ++(sent ? sentAnswers : otherAnswers); });
    ASSERT_TRUE(platform::waitUntil([&] { return peer.quitSeen && sentAnswers == 1; }, 30000))
        << errorLog().toStdString();
    ReportMailOutbox& outbox = *ReportMailOutbox::existing();
    EXPECT_FALSE(outbox.isBusy());
    EXPECT_EQ(outbox.ExitQuestion(), QString());
    EXPECT_TRUE(kept().isEmpty());

    EXPECT_EQ(ReportMailOutbox::StopForEnd(QStringLiteral("the program exited")), 0);
    EXPECT_FALSE(errorLog().contains(QStringLiteral("Report mail"))) << errorLog().toStdString();
    EXPECT_EQ(sentAnswers, 1);
    EXPECT_EQ(otherAnswers, 0);
    EXPECT_TRUE(kept().isEmpty());
}

// Reports the program stopped at its exit, named at the next start and answered No: their kept copies go and
// error.log names each as dropped; nothing goes out. A box nobody answers keeps them for the start after.
TEST_F(ReportMailOutboxTest, ReportsLeftAndRefusedAtTheNextStartAreDroppedInWords) {
    ReportMailOutbox::instance().Send(report(QStringLiteral("Monday"), QStringLiteral("first report")), nullptr, {});
    ReportMailOutbox::instance().Send(report(QStringLiteral("Tuesday"), QStringLiteral("second report")), nullptr, {});
    ASSERT_TRUE(platform::waitUntil([&] { return heldCount() == 1; }, 30000)) << errorLog().toStdString();
    delete ReportMailOutbox::existing(); // the program's end
    ASSERT_EQ(kept().size(), 2);

    for (const int answer : {0, int(platform::vbNo)}) {
        SCOPED_TRACE(answer);
        delete ReportMailOutbox::existing(); // the next start
        QStringList shown;
        platform::setMessageBoxDisplay([&](const QString& prompt, int, const QString&, int) {
            shown << prompt;
            return answer;
        });
        ReportMailOutbox::OfferLeft(QStringLiteral("Orvel"));
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown[0].endsWith(QStringLiteral("\n\nSend them now? No drops them."))) << shown[0].toStdString();
        EXPECT_FALSE(ReportMailOutbox::existing()->isBusy());
        EXPECT_EQ(kept().size(), answer == 0 ? 2 : 0);
    }
    for (const char* subject : {"Monday", "Tuesday"})
        EXPECT_EQ(errorLog().count(QStringLiteral("Report mail dropped: \"%1\" to owner@bakers.example: it was not "
                                                  "sent before the program last ended.\r\n")
                                       .arg(QLatin1String(subject))),
                  1)
            << errorLog().toStdString();
    QFile::remove(m_hold);
    ASSERT_TRUE(platform::waitUntil([&] { return readFile(m_record).count('\n') == 1; }, 30000));
    EXPECT_TRUE(delivered().isEmpty());
}
