#pragma once

#include "tests/support/LocalServer.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

// A POP3 server of its own for a test: dovecot with a configuration, a passwd-file of users and their
// Maildirs in a temporary folder; no system service. It needs root (it serves on the POP3 port and
// switches to the mail user).
class DovecotServer {
public:
    // The mail user's ids: the mail files belong to it.
    static constexpr uid_t kMailUid = 65534;
    static constexpr gid_t kMailGid = 65534;

    static bool available() { return geteuid() == 0 && QFile::exists(QStringLiteral("/usr/sbin/dovecot")); }

    // Its folder lies outside the test's root: the server's own processes (other users) must reach it.
    DovecotServer() : m_dir(QStringLiteral("/tmp/orvel-dovecot-XXXXXX")), m_folder(m_dir.path()) {
        ::chmod(m_folder.toLocal8Bit().constData(), 0755);
    }
    ~DovecotServer() { stop(); }

    void addUser(const QString& name, const QString& password) { m_users.append({name, password}); }
    // Settings added to the server's configuration; before start().
    void addConfig(const QString& lines) { m_extraConfig += lines; }

    // With a certificate and key, the server offers STLS.
    bool start(quint16 port, const QString& certificate = {}, const QString& key = {}) {
        QDir().mkpath(m_folder + "/run");
        QDir().mkpath(m_folder + "/state");
        QDir().mkpath(m_folder + "/mail");
        ::chmod(m_folder.toLocal8Bit().constData(), 0755);
        QByteArray passwd;
        for (const auto& u : m_users) {
            const QString maildir = m_folder + "/mail/" + u.first + "/Maildir";
            for (const char* sub : {"cur", "new", "tmp"})
                QDir().mkpath(maildir + "/" + sub);
            passwd +=
                (u.first + ":{PLAIN}" + u.second + ":65534:65534::" + m_folder + "/mail/" + u.first + "::\n").toUtf8();
        }
        chownTree(m_folder + "/mail");
        writeFile("passwd", passwd);
        QString ssl = "ssl = no\n";
        if (!certificate.isEmpty())
            ssl = "ssl = yes\nssl_cert = <" + certificate + "\nssl_key = <" + key + "\n";
        const QString config =
            "base_dir = " + m_folder + "/run\n" + "state_dir = " + m_folder + "/state\n" + "log_path = " + m_folder +
            "/dovecot.log\n" + "protocols = pop3\n" + "listen = 127.0.0.1\n" + ssl + "disable_plaintext_auth = no\n" +
            "auth_mechanisms = plain\n" + "first_valid_uid = 1\n" +
            "passdb {\n  driver = passwd-file\n  args = scheme=PLAIN username_format=%u " + m_folder + "/passwd\n}\n" +
            "userdb {\n  driver = passwd-file\n  args = username_format=%u " + m_folder + "/passwd\n}\n" +
            "mail_location = maildir:~/Maildir\n" +
            "service pop3-login {\n  inet_listener pop3 {\n    address = 127.0.0.1\n    port = " +
            QString::number(port) + "\n  }\n  inet_listener pop3s {\n    port = 0\n  }\n}\n" + m_extraConfig;
        writeFile("dovecot.conf", config.toUtf8());
        // Another test's server may still be letting the port go; one that keeps it would answer for this one.
        QDeadlineTimer free(10000);
        while (orvel::test::portInUse(port) && !free.hasExpired())
            QThread::msleep(100);
        if (orvel::test::portInUse(port))
            return false;
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        // A test that dies takes its server along.
        m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        m_process.start(QStringLiteral("/usr/sbin/dovecot"), {"-F", "-c", m_folder + "/dovecot.conf"});
        if (!m_process.waitForStarted(5000))
            return false;
        m_port = port;
        return orvel::test::waitForPort(port, 10000);
    }

    void stop() {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(2000);
    }

    // Puts a message into the user's Maildir as it arrived; `name` orders the messages.
    void addMessage(const QString& user, const QString& name, const QByteArray& bytes) {
        const QString path = m_folder + "/mail/" + user + "/Maildir/new/" + name;
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        f.close();
        ::chown(path.toLocal8Bit().constData(), kMailUid, kMailGid);
    }

    int messageCount(const QString& user) const {
        int n = 0;
        for (const char* sub : {"cur", "new"})
            n += int(QDir(m_folder + "/mail/" + user + "/Maildir/" + sub).entryList(QDir::Files).size());
        return n;
    }

    // The names the user's messages were given in addMessage(), without what the server adds to them.
    QStringList messageNames(const QString& user) const {
        QStringList names;
        for (const char* sub : {"new", "cur"})
            for (const QString& name : QDir(m_folder + "/mail/" + user + "/Maildir/" + sub).entryList(QDir::Files))
                names << name.section(u':', 0, 0);
        return names;
    }

    QByteArray log() {
        QFile f(m_folder + "/dovecot.log");
        f.open(QIODevice::ReadOnly);
        return f.readAll() + m_process.readAll();
    }

private:
    void writeFile(const QString& name, const QByteArray& bytes) {
        QFile f(m_folder + "/" + name);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
    }
    static void chownTree(const QString& root) {
        ::chown(root.toLocal8Bit().constData(), kMailUid, kMailGid);
        for (const QString& entry : QDir(root).entryList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot)) {
            const QString path = root + "/" + entry;
            if (QFileInfo(path).isDir())
                chownTree(path);
            else
                ::chown(path.toLocal8Bit().constData(), kMailUid, kMailGid);
        }
    }

    QTemporaryDir m_dir;
    QString m_folder;
    QList<QPair<QString, QString>> m_users;
    QString m_extraConfig;
    QProcess m_process;
    quint16 m_port = 0;
};

// A certificate authority and a certificate for 127.0.0.1 signed by it, made with openssl.
inline bool makeTestCertificates(const QString& folder) {
    const auto run = [&](const QStringList& args) {
        QProcess p;
        p.setWorkingDirectory(folder);
        p.start(QStringLiteral("openssl"), args);
        return p.waitForFinished(30000) && p.exitCode() == 0;
    };
    QDir().mkpath(folder);
    QFile ext(folder + "/ext.cnf");
    ext.open(QIODevice::WriteOnly);
    ext.write("subjectAltName=IP:127.0.0.1,DNS:localhost\n");
    ext.close();
    const QStringList ec = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
    return run(QStringList{"req", "-x509"} + ec +
               QStringList{"-keyout", "ca.key", "-out", "ca.pem", "-days", "2", "-subj", "/CN=Orvel Test CA"}) &&
           run(QStringList{"req"} + ec +
               QStringList{"-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=127.0.0.1"}) &&
           run({"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial", "-out",
                "server.pem", "-days", "2", "-extfile", "ext.cnf"});
}
