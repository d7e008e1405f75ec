/*
 * Checks the HTML list of engines: BuildEngineListPage is compared byte for byte with stored
 * pages, and ExportEngineList is run to see what it writes, opens and reports. The export reads
 * the global collection colEngines(), so the fixture sets that aside and restores it afterwards.
 * It also replaces PATH, so that opening the page runs a small script which records its argument.
 */
#include "vl/projects/modEngineList.h"

#include "platform/EventLoop.h"
#include "platform/MousePointer.h"
#include "platform/Text.h"
#include "tests/support/OrvelTest.h"
#include "vl/foundation/clsEngines.h"
#include "vl/foundation/modLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace vl;

namespace {

// A non-empty parent makes the record a support engine of the engine with that name.
clsEngines engine(const QString& name, const QString& type, const QString& parent = {}) {
    clsEngines e;
    e.Name = name;
    e.EngineType = type;
    e.SupportEngines = parent;
    return e;
}

// Collection order mixes the types, so each section must keep the order within its type.
EngineCollection fixtureEngines(bool withUntyped) {
    EngineCollection engines;
    const auto add = [&](clsEngines e) {
        // The name is copied first, because the move in the next line may leave e.Name empty.
        const QString key = e.Name;
        engines.add(std::move(e), key);
    };
    // Types come in mixed case (Eng, eng, DIR, ffa) and one name holds & and <b>, so the
    // comparison also covers case and characters special to HTML.
    add(engine("Alpha", "Eng"));
    if (withUntyped)
        add(engine("Epsilon", ""));
    add(engine("Gamma", "DIR"));
    add(engine("Beta & Sons <b>", "eng"));
    add(engine("Beta Kids", "eng", "Beta & Sons <b>")); // a support engine's own record
    add(engine(QString::fromUtf8("Caf\u00e9 Links"), "ffa"));
    if (withUntyped)
        add(engine("Zeta", "Odd"));
    return engines;
}

// If the file cannot be opened the failure is reported here and the result is empty, so the
// caller's comparison fails too.
QByteArray fixture(const char* name) {
    QFile file(QStringLiteral(ORVEL_TEST_DATA_DIR "/englist/") + QLatin1String(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

} // namespace

class modEngineListTest : public orvel::test::OrvelTest {
protected:
    void SetUp() override {
        OrvelTest::SetUp();
        m_path = qgetenv("PATH");
        m_savedEngines = std::move(colEngines());
        // Moving out of an optional leaves it holding a moved-from value; reset() makes it truly
        // empty.
        colEngines().reset();
        // A desktop handler that records what it was asked to open.
        const QString tool = writeFile("bin/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"" +
                                                           tempPath("opened.txt").toUtf8() + "\"\n");
        // Without the execute bit the script could not be started as a program.
        QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // PATH holds nothing but this folder, so the system's own xdg-open cannot be found and no
        // browser starts.
        qputenv("PATH", tempPath("bin").toLocal8Bit());
    }
    void TearDown() override {
        qputenv("PATH", m_path);
        colEngines() = std::move(m_savedEngines);
        CloseLogs();
        OrvelTest::TearDown();
    }

    // The handler runs detached: wait for its record.
    QByteArray openedTargets() {
        // A missing file has size 0, so this waits for the script to create it as well as to fill
        // it. After 5 seconds it gives up, and readFile returns whatever is there.
        platform::waitUntil([&] { return QFileInfo(tempPath("opened.txt")).size() > 0; }, 5000);
        return readFile(tempPath("opened.txt"));
    }

    QByteArray m_path;
    // Optional, because the global collection itself may be unset.
    std::optional<EngineCollection> m_savedEngines;
};

TEST_F(modEngineListTest, PageIsByteExactForFixtureCollections) {
    struct Case {
        const char* name;
        std::optional<EngineCollection> engines;
        const char* expected;
    };
    // An empty collection and no collection at all must give the same page.
    const Case cases[] = {
        {"typed engines only", fixtureEngines(false), "typed.htm"},
        {"a record without a type adds Miscellenous", fixtureEngines(true), "untyped.htm"},
        {"empty collection", EngineCollection{}, "empty.htm"},
        {"no collection", std::nullopt, "empty.htm"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::text::encode(BuildEngineListPage(c.engines)), fixture(c.expected)) << c.name;
}

TEST_F(modEngineListTest, ExportWritesThePageReplacingTheOldOneAndOpensIt) {
    const QString path = EngineListPath();
    EXPECT_EQ(QFileInfo(path).fileName(), "englist.htm");
    writeFile("old.htm", "an older and much longer page that must not survive in any part");
    // QFile::copy creates no folders, so the target's folder has to exist first.
    QDir().mkpath(QFileInfo(path).path());
    QFile::copy(tempPath("old.htm"), path);

    colEngines() = fixtureEngines(true);
    EXPECT_TRUE(ExportEngineList());

    EXPECT_EQ(readFile(path), fixture("untyped.htm"));
    // The script adds one line per call, so an exact match means that a single call had been
    // recorded.
    EXPECT_EQ(openedTargets(), path.toUtf8() + "\n");
    // The export must not leave a busy pointer behind.
    EXPECT_EQ(platform::mousePointer(), platform::vbDefault);
    EXPECT_FALSE(QFileInfo::exists(ErrorLogPath()));
}

// A page that cannot be written is said, naming the file and why, and what is there is still opened.
TEST_F(modEngineListTest, UnwritablePageStillOpensAndIsSaid) {
    const QString path = EngineListPath();
    QDir().mkpath(path); // a folder in the page's place cannot be replaced by a file
    colEngines() = fixtureEngines(false);

    QString error;
    EXPECT_FALSE(ExportEngineList(&error));

    EXPECT_TRUE(error.startsWith("Cannot save " + path + ": ")) << error.toStdString();
    // There must be a reason after the prefix. Its wording depends on the system, so just its
    // presence is checked.
    EXPECT_GT(error.size(), QString("Cannot save " + path + ": ").size());
    EXPECT_TRUE(QFileInfo(path).isDir());
    EXPECT_EQ(openedTargets(), path.toUtf8() + "\n");
    EXPECT_EQ(platform::mousePointer(), platform::vbDefault);
    // The failure is told through the error argument, not through the error log.
    EXPECT_FALSE(QFileInfo::exists(ErrorLogPath()));
}
