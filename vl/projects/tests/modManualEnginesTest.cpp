/*
 * Checks ReadManualEngines, which turns a text file of Key=value lines into engine records, in its
 * two reader modes. Both modes read the same fixture and differ on purpose: ProfileEditor trims
 * keys, leaves out records without a type and skips repeated names, while SubmissionWindow takes
 * keys as written, keeps untyped records and merges repeats. The last two tests cover files that
 * yield nothing and finding the file by name.
 */
#include "vl/projects/modManualEngines.h"

#include "tests/support/OrvelTest.h"
#include "vl/foundation/modIni.h"

#include <QDir>
#include <QFile>

using namespace vl;

namespace {

QString fixturePath() {
    return QStringLiteral(ORVEL_TEST_DATA_DIR "/manual/vl2engm.dat");
}

// Filled by position in the tests, so the order of the fields matters.
struct Expected {
    QString name, type, home, description, basicCost, supportEngines;
};

void expectRecords(const QList<clsEngines>& records, const QList<Expected>& expected) {
    // The sizes must match before the loop, which indexes both lists.
    ASSERT_EQ(records.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        // Adds the engine's name to a failure message; the index alone would not show which record
        // differs.
        SCOPED_TRACE(expected[i].name.toStdString());
        EXPECT_EQ(records[i].Name, expected[i].name);
        EXPECT_EQ(records[i].EngineType, expected[i].type);
        EXPECT_EQ(records[i].Home, expected[i].home);
        EXPECT_EQ(records[i].Description, expected[i].description);
        EXPECT_EQ(records[i].BasicCost, expected[i].basicCost);
        EXPECT_EQ(records[i].SupportEngines, expected[i].supportEngines);
    }
}

} // namespace

using ManualEnginesTest = orvel::test::OrvelTest;

TEST_F(ManualEnginesTest, ProfileEditorListsTypedRecordsAndSkipsARepeatedName) {
    const QList<clsEngines> records = ReadManualEngines(fixturePath(), ManualEngineReader::ProfileEditor);
    // "alpha" repeats Alpha and is skipped; the records after it still count. Gamma has no type line.
    // Delta's "Type =PPI" counts because the editor trims keys; "Free" alone would have become "Eng".
    expectRecords(records, {
                               {"Alpha", "Eng", "http://alpha.example/", "Alpha, the first; a=b", "Free",
                                "Alpha Kids;Alpha News"},
                               {"Beta", "ppc", "", "", "$0.10 per click", ""},
                               {"Delta", "PPI", "http://delta.example/", "", "", ""},
                               {"Epsilon", "PPI", "", QString::fromUtf8("Caf\u00e9 listing"), "", ""},
                           });
    // Fields that Expected does not hold are checked on Alpha alone.
    EXPECT_EQ(records[0].LoginURL, "http://alpha.example/login");
    EXPECT_EQ(records[0].AddURL, "http://alpha.example/add");
    EXPECT_EQ(records[0].SubmitTips, "Submit your home page only.");
}

TEST_F(ManualEnginesTest, SubmissionWindowMergesRepeatedNamesAndTakesKeysAsWritten) {
    // Five records against the editor's four, because Gamma is kept without a type. The merged
    // Alpha keeps its first place, and its Home and BasicCost still show the first record's
    // values.
    const QList<clsEngines> records = ReadManualEngines(fixturePath(), ManualEngineReader::SubmissionWindow);
    // The second "alpha" record overwrites Alpha's type and description; Delta's "Type =" and "Home ="
    // lines are no keys for this reader, so its type stays "Free" as written.
    expectRecords(records, {
                               {"Alpha", "PPI", "http://alpha.example/", "the repeat", "Free", "Alpha Kids;Alpha News"},
                               {"Beta", "ppc", "", "", "$0.10 per click", ""},
                               {"Gamma", "", "", "no type line here", "", ""},
                               {"Delta", "Free", "", "", "", ""},
                               {"Epsilon", "PPI", "", QString::fromUtf8("Caf\u00e9 listing"), "", ""},
                           });
}

TEST_F(ManualEnginesTest, MissingOrEmptyFileGivesNoRecords) {
    for (const ManualEngineReader reader : {ManualEngineReader::ProfileEditor, ManualEngineReader::SubmissionWindow}) {
        // Neither the folder nor the file exists here; the reader answers with an empty list, not
        // an error.
        EXPECT_TRUE(ReadManualEngines(tempPath("none/vl2engm.dat"), reader).isEmpty());
        EXPECT_TRUE(ReadManualEngines(writeFile("empty.dat", ""), reader).isEmpty());
        // Lines ahead of the first name belong to no record, so they are dropped.
        EXPECT_TRUE(ReadManualEngines(writeFile("noname.dat", "Type=PPC\r\nHome=x\r\n"), reader).isEmpty());
    }
}

TEST_F(ManualEnginesTest, FileIsFoundInTheWindowsFolderWhateverItsCase) {
    QDir().mkpath(GetWindowsFolder());
    // The copy is named in capitals while the fixture is in lower case, so on a file system that
    // respects case the path must be found by a search that ignores it.
    QFile::copy(fixturePath(), GetWindowsFolder() + "VL2ENGM.DAT");
    // Four is the number of records the editor mode gives for this fixture, so the right file was
    // found and read.
    EXPECT_EQ(ReadManualEngines(ManualEngineFilePath(), ManualEngineReader::ProfileEditor).size(), 4);
}
