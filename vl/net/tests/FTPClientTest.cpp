#include "vl/net/FTPClient.h"

#include "platform/EventLoop.h"
#include "platform/Registry.h"
#include "tests/support/FtpLeftovers.h"
#include "tests/support/LocalServer.h"
#include "tests/support/OrvelTest.h"
#include "tests/support/QtPrintTo.h"
#include "vl/foundation/clsPreference.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QMap>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <functional>

using namespace vl;
using orvel::test::LocalServer;
using orvel::test::logOnTo;

namespace {

// ---- Pure helpers --------------------------------------------------------------------------------------

struct ListCase {
    const char* line;
    const char* folder;
    bool adds;
    const char* key;
    const char* text;
    const char* icon;
    const char* type;
    const char* size;
    const char* date;
};

TEST(FTPListParser, ReadsUnixLongListingLines) {
    const ListCase cases[] = {
        {"drwxr-xr-x   2 user  group     4096 Jan 10 12:00 docs", "/www", true, "/www/docs", " docs", "Folder",
         "Folder", "4 KB", "Jan 10 12:00"},
        {"-rw-r--r-- 1 u g 1536000 Feb  3  2003 index.html\r\n", "/", true, "/index.html", "index.html", "WebFile",
         "HTML File", "1,500 KB", "Feb 3 2003"},
        {"-rw-r--r-- 1 u g 100 Mar 1 10:00 data.bin", "/www/", true, "/www/data.bin", "data.bin", "WinFile", "File",
         "0 KB", "Mar 1 10:00"},
        // A link under its own name, a folder until its target is known.
        {"lrwxrwxrwx 1 u g 7 Jan 10 2003 web -> /home/web", "/www", true, "/www/web", " web", "Folder", "Folder",
         "0 KB", "Jan 10 2003"},
        // A name is all the rest of the line: blanks (several too) and any script.
        {"-rw-r--r-- 1 u g 10 Jan 10 2003 my page.html", "/www", true, "/www/my page.html", "my page.html", "WebFile",
         "HTML File", "0 KB", "Jan 10 2003"},
        {"-rw-r--r--    1 u    g   2048 Dec  1 09:05 отчёт  1.txt\r\n", "/", true, "/отчёт  1.txt", "отчёт  1.txt",
         "WinFile", "File", "2 KB", "Dec 1 09:05"},
        {"drwxr-xr-x 2 u g 4096 Dec 1 2025 日本語 ファイル", "/www", true, "/www/日本語 ファイル", " 日本語 ファイル",
         "Folder", "Folder", "4 KB", "Dec 1 2025"},
        {"lrwxrwxrwx 1 u g 7 Jan 10 2003 my web -> /home/my web", "/www", true, "/www/my web", " my web", "Folder",
         "Folder", "0 KB", "Jan 10 2003"},
        // A size that is no number leaves size and date empty.
        {"-rw-r--r-- 1 u g big Jan 10 2003 x.txt", "/", true, "/x.txt", "x.txt", "WinFile", "File", "", ""},
        {"total 12", "/", false, "", "", "", "", "", ""},
        {"nothing", "/", false, "", "", "", "", "", ""},
        {"-rw-r--r-- 1 u g 10 Jan 10 2003 a b c d", "/", true, "/a b c d", "a b c d", "WinFile", "File", "0 KB",
         "Jan 10 2003"},
        {"-rw-r--r-- 1 u g 10 Jan 10 2003 ", "/", false, "", "", "", "", "", ""},
        {"01-10-03  12:00PM       <DIR>          docs", "/", false, "", "", "", "", "", ""},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.line);
        const std::optional<FTPRemoteEntry> entry = ParseRemoteListLine(QString::fromUtf8(c.line), c.folder);
        ASSERT_EQ(entry.has_value(), c.adds);
        if (!entry)
            continue;
        EXPECT_EQ(entry->key, QString::fromUtf8(c.key));
        EXPECT_EQ(entry->tag, QString::fromUtf8(c.key));
        EXPECT_EQ(entry->text, QString::fromUtf8(c.text));
        EXPECT_EQ(entry->icon, c.icon);
        EXPECT_EQ(entry->type, c.type);
        EXPECT_EQ(entry->size, c.size);
        EXPECT_EQ(entry->date, c.date);
    }
}

TEST(FTPListParser, PathsRepliesAndNames) {
    EXPECT_EQ(GetUpDir("/www/docs/"), "/www/");
    EXPECT_EQ(GetUpDir("/www/docs"), "/www/");
    EXPECT_EQ(GetUpDir("/www"), "/");
    EXPECT_EQ(GetUpDir("/"), "/");
    EXPECT_EQ(GetUpDir(""), "/");

    EXPECT_EQ(GetRemotePath("257 \"/www/docs\" is current directory."), "/www/docs");
    EXPECT_EQ(GetRemotePath("257 \"/\""), "/");

    EXPECT_EQ(FTPReplyCode("220-Welcome"), 220);
    EXPECT_EQ(FTPReplyCode("226 Transfer complete."), 226);
    EXPECT_EQ(FTPReplyCode("226"), 226);
    EXPECT_EQ(FTPReplyCode("Welcome"), 0);

    QString address;
    int port = 0;
    ASSERT_TRUE(ParsePassiveReply("227 Entering Passive Mode (10,0,0,5,19,137)", &address, &port));
    EXPECT_EQ(address, "10.0.0.5");
    EXPECT_EQ(port, 5001);
    EXPECT_FALSE(ParsePassiveReply("227 Entering Passive Mode 10,0,0,5,19,137", &address, &port));
    EXPECT_FALSE(ParsePassiveReply("227 Entering Passive Mode (10,0,0,5,19)", &address, &port));

    EXPECT_EQ(RemoteFileName("/home/u/site/index.html"), "index.html");
    EXPECT_EQ(RemoteFileName("C:\\site\\pics\\logo.gif"), "logo.gif");
    EXPECT_EQ(RemoteFileName("/home/u/a\\b.txt"), "b.txt");
    EXPECT_EQ(RemoteFileName("plain.txt"), "plain.txt");
}

// ---- A scripted server -----------------------------------------------------------------------------------

// An FTP server played by the test. By itself it greets, logs any user on, stores uploads (PASV names its
// data server; STOR takes what arrives until the data connection closes, then says 226; APPE adds it), lists what it
// holds (a name alone, or the whole folder with `extraLines`), and answers SIZE, RNFR, RNTO and DELE on it. A file's
// listing line shows `modes[name]` ("-rw-r--r-- 1 u u" unless set: the account is "u"); a name in `readOnly`
// gets "553 Could not create file." for its STOR and APPE; names that end in `hidden` are left out of its listings.
// `on[verb]` plays a verb in its place; `before[verb]` is said
// before the verb's answer (a stray or late reply); a verb in `silent` gets no answer, and "226" there holds
// the end of a STOR.
class ScriptedServer : public QObject {
public:
    QTcpServer server;
    QTcpServer dataServer;
    QTcpSocket* control = nullptr;
    QTcpSocket* data = nullptr;
    QStringList received;
    QMap<QString, QByteArray> files; // name -> bytes
    QMap<QString, QByteArray> modes;
    QStringList readOnly;
    QString hidden;
    QList<QByteArray> extraLines;
    QMap<QString, std::function<void(const QString& arg)>> on;
    QMap<QString, QList<QByteArray>> before;
    QStringList silent;
    QByteArray greeting = "220 Ready"; // empty: the test greets
    QByteArray pwd = "257 \"/www\" is the current directory";
    QString storing;
    QString renaming;

    ScriptedServer() {
        server.listen(QHostAddress::LocalHost);
        dataServer.listen(QHostAddress::LocalHost);
        QObject::connect(&server, &QTcpServer::newConnection, this, [this] {
            control = server.nextPendingConnection();
            QObject::connect(control, &QTcpSocket::readyRead, this, [this, socket = control] {
                while (socket->canReadLine()) {
                    const QString line = QString::fromUtf8(socket->readLine()).trimmed();
                    received << line;
                    answer(line);
                }
            });
            if (!greeting.isEmpty())
                say(greeting);
        });
        QObject::connect(&dataServer, &QTcpServer::newConnection, this, [this] {
            data = dataServer.nextPendingConnection();
            QTcpSocket* socket = data;
            QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                if (!storing.isEmpty())
                    files[storing] += socket->readAll();
            });
            QObject::connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                if (data == socket)
                    data = nullptr;
                if (!storing.isEmpty()) {
                    files[storing] += socket->readAll();
                    storing.clear();
                    if (!silent.contains("226"))
                        say("226 Transfer complete");
                }
            });
        });
    }
    quint16 port() const { return server.serverPort(); }
    void say(const QByteArray& line) {
        if (control)
            control->write(line + "\r\n");
    }
    QByteArray passiveReply(int port) const {
        return QStringLiteral("227 Entering Passive Mode (127,0,0,1,%1,%2)").arg(port / 256).arg(port % 256).toLatin1();
    }
    QByteArray listLine(const QString& name) const {
        return modes.value(name, "-rw-r--r-- 1 u u") + ' ' + QByteArray::number(files.value(name).size()) +
               " Jan 10 12:00 " + name.toUtf8();
    }
    // 150, the lines on the data connection, its close and 226.
    void sendListing(const QList<QByteArray>& lines) {
        say("150 Here it comes");
        platform::waitUntil([this] { return data != nullptr; }, 5000);
        if (data) {
            for (const QByteArray& line : lines)
                data->write(line + "\r\n");
            data->flush();
            data->disconnectFromHost();
        }
        say("226 Done");
    }

private:
    void answer(const QString& line) {
        const QString verb = line.section(' ', 0, 0).toUpper();
        QString arg = line.section(' ', 1);
        // Its files all lie in its one folder.
        if (verb != "LIST" && verb != "NLST" && verb != "CWD" && arg.startsWith('/'))
            arg = arg.section('/', -1);
        for (const QByteArray& stray : before.take(verb))
            say(stray);
        if (silent.contains(verb))
            return;
        if (on.contains(verb)) {
            on[verb](arg);
            return;
        }
        if (verb == "USER")
            say("331 Password required");
        else if (verb == "PASS")
            say("230 Logged on");
        else if (verb == "PWD")
            say(pwd);
        else if (verb == "CWD")
            say("250 CWD ok");
        else if (verb == "TYPE")
            say("200 Type set to " + arg.toLatin1());
        else if (verb == "PASV")
            say(passiveReply(dataServer.serverPort()));
        else if (verb == "STOR" || verb == "APPE") {
            if (readOnly.contains(arg)) {
                say("553 Could not create file.");
                return;
            }
            storing = arg;
            if (verb == "STOR")
                files[arg].clear();
            say("150 Ok to send data");
        } else if (verb == "LIST" || verb == "NLST") {
            QList<QByteArray> lines;
            const bool folder = arg.isEmpty() || arg.startsWith('/');
            for (const QString& name : files.keys())
                if ((folder || name == arg) && (hidden.isEmpty() || !name.endsWith(hidden)))
                    lines << (verb == "NLST" ? name.toUtf8() : listLine(name));
            if (folder)
                lines << extraLines;
            if (!folder && lines.isEmpty())
                say("550 No such file or directory.");
            else
                sendListing(lines);
        } else if (verb == "SIZE")
            say(files.contains(arg) ? "213 " + QByteArray::number(files[arg].size()) : "550 No such file");
        else if (verb == "RNFR") {
            renaming = arg;
            say(files.contains(arg) ? "350 Ready" : "550 No such file");
        } else if (verb == "RNTO") {
            files[arg] = files.take(renaming);
            say("250 Renamed");
        } else if (verb == "DELE")
            say(files.remove(arg) ? "250 Deleted" : "550 No such file");
        else if (verb == "QUIT")
            say("221 Bye");
    }
};

// A client and the scripted server it talks to; the log gathers the client's lines.
struct ScriptedSession {
    ScriptedServer peer;
    FTPClient client;
    QStringList log;

    ScriptedSession() {
        QObject::connect(&client, &FTPClient::message, [this](const QString& text) { log << text; });
        QObject::connect(&client, &FTPClient::rawMessage, [this](const QString& text) { log << text; });
    }
    // Logs on as "u" into `folder` (empty: where the server puts the session).
    bool logOn(const QString& folder = "/www") {
        client.gszRemotePath = folder;
        return logOnTo(client, "127.0.0.1", "u", "p", peer.port());
    }
    bool upload(const QStringList& paths) { return orvel::test::uploadThrough(client, paths, log); }
    std::string text() const { return log.join('\n').toStdString(); }
};

class FTPClientScriptedTest : public orvel::test::OrvelTest {};

// The parts of uploads in `folder` on the server.
QStringList partsIn(const QString& folder) {
    return QDir(folder).entryList({"*.part"}, QDir::Files);
}

TEST_F(FTPClientScriptedTest, UserWaitsForTheGreetingAndDataGoesToTheControlPeer) {
    ScriptedSession s;
    ScriptedServer& peer = s.peer;
    FTPClient& client = s.client;
    QStringList& log = s.log;
    peer.greeting.clear();
    peer.files["page.htm"] = QByteArray(2048, 'p');
    // Ends the navigation chain.
    peer.on["PWD"] = [&](const QString&) { peer.say("550 Not now"); };
    // Names an address that is not the control peer.
    peer.on["PASV"] = [&](const QString&) {
        const int p = peer.dataServer.serverPort();
        peer.say(QStringLiteral("227 Entering Passive Mode (10,0,0,5,%1,%2)").arg(p / 256).arg(p % 256).toLatin1());
    };
    QList<FTPRemoteEntry> entries;
    QObject::connect(&client, &FTPClient::remoteEntry, [&](const FTPRemoteEntry& e) { entries << e; });

    // The greeting comes late and in two lines; nothing may be sent before its last line.
    bool greeted = false;
    QObject::connect(&peer.server, &QTcpServer::newConnection, &peer, [&] {
        QTimer::singleShot(400, &peer, [&] {
            EXPECT_TRUE(peer.received.isEmpty()) << peer.received.join('|').toStdString();
            peer.say("220-Welcome");
            peer.say("220 Ready");
            greeted = true;
        });
    });
    ASSERT_TRUE(s.logOn(""));
    EXPECT_TRUE(greeted);
    ASSERT_GE(peer.received.size(), 2);
    EXPECT_EQ(peer.received[0], "USER u");
    EXPECT_EQ(peer.received[1], "PASS p");
    EXPECT_TRUE(log.contains("220-Welcome"));

    platform::waitUntil([&] { return log.contains("550 Not now"); }, 5000);
    QSignalSpy listed(&client, &FTPClient::remoteListDone);
    client.ListFile("/");
    ASSERT_TRUE(platform::waitUntil([&] { return !listed.isEmpty(); }, 30000)) << s.text();
    const int p = peer.dataServer.serverPort();
    EXPECT_TRUE(log.contains(QStringLiteral("Passive Mode Connect Successful. Port:%1 Address: 127.0.0.1").arg(p)))
        << s.text();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].key, "/page.htm");
    EXPECT_EQ(entries[0].size, "2 KB");

    // 421: the connection is over and the toolbar goes back to Connect.
    QSignalSpy connectButton(&client, &FTPClient::connectButtonEnabled);
    QSignalSpy disconnectButton(&client, &FTPClient::disconnectButtonEnabled);
    peer.say("421 Service not available, closing control connection");
    ASSERT_TRUE(platform::waitUntil([&] { return !client.isConnected(); }, 30000));
    ASSERT_EQ(connectButton.size(), 1);
    EXPECT_TRUE(connectButton[0][0].toBool());
    ASSERT_EQ(disconnectButton.size(), 1);
    EXPECT_FALSE(disconnectButton[0][0].toBool());

    // Disconnect after the server went away sends nothing and offers Connect again.
    const int before = peer.received.size();
    client.DisconnectSite();
    EXPECT_EQ(peer.received.size(), before);
    EXPECT_EQ(connectButton.size(), 2);
}

TEST_F(FTPClientScriptedTest, UnreadablePassiveReplyAndSilentRefusedReply) {
    ScriptedSession s;
    s.peer.on["USER"] = [&](const QString&) { s.peer.say("230 Logged on"); };
    s.peer.on["PWD"] = [&](const QString&) { s.peer.say("503 Bad sequence"); };
    s.peer.on["PASV"] = [&](const QString&) { s.peer.say("227 Entering Passive Mode 1,2,3"); };
    QSignalSpy ended(&s.client, &FTPClient::commandEnded);
    ASSERT_TRUE(s.logOn(""));
    ASSERT_TRUE(platform::waitUntil([&] { return !ended.isEmpty(); }, 30000));
    EXPECT_EQ(ended.first().first().value<qint16>(), 503);
    EXPECT_FALSE(s.log.join('\n').contains("503")) << "a 503 reply is not shown";

    s.client.SendFTPCommand("LIST /", false);
    platform::waitUntil([&] { return s.log.contains("Could not understand format - Data connection not made."); },
                        5000);
    EXPECT_TRUE(s.log.contains("Could not understand format - Data connection not made."));
}

// Records for the logon's clean-up: the parts `paths` of u@127.0.0.1 at `port`.
void noteParts(quint16 port, const QStringList& paths, const QString& host = "127.0.0.1") {
    const QString leftovers = clsPreference::PreferenceKey() + "\\FTPLeftovers";
    int n = 0;
    for (const QString& part : paths) {
        platform::RegistryValue account;
        account.text = QStringLiteral("u@%1:%2").arg(host).arg(port);
        platform::RegistryValue path;
        path.text = part;
        const QString key = leftovers + "\\" + QString::number(++n);
        ASSERT_TRUE(platform::registry::setValues(platform::RegistryRoot::CurrentUser,
                                                  {{key, "Account", account}, {key, "Path", path}}));
    }
}

// A DELE of the logon's clean-up that gets no answer in time ends the clean-up, not the logon: that connection
// is closed (its late answer must not be taken for the next command's) and the logon goes on, on a new one,
// without the clean-up. Both parts stay noted; the notice names the one not answered and the one not tried.
TEST_F(FTPClientScriptedTest, ACleanUpDeleteWithoutAnAnswerEndsTheCleanUpNotTheLogon) {
    ScriptedSession s;
    // The first connection never answers the DELE of /a.part; the second would answer every DELE.
    int connections = 0;
    QObject::connect(&s.peer.server, &QTcpServer::newConnection, &s.peer, [&] { ++connections; });
    s.peer.on["DELE"] = [&](const QString& arg) {
        if (connections > 1 || arg != "a.part")
            s.peer.say("250 " + arg.toUtf8() + " deleted");
    };
    s.client.setReplyTimeout(3000);
    ASSERT_NO_FATAL_FAILURE(noteParts(s.peer.port(), {"/a.part", "/b.part"}));
    ASSERT_TRUE(s.logOn()) << s.text();
    EXPECT_EQ(connections, 2);
    EXPECT_EQ(s.peer.received.filter("DELE"), QStringList{"DELE /a.part"});
    EXPECT_EQ(s.peer.received.filter("PASS").size(), 2);
    QStringList noted = orvel::test::notedFtpParts();
    noted.sort();
    EXPECT_EQ(noted, QStringList({"/a.part", "/b.part"}));
    EXPECT_EQ(s.client.logonError(), QString());
    EXPECT_EQ(s.client.leftoverNotice(),
              QStringLiteral("Parts that cut uploads left on the server could not be deleted from u@127.0.0.1:%1:"
                             "\r\n\r\n\"/a.part\": the server did not answer its DELE in time\r\n\"/b.part\": not "
                             "tried, the server did not answer\r\n\r\nThey will be tried again at the next logon to "
                             "this account; you can also delete them there by hand.")
                  .arg(s.peer.port()))
        << s.text();
    // The session goes on: the folder is listed and an upload goes through.
    EXPECT_TRUE(s.upload({writeFile("local/after.html", "after")})) << s.text();
    EXPECT_EQ(s.peer.files.value("after.html"), "after");
}

// A reply no command waits for, or one its command never gets, is dropped: the command waiting gets its own
// answer, so the upload goes through whole and in place, and nothing is noted.
TEST_F(FTPClientScriptedTest, AStrayReplyAnswersNoCommand) {
    const struct {
        const char* name;
        const char* verb;
        QByteArray stray;
    } cases[] = {
        {"550 before TYPE's answer", "TYPE", "550 Stray refusal"},
        {"226 before PASV's answer", "PASV", "226 Transfer complete"},
        {"250 before SIZE's answer", "SIZE", "250 Deleted"},
        {"226 before RNFR's answer", "RNFR", "226 Transfer complete"},
        {"125 before RNTO's answer", "RNTO", "125 Data connection already open"},
        {"150 before CWD's answer", "CWD", "150 Here it comes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedSession s;
        s.peer.before[c.verb] = {c.stray};
        ASSERT_TRUE(s.logOn());
        const QByteArray bytes(300000, 'z');
        EXPECT_TRUE(s.upload({writeFile("local/page.html", bytes)})) << s.text();
        EXPECT_EQ(s.peer.files.keys(), QStringList{"page.html"}) << s.text();
        EXPECT_EQ(s.peer.files.value("page.html"), bytes);
        EXPECT_EQ(s.client.uploadError(), QString());
        EXPECT_EQ(orvel::test::notedFtpParts(), QStringList());
        EXPECT_TRUE(s.log.contains(QStringLiteral("Reply dropped (it answers no command; waiting for %1): %2")
                                       .arg(c.verb, QString::fromLatin1(c.stray))))
            << s.text();
        s.client.DisconnectSite();
    }
}

// A reply that comes after its command's time-out ends the session there: the late answer cannot be taken as
// the next command's. The next action finds the session closed and says so; no STOR went out, nothing noted.
TEST_F(FTPClientScriptedTest, ALateReplyAfterATimeOutAnswersNothing) {
    const struct {
        const char* name;
        const char* verb;
        QByteArray late;
    } cases[] = {
        {"listing's 125", "LIST", "125 Data connection already open"},
        {"listing's 150", "LIST", "150 Here it comes"},
        {"listing's 226", "LIST", "226 Done"},
        {"CWD's 250", "CWD", "250 CWD ok"},
        {"CWD's 550", "CWD", "550 No such folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedSession s;
        s.client.setReplyTimeout(3000);
        QSignalSpy connectButton(&s.client, &FTPClient::connectButtonEnabled);
        ASSERT_TRUE(s.logOn());
        ASSERT_TRUE(platform::waitUntil([&] { return s.log.contains("226 Done"); }, 30000)) << s.text();
        s.peer.silent = QStringList{c.verb};
        if (QString(c.verb) == "LIST")
            s.client.ListFile("/www");
        else
            s.client.ChangeRemotePath("/elsewhere");
        ASSERT_TRUE(platform::waitUntil([&] { return s.log.contains("Time out !"); }, 30000));
        s.peer.silent.clear();
        s.peer.say(c.late);
        ASSERT_TRUE(platform::waitUntil([&] { return !s.client.isConnected(); }, 30000)) << s.text();
        ASSERT_FALSE(connectButton.isEmpty());
        EXPECT_TRUE(connectButton.last().first().toBool());
        EXPECT_FALSE(s.upload({writeFile("local/small.txt", "small")}));
        EXPECT_EQ(s.client.uploadError(), "Not sent: \"small.txt\"; the connection is closed.");
        EXPECT_EQ(s.peer.received.filter("STOR"), QStringList());
        EXPECT_EQ(orvel::test::notedFtpParts(), QStringList());
    }
}

// A time-out during an upload ends the session: the upload stops, its part is noted and said, the connection
// is closed; the next logon deletes the part.
TEST_F(FTPClientScriptedTest, ATimeOutDuringAnUploadEndsTheSessionAndNotesThePart) {
    ScriptedSession s;
    s.peer.silent = QStringList{"226"};
    s.client.setReplyTimeout(3000);
    ASSERT_TRUE(s.logOn());
    EXPECT_FALSE(s.upload({writeFile("local/page.html", "page"), writeFile("local/next.html", "next")}));
    EXPECT_FALSE(s.client.isConnected());
    ASSERT_EQ(s.peer.received.filter("STOR").size(), 1);
    const QString part = s.peer.received.filter("STOR")[0].mid(5);
    EXPECT_EQ(orvel::test::notedFtpParts(), QStringList{"/www/" + part});
    EXPECT_EQ(s.client.uploadError(),
              QStringLiteral("The file \"page.html\" was not sent: the server did not answer in time, and the "
                             "connection was closed before the server confirmed it. Its part \"/www/%1\" stayed on "
                             "the server and will be deleted at the next logon to u@127.0.0.1:%2. Not sent: "
                             "\"next.html\".")
                  .arg(part)
                  .arg(s.peer.port()));
    // A late 226 finds the connection closed.
    s.peer.say("226 Transfer complete");
    EXPECT_EQ(s.peer.received.filter("RNFR"), QStringList());
}

// Stopped while the server's answer to RNTO is due: the file may be in place already, so it is not called "not
// sent"; its part is noted in case the rename did not happen. A file whose RNTO got 250 is sent.
TEST_F(FTPClientScriptedTest, AStopWhileTheRenameIsUnansweredSaysTheFileMayBeSent) {
    ScriptedSession s;
    ASSERT_TRUE(s.logOn());
    QSignalSpy finished(&s.client, &FTPClient::uploadFinished);
    // The first file's RNTO is answered; the second's is not.
    QObject::connect(&s.client, &FTPClient::message, [&](const QString& text) {
        if (text == "File Sent")
            s.peer.silent = QStringList{"RNTO"};
    });
    s.client.StartUpload({writeFile("local/a.html", "a"), writeFile("local/b.html", "b")});
    ASSERT_TRUE(platform::waitUntil([&] { return s.peer.received.filter("RNTO").size() == 2; }, 30000)) << s.text();
    s.client.DisconnectSite();
    ASSERT_EQ(finished.size(), 1);
    EXPECT_FALSE(finished[0][0].toBool());
    ASSERT_EQ(s.peer.received.filter("RNFR").size(), 2);
    const QString part = s.peer.received.filter("RNFR")[1].mid(5);
    EXPECT_EQ(s.client.uploadError(),
              QStringLiteral("The file \"b.html\" may not have been sent: it was stopped before the server confirmed "
                             "its rename. Its part \"/www/%1\" stayed on the server and will be deleted at the next "
                             "logon to u@127.0.0.1:%2.")
                  .arg(part)
                  .arg(s.peer.port()));
    EXPECT_EQ(orvel::test::notedFtpParts(), QStringList{"/www/" + part});
    EXPECT_EQ(s.peer.files.value("a.html"), "a");
}

// Stopped after the server confirmed the transfer, while the check of its copy or its rename is due: the box does not
// say the server left the transfer unconfirmed. A part is noted; a copy sent to its own name may be incomplete.
TEST_F(FTPClientScriptedTest, AStopAfterTheTransferWasConfirmedSaysSo) {
    const struct {
        const char* name;
        QByteArray mode; // of the server's copy; empty: none there
        const char* held;
        const char* said;
    } cases[] = {
        {"a new file, its RNFR unanswered",
         {},
         "RNFR",
         "The file \"page.html\" was not sent: it was stopped after the server confirmed its transfer, before it was "
         "put in place under its own name. Its part \"/www/%1\" stayed on the server and will be deleted at the next "
         "logon to u@127.0.0.1:%2."},
        {"a file its owner may not write, its SIZE unanswered", "-r--rw-rw- 1 other other", "SIZE",
         "The file \"page.html\" may not have been sent whole: it was stopped before its copy on the server was "
         "checked. The server's copy of it may be incomplete."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedSession s;
        if (!c.mode.isEmpty()) {
            s.peer.files["page.html"] = "old";
            s.peer.modes["page.html"] = c.mode;
        }
        ASSERT_TRUE(s.logOn());
        // Held once the transfer is confirmed: a new file's own SIZE goes before its STOR.
        QObject::connect(&s.client, &FTPClient::message, [&](const QString& text) {
            if (text.startsWith("226 Transfer"))
                s.peer.silent = QStringList{QString::fromLatin1(c.held)};
        });
        QSignalSpy finished(&s.client, &FTPClient::uploadFinished);
        s.client.StartUpload({writeFile("local/page.html", "new")});
        ASSERT_TRUE(platform::waitUntil(
            [&] {
                return !s.peer.received.filter(c.held).isEmpty() && s.peer.received.filter("STOR").size() == 1 &&
                       s.peer.received.last().startsWith(c.held);
            },
            30000))
            << s.text();
        s.client.DisconnectSite();
        ASSERT_EQ(finished.size(), 1);
        const QString stor = s.peer.received.filter("STOR")[0].mid(5);
        EXPECT_EQ(s.client.uploadError(), QString::fromLatin1(c.said).arg(stor).arg(s.peer.port())) << s.text();
    }
}

// USER's reply held: the logon's time-out ends it and says so.
TEST_F(FTPClientScriptedTest, AHeldAnswerToUserIsSaid) {
    ScriptedSession s;
    s.peer.silent = QStringList{"USER"};
    QSignalSpy finished(&s.client, &FTPClient::logonFinished);
    s.client.FTPLogon("127.0.0.1", "u", "p", 1, s.peer.port());
    ASSERT_TRUE(platform::waitUntil([&] { return !finished.isEmpty(); }, 30000));
    EXPECT_FALSE(finished.first().first().toBool());
    EXPECT_EQ(s.client.logonError(),
              QStringLiteral("The logon to u@127.0.0.1:%1 failed: the server did not answer in time, and the "
                             "connection was closed.")
                  .arg(s.peer.port()));
}

// The folder a 257 names without quotes is the one a part is noted in, with the account.
TEST_F(FTPClientScriptedTest, APartIsNotedInTheFolderAnUnquoted257Names) {
    ScriptedSession s;
    s.peer.pwd = "257 /site is the current directory";
    s.peer.silent = QStringList{"226"};
    s.client.setReplyTimeout(3000);
    ASSERT_TRUE(s.logOn(""));
    EXPECT_FALSE(s.upload({writeFile("local/page.html", "page")}));
    ASSERT_EQ(s.peer.received.filter("STOR").size(), 1);
    const QString part = s.peer.received.filter("STOR")[0].mid(5);
    EXPECT_EQ(orvel::test::notedFtpParts(), QStringList{"/site/" + part}) << s.client.uploadError().toStdString();
}

// A local file is opened before its STOR goes out: one removed once the server has said 150 still goes up whole,
// and nothing else goes out while STOR's answer is owed; one that cannot be opened is named with the reason, no
// STOR goes out for it, and the run goes on with the next file.
TEST_F(FTPClientScriptedTest, ALocalFileIsOpenedBeforeItsStor) {
    ScriptedSession s;
    ASSERT_TRUE(s.logOn());
    const QByteArray bytes(200000, 'g');
    const QString gone = writeFile("local/gone.html", bytes);
    s.peer.on["STOR"] = [&](const QString& arg) {
        QFile::remove(gone);
        s.peer.storing = arg;
        s.peer.files[arg].clear();
        s.peer.say("150 Ok to send data");
    };
    EXPECT_TRUE(s.upload({gone})) << s.text();
    EXPECT_EQ(s.peer.files.keys(), QStringList{"gone.html"}) << s.text();
    EXPECT_TRUE(s.peer.files.value("gone.html") == bytes);
    EXPECT_EQ(s.peer.received.filter("DELE"), QStringList()) << s.text();

    s.peer.on.remove("STOR");
    const QString missing = tempPath("local/missing.html");
    EXPECT_FALSE(s.upload({missing, writeFile("local/next.html", "next")}));
    EXPECT_EQ(s.peer.received.filter(QRegularExpression("^STOR missing")), QStringList());
    EXPECT_EQ(s.peer.files.value("next.html"), "next") << s.text();
    EXPECT_EQ(s.client.uploadError(), "The file \"missing.html\" was not sent: it could not be read (No such file or "
                                      "directory).");
    EXPECT_TRUE(s.client.isConnected());

    // A file that opens but fails while it is read: STOR's own answer comes before the part's DELE.
    s.log.clear();
    EXPECT_FALSE(s.upload({"/proc/self/mem"}));
    EXPECT_TRUE(s.client.uploadError().startsWith("The file \"mem\" was not sent: it could not be read to its end ("))
        << s.client.uploadError().toStdString();
    const qsizetype confirmed = s.log.indexOf("226 Transfer complete");
    const qsizetype deleted = s.log.indexOf("250 Deleted");
    EXPECT_TRUE(confirmed >= 0 && deleted > confirmed) << s.text();
    EXPECT_EQ(s.peer.files.keys(), QStringList({"gone.html", "next.html"})) << "the part stays";
}

// Every answer a command may get is taken by it: a refused RNTO is said at once in the server's words, its part
// deleted, and the session goes on.
TEST_F(FTPClientScriptedTest, ARefusedRenameIsSaidAtOnceInTheServersWords) {
    for (const QByteArray& refusal : {QByteArray("550 Is a directory."), QByteArray("450 Busy, try later.")}) {
        SCOPED_TRACE(refusal.toStdString());
        ScriptedSession s;
        s.client.setReplyTimeout(3000);
        s.peer.on["RNTO"] = [&](const QString&) { s.peer.say(refusal); };
        ASSERT_TRUE(s.logOn());
        EXPECT_FALSE(s.upload({writeFile("local/rnto.txt", "rnto")}));
        EXPECT_EQ(s.client.uploadError(),
                  QStringLiteral("The file \"rnto.txt\" was not sent: the server refused the rename (\"%1\"). The "
                                 "server's earlier copy is unchanged.")
                      .arg(QString::fromLatin1(refusal)))
            << s.text();
        EXPECT_FALSE(s.log.join('\n').contains("Reply dropped")) << s.text();
        EXPECT_EQ(s.peer.files.keys(), QStringList()) << "the part stays";
        EXPECT_EQ(orvel::test::notedFtpParts(), QStringList());
        EXPECT_TRUE(s.client.isConnected());
    }
}

// A file whose RNTO got 250 is sent, whatever the server does next: a close or a 421 ends the session, and the
// file after it is named with the reason.
TEST_F(FTPClientScriptedTest, AFileWhoseRenameGot250IsSentWhateverFollows) {
    const struct {
        const char* name;
        QByteArray after; // empty: the server closes the connection
        const char* why;
    } cases[] = {
        {"a close", {}, "the server closed the connection"},
        {"a 421", "421 Timeout.", "the server closed the connection (\"421 Timeout.\")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedSession s;
        s.peer.on["RNTO"] = [&](const QString& arg) {
            s.peer.files[arg] = s.peer.files.take(s.peer.renaming);
            s.peer.say("250 Renamed");
            if (c.after.isEmpty())
                s.peer.control->disconnectFromHost();
            else
                s.peer.say(c.after);
        };
        ASSERT_TRUE(s.logOn());
        QSignalSpy sent(&s.client, &FTPClient::fileSent);
        EXPECT_FALSE(s.upload({writeFile("local/a.html", "a"), writeFile("local/b.html", "b")}));
        EXPECT_EQ(s.peer.files.keys(), QStringList{"a.html"});
        EXPECT_EQ(sent.size(), 1);
        EXPECT_EQ(sent.value(0).value(0).toString(), tempPath("local/a.html"));
        EXPECT_EQ(s.client.uploadError(), QStringLiteral("The file \"b.html\" was not sent: %1.").arg(c.why))
            << s.text();
        EXPECT_EQ(orvel::test::notedFtpParts(), QStringList());
    }
}

// A whole file (226, and the server holds all its bytes) is never deleted nor called cut, also after a second
// 125; a data connection that could not be made is said so, and no STOR went out.
TEST_F(FTPClientScriptedTest, AWholeFileIsNeverCalledCut) {
    {
        ScriptedSession s;
        s.peer.on["STOR"] = [&](const QString& arg) {
            s.peer.storing = arg;
            s.peer.files[arg].clear();
            s.peer.say("125 Data connection already open");
            s.peer.say("125 Data connection already open");
        };
        ASSERT_TRUE(s.logOn());
        const QByteArray bytes(700000, 'w');
        EXPECT_TRUE(s.upload({writeFile("local/twice.bin", bytes)})) << s.text();
        EXPECT_TRUE(s.peer.files.value("twice.bin") == bytes);
        EXPECT_EQ(s.peer.received.filter("DELE"), QStringList());
        EXPECT_EQ(s.client.uploadError(), QString());
    }
    {
        ScriptedSession s;
        orvel::test::ClosedPort closed;
        s.peer.on["PASV"] = [&](const QString&) { s.peer.say(s.peer.passiveReply(closed.port())); };
        ASSERT_TRUE(s.logOn(""));
        EXPECT_FALSE(s.upload({writeFile("local/never.bin", "never")}));
        EXPECT_EQ(s.client.uploadError(),
                  QStringLiteral("The file \"never.bin\" was not sent: the data connection to 127.0.0.1 port %1 could "
                                 "not be made (Connection refused).")
                      .arg(closed.port()))
            << s.text();
        EXPECT_EQ(s.peer.received.filter("STOR"), QStringList());
        EXPECT_EQ(orvel::test::notedFtpParts(), QStringList());
    }
}

// A STOR the server confirms before it asked for any data holds nothing of the file: it is not sent, and the
// client does not wait for a data connection that nothing will end.
TEST_F(FTPClientScriptedTest, AStorConfirmedBeforeAnyDataIsNotSent) {
    ScriptedSession s;
    s.client.setReplyTimeout(3000);
    s.peer.on["STOR"] = [&](const QString& arg) {
        s.peer.files[arg].clear();
        s.peer.say("226 Transfer complete");
    };
    ASSERT_TRUE(s.logOn());
    EXPECT_FALSE(s.upload({writeFile("local/early.bin", "early")}));
    EXPECT_TRUE(s.client.uploadError().startsWith("The file \"early.bin\" was not sent: the server holds 0 of its 5 "
                                                  "bytes."))
        << s.client.uploadError().toStdString();
    EXPECT_FALSE(s.log.contains("Time out !")) << s.text();
    EXPECT_TRUE(s.client.isConnected());
    EXPECT_EQ(s.peer.files.keys(), QStringList());
}

// The logon's change of folder held past its time: the upload waiting for it is named with the reason.
TEST_F(FTPClientScriptedTest, AStopBeforeAnyFileStartedGivesItsReason) {
    ScriptedSession s;
    s.client.setReplyTimeout(3000);
    s.peer.silent = QStringList{"CWD"};
    QObject::connect(&s.client, &FTPClient::logonFinished, [&](bool on) {
        if (on)
            s.client.StartUpload({writeFile("local/small.txt", "small")});
    });
    QSignalSpy finished(&s.client, &FTPClient::uploadFinished);
    ASSERT_TRUE(s.logOn());
    ASSERT_TRUE(platform::waitUntil([&] { return !finished.isEmpty(); }, 30000)) << s.text();
    EXPECT_EQ(s.client.uploadError(),
              "Not sent: \"small.txt\"; the server did not answer in time, and the connection was closed.");
}

// A file on the server that the listing shows the account may not write (another owner, no write bit for it), or that
// the server refuses to let it write (APPE), is never replaced through a rename: it goes by STOR to its own name, and
// the server's refusal is said. Nor is one
// that the rename would change but for its bytes (another's file that anyone may write, a script with its execute
// bits, one with an access list): STOR to its own name keeps its owner and mode. Only the account's own, with the
// mode of the account's new files (the part's), is replaced through the rename.
TEST_F(FTPClientScriptedTest, AFileTheAccountMayNotWriteIsNeverReplacedByARename) {
    const struct {
        const char* name;
        QByteArray mode;
        bool refused;
        bool renamed;
    } cases[] = {
        {"another's, 644", "-rw-r--r-- 1 other other", true, false},
        {"another's, 664 in another group", "-rw-rw-r-- 1 other staff", true, false},
        {"the account's own, 644", "-rw-r--r-- 1 u u", false, true},
        {"another's, 666", "-rw-rw-rw- 1 other other", false, false},
        {"the account's own, 755", "-rwxr-xr-x 1 u u", false, false},
        {"the account's own, 664", "-rw-rw-r-- 1 u u", false, false},
        {"the account's own, 444", "-r--r--r-- 1 u u", true, false},
        {"the account's own, 644 with an access list", "-rw-r--r--+ 1 u u", false, false},
        {"shown as the account's, 644, but not its to write", "-rw-r--r-- 1 u u", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedSession s;
        s.peer.files["page.html"] = "theirs";
        s.peer.modes["page.html"] = c.mode;
        if (c.refused)
            s.peer.readOnly << "page.html";
        ASSERT_TRUE(s.logOn());
        const bool sent = s.upload({writeFile("local/page.html", "ours")});
        EXPECT_EQ(s.peer.received.filter("RNTO page.html").isEmpty(), !c.renamed) << s.text();
        EXPECT_EQ(s.peer.received.filter(QRegularExpression("^STOR page.html$")).isEmpty(), c.renamed) << s.text();
        if (c.refused) {
            EXPECT_FALSE(sent);
            EXPECT_EQ(s.peer.files.value("page.html"), "theirs");
            EXPECT_EQ(s.client.uploadError(),
                      "The file \"page.html\" was not sent: the server answered \"553 Could not create file.\".");
        } else {
            EXPECT_TRUE(sent) << s.text();
            EXPECT_EQ(s.peer.files.value("page.html"), "ours");
        }
        EXPECT_EQ(s.peer.files.keys(), QStringList{"page.html"}) << "a part stays";
    }
}

// A server that leaves the parts out of its listings still holds them: the part that was to show the account's owner
// and mode is deleted, not taken for gone and left behind, and the file goes by STOR to its own name.
TEST_F(FTPClientScriptedTest, APartTheListingHidesIsNotTakenForGone) {
    ScriptedSession s;
    s.peer.files["page.html"] = "old";
    s.peer.hidden = ".part";
    ASSERT_TRUE(s.logOn());
    EXPECT_TRUE(s.upload({writeFile("local/page.html", "new")})) << s.text() << s.client.uploadError().toStdString();
    EXPECT_EQ(s.peer.files.value("page.html"), "new");
    EXPECT_EQ(s.peer.files.keys(), QStringList{"page.html"}) << "a part stays";
    EXPECT_EQ(s.peer.received.filter("RNTO").size(), 0) << s.text();
    EXPECT_EQ(orvel::test::notedFtpParts(), QStringList());
}

// A refused logon is said in the server's own words.
TEST_F(FTPClientScriptedTest, AFailedLogonIsSaidInTheServersWords) {
    const struct {
        const char* name;
        QByteArray greeting;
        QByteArray toPass;
        const char* said;
    } cases[] = {
        {"530", "220 Ready", "530 Login incorrect.", "the server answered \"530 Login incorrect.\""},
        {"421 at the greeting",
         "421 There are too many connections from your internet address.",
         {},
         "the server closed the connection (\"421 There are too many connections from your internet address.\")"},
        {"500 OOPS", "220 Ready", "500 OOPS: vsftpd: refusing to run with writable root inside chroot()",
         "the server answered \"500 OOPS: vsftpd: refusing to run with writable root inside chroot()\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedSession s;
        s.peer.greeting = c.greeting;
        s.peer.on["PASS"] = [&](const QString&) {
            s.peer.say(c.toPass);
            s.peer.control->disconnectFromHost();
        };
        EXPECT_FALSE(s.logOn());
        EXPECT_EQ(s.client.logonError(), QStringLiteral("The logon to u@127.0.0.1:%1 failed: %2.")
                                             .arg(s.peer.port())
                                             .arg(QString::fromLatin1(c.said)))
            << s.text();
    }
}

// A refusal about one file names it, and the run goes on with the next: each file the folder refuses is named.
TEST_F(FTPClientScriptedTest, ARefusedBatchNamesEachFile) {
    ScriptedSession s;
    s.peer.on["STOR"] = [&](const QString&) { s.peer.say("553 Could not create file."); };
    ASSERT_TRUE(s.logOn());
    EXPECT_FALSE(s.upload({writeFile("local/p3.html", "3"), writeFile("local/p4.html", "4")}));
    EXPECT_EQ(s.peer.received.filter("STOR").size(), 2);
    EXPECT_EQ(s.client.uploadError(),
              "The file \"p3.html\" was not sent: the server answered \"553 Could not create file.\".\r\nThe file "
              "\"p4.html\" was not sent: the server answered \"553 Could not create file.\".");
}

// A link is listed under its own name: a link to a folder as a folder, one to a file as a file, whether its
// target is in the same listing or not (the server's SIZE tells).
TEST_F(FTPClientScriptedTest, ALinkIsListedUnderItsOwnNameAndAsWhatItLinksTo) {
    ScriptedSession s;
    s.peer.extraLines = {"drwxr-xr-x 2 u u 4096 Jan 10 12:00 sub dir",
                         "lrwxrwxrwx 1 u u 7 Jan 10 12:00 my link dir -> sub dir",
                         "lrwxrwxrwx 1 u u 7 Jan 10 12:00 page link -> /elsewhere/page.html",
                         "lrwxrwxrwx 1 u u 7 Jan 10 12:00 far link -> /elsewhere/folder"};
    s.peer.files["page.html"] = "page";
    s.peer.on["SIZE"] = [&](const QString& arg) {
        s.peer.say(arg == "page link" ? "213 4" : "550 Could not get file size.");
    };
    QMap<QString, FTPRemoteEntry> entries;
    QObject::connect(&s.client, &FTPClient::remoteEntry, [&](const FTPRemoteEntry& e) { entries[e.text] = e; });
    QSignalSpy listed(&s.client, &FTPClient::remoteListDone);
    ASSERT_TRUE(s.logOn());
    ASSERT_TRUE(platform::waitUntil([&] { return !listed.isEmpty(); }, 30000)) << s.text();
    EXPECT_EQ(entries.keys(), QStringList({" far link", " my link dir", " sub dir", "page link", "page.html"}))
        << s.text();
    EXPECT_EQ(entries.value(" my link dir").key, "/www/my link dir");
    EXPECT_EQ(entries.value(" my link dir").type, "Folder");
    EXPECT_EQ(entries.value(" far link").type, "Folder");
    EXPECT_EQ(entries.value("page link").key, "/www/page link");
    EXPECT_EQ(entries.value("page link").type, "File");
    EXPECT_EQ(entries.value("page link").icon, "WinFile");
}

// A part noted under a host is cleaned by a logon to it typed in another case: host names compare without case.
TEST_F(FTPClientScriptedTest, APartIsCleanedByALogonThatTypesTheHostInAnotherCase) {
    ScriptedSession s;
    s.peer.files["a.part"] = "cut";
    ASSERT_NO_FATAL_FAILURE(noteParts(s.peer.port(), {"/www/a.part"}, "localhost"));
    s.client.gszRemotePath = "/www";
    ASSERT_TRUE(logOnTo(s.client, "LocalHost", "u", "p", s.peer.port())) << s.text();
    EXPECT_EQ(s.peer.received.filter("DELE"), QStringList{"DELE /www/a.part"});
    EXPECT_EQ(orvel::test::notedFtpParts(), QStringList());
}

// ---- A real server ----------------------------------------------------------------------------------------

class FTPClientServerTest : public orvel::test::OrvelTest {
protected:
    LocalServer server;
    QString home;
    FTPClient client;
    QStringList log;

    void SetUp() override {
        OrvelTest::SetUp();
        home = tempPath("ftphome");
        QDir().mkpath(home + "/docs");
        writeFile("ftphome/index.html", "<html></html>");
        ASSERT_TRUE(
            server.start("/usr/bin/python3", {QStringLiteral(ORVEL_TEST_DATA_DIR "/ftp_server.py"), "{port}", home}))
            << server.errorString().toStdString();
        QObject::connect(&client, &FTPClient::message, [this](const QString& text) { log << text; });
    }

    // Logs on and waits for the first listing the navigation chain makes.
    void logOn(const QString& remotePath = {}) {
        QSignalSpy listed(&client, &FTPClient::remoteListDone);
        client.gszRemotePath = remotePath;
        ASSERT_TRUE(logOnTo(client, "127.0.0.1", "user", "secret", server.port())) << log.join('\n').toStdString();
        ASSERT_TRUE(platform::waitUntil([&] { return listed.size() > 0; }, 30000)) << log.join('\n').toStdString();
    }

    static QByteArray md5(const QByteArray& bytes) { return QCryptographicHash::hash(bytes, QCryptographicHash::Md5); }
};

TEST_F(FTPClientServerTest, PwdCwdListAndTheUpEntry) {
    QList<FTPRemoteEntry> entries;
    QObject::connect(&client, &FTPClient::remoteListStarted, [&](const FTPRemoteEntry& up) { entries = {up}; });
    QObject::connect(&client, &FTPClient::remoteEntry, [&](const FTPRemoteEntry& e) { entries << e; });
    logOn();
    EXPECT_EQ(client.gszRemotePath, "/");
    ASSERT_EQ(entries.size(), 3) << log.join('\n').toStdString();
    EXPECT_EQ(entries[0].key, "/");
    EXPECT_EQ(entries[0].icon, "Up");
    const auto find = [&](const QString& key) {
        for (const FTPRemoteEntry& e : entries)
            if (e.key == key)
                return e;
        return FTPRemoteEntry{};
    };
    EXPECT_EQ(find("/docs").text, " docs");
    EXPECT_EQ(find("/docs").type, "Folder");
    EXPECT_EQ(find("/index.html").icon, "WebFile");
    EXPECT_EQ(find("/index.html").size, "0 KB");

    // Into a folder: CWD, the 250 adopts it, then the listing follows.
    QSignalSpy listed(&client, &FTPClient::remoteListDone);
    client.setPendingRemotePath("/docs");
    client.ChangeRemotePath("/docs");
    ASSERT_TRUE(platform::waitUntil([&] { return listed.size() > 0; }, 30000));
    EXPECT_EQ(client.gszRemotePath, "/docs");
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].key, "/");

    // A refused CWD keeps the folder.
    QSignalSpy ended(&client, &FTPClient::commandEnded);
    client.setPendingRemotePath("/missing");
    client.ChangeRemotePath("/missing");
    ASSERT_TRUE(platform::waitUntil([&] { return !ended.isEmpty(); }, 30000));
    EXPECT_EQ(ended.first().first().value<qint16>(), 550);
    EXPECT_EQ(client.gszRemotePath, "/docs");

    // The up entry at "/" leads to "/" again.
    client.setPendingRemotePath("/");
    client.ChangeRemotePath("/");
    ASSERT_TRUE(platform::waitUntil([&] { return listed.size() > 1; }, 30000));
    EXPECT_EQ(client.gszRemotePath, "/");
    EXPECT_EQ(entries[0].key, "/");
    EXPECT_EQ(entries.size(), 3);

    client.DisconnectSite();
    EXPECT_FALSE(client.isConnected());
    EXPECT_TRUE(platform::waitUntil([&] { return log.contains("Disconnect !"); }, 30000));
}

TEST_F(FTPClientServerTest, UploadRunSendsBinaryAndEmptyFilesIdentically) {
    writeFile("ftphome/docs/big.bin", "the server's earlier copy");
    logOn("/docs");
    QByteArray big(70001, '\0');
    for (int i = 0; i < big.size(); ++i)
        big[i] = char(QRandomGenerator::global()->bounded(256));
    const QStringList files = {writeFile("local/small.txt", "line one\r\nline two\n"), writeFile("local/big.bin", big),
                               writeFile("local/empty.txt", {})};
    QSignalSpy finished(&client, &FTPClient::uploadFinished);
    client.StartUpload(files);
    ASSERT_TRUE(platform::waitUntil([&] { return finished.size() > 0; }, 30000)) << log.join('\n').toStdString();
    EXPECT_TRUE(finished[0][0].toBool()) << log.join('\n').toStdString();
    for (const QString& local : files) {
        const QString remote = home + "/docs/" + QFileInfo(local).fileName();
        ASSERT_TRUE(QFile::exists(remote)) << remote.toStdString();
        EXPECT_EQ(md5(readFile(remote)), md5(readFile(local))) << remote.toStdString();
    }
    EXPECT_EQ(readFile(home + "/docs/big.bin").size(), 70001);
    EXPECT_FALSE(log.contains("Bad File Name. Transfer Aborted"));
    EXPECT_EQ(QDir(home + "/docs").entryList(QDir::Files).size(), 3) << "a temporary name is left on the server";
    EXPECT_EQ(client.uploadError(), QString());
}

// A STOR refused for its file names it in the server's words, and the run goes on with the next file.
TEST_F(FTPClientServerTest, ARefusedStorNamesItsFileAndTheRunGoesOn) {
    logOn("/docs");
    const QStringList files = {writeFile("local/a.txt", "a"), writeFile("local/b.txt", "b"),
                               writeFile("local/refuse.txt", "c"), writeFile("local/d.txt", "d")};
    QSignalSpy finished(&client, &FTPClient::uploadFinished);
    client.StartUpload(files);
    ASSERT_TRUE(platform::waitUntil([&] { return finished.size() > 0; }, 30000)) << log.join('\n').toStdString();
    EXPECT_FALSE(finished[0][0].toBool());
    EXPECT_TRUE(QFile::exists(home + "/docs/a.txt"));
    EXPECT_TRUE(QFile::exists(home + "/docs/b.txt"));
    EXPECT_FALSE(QFile::exists(home + "/docs/refuse.txt"));
    EXPECT_TRUE(QFile::exists(home + "/docs/d.txt"));
    EXPECT_EQ(client.sentFiles(), QStringList({files[0], files[1], files[3]}));
    // The refused STOR wrote nothing: no part is left or noted after it.
    EXPECT_EQ(partsIn(home + "/docs"), QStringList());
    EXPECT_EQ(orvel::test::notedFtpParts(), QStringList());
    EXPECT_EQ(client.uploadError(),
              "The file \"refuse.txt\" was not sent: the server answered \"550 Refused by the test "
              "server.\".");
}

TEST_F(FTPClientServerTest, NameWithLineBreakIsRefused) {
    logOn("/docs");
    const QString bad = writeFile("local/evil\r\nDELE index.html", "x");
    QSignalSpy finished(&client, &FTPClient::uploadFinished);
    client.StartUpload({bad});
    ASSERT_TRUE(platform::waitUntil([&] { return finished.size() > 0; }, 30000));
    EXPECT_FALSE(finished[0][0].toBool());
    EXPECT_TRUE(log.contains("Bad File Name. Transfer Aborted"));
    EXPECT_TRUE(QFile::exists(home + "/index.html"));
    EXPECT_EQ(QDir(home + "/docs").entryList(QDir::Files).size(), 0);
}

// An upload the server cuts off (it dies mid-transfer) is said, naming the file, and leaves the server's
// earlier copy as it was; the toolbar offers Connect again. Once against a server at full speed, once
// against one that reads slowly, so that the transfer is certainly still running at the kill.
class FTPClientCutTest : public orvel::test::OrvelTest {
protected:
    // The server's copy of www/widgets.html before an upload replaces it; returns its bytes.
    static QByteArray writeEarlierPage(const QString& home) {
        QDir().mkpath(home + "/www");
        QByteArray earlier;
        for (int i = 0; i < 40; ++i)
            earlier += "<p>The server's whole earlier page, line " + QByteArray::number(i) + ".</p>\n";
        QFile old(home + "/www/widgets.html");
        EXPECT_TRUE(old.open(QIODevice::WriteOnly));
        EXPECT_EQ(old.write(earlier), earlier.size());
        return earlier;
    }
    // Logs `client` on to the loopback server at `port` in /www and waits for the folder's listing; `log`
    // holds the client's messages for a failure's report.
    static void logOnToWww(FTPClient& client, const QStringList& log, const QString& user, const QString& password,
                           quint16 port) {
        QSignalSpy listed(&client, &FTPClient::remoteListDone);
        client.gszRemotePath = "/www";
        ASSERT_TRUE(logOnTo(client, "127.0.0.1", user, password, port));
        ASSERT_TRUE(platform::waitUntil([&] { return listed.size() > 0; }, 30000)) << log.join('\n').toStdString();
    }
    // Uploads `local` through `client` and stops `server` once the transfer runs, so that its part stays.
    static void cutUpload(FTPClient& client, LocalServer& server, const QStringList& log, const QString& local) {
        const QMetaObject::Connection killer =
            QObject::connect(&client, &FTPClient::message, [&server](const QString& text) {
                if (text.startsWith("Sending "))
                    QTimer::singleShot(300, [&server] { server.stop(); });
            });
        QSignalSpy finished(&client, &FTPClient::uploadFinished);
        client.StartUpload({local});
        const bool ended = platform::waitUntil([&] { return finished.size() > 0; }, 120000);
        QObject::disconnect(killer);
        ASSERT_TRUE(ended) << log.join('\n').toStdString();
        EXPECT_FALSE(finished[0][0].toBool()) << log.join('\n').toStdString();
    }
    // Starts the loopback FTP server `script` (of the test data) on `home` (its /www made) with `options`, logs
    // `client` on to /www, uploads a 1,000,000-byte file written at `local` and waits for the upload's end; `sent`
    // says how it ended, `log` gathers the client's messages.
    void uploadAMegabyte(LocalServer& server, FTPClient& client, QStringList& log, const QString& script,
                         const QString& home, const QStringList& options, const QString& local, bool& sent) const {
        QDir().mkpath(home + "/www");
        ASSERT_TRUE(
            server.start("/usr/bin/python3",
                         QStringList{QStringLiteral(ORVEL_TEST_DATA_DIR "/") + script, "{port}", home} + options))
            << server.errorString().toStdString();
        QObject::connect(&client, &FTPClient::message, [&log](const QString& text) { log << text; });
        ASSERT_NO_FATAL_FAILURE(logOnToWww(client, log, "user", "secret", server.port()));
        QSignalSpy finished(&client, &FTPClient::uploadFinished);
        client.StartUpload({writeFile(local, QByteArray(1000000, 'w'))});
        ASSERT_TRUE(platform::waitUntil([&] { return finished.size() > 0; }, 120000)) << log.join('\n').toStdString();
        sent = finished[0][0].toBool();
    }
    // Starts the loopback FTP server on `home` (its /www made) for user "user", its transfers slowed so that a cut
    // comes in the middle of one.
    static void startSlowServer(LocalServer& server, const QString& home) {
        QDir().mkpath(home + "/www");
        ASSERT_TRUE(server.start("/usr/bin/python3", {QStringLiteral(ORVEL_TEST_DATA_DIR "/ftp_server.py"), "{port}",
                                                      home, "user", "secret", "--throttle=65536"}))
            << server.errorString().toStdString();
    }
};

TEST_F(FTPClientCutTest, ServerDyingMidTransferLeavesTheEarlierFileWhole) {
    const struct {
        const char* name;
        QStringList extra;
        int fileSize;
        int killAfterMs;
    } cases[] = {
        {"full speed", {}, 8 * 1024 * 1024, 0},
        {"throttled", {"--throttle=65536"}, 8 * 1024 * 1024, 300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString home = tempPath(QStringLiteral("cut-%1").arg(c.fileSize));
        QByteArray earlier;
        ASSERT_NO_FATAL_FAILURE(earlier = writeEarlierPage(home));

        LocalServer server;
        ASSERT_TRUE(
            server.start("/usr/bin/python3",
                         QStringList{QStringLiteral(ORVEL_TEST_DATA_DIR "/ftp_server.py"), "{port}", home} + c.extra))
            << server.errorString().toStdString();
        FTPClient client;
        QStringList log;
        QObject::connect(&client, &FTPClient::message, [&](const QString& text) {
            log << text;
            if (text.startsWith("Sending "))
                QTimer::singleShot(c.killAfterMs, [&] { server.stop(); });
        });
        ASSERT_NO_FATAL_FAILURE(logOnToWww(client, log, "user", "secret", server.port()));

        QByteArray big(c.fileSize, '\0');
        for (int i = 0; i < big.size(); ++i)
            big[i] = char((i * 31 + i / 997) % 256);
        const QString local = writeFile(QStringLiteral("local%1/widgets.html").arg(c.fileSize), big);
        QSignalSpy finished(&client, &FTPClient::uploadFinished);
        QSignalSpy connectButton(&client, &FTPClient::connectButtonEnabled);
        client.StartUpload({local});
        ASSERT_TRUE(platform::waitUntil([&] { return finished.size() > 0; }, 120000)) << log.join('\n').toStdString();

        EXPECT_FALSE(finished[0][0].toBool()) << log.join('\n').toStdString();
        EXPECT_FALSE(log.contains("File Sent")) << log.join('\n').toStdString();
        EXPECT_TRUE(client.uploadError().startsWith("The file \"widgets.html\" was not sent: "))
            << client.uploadError().toStdString();
        EXPECT_EQ(readFile(home + "/www/widgets.html"), earlier) << "the earlier copy was replaced";
        EXPECT_FALSE(client.isConnected());
        ASSERT_FALSE(connectButton.isEmpty());
        EXPECT_TRUE(connectButton.last()[0].toBool());

        // The part that went up is deleted at the next logon to the server, before its listing.
        const quint16 port = server.port();
        server.stop();
        ASSERT_EQ(partsIn(home + "/www").size(), 1);
        LocalServer again;
        ASSERT_TRUE(again.start("/usr/bin/python3",
                                QStringList{QStringLiteral(ORVEL_TEST_DATA_DIR "/ftp_server.py"), "{port}", home},
                                port))
            << again.errorString().toStdString();
        QList<FTPRemoteEntry> entries;
        QObject::connect(&client, &FTPClient::remoteEntry, [&](const FTPRemoteEntry& e) { entries << e; });
        ASSERT_NO_FATAL_FAILURE(logOnToWww(client, log, "user", "secret", port));
        EXPECT_EQ(partsIn(home + "/www"), QStringList()) << log.join('\n').toStdString();
        EXPECT_EQ(entries.size(), 1) << "the listing shows the page alone";
        EXPECT_EQ(readFile(home + "/www/widgets.html"), earlier);
        client.DisconnectSite();
    }
}

// A server that keeps 64 KB of a large upload and still answers 226 holds a truncated copy: the upload
// fails, naming the file, the part goes, and the earlier copy stays whole. The server resets the data
// connection there, or reads on to the end and drops the rest (nothing shows on the connection); it
// answers SIZE, or refuses it. Against a server without SIZE a whole upload still goes in place.
TEST_F(FTPClientCutTest, DataCutBeforeA226LeavesTheEarlierFileWhole) {
    const struct {
        const char* name;
        QStringList options;
        bool whole;
    } cases[] = {
        {"reset, with SIZE", {"--cut-after=65536"}, false},
        {"dropped, with SIZE", {"--cut-after=65536", "--drain"}, false},
        {"reset, without SIZE", {"--cut-after=65536", "--no-size"}, false},
        {"whole, without SIZE", {"--cut-after=999999999", "--no-size"}, true},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString home = tempPath(QStringLiteral("cut-data-%1").arg(++round));
        QByteArray earlier;
        ASSERT_NO_FATAL_FAILURE(earlier = writeEarlierPage(home));

        LocalServer server;
        ASSERT_TRUE(server.start("/usr/bin/python3",
                                 QStringList{QStringLiteral(ORVEL_TEST_DATA_DIR "/ftp_cut_server.py"), "{port}", home} +
                                     c.options))
            << server.errorString().toStdString();
        FTPClient client;
        QStringList log;
        QObject::connect(&client, &FTPClient::message, [&](const QString& text) { log << text; });
        ASSERT_NO_FATAL_FAILURE(logOnToWww(client, log, "user", "secret", server.port()));

        QByteArray big(32 * 1024 * 1024, '\0');
        for (int i = 0; i < big.size(); ++i)
            big[i] = char((i * 31 + i / 997) % 256);
        const QString local = writeFile(QStringLiteral("local-cut-%1/widgets.html").arg(round), big);
        QSignalSpy finished(&client, &FTPClient::uploadFinished);
        client.StartUpload({local});
        ASSERT_TRUE(platform::waitUntil([&] { return finished.size() > 0; }, 120000)) << log.join('\n').toStdString();

        EXPECT_EQ(QDir(home + "/www").entryList(QDir::Files), QStringList{"widgets.html"})
            << "a temporary part is left on the server";
        if (c.whole) {
            EXPECT_TRUE(finished[0][0].toBool()) << log.join('\n').toStdString();
            EXPECT_TRUE(readFile(home + "/www/widgets.html") == big) << "the upload did not arrive whole";
        } else {
            EXPECT_FALSE(finished[0][0].toBool()) << log.join('\n').toStdString();
            EXPECT_FALSE(log.contains("File Sent")) << log.join('\n').toStdString();
            EXPECT_TRUE(client.uploadError().startsWith("The file \"widgets.html\" was not sent: "))
                << client.uploadError().toStdString();
            // The part was deleted at once: nothing is said to stay.
            EXPECT_FALSE(client.uploadError().contains("stayed on the server")) << client.uploadError().toStdString();
            EXPECT_EQ(readFile(home + "/www/widgets.html"), earlier) << "the earlier copy was replaced";
            EXPECT_TRUE(client.isConnected());
        }
        client.DisconnectSite();
    }
}

// The part a cut leaves is noted on disk for its account and said: the next logon to that account deletes it
// and forgets it, also after a restart (a new client), while a part of another account on the same server
// waits for that account's logon.
TEST_F(FTPClientCutTest, PartLeftByACutIsDeletedAtTheNextLogonAfterARestart) {
    const QString home = tempPath("cut-restart");
    QDir().mkpath(home + "/www");
    const QString script = QStringLiteral(ORVEL_TEST_DATA_DIR "/ftp_server.py");
    const QString leftovers = clsPreference::PreferenceKey() + "\\FTPLeftovers";
    const auto records = [&] { return platform::registry::subKeys(platform::RegistryRoot::CurrentUser, leftovers); };
    const struct {
        QString user;
        QString password;
        QString file;
    } accounts[] = {{"other", "other-secret", "other.html"}, {"user", "secret", "big.html"}};
    quint16 port = 0;
    for (const auto& account : accounts) {
        SCOPED_TRACE(account.user.toStdString());
        LocalServer server;
        ASSERT_TRUE(server.start("/usr/bin/python3",
                                 {script, "{port}", home, account.user, account.password, "--throttle=65536"}, port))
            << server.errorString().toStdString();
        port = server.port();
        FTPClient client;
        QStringList log;
        QObject::connect(&client, &FTPClient::message, [&](const QString& text) {
            log << text;
            if (text.startsWith("Sending "))
                QTimer::singleShot(300, [&] { server.stop(); });
        });
        ASSERT_NO_FATAL_FAILURE(logOnToWww(client, log, account.user, account.password, port));
        const QString local = writeFile("local-" + account.user + "/" + account.file, QByteArray(2100000, 'x'));
        QSignalSpy finished(&client, &FTPClient::uploadFinished);
        client.StartUpload({local});
        ASSERT_TRUE(platform::waitUntil([&] { return finished.size() > 0; }, 120000)) << log.join('\n').toStdString();
        const QStringList parts = partsIn(home + "/www").filter(account.file + ".");
        ASSERT_EQ(parts.size(), 1) << log.join('\n').toStdString();
        const QString error = client.uploadError();
        EXPECT_TRUE(error.startsWith("The file \"" + account.file + "\" was not sent: ")) << error.toStdString();
        EXPECT_TRUE(error.endsWith(QStringLiteral(" Its part \"/www/%1\" stayed on the server and will be deleted at "
                                                  "the next logon to %2@127.0.0.1:%3.")
                                       .arg(parts[0], account.user)
                                       .arg(port)))
            << error.toStdString();
    }
    EXPECT_EQ(records().size(), 2);

    // Each logon, by a new client as after a restart, deletes its own account's part alone.
    for (const auto& account : {accounts[1], accounts[0]}) {
        SCOPED_TRACE(account.user.toStdString());
        LocalServer server;
        ASSERT_TRUE(server.start("/usr/bin/python3", {script, "{port}", home, account.user, account.password}, port))
            << server.errorString().toStdString();
        FTPClient client;
        QStringList log;
        QObject::connect(&client, &FTPClient::message, [&](const QString& text) { log << text; });
        ASSERT_NO_FATAL_FAILURE(logOnToWww(client, log, account.user, account.password, port));
        EXPECT_EQ(partsIn(home + "/www").filter(account.file + "."), QStringList()) << log.join('\n').toStdString();
        client.DisconnectSite();
        if (account.user == "user") {
            EXPECT_EQ(partsIn(home + "/www").filter("other.html.").size(), 1) << "another account's part was deleted";
            EXPECT_EQ(records().size(), 1);
        }
    }
    EXPECT_EQ(QDir(home + "/www").entryList(QDir::Files), QStringList());
    EXPECT_EQ(records(), QStringList()) << "a deleted part is still noted";
}

// A part the account may not delete stays noted at the next logon, whose notice names it and its account;
// once it is gone (deleted by hand) the logon after forgets it.
TEST_F(FTPClientCutTest, APartTheServerRefusesToDeleteStaysNotedUntilItIsGone) {
    const QString home = tempPath("cut-refused");
    LocalServer server;
    ASSERT_NO_FATAL_FAILURE(startSlowServer(server, home));
    const quint16 port = server.port();
    FTPClient client;
    QStringList log;
    QObject::connect(&client, &FTPClient::message, [&](const QString& text) { log << text; });
    ASSERT_NO_FATAL_FAILURE(logOnToWww(client, log, "user", "secret", port));
    ASSERT_NO_FATAL_FAILURE(cutUpload(client, server, log, writeFile("local/big.html", QByteArray(2100000, 'x'))));
    ASSERT_EQ(partsIn(home + "/www").size(), 1) << log.join('\n').toStdString();
    const QString noted = "/www/" + partsIn(home + "/www")[0];
    const QString part = home + noted;
    ASSERT_EQ(orvel::test::notedFtpParts(), QStringList{noted});

    LocalServer refusing;
    ASSERT_TRUE(refusing.start(
        "/usr/bin/python3",
        {QStringLiteral(ORVEL_TEST_DATA_DIR "/ftp_server.py"), "{port}", home, "user", "secret", "--no-delete"}, port))
        << refusing.errorString().toStdString();
    ASSERT_NO_FATAL_FAILURE(logOnToWww(client, log, "user", "secret", port));
    EXPECT_TRUE(QFileInfo::exists(part));
    EXPECT_EQ(orvel::test::notedFtpParts(), QStringList{noted}) << log.join('\n').toStdString();
    EXPECT_EQ(client.leftoverNotice(),
              QStringLiteral("Parts that cut uploads left on the server could not be deleted from user@127.0.0.1:%1:"
                             "\r\n\r\n\"%2\": the server answered \"550 Not enough privileges.\""
                             "\r\n\r\nThey will be tried again at the next logon to this account; you can also "
                             "delete them there by hand.")
                  .arg(port)
                  .arg(noted));
    client.DisconnectSite();

    ASSERT_TRUE(QFile::remove(part));
    ASSERT_NO_FATAL_FAILURE(logOnToWww(client, log, "user", "secret", port));
    EXPECT_EQ(orvel::test::notedFtpParts(), QStringList()) << "a part that is gone is still noted";
    EXPECT_EQ(client.leftoverNotice(), QString());
    client.DisconnectSite();
}

// A failed upload whose part the server refuses to delete notes the part, and its box says where it is.
TEST_F(FTPClientCutTest, APartTheServerRefusesToDeleteAfterAFailedUploadIsNotedAndSaid) {
    const QString home = tempPath("cut-data-refused");
    LocalServer server;
    FTPClient client;
    QStringList log;
    bool sent = true;
    ASSERT_NO_FATAL_FAILURE(uploadAMegabyte(server, client, log, "ftp_cut_server.py", home,
                                            {"--cut-after=65536", "--no-delete"}, "local/widgets.html", sent));

    EXPECT_FALSE(sent);
    ASSERT_EQ(partsIn(home + "/www").size(), 1) << log.join('\n').toStdString();
    const QString noted = "/www/" + partsIn(home + "/www")[0];
    EXPECT_EQ(orvel::test::notedFtpParts(), QStringList{noted}) << log.join('\n').toStdString();
    const QString error = client.uploadError();
    EXPECT_TRUE(error.startsWith("The file \"widgets.html\" was not sent: ")) << error.toStdString();
    EXPECT_TRUE(error.endsWith(QStringLiteral(" Its part \"%2\" could not be deleted from "
                                              "user@127.0.0.1:%1 (the server answered \"550 Not enough privileges.\"); "
                                              "it will be tried again at the next logon to this account.")
                                   .arg(server.port())
                                   .arg(noted)))
        << error.toStdString();
    client.DisconnectSite();
}

// When the server refused the change to the remote folder, an upload goes to the folder it is in: the part a
// cut leaves is noted there, and the next logon deletes that part.
TEST_F(FTPClientCutTest, APartIsNotedInTheFolderTheUploadWentTo) {
    const QString home = tempPath("cut-folder");
    LocalServer server;
    ASSERT_NO_FATAL_FAILURE(startSlowServer(server, home));
    const quint16 port = server.port();
    FTPClient client;
    QStringList log;
    QObject::connect(&client, &FTPClient::message, [&](const QString& text) { log << text; });
    client.gszRemotePath = "/missing";
    QSignalSpy listed(&client, &FTPClient::remoteListDone);
    ASSERT_TRUE(logOnTo(client, "127.0.0.1", "user", "secret", port));
    ASSERT_TRUE(platform::waitUntil([&] { return listed.size() > 0; }, 30000)) << log.join('\n').toStdString();
    // The refused folder is not shown: the window shows the folder the server is in, where the upload goes.
    EXPECT_EQ(client.gszRemotePath, "/");
    ASSERT_NO_FATAL_FAILURE(cutUpload(client, server, log, writeFile("local/big.html", QByteArray(2100000, 'x'))));
    ASSERT_EQ(partsIn(home).size(), 1) << log.join('\n').toStdString();
    EXPECT_EQ(orvel::test::notedFtpParts(), QStringList{"/" + partsIn(home)[0]});

    LocalServer again;
    ASSERT_TRUE(
        again.start("/usr/bin/python3", {QStringLiteral(ORVEL_TEST_DATA_DIR "/ftp_server.py"), "{port}", home}, port))
        << again.errorString().toStdString();
    ASSERT_NO_FATAL_FAILURE(logOnToWww(client, log, "user", "secret", port));
    EXPECT_EQ(partsIn(home), QStringList()) << log.join('\n').toStdString();
    EXPECT_EQ(orvel::test::notedFtpParts(), QStringList());
    client.DisconnectSite();
}

// A server that refuses the rename keeps its copy; the whole copy under its temporary name is deleted like any
// part, or, where the account may not delete, noted and named with its folder and account.
TEST_F(FTPClientServerTest, RefusedRenameIsSaidKeepsTheServersCopyAndDropsThePart) {
    writeFile("ftphome/docs/norename.htm", "earlier");
    const struct {
        const char* name;
        QStringList options;
        bool partStays;
    } cases[] = {{"may delete", {}, false}, {"may not delete", {"--no-delete"}, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.stop();
        ASSERT_TRUE(
            server.start("/usr/bin/python3",
                         QStringList{QStringLiteral(ORVEL_TEST_DATA_DIR "/ftp_server.py"), "{port}", home} + c.options))
            << server.errorString().toStdString();
        logOn("/docs");
        const QString local = writeFile("local/norename.htm", "newer");
        QSignalSpy finished(&client, &FTPClient::uploadFinished);
        client.StartUpload({local});
        ASSERT_TRUE(platform::waitUntil([&] { return finished.size() > 0; }, 30000)) << log.join('\n').toStdString();
        EXPECT_FALSE(finished[0][0].toBool());
        const QString said = "The file \"norename.htm\" was not sent: the server refused the rename (\"550 Renaming "
                             "refused by the test server.\"). The server's earlier copy is unchanged.";
        EXPECT_EQ(readFile(home + "/docs/norename.htm"), "earlier");
        if (!c.partStays) {
            EXPECT_EQ(partsIn(home + "/docs"), QStringList()) << log.join('\n').toStdString();
            EXPECT_EQ(client.uploadError(), said);
            EXPECT_EQ(orvel::test::notedFtpParts(), QStringList());
        } else {
            ASSERT_EQ(partsIn(home + "/docs").size(), 1) << log.join('\n').toStdString();
            const QString noted = "/docs/" + partsIn(home + "/docs")[0];
            EXPECT_EQ(orvel::test::notedFtpParts(), QStringList{noted});
            EXPECT_EQ(client.uploadError(),
                      said + QStringLiteral(" Its part \"%1\" could not be deleted from user@127.0.0.1:%2 (the server "
                                            "answered \"550 Not enough privileges.\"); it will be tried again at the "
                                            "next logon to this account.")
                                 .arg(noted)
                                 .arg(server.port()));
        }
        EXPECT_TRUE(client.isConnected());
        client.DisconnectSite();
    }
}

// Names with blanks and letters of any script are listed whole, as the server holds them.
TEST_F(FTPClientServerTest, ListsNamesWithBlanksAndAnyScriptWhole) {
    const QStringList names = {"my file.txt", "отчёт 1.txt", "日本語 ファイル.txt", "two  blanks.htm"};
    for (const QString& name : names)
        writeFile("ftphome/docs/" + name, name.toUtf8());
    QStringList listed;
    QObject::connect(&client, &FTPClient::remoteEntry, [&](const FTPRemoteEntry& e) { listed << e.text; });
    logOn("/docs");
    listed.sort();
    QStringList expected = names;
    expected.sort();
    EXPECT_EQ(listed, expected) << log.join('\n').toStdString();
}

// An upload asked for the moment the logon ends goes to the folder the logon changes to, the one the window
// shows, not to the folder the server logs on in.
TEST_F(FTPClientServerTest, AnUploadStartedRightAfterTheLogonGoesToTheFolderShown) {
    const QString local = writeFile("local/index.html", "into docs");
    QString shown;
    QObject::connect(&client, &FTPClient::remotePathShown, [&](const QString& path) { shown = path; });
    QObject::connect(&client, &FTPClient::logonFinished, [&](bool on) {
        if (on)
            client.StartUpload({local});
    });
    QSignalSpy finished(&client, &FTPClient::uploadFinished);
    client.gszRemotePath = "/docs";
    ASSERT_TRUE(logOnTo(client, "127.0.0.1", "user", "secret", server.port()));
    ASSERT_TRUE(platform::waitUntil([&] { return finished.size() > 0; }, 30000)) << log.join('\n').toStdString();
    EXPECT_TRUE(finished[0][0].toBool()) << log.join('\n').toStdString();
    EXPECT_EQ(shown, "/docs");
    EXPECT_EQ(readFile(home + "/docs/index.html"), "into docs");
    EXPECT_EQ(readFile(home + "/index.html"), "<html></html>") << "the login folder's file was replaced";
    client.DisconnectSite();
}

// Disconnect, then Connect again: the new session lists its folder and sends no stray command, also
// when the last one was left before its listing came, and a binary upload after it arrives intact.
TEST_F(FTPClientServerTest, ReconnectListsTheFolderAndUploadsAgain) {
    writeFile("ftphome/second.txt", "two");
    const struct {
        const char* remotePath;
        int msBeforeDisconnect;
        int msAfterDisconnect;
    } cases[] = {{"/", 300, 2500}, {"", 300, 0}, {"/", 3000, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.remotePath);
        SCOPED_TRACE(c.msBeforeDisconnect);
        SCOPED_TRACE(c.msAfterDisconnect);
        client.gszRemotePath = c.remotePath;
        ASSERT_TRUE(logOnTo(client, "127.0.0.1", "user", "secret", server.port()));
        platform::waitUntil([] { return false; }, c.msBeforeDisconnect);
        client.DisconnectSite();
        EXPECT_FALSE(client.isConnected());
        // The server's 221 ends the session.
        EXPECT_TRUE(platform::waitUntil([&] { return log.contains("Disconnect !"); }, 30000));
        // A step of the last session's folder navigation still due would go out now and wait for its
        // reply across the next log-on, mixing its commands with the new session's.
        log.clear();
        platform::waitUntil([] { return false; }, c.msAfterDisconnect);
        EXPECT_TRUE(log.isEmpty()) << "after Disconnect: " << log.join('\n').toStdString();
        log.clear();
        QList<FTPRemoteEntry> entries;
        const QMetaObject::Connection counting =
            QObject::connect(&client, &FTPClient::remoteEntry, [&](const FTPRemoteEntry& e) { entries << e; });
        logOn(c.remotePath);
        QObject::disconnect(counting);
        EXPECT_EQ(entries.size(), 3) << log.join('\n').toStdString();
        EXPECT_FALSE(log.join('\n').contains("500 ")) << log.join('\n').toStdString();

        const QByteArray bytes("\x00\r\n\xff\n\r", 6);
        const QString local = writeFile("local/bytes.bin", bytes);
        QSignalSpy finished(&client, &FTPClient::uploadFinished);
        client.StartUpload({local});
        ASSERT_TRUE(platform::waitUntil([&] { return finished.size() > 0; }, 30000)) << log.join('\n').toStdString();
        EXPECT_TRUE(finished[0][0].toBool()) << log.join('\n').toStdString();
        EXPECT_EQ(readFile(home + "/bytes.bin"), bytes);
        client.DisconnectSite();
        QFile::remove(home + "/bytes.bin");
    }
}

// A part is forgotten only once it is known gone: the server's 250 to DELE, or a listing of its folder that
// succeeds without it. A refusal to delete or to list (a 550 to SIZE says no more) keeps it noted and named,
// until the user stops the tries for it.
TEST_F(FTPClientCutTest, APartIsForgottenOnlyWhenKnownGone) {
    const struct {
        const char* name;
        QStringList options;
        bool onServer;
        bool kept;
    } cases[] = {
        {"gone, the server without SIZE", {"--no-size"}, false, false},
        {"gone, found so by a listing", {"--no-delete"}, false, false},
        {"there, the account may not delete it", {"--no-delete", "--no-size"}, true, true},
        {"there, the account may neither delete nor list", {"--store-only"}, true, true},
        {"gone, but the account may neither delete nor list", {"--store-only"}, false, true},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString home = tempPath(QStringLiteral("known-gone-%1").arg(++round));
        QDir().mkpath(home + "/www");
        if (c.onServer)
            writeFile(QStringLiteral("known-gone-%1/www/page.html.k3x9.part").arg(round), "a cut upload's first bytes");
        LocalServer server;
        ASSERT_TRUE(server.start("/usr/bin/python3", QStringList{QStringLiteral(ORVEL_TEST_DATA_DIR "/ftp_server.py"),
                                                                 "{port}", home, "user", "secret"} +
                                                         c.options))
            << server.errorString().toStdString();
        const QString key = clsPreference::PreferenceKey() + "\\FTPLeftovers\\noted";
        platform::registry::deleteKey(platform::RegistryRoot::CurrentUser,
                                      clsPreference::PreferenceKey() + "\\FTPLeftovers");
        platform::RegistryValue account;
        account.text = QStringLiteral("user@127.0.0.1:%1").arg(server.port());
        platform::RegistryValue path;
        path.text = "/www/page.html.k3x9.part";
        ASSERT_TRUE(platform::registry::setValues(platform::RegistryRoot::CurrentUser,
                                                  {{key, "Account", account}, {key, "Path", path}}));

        FTPClient client;
        QStringList log;
        QObject::connect(&client, &FTPClient::message, [&](const QString& text) { log << text; });
        ASSERT_TRUE(logOnTo(client, "127.0.0.1", "user", "secret", server.port())) << log.join('\n').toStdString();
        EXPECT_EQ(orvel::test::notedFtpParts(), c.kept ? QStringList{"/www/page.html.k3x9.part"} : QStringList())
            << log.join('\n').toStdString();
        EXPECT_EQ(client.leftoverNotice().contains("\"/www/page.html.k3x9.part\": the server answered \"550 "), c.kept)
            << client.leftoverNotice().toStdString();
        EXPECT_EQ(QFileInfo::exists(home + "/www/page.html.k3x9.part"), c.onServer);
        if (c.kept) {
            // The user stops the tries: the record goes, the part stays where it is.
            client.forgetLeftovers();
            EXPECT_EQ(orvel::test::notedFtpParts(), QStringList());
            EXPECT_EQ(QFileInfo::exists(home + "/www/page.html.k3x9.part"), c.onServer);
        }
        client.DisconnectSite();
    }
}

// An upload to an account that may neither delete nor list keeps its part noted and says so: the server's
// 550 to SIZE does not mean the part is gone.
TEST_F(FTPClientCutTest, APartOfAnAccountThatMayNeitherDeleteNorListStaysNoted) {
    const QString home = tempPath("store-only");
    LocalServer server;
    FTPClient client;
    QStringList log;
    bool sent = true;
    ASSERT_NO_FATAL_FAILURE(uploadAMegabyte(server, client, log, "ftp_cut_server.py", home,
                                            {"--cut-after=65536", "--store-only"}, "local/widgets.html", sent));
    EXPECT_FALSE(sent);
    ASSERT_EQ(partsIn(home + "/www").size(), 1) << log.join('\n').toStdString();
    const QString noted = "/www/" + partsIn(home + "/www")[0];
    EXPECT_EQ(orvel::test::notedFtpParts(), QStringList{noted}) << log.join('\n').toStdString();
    EXPECT_TRUE(client.uploadError().endsWith(
        QStringLiteral(" Its part \"%1\" could not be deleted from user@127.0.0.1:%2 (the server answered \"550 Not "
                       "enough privileges.\"); it will be tried again at the next logon to this account.")
            .arg(noted)
            .arg(server.port())))
        << client.uploadError().toStdString();
    client.DisconnectSite();
}

// A file on the server under the name a part would have had, written by someone else, survives an upload
// that succeeds and one that is cut and cleaned up, byte for byte.
TEST_F(FTPClientCutTest, AFileNamedLikeAPartIsNeverTouched) {
    const struct {
        const char* name;
        const char* script;
        QStringList options;
        bool sent;
    } cases[] = {
        {"sent", "ftp_server.py", {}, true},
        {"cut and cleaned up", "ftp_cut_server.py", {"--cut-after=65536"}, false},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = QStringLiteral("same-name-%1").arg(++round);
        const QString home = tempPath(folder);
        QDir().mkpath(home + "/www");
        const QByteArray theirs = "someone else's file, not an upload of ours";
        writeFile(folder + "/www/widgets.html.part", theirs);
        LocalServer server;
        FTPClient client;
        QStringList log;
        bool sent = !c.sent;
        ASSERT_NO_FATAL_FAILURE(
            uploadAMegabyte(server, client, log, c.script, home, c.options, folder + "-local/widgets.html", sent));
        EXPECT_EQ(sent, c.sent) << log.join('\n').toStdString();
        EXPECT_EQ(readFile(home + "/www/widgets.html.part"), theirs) << log.join('\n').toStdString();
        EXPECT_EQ(partsIn(home + "/www"), QStringList{"widgets.html.part"});
        client.DisconnectSite();
    }
}

} // namespace
