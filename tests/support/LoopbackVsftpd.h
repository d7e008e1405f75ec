#pragma once

#include "tests/support/LocalServer.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

// A vsftpd of its own for a test (Debian package vsftpd), on a free loopback port, with its configuration and its
// files in a temporary folder; no system service. Its one account is the anonymous one ("anonymous", any
// password), which the server runs as the system user "ftp" in the folder root(), chrooted; the account may
// store, rename and delete in root()/www, which belongs to that user, and may only read in root(). vsftpd needs
// root to start.
namespace orvel::test {

class LoopbackVsftpd {
public:
    static constexpr const char* kProgram = "/usr/sbin/vsftpd";

    // Why a vsftpd cannot run here; empty when it can.
    static QString unavailable() {
        if (!QFile::exists(QLatin1String(kProgram)))
            return QStringLiteral("vsftpd is not installed (Debian package vsftpd, see scripts/setup)");
        if (::geteuid() != 0)
            return QStringLiteral("vsftpd must be started as root: run the tests as root to test against it");
        if (!::getpwnam("ftp"))
            return QStringLiteral("the system user \"ftp\" that the vsftpd package makes is missing");
        return {};
    }

    // Its folder lies outside the test's root: the server's own processes (the user "ftp") must reach it.
    LoopbackVsftpd() : m_dir(QStringLiteral("/tmp/orvel-vsftpd-XXXXXX")), m_folder(m_dir.path()) {
        ::chmod(m_folder.toLocal8Bit().constData(), 0755);
        for (const char* sub : {"root", "root/www", "empty"}) {
            QDir().mkpath(m_folder + "/" + sub);
            ::chmod((m_folder + "/" + sub).toLocal8Bit().constData(), 0755);
        }
        if (const passwd* ftp = ::getpwnam("ftp"))
            ::chown(uploads().toLocal8Bit().constData(), ftp->pw_uid, ftp->pw_gid);
    }

    // The account's folder "/" and its folder "/www", as local paths.
    QString root() const { return m_folder + "/root"; }
    QString uploads() const { return root() + "/www"; }

    // `extra` lines go into the configuration after the test's own.
    bool start(const QString& extra = {}) {
        QFile config(m_folder + "/vsftpd.conf");
        if (!config.open(QIODevice::WriteOnly))
            return false;
        const QString text = QStringLiteral("listen=YES\nlisten_ipv6=NO\nlisten_address=127.0.0.1\nbackground=NO\n"
                                            "anonymous_enable=YES\nlocal_enable=NO\nno_anon_password=YES\n"
                                            "ftp_username=ftp\nanon_root=%1\nwrite_enable=YES\n"
                                            "anon_upload_enable=YES\nanon_mkdir_write_enable=YES\n"
                                            "anon_other_write_enable=YES\nanon_umask=022\n"
                                            "secure_chroot_dir=%2\nseccomp_sandbox=NO\nisolate=NO\n"
                                            "isolate_network=NO\nxferlog_enable=NO\npasv_enable=YES\n"
                                            "pasv_address=127.0.0.1\n")
                                 .arg(root(), m_folder + "/empty") +
                             extra;
        config.write(text.toUtf8());
        config.close();
        // The port goes on the command line: the server reads the file after it, and the file names none.
        return m_server.start(QLatin1String(kProgram), {m_folder + "/vsftpd.conf", "-olisten_port={port}"});
    }
    quint16 port() const { return m_server.port(); }
    QString errorString() const { return m_server.errorString(); }

private:
    QTemporaryDir m_dir;
    QString m_folder;
    LocalServer m_server;
};

} // namespace orvel::test
