#pragma once

// Helpers for tests that talk HTTP to a real server on loopback: the scripted server of this folder
// (http_test_server.py, whose paths choose each answer and which records what it received) and a
// static file server over a folder.
#include "tests/support/LocalServer.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <ostream>
#include <vector>

namespace orvel::test {

// The interpreter that has the Debian server modules, rather than a version-manager shim found first on
// PATH, which lacks them and can take seconds to start on a loaded machine.
QString python();

// The path of a file in this support folder.
QString supportFile(const QString& name);

// Starts http_test_server.py in `server` on a free port; `extraArgs` follow the port (a certificate and
// a key make it speak https). The start-up bound is generous: on a loaded machine the interpreter alone
// can take seconds. On failure, server.errorString() tells why.
bool startScriptedHttpServer(LocalServer& server, const QStringList& extraArgs = {}, int timeoutMs = 60000);

// Starts a static HTTP file server in `server` on a free port, serving `directory`.
bool startStaticHttpServer(LocalServer& server, const QString& directory, int timeoutMs = 60000);

// The body of a raw HTTP/1.0 GET of `path` on 127.0.0.1:port, outside any code under test; empty when
// nothing answers. Reads the scripted server's /stats, /requests and /reset, and lets its held replies go
// (/release).
QByteArray serverGet(quint16 port, const char* path);

// One request the scripted server recorded. Two are equal when the same bytes were sent, whenever
// they arrived.
struct RecordedRequest {
    QString method, target, body = {};
    // Requests in progress (this one included) and connections open when it arrived.
    int active = 0, connections = 0;

    bool operator<(const RecordedRequest& o) const;
    bool operator==(const RecordedRequest& o) const;
};
std::ostream& operator<<(std::ostream& os, const RecordedRequest& r);

// Every request the scripted server on `port` counted so far, oldest first; empty when it cannot be read.
std::vector<RecordedRequest> serverRequests(quint16 port);

// A value as a form engine receives it: every UTF-8 byte as "%XX" (upper-case hex).
QString percentBytes(const QString& text);

} // namespace orvel::test
