#pragma once

#include "platform/EventLoop.h"
#include "scheduler/core/Clock.h"
#include "scheduler/core/SchedulerCore.h"
#include "tests/support/OrvelTest.h"
#include "vl/foundation/modGlobals.h"
#include "vl/foundation/modLog.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace scheduler::test {

// A clock standing at a chosen moment until moved.
class FixedClock : public Clock {
public:
    QDateTime now() const override { return m_now; }
    void set(const QDateTime& now) { m_now = now; }

private:
    QDateTime m_now;
};

inline QDateTime at(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second));
}

// Every scheduler test: its own program folder, a clock the test sets, and a stand-in for the main
// program that writes the arguments it was started with to "argv.txt" beside itself.
class SchedulerTest : public orvel::test::OrvelTest {
protected:
    void SetUp() override {
        OrvelTest::SetUp();
        m_clock.set(at(2026, 12, 14, 12, 0, 5));
        Clock::install(&m_clock);
        m_standIn = tempPath(QStringLiteral("bin/vl"));
        writeFile(QStringLiteral("bin/vl"), "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/argv.txt\"\n");
        QFile::setPermissions(m_standIn, QFile::permissions(m_standIn) | QFile::ExeOwner);
        SchedulerCore::setMainProgramPath(m_standIn);
    }
    void TearDown() override {
        SchedulerCore::setMainProgramPath({});
        Clock::install(nullptr);
        vl::CloseLogs();
        OrvelTest::TearDown();
    }
    static QString folder() { return vl::ProgramFolder(); }
    static QByteArray fileOf(const char* name) {
        const QString path = folder() + QString::fromLatin1(name);
        return QFileInfo::exists(path) ? readFile(path) : QByteArray();
    }
    static void writeProgramFile(const char* name, const QByteArray& bytes) {
        QFile file(folder() + QString::fromLatin1(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // The arguments the stand-in received, once it has run.
    QStringList standInArguments(int timeoutMs = 30000) const {
        const QString path = tempPath(QStringLiteral("bin/argv.txt"));
        platform::waitUntil([&] { return QFileInfo(path).size() > 0; }, timeoutMs);
        return QString::fromUtf8(readFile(path)).split(u'\n', Qt::SkipEmptyParts);
    }

    FixedClock m_clock;
    QString m_standIn;
};

} // namespace scheduler::test
