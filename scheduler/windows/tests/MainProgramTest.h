#pragma once

#include "platform/EventLoop.h"
#include "platform/Registry.h"
#include "scheduler/core/SchedulerCore.h"
#include "scheduler/core/tests/SchedulerTestSupport.h"
#include "tests/support/LocalServer.h"
#include "tests/support/ScriptedHttpServer.h"
#include "vl/foundation/clsPreference.h"
#include "vl/foundation/modStartUp.h"

#include <QFileInfo>
#include <csignal>

namespace scheduler::test {

// The scheduler with the real main program: due events start `vl`, past its first start's questions,
// with one engine, "Alpha", played by a scripted HTTP server on loopback (its form goes to "/reply" with
// the URL as "u").
class MainProgramTest : public SchedulerTest {
protected:
    void SetUp() override {
        SchedulerTest::SetUp();
        SchedulerCore::setMainProgramPath(QStringLiteral(ORVEL_VL_PROGRAM));
        ASSERT_TRUE(QFileInfo(SchedulerCore::MainProgramPath()).isExecutable());
        ASSERT_TRUE(orvel::test::startScriptedHttpServer(m_server)) << m_server.errorString().toStdString();
        // The first start's questions are behind this copy of the program.
        ASSERT_TRUE(platform::registry::setString(platform::RegistryRoot::CurrentUser, clsPreference::VersionKey(),
                                                  vl::kFirstRunValue, "1"));
        const QByteArray engines = "Name=Alpha,AddURL=http://add.example/alpha,Type=Eng,Category=N,Method=GET,Action=" +
                                   QStringLiteral("http://127.0.0.1:%1/reply").arg(m_server.port()).toLatin1() +
                                   ",\"Query=u=<url>\"\r\n";
        writeFile("root/windows/" + QString::fromLatin1(vl::kCategoryFileName), "[General]\r\nArts=1\r\n");
        writeFile("root/windows/" + QString::fromLatin1(vl::kEngineFileName), engines);
    }
    void TearDown() override {
        // The started program ends by itself after its run; it must not outlive the test's folder.
        if (const qint64 pid = m_core.lastStartedProcess(); pid > 0) {
            if (!platform::waitUntil([pid] { return ended(pid); }, 30000))
                ::kill(pid_t(pid), SIGKILL);
        }
        SchedulerTest::TearDown();
    }
    static bool ended(qint64 pid) { return ::kill(pid_t(pid), 0) != 0; }

    orvel::test::LocalServer m_server;
    SchedulerCore m_core;
};

} // namespace scheduler::test
