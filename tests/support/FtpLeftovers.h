#pragma once

#include "platform/EventLoop.h"
#include "platform/Registry.h"
#include "vl/foundation/clsPreference.h"
#include "vl/net/FTPClient.h"

#include <QSignalSpy>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

// What the FTP client's tests share: the parts it noted for deletion, and a logon and an upload run that wait for
// their outcome.
namespace orvel::test {

// The server paths of the parts of cut uploads noted for deletion, whatever their account.
inline QStringList notedFtpParts() {
    using namespace platform;
    const QString leftovers = clsPreference::PreferenceKey() + "\\FTPLeftovers";
    QStringList paths;
    for (const QString& key : registry::subKeys(RegistryRoot::CurrentUser, leftovers))
        paths << registry::queryValue(RegistryRoot::CurrentUser, leftovers + '\\' + key, "Path").value.text;
    return paths;
}

// Starts the logon and waits for its outcome.
inline bool logOnTo(vl::FTPClient& client, const QString& host, const QString& user, const QString& password,
                    quint16 port) {
    QSignalSpy finished(&client, &vl::FTPClient::logonFinished);
    client.FTPLogon(host, user, password, 10, port);
    if (finished.isEmpty() && !platform::waitUntil([&] { return !finished.isEmpty(); }, 30000))
        return false;
    return finished.first().first().toBool();
}

// Sends `paths` and waits for the run's end: whether every file was sent. A run that does not end fails the test,
// showing `log`.
inline bool uploadThrough(vl::FTPClient& client, const QStringList& paths, const QStringList& log) {
    QSignalSpy finished(&client, &vl::FTPClient::uploadFinished);
    client.StartUpload(paths);
    if (!platform::waitUntil([&] { return !finished.isEmpty(); }, 60000)) {
        ADD_FAILURE() << "the upload did not end\n" << log.join('\n').toStdString();
        return false;
    }
    return finished.first().first().toBool();
}

} // namespace orvel::test
