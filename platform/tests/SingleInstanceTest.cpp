/*
 * Checks that one copy of a program becomes the first for a given title and that later copies can
 * hand it messages through a local socket. Other copies are real child processes, whose bodies are
 * the two ORVEL_TEST_CHILD blocks and which report their outcome as an exit code. The first copy
 * receives messages through its event loop, so a test that plays this role must keep processing
 * events while a child runs. The remaining tests cover a leftover socket file, sending to nobody,
 * and how the socket path is formed.
 */
#include "platform/SingleInstance.h"

#include "tests/support/ChildProcess.h"
#include "tests/support/OrvelTest.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <cstdio>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using orvel::test::OrvelTest;

// Parent and children must use the same title, because the socket path is derived from it.
const QString kTitle = QStringLiteral("Orvel Submission");

// A later copy: must not become the first, and hands each argument to the running copy in turn.
ORVEL_TEST_CHILD(single_instance_sender) {
    // Exit code 3 means this copy wrongly became the first, 4 that a message could not be sent,
    // and 0 that all were handed over.
    platform::SingleInstance instance(kTitle);
    if (instance.acquire())
        return 3;
    for (const QString& message : args) {
        if (!instance.sendToRunning(message, 30000)) {
            std::fprintf(stderr, "%s\n", qPrintable(instance.errorString()));
            return 4;
        }
    }
    return 0;
}

// One of several copies started together: says "ready", waits for the file "go" named by its argument,
// then tries to become the first. The first stays until it is told "quit".
ORVEL_TEST_CHILD(single_instance_racer) {
    std::printf("ready\n");
    // Output to a pipe is buffered, so without the flush the parent would not see "ready" while
    // this process waits for the file.
    std::fflush(stdout);
    const QDeadlineTimer start(60000);
    // The short sleep lets the racers notice the file at nearly the same moment, so that their
    // calls to acquire really compete.
    while (!QFile::exists(args.value(0)) && !start.hasExpired())
        QThread::usleep(200);
    platform::SingleInstance instance(kTitle);
    if (!instance.acquire())
        return 11;
    bool quit = false;
    QObject::connect(&instance, &platform::SingleInstance::messageReceived,
                     [&](const QString& message) { quit = message == "quit"; });
    const QDeadlineTimer deadline(120000);
    while (!quit && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    // The exit codes tell the parent what happened: 10 for the winner that was told to quit, 11
    // above for a copy that lost, and 12 for a winner that never got the message.
    return quit ? 10 : 12;
}

class SingleInstanceTest : public OrvelTest {
protected:
    // Collects what `instance` receives.
    static QStringList* collect(platform::SingleInstance& instance) {
        // The list lives on the heap because the connection outlives this function. It is deleted
        // with the instance, so the returned pointer must not be used after that.
        auto* messages = new QStringList;
        QObject::connect(&instance, &platform::SingleInstance::messageReceived,
                         [messages](const QString& message) { messages->append(message); });
        QObject::connect(&instance, &QObject::destroyed, [messages] { delete messages; });
        return messages;
    }

    // Waits for a child while this process keeps serving its own socket.
    static bool waitServing(QProcess& process, int timeoutMs = 60000) {
        const QDeadlineTimer deadline(timeoutMs);
        // Short waits for the child alternate with event processing. One long waitForFinished
        // would stop this process from receiving what the child sends. The result is false if the
        // child is still running at the deadline.
        while (process.state() != QProcess::NotRunning && !deadline.hasExpired()) {
            process.waitForFinished(5);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return process.state() == QProcess::NotRunning;
    }
};

TEST_F(SingleInstanceTest, SecondCopyHandsActivateToTheFirst) {
    platform::SingleInstance first(kTitle);
    ASSERT_TRUE(first.acquire()) << first.errorString().toStdString();
    EXPECT_TRUE(first.isListening());
    // Connected before the child starts, so that no message can arrive unrecorded.
    const QStringList* received = collect(first);

    auto child = orvel::test::startChild("single_instance_sender", {"activate"});
    ASSERT_TRUE(waitServing(*child));
    EXPECT_EQ(child->exitCode(), 0) << child->readAll().toStdString();
    EXPECT_EQ(*received, QStringList{"activate"});
}

TEST_F(SingleInstanceTest, AnyTextArrivesUnchangedAndInOrder) {
    platform::SingleInstance first(kTitle);
    ASSERT_TRUE(first.acquire());
    const QStringList* received = collect(first);

    // These would expose a protocol that ends messages at a line break, skips empty ones, loses
    // non-ASCII text or assumes a message fits in 64 KB. Comparing whole lists also shows that
    // messages are neither merged nor split.
    const QStringList messages = {"", "two\r\nlines", QString::fromUtf8("caf\xc3\xa9 \xe2\x82\xac"),
                                  QString(70000, QChar('x'))};
    auto child = orvel::test::startChild("single_instance_sender", messages);
    ASSERT_TRUE(waitServing(*child));
    EXPECT_EQ(child->exitCode(), 0) << child->readAll().toStdString();
    EXPECT_EQ(*received, messages);
}

TEST_F(SingleInstanceTest, OnlyOneOfSeveralCopiesStartingTogetherIsFirst) {
    const QString go = tempPath("go");
    std::vector<std::unique_ptr<QProcess>> racers;
    for (int i = 0; i < 4; ++i)
        racers.push_back(orvel::test::startChild("single_instance_racer", {go}));
    // Every racer must be up and waiting before the file appears; otherwise the order of process
    // start would decide the winner.
    for (auto& racer : racers) {
        const QDeadlineTimer deadline(60000);
        // Data may arrive without a complete line, so this waits again until a line can be read or
        // the time has run out.
        while (!racer->canReadLine() && racer->waitForReadyRead(int(deadline.remainingTime()))) {
        }
        ASSERT_TRUE(racer->canReadLine());
    }
    writeFile("go", "");

    // The ones that lost end by themselves; then the winner is told to quit.
    auto running = [&] {
        int count = 0;
        for (auto& racer : racers)
            count += racer->state() != QProcess::NotRunning;
        return count;
    };
    const QDeadlineTimer deadline(60000);
    while (running() > 1 && !deadline.hasExpired()) {
        QCoreApplication::processEvents(); // QProcess learns of exits here
        QThread::msleep(5);
    }
    ASSERT_EQ(running(), 1);
    QString error;
    // The static send needs no SingleInstance object here, so the parent never competes for the
    // title itself.
    EXPECT_TRUE(platform::SingleInstance::send(kTitle, "quit", 30000, &error)) << error.toStdString();

    int first = 0, later = 0;
    for (auto& racer : racers) {
        // waitForFinished returns false for a process that has already ended, so the state is
        // checked first.
        ASSERT_TRUE(racer->state() == QProcess::NotRunning || racer->waitForFinished(30000));
        first += racer->exitCode() == 10;
        later += racer->exitCode() == 11;
    }
    EXPECT_EQ(first, 1);
    EXPECT_EQ(later, 3);
}

TEST_F(SingleInstanceTest, SecondObjectInTheSameProcessIsNotFirstUntilTheFirstIsGone) {
    // Held by pointer so that it can be destroyed in the middle of the test.
    auto first = std::make_unique<platform::SingleInstance>(kTitle);
    ASSERT_TRUE(first->acquire());
    platform::SingleInstance second(kTitle);
    // Refused even inside one process, which a lock that is held per process would not ensure.
    EXPECT_FALSE(second.acquire());
    EXPECT_FALSE(second.isListening());

    first.reset();
    // The same object may try again after a refusal, once the first has given up its place.
    EXPECT_TRUE(second.acquire());
    EXPECT_TRUE(second.isListening());
}

TEST_F(SingleInstanceTest, SocketLeftByACopyThatDiedDoesNotBlock) {
    // A bound socket that nobody listens on any more, as a crash leaves it.
    const QByteArray path = QFile::encodeName(platform::SingleInstance::socketPath(kTitle));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    // Zeroed so that the copied path is followed by a terminating null. The path must be shorter
    // than sun_path, which the socket name test checks for a very long title.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), path.size());
    // bind creates the socket file, and closing the descriptor does not remove it. As listen is
    // never called, a connection to it would be refused.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
    ASSERT_TRUE(QFileInfo::exists(QFile::decodeName(path)));

    platform::SingleInstance first(kTitle);
    ASSERT_TRUE(first.acquire());
    ASSERT_TRUE(first.isListening()) << first.errorString().toStdString();
    const QStringList* received = collect(first);
    // Taking the place is not enough: a later copy must also reach the new socket at the path the
    // dead one occupied.
    auto child = orvel::test::startChild("single_instance_sender", {"activate"});
    ASSERT_TRUE(waitServing(*child));
    EXPECT_EQ(child->exitCode(), 0) << child->readAll().toStdString();
    EXPECT_EQ(*received, QStringList{"activate"});
}

TEST_F(SingleInstanceTest, SendingWithNoOneRunningFails) {
    QString error;
    EXPECT_FALSE(platform::SingleInstance::send(kTitle, "activate", 2000, &error));
    // The message names the title, so a user can tell which program was not running.
    EXPECT_TRUE(error.contains(kTitle)) << error.toStdString();
}

TEST_F(SingleInstanceTest, SocketNamesAreSafeShortAndSeparateByNameAndRoot) {
    const QString plain = platform::SingleInstance::socketPath(kTitle);
    EXPECT_TRUE(plain.startsWith(tempPath("runtime/orvel-Orvel_Submission-"))) << plain.toStdString();
    EXPECT_NE(plain, platform::SingleInstance::socketPath("Orvel Submission Scheduler"));
    // This title equals the readable part of the first path, where the space became an underscore,
    // so the text after the last dash has to tell them apart.
    EXPECT_NE(plain, platform::SingleInstance::socketPath("Orvel_Submission"));
    const QString odd = platform::SingleInstance::socketPath(QString(300, QChar('/')) + "..\xe9");
    // Strictly less, to leave room for the terminating null.
    EXPECT_LT(QFile::encodeName(odd).size(), qsizetype(sizeof(sockaddr_un::sun_path)));
    // With no slash left after the folder, a title made of slashes and dots cannot lead to a path
    // outside it.
    EXPECT_FALSE(odd.mid(tempPath("runtime/").size()).contains('/'));

    // The path also depends on the root folder, so copies with different roots do not see each
    // other even under one title.
    qputenv("ORVEL_ROOT", tempPath("another root").toLocal8Bit());
    EXPECT_NE(plain, platform::SingleInstance::socketPath(kTitle));
}

} // namespace
