/*
 * Checks through the files themselves that error entries are appended with CR LF after each one,
 * and that an event entry which cannot be written ends up in the error log, behind a line with the
 * reason.
 */
#include "vl/foundation/modLog.h"
#include "tests/support/OrvelTest.h"

#include <QDir>
#include <QFile>

using namespace vl;

class modLogTest : public orvel::test::OrvelTest {
protected:
    // The logs are closed before the base class takes its set-up down.
    void TearDown() override {
        CloseLogs();
        OrvelTest::TearDown();
    }
};

TEST_F(modLogTest, EntriesAppendAfterTheLastByteWithCrLf) {
    QFile f(ErrorLogPath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("old entry without line end");
    f.close();
    WriteErrorLog("first");
    WriteErrorLog("");
    WriteErrorLog("two\r\nlines");
    EXPECT_EQ(readFile(ErrorLogPath()), "old entry without line endfirst\r\n\r\ntwo\r\nlines\r\n");
}

TEST_F(modLogTest, FailedEventLogGoesToTheErrorLog) {
    // A folder in the log's place makes every open fail, whatever rights the process has.
    QDir().mkpath(EventLogPath());
    WriteEventLog("Submitted 3 URLs");
    EXPECT_EQ(readFile(ErrorLogPath()),
              QString("WriteEventLog_Error: 2 - " + EventLogPath() + "\r\nSubmitted 3 URLs\r\n").toLocal8Bit());
}
