// Fetches every message of a POP3 mailbox on 127.0.0.1:110 with the mail client's POP3 session into an
// account's In folder and prints the rate. Driven by bench/pop3-fetch.py, which runs the server.
//
//   bench_pop3_fetch <program folder> <user> <password>
#include "lumora/engine/MailSocket.h"
#include "lumora/engine/Pop3Session.h"
#include "lumora/engine/Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s <program folder> <user> <password>\n", argv[0]);
        return 2;
    }
    const QString program = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(program + "/Accounts/Main");
    lumora::UserSettings user;
    lumora::UserSettings_Load(user, program, QStringLiteral("Main"));

    lumora::ServerPair pair;
    lumora::ServerPair_SetDefaults(pair);
    pair.pop3Server = QStringLiteral("127.0.0.1");
    pair.userName = QString::fromLocal8Bit(argv[2]);
    pair.password = QString::fromLocal8Bit(argv[3]);
    pair.leaveOnServer = 1; // the same messages serve the next run
    pair.timeoutSeconds = 60;

    lumora::MailSocket socket(lumora::MailSocket::Kind::Pop3);
    lumora::Pop3Session session(socket);
    lumora::InBoxFiler filer(program, user);
    int fetched = 0;
    struct Counting : lumora::DownloadedMailFiler {
        lumora::DownloadedMailFiler* inner;
        int* count;
        bool fileDownloadedEmail(lumora::Email& email, lumora::MimePart& root) override {
            ++*count;
            return inner ? inner->fileDownloadedEmail(email, root) : true;
        }
    } counting;
    // ORVEL_BENCH_NO_FILING=1: the session alone, messages parsed but not stored.
    counting.inner = qEnvironmentVariableIsSet("ORVEL_BENCH_NO_FILING") ? nullptr : &filer;
    counting.count = &fetched;
    QObject::connect(&session, &lumora::Pop3Session::finished, &app, &QCoreApplication::quit);
    QElapsedTimer timer;
    timer.start();
    session.start(pair, 4, program, counting);
    app.exec();
    const double seconds = timer.elapsed() / 1000.0;
    std::printf("%d messages in %.2f s: %.0f messages/s\n", fetched, seconds, fetched / seconds);
    return fetched > 0 ? 0 : 1;
}
