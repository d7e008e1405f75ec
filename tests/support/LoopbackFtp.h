#pragma once

#include "tests/support/LocalServer.h"
#include "vl/foundation/modIni.h"
#include "vl/net/frmFTPLogin.h"

#include <QDir>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

// The loopback FTP server of the main program's window tests and its account in the FTP account file. The
// server's script is found from the test data folder of the including module (vl/<module>/tests/data).
namespace orvel::test {

// Starts the loopback FTP server on `home` (made if missing) for user "user" with password "secret", `options`
// added, and writes its account "Test" (host, port, an empty remote path, user and password) to the FTP
// account file.
inline void startFtpServerWithAccount(LocalServer& server, const QString& home, const QStringList& options = {}) {
    QDir().mkpath(home);
    ASSERT_TRUE(server.start(
        "/usr/bin/python3",
        QStringList{QDir::cleanPath(QStringLiteral(ORVEL_TEST_DATA_DIR "/../../../net/tests/data/ftp_server.py")),
                    "{port}", home, "user", "secret"} +
            options))
        << server.errorString().toStdString();
    const QString dat = vl::frmFTPLogin::AccountFile();
    vl::WriteIniValue(dat, "Test", "Host", "127.0.0.1");
    vl::WriteIniValue(dat, "Test", "Port", QString::number(server.port()));
    vl::WriteIniValue(dat, "Test", "RemotePath", "");
    vl::WriteIniValue(dat, "Test", "Username", "user");
    vl::WriteIniValue(dat, "Test", "Password", "secret");
}

} // namespace orvel::test
