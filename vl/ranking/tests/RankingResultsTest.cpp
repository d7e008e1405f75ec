#include "vl/ranking/RankingResults.h"

#include "tests/support/OrvelTest.h"
#include "vl/foundation/modLog.h"
#include "vl/projects/clsProfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace vl;

namespace {

RankingEnginePtr engine(const QString& name, qint16 selected = 0) {
    auto record = std::make_shared<clsRankingEngine>();
    record->EngineName = name;
    record->Selected = selected;
    return record;
}

void setValues(clsRankingEngine& e, const char* count, const char* cur, const char* last, const char* status) {
    e.Count = QString::fromLatin1(count);
    e.CurPos = QString::fromLatin1(cur);
    e.LastPosition = QString::fromLatin1(last);
    e.Status = QString::fromLatin1(status);
}

QStringList values(const clsRankingEngine& e) {
    return {e.Count, e.CurPos, e.LastPosition, e.Status};
}

} // namespace

class RankingResultsTest : public orvel::test::OrvelTest {
protected:
    void SetUp() override {
        OrvelTest::SetUp();
        m_profile.Project = QStringLiteral("Bakeries");
        m_profile.WebSite = QStringLiteral("Harbour Lights");
        for (const char* name : {"EngineA", "Beta Search", "Gamma"})
            m_engines.add(engine(QLatin1String(name)), QLatin1String(name));
    }
    void TearDown() override {
        CloseLogs();
        OrvelTest::TearDown();
    }
    QString folder() const { return m_profile.WebSiteFolder(); }
    static QString errorLog() { return QString::fromLatin1(readFile(ErrorLogPath())); }

    clsProfile m_profile;
    RankingEngineCollection m_engines;
};

// Every engine gets a line, selected or not, in collection order; five fields each closed by "#;"; no
// line break after the last line.
TEST_F(RankingResultsTest, SaveWritesEveryEngineExactly) {
    m_engines.item(1)->Selected = -1;
    setValues(*m_engines.item(1), "152", "3,17", "5", "15/12/2026");
    setValues(*m_engines.item(3), "", "", "", "Failed");
    SaveRankingResult(m_profile, QStringLiteral("fresh bread"), m_engines);
    EXPECT_EQ(readFile(folder() + QStringLiteral("fresh bread.wrk")),
              QByteArray("EngineA#;152#;3,17#;5#;15/12/2026#;\r\nBeta Search#;#;#;#;#;\r\nGamma#;#;#;#;Failed#;"));
}

// Loading clears all four values of every engine first, reads the engines it names, and passes over a
// line for an engine that is no longer there and a line with too few fields, reading on after them.
TEST_F(RankingResultsTest, LoadClearsFirstAndSkipsUnknownEngines) {
    for (const RankingEnginePtr& e : m_engines)
        setValues(*e, "9", "9", "9", "old");
    const QString path = folder() + QStringLiteral("rye.wrk");
    QDir().mkpath(folder());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Gone Engine#;1#;2#;3#;x#;\r\n\r\nbeta "
               "search#;7#;#;4#;Failed#;extra\r\nEngineA#;1#;2\nGAMMA#;1,234#;3#;#;01/12/2026#;");
    file.close();

    LoadRankingResult(m_profile, QStringLiteral("rye"), m_engines);
    EXPECT_EQ(values(*m_engines.item(1)), QStringList({"", "", "", ""}));
    EXPECT_EQ(values(*m_engines.item(2)), QStringList({"7", "", "4", "Failed"}));
    EXPECT_EQ(values(*m_engines.item(3)), QStringList({"1,234", "3", "", "01/12/2026"}));
    EXPECT_FALSE(QFileInfo::exists(ErrorLogPath()) && !errorLog().isEmpty()) << errorLog().toStdString();
}

// A keyword of 60 characters is kept under its first 50; another keyword with the same first 50 (in any case)
// reads the same results. A keyword with no file clears the values, and the next save writes names only.
TEST_F(RankingResultsTest, LongKeywordsShareTheFileOfTheirFirst50Characters) {
    const QString head = QStringLiteral("organic sourdough bread delivered to your door in ");
    ASSERT_EQ(head.size(), 50);
    const QString first = head + QStringLiteral("ten minutes");
    const QString second = head + QStringLiteral("an hour flat");
    setValues(*m_engines.item(2), "12", "4", "", "15/12/2026");
    SaveRankingResult(m_profile, first, m_engines);
    EXPECT_TRUE(QFileInfo(folder() + head + QStringLiteral(".wrk")).isFile());
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              QStringList({head + QStringLiteral(".wrk")}));

    ClearRankingResult(m_engines);
    LoadRankingResult(m_profile, second, m_engines);
    EXPECT_EQ(values(*m_engines.item(2)), QStringList({"12", "4", "", "15/12/2026"}));
    // Keywords that differ only in case share the file too.
    LoadRankingResult(m_profile, second.toUpper(), m_engines);
    EXPECT_EQ(values(*m_engines.item(2)), QStringList({"12", "4", "", "15/12/2026"}));

    LoadRankingResult(m_profile, QStringLiteral("no such keyword"), m_engines);
    for (const RankingEnginePtr& e : m_engines)
        EXPECT_EQ(values(*e), QStringList({"", "", "", ""}));
    SaveRankingResult(m_profile, QStringLiteral("no such keyword"), m_engines);
    EXPECT_EQ(readFile(folder() + QStringLiteral("no such keyword.wrk")),
              QByteArray("EngineA#;#;#;#;#;\r\nBeta Search#;#;#;#;#;\r\nGamma#;#;#;#;#;"));
}

// A keyword never names a file outside the profile's folder, and an empty keyword names none.
TEST_F(RankingResultsTest, KeywordsStayInsideTheProfileFolder) {
    for (const char* keyword : {"../../escape", "a/b\\c", "..", "tab\there"}) {
        SCOPED_TRACE(keyword);
        const QString path = RankingResultFile(m_profile, QString::fromLatin1(keyword));
        ASSERT_FALSE(path.isEmpty());
        EXPECT_EQ(QFileInfo(path).absolutePath() + u'/', QDir::cleanPath(folder()) + u'/');
        SaveRankingResult(m_profile, QString::fromLatin1(keyword), m_engines);
        EXPECT_TRUE(QFileInfo(path).isFile());
    }
    EXPECT_EQ(RankingResultFile(m_profile, QString()), QString());
    SaveRankingResult(m_profile, QString(), m_engines);
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              QStringList({".._.._escape.wrk", "__.wrk", "a_b_c.wrk", "tab_here.wrk"}));
}

// The selection goes to "Web Ranking" of "Profile.dat" as "1", "-1" and "0", replacing the old section
// and leaving the profile's own sections alone; read back, it selects the same engines. A missing or
// unusable value selects nothing.
TEST_F(RankingResultsTest, SelectionRoundTripsThroughProfileDat) {
    m_profile.Title = QStringLiteral("Fresh bread");
    m_profile.SaveSettings();
    const QString profileFile = m_profile.ProfileFile();
    QFile file(profileFile);
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("[Web Ranking]\r\nOld Engine=1\r\n");
    file.close();

    m_engines.item(1)->Selected = 1;
    m_engines.item(2)->Selected = -1;
    SaveSelectedEngine(m_profile, m_engines);
    const QByteArray text = readFile(profileFile);
    EXPECT_TRUE(text.contains("[Web Ranking]\r\nEngineA=1\r\nBeta Search=-1\r\nGamma=0\r\n")) << text.constData();
    EXPECT_FALSE(text.contains("Old Engine"));
    EXPECT_TRUE(text.contains("Title=Fresh bread"));

    for (const RankingEnginePtr& e : m_engines)
        e->Selected = 5;
    LoadSelectedEngine(m_profile, m_engines);
    EXPECT_EQ(m_engines.item(1)->Selected, 1);
    EXPECT_EQ(m_engines.item(2)->Selected, -1);
    EXPECT_EQ(m_engines.item(3)->Selected, 0);

    QFile edit(profileFile);
    ASSERT_TRUE(edit.open(QIODevice::WriteOnly));
    edit.write("[Web Ranking]\r\nEngineA=2abc\r\nBeta Search=zero\r\nGamma=70000\r\n");
    edit.close();
    LoadSelectedEngine(m_profile, m_engines);
    EXPECT_EQ(m_engines.item(1)->Selected, 2);
    EXPECT_EQ(m_engines.item(2)->Selected, 0);
    EXPECT_EQ(m_engines.item(3)->Selected, 0);
}
