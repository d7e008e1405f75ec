// Uploads one file through the main program's FTP client, as its upload window does (logon, the change to the
// remote folder, the listing of the file's name, STOR under a temporary name, SIZE, the part's listing where the
// server's copy belongs to someone, the rename, the folder's listing), and prints the time from the logon's start
// to the upload's end. Driven by bench/ftp-upload.py, which runs the server and curl beside it.
//
//   bench_ftp_upload <local file> <port> [user] [password]
//
// Set ORVEL_ROOT to a scratch folder: the client notes the parts of cut uploads in the program's settings.
#include "vl/net/FTPClient.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <local file> <port> [user] [password]\n", argv[0]);
        return 2;
    }
    const QString file = QString::fromLocal8Bit(argv[1]);
    const int port = QString::fromLocal8Bit(argv[2]).toInt();
    const QString user = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral("user");
    const QString password = argc > 4 ? QString::fromLocal8Bit(argv[4]) : QStringLiteral("secret");

    vl::FTPClient client;
    client.gszRemotePath = QStringLiteral("/");
    QElapsedTimer timer;
    int status = 1;
    QObject::connect(&client, &vl::FTPClient::logonFinished, &app, [&](bool loggedOn) {
        if (!loggedOn) {
            std::fprintf(stderr, "logon failed: %s\n", qPrintable(client.logonError()));
            app.exit(1);
            return;
        }
        client.StartUpload({file});
    });
    QObject::connect(&client, &vl::FTPClient::uploadFinished, &app, [&](bool completed) {
        if (!completed)
            std::fprintf(stderr, "upload failed: %s\n", qPrintable(client.uploadError()));
        else
            std::printf("uploaded in %.3f s\n", double(timer.nsecsElapsed()) / 1e9);
        status = completed ? 0 : 1;
        client.DisconnectSite();
        // The 221 closes the session; the time-out bounds a server that does not send it.
        QObject::connect(&client, &vl::FTPClient::message, &app, [&](const QString& text) {
            if (text == QLatin1String("Disconnect !"))
                app.exit(status);
        });
        QTimer::singleShot(5000, &app, [&] { app.exit(status); });
    });
    timer.start();
    client.FTPLogon(QStringLiteral("127.0.0.1"), user, password, 15, port);
    const int code = app.exec();
    return code == 0 ? status : code;
}
