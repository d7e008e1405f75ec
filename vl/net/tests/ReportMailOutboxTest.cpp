#include "vl/net/ReportMailOutbox.h"

#include "vl/net/ProgramEnd.h"

#include "platform/DataProtection.h"
#include "platform/EventLoop.h"
#include "platform/Folders.h"
#include "platform/MessageBox.h"
#include "platform/SaveFile.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FullDisk.h"
#include "tests/support/LocalServer.h"
#include "tests/support/OrvelTest.h"
#include "tests/support/PostfixServer.h"
#include "tests/support/QtPrintTo.h"
#include "tests/support/ReportMailPreferences.h"
#include "tests/support/ScriptedHttpServer.h"
#include "vl/foundation/clsPreference.h"
#include "vl/foundation/modLog.h"
#include "vl/net/frmSendMail.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <ostream>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace vl;
using orvel::test::PostfixServer;

namespace {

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
    orvel::test::useLoopbackReportServer(args.value(0));
    ProgramEnd::Install();
    ReportMailOutbox::instance().Send(report(QStringLiteral("Monday"), QStringLiteral("first report")), nullptr, {});
    ReportMailOutbox::instance().Send(report(QStringLiteral("Tuesday"), QStringLiteral("second report")), nullptr, {});
    std::printf("queued\n");
    std::fflush(stdout);
    const int code = ProgramEnd::Exec();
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
        orvel::test::useLoopbackReportServer(QString::number(m_smtp.port()));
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
    // The next start's box: what it says, answered `answer`.
    static QString offerLeftAnswering(int answer) {
        delete ReportMailOutbox::existing();
        QStringList shown;
        platform::setMessageBoxDisplay([&](const QString& prompt, int, const QString&, int) {
            shown << prompt;
            return answer;
        });
        ReportMailOutbox::OfferLeft(QStringLiteral("Orvel"));
        return shown.join(QStringLiteral("\n----\n"));
    }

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
    EXPECT_EQ(style, platform::vbYesNo + platform::vbQuestion + platform::vbCloseKeeps);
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
    orvel::test::useLoopbackReportServer(QString::number(peer.port()));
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

// vl is killed (SIGKILL) while the server holds its answer to the end of a report's data: that report's kept copy
// was marked before the end went out, so the next start says it may have been delivered; the one waiting behind
// it is not marked. The kept files are the user's alone.
TEST_F(ReportMailOutboxTest, AKillWhileTheServerHoldsTheAnswerToTheDataLeavesTheReportMarked) {
    std::unique_ptr<QProcess> child =
        orvel::test::startChild(QStringLiteral("reportMailUntilEnded"), {QString::number(m_smtp.port())});
    ASSERT_TRUE(platform::waitUntil([&] { return heldCount() == 1; }, 60000))
        << child->readAll().toStdString() << errorLog().toStdString();
    child->kill();
    ASSERT_TRUE(child->waitForFinished(60000));

    const QStringList files = kept();
    ASSERT_EQ(files.size(), 2);
    EXPECT_TRUE(files[0].endsWith(QStringLiteral(".maybe-delivered.mail"))) << files[0].toStdString();
    EXPECT_FALSE(files[1].endsWith(QStringLiteral(".maybe-delivered.mail"))) << files[1].toStdString();
    for (const QString& file : files)
        EXPECT_EQ(QFile::permissions(ReportMailOutbox::StoreFolder() + file) & 0x0777,
                  QFileDevice::ReadUser | QFileDevice::WriteUser)
            << file.toStdString();

    EXPECT_EQ(offerLeftAnswering(0), QStringLiteral("2 report mails were not sent before the program last ended:\n"
                                                    "\"Monday\" to owner@bakers.example (may have been delivered)\n"
                                                    "\"Tuesday\" to owner@bakers.example\n\n"
                                                    "Send them now? No drops them."));
    EXPECT_EQ(kept().size(), 2);
}

// Two copies of vl share the per-user folder. The reports one has queued are its own: the other's start neither
// offers nor drops them, and each goes to the server once.
TEST_F(ReportMailOutboxTest, TwoProgramsOnOneOutboxSendEachReportOnce) {
    std::unique_ptr<QProcess> child =
        orvel::test::startChild(QStringLiteral("reportMailUntilEnded"), {QString::number(m_smtp.port())});
    ASSERT_TRUE(platform::waitUntil([&] { return heldCount() == 1; }, 60000))
        << child->readAll().toStdString() << errorLog().toStdString();
    ASSERT_EQ(kept().size(), 2);

    // The second copy starts: nothing of the first's is offered.
    EXPECT_EQ(offerLeftAnswering(int(platform::vbYes)), QString());
    EXPECT_FALSE(ReportMailOutbox::existing()->isBusy());
    EXPECT_EQ(offerLeftAnswering(int(platform::vbNo)), QString());
    EXPECT_EQ(kept().size(), 2);

    QFile::remove(m_hold);
    ASSERT_TRUE(platform::waitUntil([&] { return kept().isEmpty(); }, 60000)) << errorLog().toStdString();
    child->terminate();
    ASSERT_TRUE(child->waitForFinished(60000));
    EXPECT_EQ(delivered(), QStringList({QStringLiteral("first report"), QStringLiteral("second report")}));
}

// The outbox is on a full disk: the report still goes out, and the exit question and every later word say it is
// not kept and will be lost; a report kept beside it is named as kept.
TEST_F(ReportMailOutboxTest, AReportThatCannotBeKeptIsSaidToBeLost) {
    QDir().mkpath(ReportMailOutbox::StoreFolder());
    const QString folder = ReportMailOutbox::StoreFolder();
    QString answered;
    QObject receiver;
    {
        orvel::test::FullDisk full([&](const QString& path) { return path.startsWith(folder); });
        ReportMailOutbox::instance().Send(report(QStringLiteral("Monday"), QStringLiteral("first report")), &receiver,
                                          [&](bool, const QString& error) { answered = error; });
    }
    ASSERT_TRUE(platform::waitUntil([&] { return heldCount() == 1; }, 30000)) << errorLog().toStdString();
    EXPECT_TRUE(kept().isEmpty());
    const QString why =
        QStringLiteral("it cannot be written to ") + folder + QStringLiteral(": No space left on device");
    EXPECT_TRUE(
        errorLog().contains(QStringLiteral("Report mail not kept on disk: \"Monday\" to owner@bakers.example: ") + why +
                            QStringLiteral("\r\n")))
        << errorLog().toStdString();
    ReportMailOutbox& outbox = *ReportMailOutbox::existing();
    EXPECT_EQ(outbox.ExitQuestion(),
              QStringLiteral("A report mail is being sent:\n\"Monday\" to owner@bakers.example (may have been "
                             "delivered)\n\nExit now and stop it? It is not kept: ") +
                  why + QStringLiteral("; it will be lost if you exit now."));

    outbox.Send(report(QStringLiteral("Tuesday"), QStringLiteral("second report")), &receiver, {});
    EXPECT_EQ(kept().size(), 1);
    EXPECT_EQ(outbox.ExitQuestion(),
              QStringLiteral("A report mail is being sent and 1 more is waiting:\n\"Monday\" to owner@bakers.example "
                             "(may have been delivered) (not kept: ") +
                  why +
                  QStringLiteral(")\n\"Tuesday\" to owner@bakers.example\n\nExit now and stop them? Those not kept "
                                 "will be lost if you exit now; the others are kept and offered again at the next "
                                 "start."));

    EXPECT_EQ(ReportMailOutbox::StopForEnd(QStringLiteral("the program exited")), 2);
    const QString lost = QStringLiteral("; it is not kept: ") + why + QStringLiteral(", so it is lost.");
    EXPECT_TRUE(errorLog().contains(QStringLiteral("Report mail may have been delivered: \"Monday\" to "
                                                   "owner@bakers.example: the program exited while the server's "
                                                   "answer was awaited") +
                                    lost + QStringLiteral("\r\n")))
        << errorLog().toStdString();
    EXPECT_EQ(answered, QStringLiteral("not sent: the program exited") + lost);
    EXPECT_EQ(kept().size(), 1);
}

// The user changed the account's password after a report was kept: the next start sends it with the password the
// preferences hold now, not the one kept with it. A password for another server stays with its own account.
TEST_F(ReportMailOutboxTest, AKeptReportGoesWithThePasswordOfNow) {
    QFile::remove(m_hold);
    g_oPreference().setSMTPPassword(QStringLiteral("old password"));
    ReportMailOutbox::instance().Send(report(QStringLiteral("Monday"), QStringLiteral("first report")), nullptr, {});
    ASSERT_TRUE(platform::waitUntil([&] { return !ReportMailOutbox::existing()->isBusy(); }, 30000));
    ASSERT_TRUE(errorLog().contains(QStringLiteral("535"))) << errorLog().toStdString();
    ASSERT_EQ(kept().size(), 1);

    ReportMailMessage other = report(QStringLiteral("x"), QStringLiteral("y"));
    other.server = QStringLiteral("mail.elsewhere.example");
    other.password = QStringLiteral("elsewhere");
    EXPECT_EQ(other.WithPasswordOfNow().password, QStringLiteral("elsewhere"));

    g_oPreference().setSMTPPassword(QStringLiteral("pw"));
    EXPECT_EQ(offerLeftAnswering(int(platform::vbYes)),
              QStringLiteral("A report mail was refused by the mail server:\n\"Monday\" to owner@bakers.example:\n"
                             "  refused at the logon: 535 5.7.8 Authentication credentials invalid\n\nSend it again "
                             "now? No drops it."));
    ASSERT_TRUE(platform::waitUntil([&] { return delivered().size() == 1; }, 30000)) << errorLog().toStdString();
    EXPECT_EQ(delivered(), QStringList{QStringLiteral("first report")});
    ASSERT_TRUE(platform::waitUntil([&] { return kept().isEmpty(); }, 30000));
}

// Kept files that cannot be read (cut, garbage) are named at the next start with why; a closed box or Yes keeps
// them, No drops them, each named in error.log.
TEST_F(ReportMailOutboxTest, AnUnreadableKeptFileIsNamedWithTheChoiceToDropIt) {
    const QString folder = ReportMailOutbox::StoreFolder();
    writeFile(QStringLiteral("root/vl/reportmail/0000000000001-000001-00000000.mail"), "{\"to\":\"owner@bakers.ex");
    writeFile(QStringLiteral("root/vl/reportmail/0000000000002-000001-00000000.mail"), "\x01\x02 not a mail");
    ASSERT_EQ(kept().size(), 2) << folder.toStdString();
    const QString cut = folder + QStringLiteral("0000000000001-000001-00000000.mail");
    const QString garbage = folder + QStringLiteral("0000000000002-000001-00000000.mail");
    const QString box = offerLeftAnswering(int(platform::vbCancel));
    EXPECT_TRUE(box.startsWith(QStringLiteral("2 kept report mails cannot be read, so they cannot be sent:\n") + cut +
                               QStringLiteral(": it is no report mail (")))
        << box.toStdString();
    EXPECT_TRUE(box.contains(QStringLiteral("\n") + garbage + QStringLiteral(": it is no report mail (")))
        << box.toStdString();
    EXPECT_TRUE(box.endsWith(QStringLiteral("\n\nKeep them for the next start? No drops them."))) << box.toStdString();
    EXPECT_EQ(kept().size(), 2);
    EXPECT_EQ(offerLeftAnswering(int(platform::vbYes)), box);
    EXPECT_EQ(kept().size(), 2);

    // Beside a report that can go: Yes sends it and keeps them, No drops them all.
    ReportMailOutbox::instance().Send(report(QStringLiteral("Monday"), QStringLiteral("first report")), nullptr, {});
    ASSERT_TRUE(platform::waitUntil([&] { return heldCount() == 1; }, 30000));
    delete ReportMailOutbox::existing();
    const QString both = offerLeftAnswering(int(platform::vbNo));
    EXPECT_TRUE(both.startsWith(QStringLiteral("A report mail was not sent before the program last ended:\n\"Monday\" "
                                               "to owner@bakers.example (may have been delivered)\n\n2 kept report "
                                               "mails cannot be read")))
        << both.toStdString();
    EXPECT_TRUE(both.endsWith(QStringLiteral("\n\nSend those that can be sent now, keeping those that cannot be read "
                                             "for the next start? No drops them all.")))
        << both.toStdString();
    EXPECT_TRUE(kept().isEmpty());
    for (const QString& file : {cut, garbage})
        EXPECT_EQ(errorLog().count(QStringLiteral("Report mail dropped: ") + file +
                                   QStringLiteral(": it is no report mail (")),
                  1)
            << errorLog().toStdString();
}

// A FIFO named as a kept mail (no writer at its other end) is named at the start as no file of ours, and No
// drops it: the start does not wait for a writer that never comes.
TEST_F(ReportMailOutboxTest, AFifoNamedAsAKeptMailDoesNotHoldTheStart) {
    ASSERT_TRUE(QDir().mkpath(ReportMailOutbox::StoreFolder()));
    const QString fifo = ReportMailOutbox::StoreFolder() + QStringLiteral("0000000000001-000001-00000000.mail");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // A writer that comes whenever the start has been held for a while, so that a held start ends.
    std::atomic<bool> done{false};
    std::atomic<bool> writerNeeded{false};
    std::thread writer([&] {
        while (!done) {
            for (int i = 0; i < 200 && !done; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (done)
                return;
            writerNeeded = true;
            const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        }
    });
    const QString box = offerLeftAnswering(int(platform::vbCancel));
    const QString again = offerLeftAnswering(int(platform::vbNo));
    done = true;
    writer.join();
    EXPECT_FALSE(writerNeeded);
    EXPECT_EQ(box, QStringLiteral("A kept report mail cannot be read, so it cannot be sent:\n") + fifo +
                       QStringLiteral(": it is no file of ours\n\nKeep it for the next start? No drops it."));
    EXPECT_EQ(again, box);
    EXPECT_FALSE(QFileInfo::exists(fifo));
}

// The copy an update of a kept mail left when it was stopped before its rename (it holds the mail and its
// protected password) goes at the next start; a young one, a copy of another file and the kept mail stay.
TEST_F(ReportMailOutboxTest, ACopyAStoppedUpdateOfAKeptMailLeftGoesAtTheNextStart) {
    ReportMailOutbox::instance().Send(report(QStringLiteral("Monday"), QStringLiteral("first report")), nullptr, {});
    ASSERT_TRUE(platform::waitUntil([&] { return heldCount() == 1; }, 30000)) << errorLog().toStdString();
    delete ReportMailOutbox::existing();
    const QStringList mails = kept();
    ASSERT_EQ(mails.size(), 1);
    const QString folder = ReportMailOutbox::StoreFolder();
    const QByteArray mail = readFile(folder + mails[0]);
    const auto copy = [&](const QString& of, bool old) {
        const QString path = folder + platform::makeSaveCopyName(of);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(mail);
        file.flush();
        if (old) {
            EXPECT_TRUE(
                file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600), QFileDevice::FileModificationTime));
        }
        return path;
    };
    const QString left = copy(mails[0], true);
    const QStringList stay{copy(mails[0], false), copy(QStringLiteral("notes.txt"), true)};

    const QString box = offerLeftAnswering(0);
    EXPECT_TRUE(box.startsWith(QStringLiteral("A report mail was not sent before the program last ended:\n\"Monday\"")))
        << box.toStdString();
    EXPECT_FALSE(QFileInfo::exists(left));
    for (const QString& path : stay)
        EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    EXPECT_EQ(kept(), mails);
    EXPECT_EQ(errorLog().count(QStringLiteral("Start-up: removed ") + left), 1) << errorLog().toStdString();
}

// Kept files as the next start reads them: one of an earlier version (no word of whom it reached or of a
// refusal) reads as not sent; one that reached some of its recipients names whom it did not; one refused for good
// is named apart with the server's words; one whose list of whom it reached is damaged is not read (sent as it
// stands, it would go again to those who have it).
TEST_F(ReportMailOutboxTest, KeptFilesSayWhomTheyReachedAndWhyTheyWereRefused) {
    const QByteArray head = R"({"server":"127.0.0.1","port":25,"to":"owner@bakers.example","cc":"cc@bakers.example",)"
                            R"("body":"b",)";
    writeFile(QStringLiteral("root/vl/reportmail/0000000000001-000001-00000000.mail"), head + R"("subject":"Mon"})");
    writeFile(QStringLiteral("root/vl/reportmail/0000000000002-000001-00000000.mail"),
              head + R"("subject":"Tue","deliveredTo":["owner@bakers.example"]})");
    writeFile(QStringLiteral("root/vl/reportmail/0000000000003-000001-00000000.mail"),
              head + R"("subject":"Wed","refusals":[{"answered":"the logon","reply":"535 5.7.8 No"}]})");
    writeFile(QStringLiteral("root/vl/reportmail/0000000000004-000001-00000000.mail"),
              head + R"("subject":"Thu","deliveredTo":"owner@bakers.example"})");
    EXPECT_EQ(offerLeftAnswering(0),
              QStringLiteral("2 report mails were not sent before the program last ended:\n"
                             "\"Mon\" to owner@bakers.example\n"
                             "\"Tue\" to owner@bakers.example (delivered to owner@bakers.example; not to "
                             "cc@bakers.example)\n\n"
                             "A report mail was refused by the mail server:\n"
                             "\"Wed\" to owner@bakers.example:\n  refused at the logon: 535 5.7.8 No\n\n"
                             "A kept report mail cannot be read, so it cannot be sent:\n") +
                  ReportMailOutbox::StoreFolder() +
                  QStringLiteral("0000000000004-000001-00000000.mail: its deliveredTo is no list\n\n"
                                 "Send those that can be sent now, keeping those that cannot be read for the next "
                                 "start? No drops them all."));
    EXPECT_EQ(kept().size(), 4);
}

// The password cannot be protected (the protection key is damaged): the report is not kept with an empty or a
// clear password; it goes out now, and the exit question says it is not kept.
TEST_F(ReportMailOutboxTest, AReportWhosePasswordCannotBeProtectedIsNotKept) {
    writeFile(QStringLiteral("root/protect.key"), "short");
    ReportMailOutbox::instance().Send(report(QStringLiteral("Monday"), QStringLiteral("first report")), nullptr, {});
    ASSERT_TRUE(platform::waitUntil([&] { return heldCount() == 1; }, 30000)) << errorLog().toStdString();
    EXPECT_TRUE(kept().isEmpty());
    const QString question = ReportMailOutbox::existing()->ExitQuestion();
    EXPECT_TRUE(question.contains(QStringLiteral("Exit now and stop it? It is not kept: its password cannot be "
                                                 "protected: the protection key ")))
        << question.toStdString();
    EXPECT_TRUE(question.endsWith(QStringLiteral("; it will be lost if you exit now."))) << question.toStdString();
    QFile::remove(m_hold);
    ASSERT_TRUE(platform::waitUntil([&] { return delivered().size() == 1; }, 30000)) << errorLog().toStdString();
}

// ---- Against a stock mail server: postfix on a free port, checking log-ins with dovecot. These tests need root;
// they skip without it.

namespace {

const QString kTo = QStringLiteral("owner@bakers.example");
const QString kCc = QStringLiteral("cc@bakers.example");

// What the server says of a recipient refused with `reply` ("550 5.1.1 No such user here").
QString refusedWords(const QString& address, const QString& reply) {
    return reply.left(10) + u'<' + address + QStringLiteral(">: Recipient address rejected: ") + reply.mid(10);
}

// The next start's box: what it said and its style.
struct Shown {
    QString prompt;
    int style = 0;
};

} // namespace

class ReportMailPostfixTest : public orvel::test::OrvelTest {
protected:
    void SetUp() override {
        OrvelTest::SetUp();
        if (const QString reason = PostfixServer::unavailableReason(); !reason.isEmpty())
            GTEST_SKIP() << reason.toStdString();
        m_server = std::make_unique<PostfixServer>();
    }
    void TearDown() override {
        platform::setMessageBoxDisplay([](const QString& prompt, int, const QString& title, int) {
            ADD_FAILURE() << "message box \"" << title.toStdString() << "\" shown: " << prompt.toStdString();
            return 0;
        });
        delete ReportMailOutbox::existing();
        m_server.reset();
        CloseLogs();
        OrvelTest::TearDown();
    }

    // The server as the report mail preferences name it: the user "robot" with "pw", mailboxes for kTo and kCc;
    // `configure` adds to its settings.
    void start(const std::function<void(PostfixServer&)>& configure = {}) {
        m_server->addUser(QStringLiteral("robot"), QStringLiteral("pw"));
        m_server->addMailbox(kTo);
        m_server->addMailbox(kCc);
        if (configure)
            configure(*m_server);
        ASSERT_TRUE(m_server->start(0)) << m_server->errorString().toStdString();
        orvel::test::useLoopbackReportServer(QString::number(m_server->port()));
    }

    // Queues a report to kTo and `cc` and waits for its outcome.
    void send(const QString& body, const QString& cc = kCc) {
        ReportMailOutbox::instance().Send(ReportMailMessage::FromPreferences(kTo, QStringLiteral("Monday"), body, cc),
                                          &m_receiver, [this](bool sent, const QString& error) {
                                              m_answers.append(sent);
                                              m_said = error;
                                          });
        ASSERT_TRUE(platform::waitUntil([&] { return !m_answers.isEmpty(); }, 60000)) << errorLog().toStdString();
        ASSERT_TRUE(idle());
    }
    static bool idle() {
        return platform::waitUntil([] { return !ReportMailOutbox::existing()->Sender()->SendStatus(); }, 60000);
    }

    // The next start: its box, answered `answer`.
    static QList<Shown> nextStart(int answer) {
        delete ReportMailOutbox::existing();
        QList<Shown> shown;
        platform::setMessageBoxDisplay([&](const QString& prompt, int style, const QString&, int) {
            shown.append({prompt, style});
            return answer;
        });
        ReportMailOutbox::OfferLeft(QStringLiteral("Orvel"));
        return shown;
    }

    // The next start's box, closed: it says `box`, offers Yes and No, sends nothing and keeps the report.
    static void expectClosedBoxKeeps(const QString& box) {
        const QList<Shown> closed = nextStart(0);
        ASSERT_EQ(closed.size(), 1);
        EXPECT_EQ(closed[0].prompt, box);
        EXPECT_EQ(closed[0].style, platform::vbYesNo + platform::vbQuestion + platform::vbCloseKeeps);
        EXPECT_FALSE(ReportMailOutbox::existing()->isBusy());
        EXPECT_EQ(kept().size(), 1);
    }

    static QStringList kept() {
        return QDir(ReportMailOutbox::StoreFolder()).entryList({QStringLiteral("*.mail")}, QDir::Files, QDir::Name);
    }
    static QJsonObject keptMail() {
        const QStringList files = kept();
        if (files.size() != 1)
            return {};
        return QJsonDocument::fromJson(readFile(ReportMailOutbox::StoreFolder() + files[0])).object();
    }
    static QString errorLog() { return QString::fromUtf8(readFile(ErrorLogPath())); }
    // How many messages postfix took in (whoever they were for).
    qsizetype queuedCount() const { return m_server->log().count("message-id=<"); }

    std::unique_ptr<PostfixServer> m_server;
    QObject m_receiver;
    QList<bool> m_answers;
    QString m_said;
};

// A report to a To and a CC where the server refuses the CC at RCPT TO: the To receives it, byte for byte as
// sent; the CC is named with the server's words in error.log, in the answer and in the next start's box. The
// report is kept for the CC alone: the next start sends nothing without the user's word, and Yes tries the CC
// alone again (the To gets no second copy); No drops it.
TEST_F(ReportMailPostfixTest, ARefusedCcDoesNotStopTheTo) {
    const QString reply = QStringLiteral("550 5.1.1 No such user here");
    m_server->refuseRecipient(kCc, reply);
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(send(QStringLiteral("Rank 1 for \"bread\"\r\n.hidden line\r\nlast line")));
    const QString words = refusedWords(kCc, reply);

    ASSERT_TRUE(m_server->waitForMessages(kTo, 1)) << m_server->log().toStdString() << errorLog().toStdString();
    QString message = QString::fromUtf8(m_server->messages(kTo).first());
    message = message.mid(message.indexOf(QStringLiteral("\nFrom: ")) + 1);
    message.remove(QRegularExpression(QStringLiteral("\n(Date|Message-ID): [^\n]*")));
    EXPECT_EQ(message.toStdString(), "From: Report Robot <robot@bakers.example>\n"
                                     "To: owner@bakers.example\n"
                                     "Cc: cc@bakers.example\n"
                                     "Subject: Monday\n"
                                     "MIME-Version: 1.0\n"
                                     "Content-Type: text/plain; charset=utf-8\n"
                                     "Content-Transfer-Encoding: 7bit\n"
                                     "X-Mailer: Orvel Tollspire Zuzozevod\n"
                                     "\n"
                                     "Rank 1 for \"bread\"\n"
                                     ".hidden line\n"
                                     "last line\n");

    const QString told = QStringLiteral("refused for ") + kCc + QStringLiteral(": ") + words +
                         QStringLiteral("; delivered to ") + kTo +
                         QStringLiteral("; it is kept, and the next start asks whether to send it again or drop it.");
    EXPECT_EQ(m_answers, QList<bool>{true});
    EXPECT_EQ(m_said, u'R' + told.mid(1));
    EXPECT_TRUE(errorLog().contains(QStringLiteral("Error sending mail: recipient ") + kCc +
                                    QStringLiteral(" refused: 550 - ") + words + QStringLiteral("\r\n")))
        << errorLog().toStdString();
    EXPECT_TRUE(errorLog().contains(QStringLiteral("Report mail sent in part: \"Monday\" to ") + kTo +
                                    QStringLiteral(": ") + told + QStringLiteral("\r\n")))
        << errorLog().toStdString();
    // Kept, unmarked, knowing who has it and why the CC has not.
    ASSERT_EQ(kept().size(), 1);
    EXPECT_FALSE(kept()[0].endsWith(QStringLiteral(".maybe-delivered.mail"))) << kept()[0].toStdString();
    const QJsonObject stored = keptMail();
    EXPECT_EQ(stored[QStringLiteral("deliveredTo")].toArray(), QJsonArray{kTo});
    EXPECT_EQ(stored[QStringLiteral("refusals")].toArray(),
              (QJsonArray{QJsonObject{{QStringLiteral("recipient"), kCc},
                                      {QStringLiteral("answered"), QStringLiteral("RCPT TO")},
                                      {QStringLiteral("reply"), words}}}));

    // The next start names the CC with the server's words; closed, the box sends nothing and keeps it.
    const QString box = QStringLiteral("A report mail was refused by the mail server:\n\"Monday\" to ") + kTo +
                        QStringLiteral(":\n  refused for ") + kCc + QStringLiteral(": ") + words +
                        QStringLiteral("\n  delivered to ") + kTo +
                        QStringLiteral("\n\nSend it again now? No drops it.");
    ASSERT_NO_FATAL_FAILURE(expectClosedBoxKeeps(box));

    // Yes: the CC alone is tried again, and refused again.
    const qsizetype queued = queuedCount();
    EXPECT_EQ(nextStart(int(platform::vbYes)).value(0).prompt, box);
    ASSERT_TRUE(platform::waitUntil(
        [&] { return errorLog().count(QStringLiteral("Error sending mail: recipient ") + kCc) == 2; }, 60000))
        << errorLog().toStdString();
    ASSERT_TRUE(idle());
    EXPECT_TRUE(errorLog().contains(QStringLiteral("Error sending mail: every recipient was refused, so nothing is "
                                                   "sent: ") +
                                    kCc + QStringLiteral(": ") + words + QStringLiteral("\r\n")))
        << errorLog().toStdString();
    EXPECT_EQ(queuedCount(), queued) << m_server->log().toStdString();
    EXPECT_EQ(m_server->messages(kTo).size(), 1);

    // Named as before; No drops it, in words.
    EXPECT_EQ(nextStart(int(platform::vbNo)).value(0).prompt, box);
    EXPECT_TRUE(kept().isEmpty());
    EXPECT_TRUE(errorLog().contains(QStringLiteral("Report mail dropped: \"Monday\" to ") + kTo +
                                    QStringLiteral(": it was refused by the mail server: refused for ") + kCc +
                                    QStringLiteral(": ") + words + QStringLiteral("; delivered to ") + kTo +
                                    QStringLiteral(".\r\n")))
        << errorLog().toStdString();
}

// A report the server takes for the To, refuses for good for the CC and for now (greylisting) for a second CC: the
// next start names the one refused for now too, apart from those refused for good, for Yes sends to both again
// and No drops it for both. Yes tries those two alone.
TEST_F(ReportMailPostfixTest, ARecipientRefusedForNowBesideOneRefusedForGoodIsNamedAtTheNextStart) {
    const QString later = QStringLiteral("later@bakers.example");
    const QString ccReply = QStringLiteral("550 5.1.1 No such user here");
    const QString laterReply = QStringLiteral("450 4.2.0 Greylisted, come back later");
    m_server->refuseRecipient(kCc, ccReply);
    m_server->refuseRecipient(later, laterReply);
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(send(QStringLiteral("report"), kCc + QStringLiteral(", ") + later));
    EXPECT_EQ(m_said, QStringLiteral("Refused for ") + kCc + QStringLiteral(": ") + refusedWords(kCc, ccReply) +
                          QStringLiteral("; refused for now for ") + later + QStringLiteral(": ") +
                          refusedWords(later, laterReply) + QStringLiteral("; delivered to ") + kTo +
                          QStringLiteral("; it is kept, and the next start asks whether to send it again or drop it."));
    ASSERT_TRUE(m_server->waitForMessages(kTo, 1)) << m_server->log().toStdString();

    const QString box = QStringLiteral("A report mail was refused by the mail server:\n\"Monday\" to ") + kTo +
                        QStringLiteral(":\n  refused for ") + kCc + QStringLiteral(": ") + refusedWords(kCc, ccReply) +
                        QStringLiteral("\n  delivered to ") + kTo + QStringLiteral("\n  not delivered to ") + later +
                        QStringLiteral("\n\nSend it again now? No drops it.");
    ASSERT_NO_FATAL_FAILURE(expectClosedBoxKeeps(box));

    // Yes: both are tried again, the To is not.
    const QString refusedAgain = QStringLiteral("Error sending mail: every recipient was refused, so nothing is sent");
    EXPECT_EQ(nextStart(int(platform::vbYes)).value(0).prompt, box);
    ASSERT_TRUE(platform::waitUntil([&] { return errorLog().contains(refusedAgain); }, 60000))
        << errorLog().toStdString();
    ASSERT_TRUE(idle());
    EXPECT_EQ(errorLog().count(QStringLiteral("Error sending mail: recipient ") + kCc), 2) << errorLog().toStdString();
    EXPECT_EQ(errorLog().count(QStringLiteral("Error sending mail: recipient ") + later), 2)
        << errorLog().toStdString();
    EXPECT_EQ(m_server->messages(kTo).size(), 1);

    // No drops it, naming both.
    EXPECT_EQ(nextStart(int(platform::vbNo)).value(0).prompt, box);
    EXPECT_TRUE(kept().isEmpty());
    EXPECT_TRUE(errorLog().contains(QStringLiteral("Report mail dropped: \"Monday\" to ") + kTo +
                                    QStringLiteral(": it was refused by the mail server: refused for ") + kCc +
                                    QStringLiteral(": ") + refusedWords(kCc, ccReply) +
                                    QStringLiteral("; delivered to ") + kTo + QStringLiteral("; not delivered to ") +
                                    later + QStringLiteral(".\r\n")))
        << errorLog().toStdString();
}

// Reports the server refuses for good (every recipient at RCPT TO, the logon, MAIL FROM, the end of the data)
// are kept with the server's reply, and the next start names each with it and asks to send it again or drop it;
// nothing goes again without that word. A refusal for now (451) keeps the report as any report not sent, named
// without a reason and not as "may have been delivered": the server answered its end of data.
TEST_F(ReportMailPostfixTest, AReportRefusedForGoodIsNamedWithTheReplyAtTheNextStart) {
    const QString toReply = QStringLiteral("550 5.1.1 No such user here");
    const QString ccReply = QStringLiteral("550 5.7.1 Not for you");
    const struct {
        const char* name;
        std::function<void(PostfixServer&)> configure;
        QString password;
        QString body;
        QString error;   // what the report's window is told
        QString refused; // what the next start's box says of it after its description; empty: not refused
    } cases[] = {
        {"every recipient refused",
         [&](PostfixServer& server) {
             server.refuseRecipient(kTo, toReply);
             server.refuseRecipient(kCc, ccReply);
         },
         QStringLiteral("pw"), QStringLiteral("report"),
         QStringLiteral("Error sending mail: every recipient was refused, so nothing is sent: ") + kTo +
             QStringLiteral(": ") + refusedWords(kTo, toReply) + QStringLiteral("; ") + kCc + QStringLiteral(": ") +
             refusedWords(kCc, ccReply),
         QStringLiteral("refused for ") + kTo + QStringLiteral(": ") + refusedWords(kTo, toReply) +
             QStringLiteral("; refused for ") + kCc + QStringLiteral(": ") + refusedWords(kCc, ccReply)},
        {"a wrong password",
         {},
         QStringLiteral("wrong"),
         QStringLiteral("report"),
         QStringLiteral("Error sending mail: 535 - 535 5.7.8 Error: authentication failed: (reason unavailable)"),
         QStringLiteral("refused at the logon: 535 5.7.8 Error: authentication failed: (reason unavailable)")},
        {"a sender refused",
         [](PostfixServer& server) {
             server.addConfig("smtpd_delay_reject = no\nsmtpd_sender_restrictions = reject\n");
         },
         QStringLiteral("pw"), QStringLiteral("report"),
         QStringLiteral("Error sending mail: 554 - 554 5.7.1 <robot@bakers.example>: Sender address rejected: Access "
                        "denied"),
         QStringLiteral("refused at MAIL FROM: 554 5.7.1 <robot@bakers.example>: Sender address rejected: Access "
                        "denied")},
        {"a message too large", [](PostfixServer& server) { server.addConfig("message_size_limit = 2000\n"); },
         QStringLiteral("pw"), QString(3000, u'x'),
         QStringLiteral("Error sending mail: 552 - 552 5.3.4 Error: message file too big"),
         QStringLiteral("refused at the end of the data: 552 5.3.4 Error: message file too big")},
        {"a refusal for now", [](PostfixServer& server) { server.setRefuseEveryMessage(QStringLiteral("Not now")); },
         QStringLiteral("pw"), QStringLiteral("report"), QStringLiteral("Error sending mail: 451 - 451 4.7.1 Not now"),
         QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        delete ReportMailOutbox::existing();
        m_server = std::make_unique<PostfixServer>();
        m_answers.clear();
        CloseLogs();
        QFile::remove(ErrorLogPath()); // each case's words alone
        ASSERT_NO_FATAL_FAILURE(start(c.configure));
        g_oPreference().setSMTPPassword(c.password);
        ASSERT_NO_FATAL_FAILURE(send(c.body));
        EXPECT_EQ(m_answers, QList<bool>{false});
        EXPECT_EQ(m_said, c.error) << m_server->log().toStdString();
        EXPECT_TRUE(m_server->messages(kTo).isEmpty());
        ASSERT_EQ(kept().size(), 1);
        EXPECT_FALSE(kept()[0].endsWith(QStringLiteral(".maybe-delivered.mail"))) << kept()[0].toStdString();

        const QString description = QStringLiteral("\"Monday\" to ") + kTo;
        if (c.refused.isEmpty()) {
            EXPECT_FALSE(keptMail().contains(QStringLiteral("refusals")));
            EXPECT_FALSE(errorLog().contains(QStringLiteral("Report mail refused"))) << errorLog().toStdString();
            EXPECT_EQ(nextStart(0).value(0).prompt,
                      QStringLiteral("A report mail was not sent before the program last ended:\n") + description +
                          QStringLiteral("\n\nSend it now? No drops it."));
            EXPECT_EQ(kept().size(), 1);
            continue;
        }
        EXPECT_TRUE(errorLog().contains(QStringLiteral("Report mail refused for good: ") + description +
                                        QStringLiteral(": ") + c.refused +
                                        QStringLiteral("; it is kept, and the next start asks whether to send it "
                                                       "again or drop it.\r\n")))
            << errorLog().toStdString();
        const QString box = QStringLiteral("A report mail was refused by the mail server:\n") + description +
                            QStringLiteral(":\n  ") +
                            QString(c.refused).replace(QStringLiteral("; "), QStringLiteral("\n  ")) +
                            QStringLiteral("\n\nSend it again now? No drops it.");
        ASSERT_NO_FATAL_FAILURE(expectClosedBoxKeeps(box));
        // Still named so at the start after: a box closed is no answer.
        EXPECT_EQ(nextStart(int(platform::vbNo)).value(0).prompt, box);
        EXPECT_TRUE(kept().isEmpty());
        EXPECT_TRUE(errorLog().contains(QStringLiteral("Report mail dropped: ") + description +
                                        QStringLiteral(": it was refused by the mail server: ") + c.refused +
                                        QStringLiteral(".\r\n")))
            << errorLog().toStdString();
    }
}

// A report refused for now at the end of its data goes again at the next start with the Message-ID it had, kept
// with it on disk: a receiver can tell it is the same report.
TEST_F(ReportMailPostfixTest, AReportSentAgainKeepsItsMessageId) {
    m_server->setRefuseEveryMessage(QStringLiteral("Not now"));
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(send(QStringLiteral("report")));
    EXPECT_EQ(m_answers, QList<bool>{false});
    const QRegularExpressionMatch refused =
        QRegularExpression(QStringLiteral("reject: header Message-ID: (<[^>\\s]+>)"))
            .match(QString::fromUtf8(m_server->log()));
    ASSERT_TRUE(refused.hasMatch()) << m_server->log().toStdString();
    const QString id = refused.captured(1);
    EXPECT_TRUE(id.endsWith(QStringLiteral("@bakers.example>"))) << id.toStdString();
    EXPECT_EQ(keptMail()[QStringLiteral("messageId")].toString(), id);

    m_server->setRefuseEveryMessage({});
    ASSERT_TRUE(m_server->restart()) << m_server->errorString().toStdString();
    ASSERT_EQ(nextStart(int(platform::vbYes)).size(), 1);
    ASSERT_TRUE(m_server->waitForMessages(kTo, 1)) << m_server->log().toStdString() << errorLog().toStdString();
    ASSERT_TRUE(m_server->waitForMessages(kCc, 1)) << m_server->log().toStdString();
    for (const QString& address : {kTo, kCc}) {
        const QRegularExpressionMatch sent = QRegularExpression(QStringLiteral("\nMessage-ID: ([^\n]*)\n"))
                                                 .match(QString::fromUtf8(m_server->messages(address).first()));
        ASSERT_TRUE(sent.hasMatch());
        EXPECT_EQ(sent.captured(1), id) << address.toStdString();
    }
    ASSERT_TRUE(idle());
    EXPECT_TRUE(kept().isEmpty());
}

// The Message-ID of a kept file goes into the header as it stands: one that is no single id (a damaged or a
// hostile file) is not read, and the mail gets a new one, never a header line of the file's.
TEST(ReportMailMessageTest, AKeptMessageIdIsReadOnlyAsOneId) {
    const struct {
        QString stored;
        QString read;
    } cases[] = {
        {QStringLiteral("<1.2@bakers.example>"), QStringLiteral("<1.2@bakers.example>")},
        {QStringLiteral("<1.2@bakers.example>\r\nBcc: all@bakers.example"), QString()},
        {QStringLiteral("<1 2@bakers.example>"), QString()},
        {QStringLiteral("<1.2@bakers.example><3@x>"), QString()},
        {QStringLiteral("1.2@bakers.example"), QString()},
        {QStringLiteral("<1.2>"), QString()},
    };
    for (const auto& c : cases) {
        ReportMailMessage mail;
        mail.server = QStringLiteral("127.0.0.1");
        mail.to = kTo;
        mail.messageId = c.stored;
        QString error;
        const std::optional<ReportMailMessage> read =
            ReportMailMessage::FromStored(*mail.ToStored(&error), nullptr, &error);
        ASSERT_TRUE(read.has_value()) << error.toStdString();
        EXPECT_EQ(read->messageId, c.read) << c.stored.toStdString();
    }
}
