#pragma once

#include "tests/support/EngineBuilder.h"
#include "tests/support/LocalServer.h"
#include "tests/support/OrvelTest.h"
#include "tests/support/ScriptedHttpServer.h"
#include "vl/foundation/clsEngines.h"
#include "vl/foundation/clsPreference.h"
#include "vl/foundation/modLog.h"
#include "vl/submission/SubmitRun.h"

#include <QString>

#include <memory>

namespace vl::test {

// An engine record of the kind the submission tests send to: its form goes to `action` with `query`.
inline clsEngines submitEngine(const QString& name, const QString& method, const QString& action, const QString& query,
                               const QString& period = {}) {
    return orvel::test::submitEngine(name, method, action, query).period(period).build();
}

// What a submission test starts from: fresh preferences (three connections, a direct line, a 30 s
// time-out), an empty engine collection, no pauses between the run's steps (every step still waits for
// the event loop, never for a clock), and a scripted HTTP server on loopback when asked for.
class SubmitTest : public orvel::test::OrvelTest {
protected:
    void SetUp() override {
        OrvelTest::SetUp();
        SubmitPacing::standard() = SubmitPacing{0, 0, 0, 0, 0, 0};
        SetPreferenceInstance(std::make_shared<clsPreference>());
        g_oPreference().setConnections(3);
        g_oPreference().setAccessType(1);
        g_oPreference().setTimeOut(QStringLiteral("30"));
        colEngines().emplace();
    }
    void TearDown() override {
        SubmitPacing::standard() = SubmitPacing{};
        colEngines().reset();
        CloseLogs();
        OrvelTest::TearDown();
    }
    void startServer() {
        ASSERT_TRUE(orvel::test::startScriptedHttpServer(m_server)) << m_server.errorString().toStdString();
    }
    QString url(const QString& path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.port()).arg(path);
    }

    orvel::test::LocalServer m_server;
};

} // namespace vl::test
