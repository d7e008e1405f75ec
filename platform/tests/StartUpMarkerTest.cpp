#include "platform/StartUpMarker.h"

#include "tests/support/OrvelTest.h"

#include <QDir>
#include <QFile>

#include <chrono>

namespace {

using StartUpMarkerTest = orvel::test::OrvelTest;

qint64 startUpMarkerNow() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The mark is the wall-clock time of the call, and the file appears whole: nothing is left beside it.
TEST_F(StartUpMarkerTest, TheMarkIsTheMomentOfTheCallInAFileThatAppearsWhole) {
    const QString mark = root() + QStringLiteral("/mark");
    qputenv("ORVEL_STARTUP_MARKER", QFile::encodeName(mark));
    const qint64 before = startUpMarkerNow();
    platform::writeStartUpMarker();
    const qint64 after = startUpMarkerNow();
    qunsetenv("ORVEL_STARTUP_MARKER");
    QFile file(mark);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    bool ok = false;
    const qint64 written = file.readAll().trimmed().toLongLong(&ok);
    ASSERT_TRUE(ok);
    // A minute's slack either side: the wall clock may be set while the test runs.
    constexpr qint64 kSlack = 60'000'000'000;
    EXPECT_GE(written, before - kSlack);
    EXPECT_LE(written, after + kSlack);
    EXPECT_EQ(QDir(root()).entryList(QDir::Files), QStringList{QStringLiteral("mark")});
}

} // namespace
