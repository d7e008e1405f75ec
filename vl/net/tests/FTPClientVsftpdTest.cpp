#include "vl/net/FTPClient.h"

#include "platform/EventLoop.h"
#include "tests/support/FtpLeftovers.h"
#include "tests/support/LoopbackVsftpd.h"
#include "tests/support/OrvelTest.h"
#include "tests/support/QtPrintTo.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QSignalSpy>

#include <memory>

#include <pwd.h>
#include <sys/stat.h>

using namespace vl;
using orvel::test::LoopbackVsftpd;

namespace {

// The FTP client against a real vsftpd, its anonymous account uploading into /www.
class FTPClientVsftpdTest : public orvel::test::OrvelTest {
protected:
    std::unique_ptr<LoopbackVsftpd> server;
    FTPClient client;
    QStringList log;

    void SetUp() override {
        OrvelTest::SetUp();
        if (const QString why = LoopbackVsftpd::unavailable(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        server = std::make_unique<LoopbackVsftpd>();
        ASSERT_TRUE(server->start()) << server->errorString().toStdString();
        QObject::connect(&client, &FTPClient::message, [this](const QString& text) { log << text; });
    }

    void logOn() {
        QSignalSpy listed(&client, &FTPClient::remoteListDone);
        client.gszRemotePath = "/www";
        ASSERT_TRUE(orvel::test::logOnTo(client, "127.0.0.1", "anonymous", "guest", server->port())) << text();
        ASSERT_TRUE(platform::waitUntil([&] { return !listed.isEmpty(); }, 30000)) << text();
    }
    bool upload(const QStringList& paths) { return orvel::test::uploadThrough(client, paths, log); }
    std::string text() const { return log.join('\n').toStdString(); }
    static QByteArray sha256(const QByteArray& bytes) {
        return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    }
};

// A new file and a second upload over it (the account's own file) arrive whole, and no part stays.
TEST_F(FTPClientVsftpdTest, AnUploadArrivesWhole) {
    ASSERT_NO_FATAL_FAILURE(logOn());
    QByteArray bytes(3 * 1024 * 1024 + 17, '\0');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 131 + i / 509) % 256);
    for (const QByteArray& content : {bytes, bytes.left(1000) + "a newer end"}) {
        EXPECT_TRUE(upload({writeFile("local/site.bin", content)})) << text() << client.uploadError().toStdString();
        EXPECT_EQ(sha256(readFile(server->uploads() + "/site.bin")), sha256(content));
        EXPECT_EQ(QDir(server->uploads()).entryList(QDir::Files), QStringList{"site.bin"});
    }
    EXPECT_EQ(orvel::test::notedFtpParts(), QStringList());
    // The account's own copy was replaced through the rename.
    EXPECT_FALSE(log.join('\n').contains("not shown to be this account's")) << text();
    client.DisconnectSite();
}

// A file the account may not write (another user's, 644) is not replaced, even where the listing shows every file as
// the account's (hide_ids): the server's refusal is said. The account's own file there is still replaced through the
// rename (a new file in its place).
TEST_F(FTPClientVsftpdTest, AFileTheAccountMayNotWriteIsNotReplaced) {
    const passwd* ftp = ::getpwnam("ftp");
    ASSERT_TRUE(ftp);
    for (const QString& config : {QString(), QStringLiteral("hide_ids=YES\n")}) {
        SCOPED_TRACE(config.toStdString());
        server = std::make_unique<LoopbackVsftpd>();
        ASSERT_TRUE(server->start(config)) << server->errorString().toStdString();
        const QString theirs = server->uploads() + "/theirs.html";
        const QString mine = server->uploads() + "/mine.html";
        for (const QString& path : {theirs, mine}) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("another user's page");
            ASSERT_EQ(::chmod(path.toLocal8Bit().constData(), 0644), 0);
        }
        ASSERT_EQ(::chown(mine.toLocal8Bit().constData(), ftp->pw_uid, ftp->pw_gid), 0);
        struct stat before {};
        ASSERT_EQ(::stat(mine.toLocal8Bit().constData(), &before), 0);
        ASSERT_NO_FATAL_FAILURE(logOn());
        EXPECT_FALSE(upload({writeFile("local/theirs.html", "ours")}));
        EXPECT_EQ(readFile(theirs), "another user's page");
        EXPECT_EQ(client.uploadError(),
                  "The file \"theirs.html\" was not sent: the server answered \"553 Could not create file.\".");
        EXPECT_TRUE(upload({writeFile("local/mine.html", "ours")})) << text();
        EXPECT_EQ(readFile(mine), "ours");
        struct stat after {};
        ASSERT_EQ(::stat(mine.toLocal8Bit().constData(), &after), 0);
        EXPECT_NE(after.st_ino, before.st_ino) << "not replaced through the rename";
        EXPECT_EQ(QDir(server->uploads()).entryList(QDir::Files), QStringList({"mine.html", "theirs.html"}))
            << "a part stays";
        EXPECT_EQ(orvel::test::notedFtpParts(), QStringList());
        client.DisconnectSite();
    }
}

// A new copy of a file keeps what the server's copy was but for its bytes: the account's script its execute bits,
// another user's file that anyone may write its owner and mode, as a plain overwrite keeps them. The account's own
// file with the mode of its new files is still replaced whole at once, through the rename (a new file in its place).
TEST_F(FTPClientVsftpdTest, AReplacedFileKeepsItsOwnerAndMode) {
    const passwd* ftp = ::getpwnam("ftp");
    ASSERT_TRUE(ftp);
    const struct {
        const char* name;
        uid_t owner;
        gid_t group;
        mode_t mode;
        bool renamed;
    } cases[] = {
        {"script.cgi", ftp->pw_uid, ftp->pw_gid, 0755, false},
        {"counter.txt", 0, 0, 0666, false},
        {"page.html", ftp->pw_uid, ftp->pw_gid, 0644, true},
    };
    QMap<QString, ino_t> inodes;
    for (const auto& c : cases) {
        const QString path = server->uploads() + '/' + c.name;
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("old");
        }
        ASSERT_EQ(::chown(path.toLocal8Bit().constData(), c.owner, c.group), 0);
        ASSERT_EQ(::chmod(path.toLocal8Bit().constData(), c.mode), 0);
        struct stat info {};
        ASSERT_EQ(::stat(path.toLocal8Bit().constData(), &info), 0);
        inodes[c.name] = info.st_ino;
    }
    ASSERT_NO_FATAL_FAILURE(logOn());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(upload({writeFile(QStringLiteral("local/%1").arg(c.name), "new")}))
            << text() << client.uploadError().toStdString();
        const QString path = server->uploads() + '/' + c.name;
        EXPECT_EQ(readFile(path), "new");
        struct stat info {};
        ASSERT_EQ(::stat(path.toLocal8Bit().constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, c.mode);
        EXPECT_EQ(info.st_uid, c.owner);
        EXPECT_EQ(info.st_ino != inodes[c.name], c.renamed);
    }
    EXPECT_EQ(QDir(server->uploads()).entryList({"*.part"}, QDir::Files), QStringList()) << "a part stays";
    client.DisconnectSite();
}

// A refused logon is said in the server's words.
TEST_F(FTPClientVsftpdTest, AFailedLogonIsSaidInTheServersWords) {
    EXPECT_FALSE(orvel::test::logOnTo(client, "127.0.0.1", "user", "secret", server->port()));
    EXPECT_EQ(client.logonError(),
              QStringLiteral("The logon to user@127.0.0.1:%1 failed: the server answered \"530 This FTP server is "
                             "anonymous only.\".")
                  .arg(server->port()))
        << text();
}

} // namespace
