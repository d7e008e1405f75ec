/*
 * Exercises the editing, saving, merging, exporting and importing of user-defined search engines
 * by comparing the files on disk with expected bytes. Most tests start from three sample engines,
 * which are stored in a builder and written to an engine file and a category file, then read back
 * by a second builder or by the start-up loader. A builder has to load before it may save, even
 * when there is nothing on disk, so the tests call loadEngines() first. The merge test also goes
 * through the global engine collection, which it resets before and after use.
 */
#include "vl/submission/modCustomEngines.h"

#include "platform/Cp1252.h"
#include "platform/Folders.h"
#include "tests/support/OrvelTest.h"
#include "vl/foundation/clsEngines.h"
#include "vl/foundation/modGlobals.h"
#include "vl/foundation/modStartUp.h"
#include "vl/submission/modEngineBuilder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace vl;

namespace {

// Supplies fixture bytes, a fixed clock and sample engines. The asserts inside its void helpers
// leave just the helper, so a test goes on after a failure there and its later checks may fail as
// a consequence.
class CustomEngineFiles : public orvel::test::OrvelTest {
protected:
    // Uses EXPECT because ASSERT cannot be used in a function that returns a value. If the file
    // does not open, the failure names it and the caller compares against an empty array.
    static QByteArray fixture(const char* name) {
        QFile file(QStringLiteral(ORVEL_TEST_DATA_DIR "/") + QLatin1String(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        return file.readAll();
    }
    // The builders get this one day through clock(), so nothing they derive from the date can
    // differ between runs and upset the byte comparisons.
    static QDate day() { return QDate(2026, 3, 5); }
    static CustomEngines::Clock clock() {
        return [] { return day(); };
    }
    // Adds no separator, so the folder text has to end with one.
    static QString windowsPath(const char* name) { return platform::windowsFolder() + QLatin1String(name); }
    // WriteOnly truncates, so a second put() to the same path replaces the content. The file is
    // closed when the function returns, which gets the bytes to disk before a builder reads them.
    // The folder must already exist.
    static void put(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // The three engines of the fixture files, stored as the window stores them.
    static CustomEngine zeta() {
        FieldList rows;
        rows.addItem("url", "<URL>");
        rows.addItem("title", "<TITLE>");
        // The literal holds the characters that separate pairs in a query. BuildQuery has to
        // encode them, "&" as "%26" and "=" as "%3D", or this one row would read back as two.
        rows.addItem("note", "a b&c=d, e");
        return {.Name = "zeta Engine",
                .Home = "http://zeta.example/",
                .AddURL = "http://zeta.example/add",
                .Country = "DE",
                .CountryOnly = "No",
                .Type = "ENG",
                .Category = "Y",
                .CategoryData = "Arts=12>Business=13",
                .Method = "Post",
                .Action = "http://zeta.example/cgi/add",
                .Query = BuildQuery(rows.rows()),
                .Adults = "Yes",
                .AdultOnlySites = "No",
                .Language = "German",
                .MaxTitle = 60,
                .MaxDescriptions = 250,
                .SiteLevel = 2};
    }
    static CustomEngine alpha() {
        return {.Name = "Alpha",
                .Home = "http://alpha.example/",
                .AddURL = "http://alpha.example/submit",
                .CountryOnly = "No",
                .Type = "FFA",
                .Category = "F",
                .Method = "Get",
                .Action = "http://alpha.example/add.cgi",
                .Query = "u=<URL>&e=<EMAIL>",
                .Adults = "No",
                .AdultOnlySites = "No",
                .SiteLevel = 5};
    }
    static CustomEngine beta() {
        return {.Name = "beta",
                .Home = "http://beta.example/",
                .AddURL = "http://beta.example/add",
                .Country = "AU",
                .CountryOnly = "Yes",
                .Type = "DIR",
                .Category = "Y", // no category rows: no set
                .Method = "Post",
                .Action = "https://beta.example/add",
                .Adults = "No",
                .AdultOnlySites = "No",
                .Language = "English",
                .SiteLevel = 1};
    }

    // A builder with nothing on disk yet, holding the three engines, saved.
    static void saveThree(CustomEngines& builder) {
        // Without this load the save below would be refused. With no files on disk it succeeds and
        // leaves the list empty.
        ASSERT_TRUE(builder.loadEngines());
        // Stored out of name order on purpose of the check: zeta goes in first but must come out
        // last.
        builder.storeEngine(zeta());
        builder.storeEngine(alpha());
        builder.storeEngine(beta());
        QString error;
        ASSERT_TRUE(builder.saveEngineFile(&error)) << error.toStdString();
    }
};

// Keeps the builder's order, so comparing the result checks sorting as well as content.
QStringList names(const CustomEngines& builder) {
    QStringList out;
    for (const CustomEngine& e : builder.engines())
        out.append(e.Name);
    return out;
}

} // namespace

// Both files byte for byte, the engines in list order (by name without case), whatever the order added.
TEST_F(CustomEngineFiles, SaveWritesBothFilesExactly) {
    CustomEngines builder(clock());
    saveThree(builder);
    EXPECT_EQ(names(builder), (QStringList{"Alpha", "beta", "zeta Engine"}));
    EXPECT_EQ(readFile(CustomEngineFilePath()), fixture("vl2engc.expected.dat"));
    EXPECT_EQ(readFile(CustomCategoryFilePath()), fixture("catcus.expected.dat"));
}

// Reading gives back every field (adult flags as their first letter, the category set of a "Y" engine,
// a query whose literal holds a blank, "&", "=" and a comma); saving again is then stable.
TEST_F(CustomEngineFiles, ReloadAndSaveAgainIsStable) {
    {
        // The inner scope ends this builder before the reload, so what follows can come from the
        // files alone.
        CustomEngines builder(clock());
        saveThree(builder);
    }
    CustomEngines reloaded(clock());
    ASSERT_TRUE(reloaded.loadEngines());
    ASSERT_EQ(reloaded.engines().size(), 3);
    // Index 2 is zeta, last by name. Reading shortens "Yes" and "No" to "Y" and "N", and puts ">"
    // after each category row, so "Arts=12>Business=13" comes back with one more ">" at its end.
    CustomEngine expected = zeta();
    expected.Adults = "Y";
    expected.AdultOnlySites = "N";
    expected.CategoryData = "Arts=12>Business=13>";
    EXPECT_EQ(reloaded.engines()[2], expected);
    const FieldList rows = setQueryData(reloaded.engines()[2].Query);
    ASSERT_EQ(rows.count(), 3);
    EXPECT_EQ(rows.rows()[2].Value, "a b&c=d, e");

    // Nothing changed: nothing is written.
    EXPECT_TRUE(reloaded.saveEngineFile());
    EXPECT_EQ(readFile(CustomEngineFilePath()), fixture("vl2engc.expected.dat"));

    // Putting an engine back under its own name is the edit that gives the next save something to
    // write; the save above had none.
    reloaded.storeEngine(reloaded.engines()[0]);
    ASSERT_TRUE(reloaded.saveEngineFile());
    // Kept as the baseline for the next round instead of being compared with the fixture, because
    // the reloaded flags are now "Y" and "N" where the first save had "Yes" and "No".
    const QByteArray once = readFile(CustomEngineFilePath());
    const QByteArray categoriesOnce = readFile(CustomCategoryFilePath());
    EXPECT_EQ(categoriesOnce, fixture("catcus.expected.dat")); // "Arts=12>Business=13>" gives no empty line

    CustomEngines again(clock());
    ASSERT_TRUE(again.loadEngines());
    EXPECT_EQ(again.engines(), reloaded.engines());
    again.storeEngine(again.engines()[0]);
    ASSERT_TRUE(again.saveEngineFile());
    EXPECT_EQ(readFile(CustomEngineFilePath()), once);
    EXPECT_EQ(readFile(CustomCategoryFilePath()), categoriesOnce);
}

// The reader's own rules: synonyms, keys without case, lower-case "y", values with commas, keys before the
// first engine ignored, the last set of a name wins, sets end at "END".
TEST_F(CustomEngineFiles, ReaderAcceptsSynonymsAndLooseSpelling) {
    // "[eng]" names the same set as "[Eng]" and replaces it, so A=1 is lost. "[broken" has no
    // closing bracket and starts no set, so C=3 joins B=2. Reading stops at END, so Z=9 is not
    // seen. The result is "B=2>C=3>".
    put(windowsPath("catcus.dat"), "# c\r\n[Eng]\r\nA=1\r\n[eng]\r\nB=2\r\n[broken\r\nC=3\r\nEND\r\n[Eng]\r\nZ=9\r\n");
    // Home comes before any name and is dropped. The blanks around "NAME=Eng" are trimmed, but
    // "Name =Ignored" has a blank before the equals sign and neither renames the engine nor starts
    // another. Values are split from the key at the first "=", so the address in Action keeps its
    // own "=" and comma.
    put(windowsPath("vl2engc.dat"), "Home=http://lost/\n  NAME=Eng  \nName =Ignored\nEngineType=dir\ncategorytype=y\n"
                                    "AdultSite=yes\nAdultOnlySite=no\nMaxDescr=12.5abc\nMaxKeyword=x\n"
                                    "SiteLevel=3\nAction=http://e/a?x=1,2\nCountry=uk\nWebType=a=b\n");
    CustomEngines builder(clock());
    ASSERT_TRUE(builder.loadEngines());
    ASSERT_EQ(builder.engines().size(), 1);
    const CustomEngine& e = builder.engines()[0];
    EXPECT_EQ(e.Name, "Eng");
    EXPECT_EQ(e.Home, "");
    EXPECT_EQ(e.Type, "DIR");
    // The flag keeps its lower case, unlike Type and Country, yet still counts as "Y" when the
    // category set is attached.
    EXPECT_EQ(e.Category, "y");
    EXPECT_EQ(e.CategoryData, "B=2>C=3>");
    EXPECT_EQ(e.Adults, "Y");
    EXPECT_EQ(e.AdultOnlySites, "N");
    // A limit takes the number at the front of the text, so "12.5abc" gives 12, and "x", with no
    // number, gives 0 without failing the load.
    EXPECT_EQ(e.MaxDescriptions, 12);
    EXPECT_EQ(e.MaxKeywords, 0);
    EXPECT_EQ(e.SiteLevel, 3);
    EXPECT_EQ(e.Action, "http://e/a?x=1,2");
    EXPECT_EQ(e.Country, "UK");
}

// A load that fails part way leaves both files as they were, even after edits and a save.
TEST_F(CustomEngineFiles, FailedLoadNeverRewritesTheFiles) {
    // 99999 does not fit the 16-bit site level, so the load stops inside Second. First was
    // complete by then and stays in the list; Third is never reached.
    const QByteArray engines = "Name=First\r\nSiteLevel=2\r\nName=Second\r\nSiteLevel=99999\r\nName=Third\r\n";
    const QByteArray categories = "[First]\r\nA=1\r\n";
    put(windowsPath("vl2engc.dat"), engines);
    put(windowsPath("catcus.dat"), categories);
    CustomEngines builder(clock());
    QString error;
    EXPECT_FALSE(builder.loadEngines(&error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(names(builder), QStringList{"First"});
    // This empties the list, the state in which a save after a good load would delete both files.
    // After a failed load the save must refuse instead, or engines that were never read would be
    // lost.
    builder.removeEngine(0);
    EXPECT_FALSE(builder.saveEngineFile(&error));
    EXPECT_FALSE(builder.mergeEngineFile(&error));
    EXPECT_EQ(readFile(windowsPath("vl2engc.dat")), engines);
    EXPECT_EQ(readFile(windowsPath("catcus.dat")), categories);
    // The refused merge must not create the main engine file either.
    EXPECT_FALSE(QFileInfo::exists(EngineFilePath()));

    // Before any load the files are not the builder's to replace either.
    CustomEngines fresh(clock());
    fresh.storeEngine(alpha());
    EXPECT_FALSE(fresh.saveEngineFile());
    EXPECT_EQ(readFile(windowsPath("vl2engc.dat")), engines);
}

// Deleting every engine after a good load removes both files; a missing engine file loads as empty.
TEST_F(CustomEngineFiles, EmptyListRemovesTheFiles) {
    CustomEngines builder(clock());
    saveThree(builder);
    // removeEngine() returns false once index 0 no longer exists, which ends the loop.
    while (builder.removeEngine(0)) {
    }
    ASSERT_TRUE(builder.saveEngineFile());
    EXPECT_FALSE(QFileInfo::exists(CustomEngineFilePath()));
    EXPECT_FALSE(QFileInfo::exists(CustomCategoryFilePath()));
    EXPECT_TRUE(builder.loadEngines());
    EXPECT_TRUE(builder.engines().isEmpty());
}

// Storing under a known name (case ignored) replaces that engine and takes the new spelling.
TEST_F(CustomEngineFiles, StoreReplacesByNameWithoutCase) {
    CustomEngines builder(clock());
    ASSERT_TRUE(builder.loadEngines());
    builder.storeEngine(alpha());
    builder.storeEngine(zeta());
    CustomEngine edited = alpha();
    edited.Name = "ALPHA";
    edited.Home = "http://new.example/";
    // The return value is the engine's place in the sorted list. "ALPHA" takes over the entry of
    // "Alpha" at 0, so the list still holds two engines.
    EXPECT_EQ(builder.storeEngine(edited), 0);
    EXPECT_EQ(names(builder), (QStringList{"ALPHA", "zeta Engine"}));
    EXPECT_EQ(builder.engines()[0].Home, "http://new.example/");
    EXPECT_TRUE(builder.isEngineExist("Zeta engine"));
}

// A site level must be a number as a whole, apart from blanks around it, and fit 16 bits;
// otherwise there is no value, so "3x" and "40000" both give nullopt. Halves go to the even
// neighbour: 2.5 gives 2 and 3.5 gives 4.
TEST_F(CustomEngineFiles, SiteLevelMustBeANumber) {
    struct Case {
        const char* text;
        std::optional<qint16> level;
    };
    const Case cases[] = {{"1", 1},
                          {" 5 ", 5},
                          {"2.5", 2},
                          {"3.5", 4},
                          {"", std::nullopt},
                          {"abc", std::nullopt},
                          {"3x", std::nullopt},
                          {"40000", std::nullopt}};
    for (const Case& c : cases)
        EXPECT_EQ(SiteLevelFromText(c.text), c.level) << c.text;
    // Limits are read more loosely than levels: trailing words are ignored, and text without a
    // number or with one too large gives 0, meaning there is no failure result to test for.
    EXPECT_EQ(LimitFromText("60 chars"), 60);
    EXPECT_EQ(LimitFromText("none"), 0);
    EXPECT_EQ(LimitFromText("1e20"), 0);
}

// Merge inserts before "END:Version 6.0"; the next start loads the custom engine with its category set.
// Merging again after an edit replaces the earlier merged text: the edited engine is there once.
TEST_F(CustomEngineFiles, MergeIntoEngineDataAndLoadAtNextStart) {
    // Stock stands before the marker and a comment after it, so the checks can show that the merge
    // leaves the text on both sides untouched.
    const QByteArray engineData = "# engine data\r\nName=Stock\r\nType=Eng\r\nCategory=Y\r\nSiteLevel=1\r\n\r\n"
                                  "END:Version 6.0\r\n# trailer\r\n";
    const QByteArray categoryData = "[Stock]\r\nS=1\r\nEND\r\n";
    put(EngineFilePath(), engineData);
    put(CategoryFilePath(), categoryData);

    CustomEngines builder(clock());
    saveThree(builder);
    ASSERT_TRUE(builder.mergeEngineFile());
    const QByteArray custom = readFile(CustomEngineFilePath());
    const QByteArray customSets = readFile(CustomCategoryFilePath());
    // The custom text goes in as saved, followed by one empty line before the marker. The category
    // file is treated the same way, with its "END" line as the marker.
    EXPECT_EQ(readFile(EngineFilePath()),
              "# engine data\r\nName=Stock\r\nType=Eng\r\nCategory=Y\r\nSiteLevel=1\r\n\r\n" + custom +
                  "\r\nEND:Version 6.0\r\n# trailer\r\n");
    EXPECT_EQ(readFile(CategoryFilePath()), "[Stock]\r\nS=1\r\n" + customSets + "\r\nEND\r\n");

    CustomEngine edited = zeta();
    edited.Home = "http://zeta.example/new";
    edited.CategoryData = "Arts=21";
    builder.storeEngine(edited);
    // No save comes between the edit and this merge, yet the new address must reach the engine
    // data, so the merge has to take the stored edit into account itself.
    ASSERT_TRUE(builder.mergeEngineFile());
    const QByteArray merged = readFile(EngineFilePath());
    EXPECT_EQ(merged.count("Name=zeta Engine"), 1);
    EXPECT_EQ(readFile(CategoryFilePath()).count("[zeta Engine]"), 1);

    // The collection is global, so it is emptied first to make the load below behave like a fresh
    // start.
    colEngines().reset();
    // The category sets are read first because the engine loader takes them as input and attaches
    // them by engine name.
    const std::optional<CategorySets> sets = LoadEngineCategories();
    ASSERT_TRUE(sets);
    ASSERT_TRUE(LoadSubmitEngines(&*sets));
    ASSERT_TRUE(colEngines());
    ASSERT_TRUE(colEngines()->contains("zeta Engine"));
    const clsEngines& loaded = colEngines()->item(QStringLiteral("zeta Engine"));
    EXPECT_EQ(loaded.Home, "http://zeta.example/new");
    EXPECT_EQ(loaded.CategoryData, "Arts=21>");
    EXPECT_EQ(loaded.Query, zeta().Query);
    EXPECT_EQ(loaded.SiteLevel, 2);
    EXPECT_TRUE(colEngines()->contains("Stock"));
    EXPECT_EQ(colEngines()->item(QStringLiteral("Stock")).CategoryData, "S=1>");
    // Leaves no engines behind in the global collection for tests that run later in the same
    // process.
    colEngines().reset();
}

// Without the marker (or the "END" line) the text goes at the end, on a line of its own; missing engine
// data files are created. Nothing to merge changes nothing.
TEST_F(CustomEngineFiles, MergeWithoutMarkersAppends) {
    // "Name=A" has no line end, so one is added before the inserted text; otherwise "X" would run
    // on from the name.
    EXPECT_EQ(MergeEngineData("Name=A", "X\r\n"), "Name=A\r\nX\r\n\r\n");
    // The marker is found whatever its case and keeps its own spelling.
    EXPECT_EQ(MergeEngineData("a\r\nend:version 6.0\r\n", "X\r\n"), "a\r\nX\r\n\r\nend:version 6.0\r\n");
    EXPECT_EQ(MergeCategoryData("[A]\r\nk=v\r\n", "S\r\n"), "[A]\r\nk=v\r\nS\r\n\r\n");

    CustomEngines empty(clock());
    ASSERT_TRUE(empty.loadEngines());
    ASSERT_TRUE(empty.mergeEngineFile());
    EXPECT_FALSE(QFileInfo::exists(EngineFilePath()));
    EXPECT_FALSE(QFileInfo::exists(CategoryFilePath()));

    CustomEngines builder(clock());
    saveThree(builder);
    ASSERT_TRUE(builder.mergeEngineFile());
    // With no engine data file to start from, the new file is the custom text plus the closing
    // empty line.
    EXPECT_EQ(readFile(EngineFilePath()), readFile(CustomEngineFilePath()) + "\r\n");
    EXPECT_EQ(readFile(CategoryFilePath()), readFile(CustomCategoryFilePath()) + "\r\n");
}

// The list has one name per line in sorted order and then an empty line, so with no engines the
// file is a single line break. A second export replaces the first, not adds to it.
TEST_F(CustomEngineFiles, EngineListFile) {
    CustomEngines builder(clock());
    ASSERT_TRUE(builder.loadEngines());
    const QString path = builder.exportEngineList();
    EXPECT_EQ(path, QDir::cleanPath(ProgramFolder() + "/nenglist.txt"));
    EXPECT_EQ(readFile(path), "\r\n");
    builder.storeEngine(zeta());
    builder.storeEngine(alpha());
    builder.exportEngineList();
    EXPECT_EQ(readFile(path), "Alpha\r\nzeta Engine\r\n\r\n");
}

// Export copies the files as written; import takes them back, and a folder lacking one of the two files
// is reported and changes nothing.
TEST_F(CustomEngineFiles, ExportAndImport) {
    // Nothing has been saved yet, so there are no files to copy; the export must fail without
    // leaving an output file.
    CustomEngines none(clock());
    ASSERT_TRUE(none.loadEngines());
    QString error;
    EXPECT_FALSE(none.exportEngineData(&error));
    EXPECT_FALSE(QFileInfo::exists(ProgramFolder() + "/cengdata.dat"));

    CustomEngines builder(clock());
    saveThree(builder);
    ASSERT_TRUE(builder.exportEngineData());
    const QByteArray engines = fixture("vl2engc.expected.dat");
    EXPECT_EQ(readFile(ProgramFolder() + "/cengdata.dat"), engines);
    EXPECT_EQ(readFile(ProgramFolder() + "/ccatdata.dat"), fixture("catcus.expected.dat"));

    // This folder gets the engine file without its category file. The error has to name the
    // missing one, and the three engines must stay both in the list and on disk.
    const QString half = tempPath("half");
    QDir().mkpath(half);
    put(half + "/cengdata.dat", "Name=Other\r\n");
    error.clear();
    EXPECT_EQ(builder.importEngineData(half, &error), CustomEngines::ImportResult::Failed);
    EXPECT_TRUE(error.contains("ccatdata.dat")) << error.toStdString();
    EXPECT_EQ(readFile(CustomEngineFilePath()), engines);
    EXPECT_EQ(builder.engines().size(), 3);

    // A folder with neither file is reported as NotFound, apart from Failed, which covers a
    // half-filled folder or files that do not load.
    EXPECT_EQ(builder.importEngineData(tempPath("nowhere")), CustomEngines::ImportResult::NotFound);

    const QString good = tempPath("good");
    QDir().mkpath(good);
    put(good + "/cengdata.dat", "Name=Other\r\nCategory=Y\r\n");
    put(good + "/ccatdata.dat", "[Other]\r\nx=1\r\n");
    // An import replaces the whole list instead of adding to it, so the three earlier engines are
    // gone.
    ASSERT_EQ(builder.importEngineData(good), CustomEngines::ImportResult::Imported);
    EXPECT_EQ(names(builder), QStringList{"Other"});
    EXPECT_EQ(builder.engines()[0].CategoryData, "x=1>");
    // The bytes match the source exactly, with no lines for fields it left out, so the file is
    // copied and not rewritten from the list.
    EXPECT_EQ(readFile(CustomEngineFilePath()), "Name=Other\r\nCategory=Y\r\n");

    // Files that do not load are not taken.
    put(good + "/cengdata.dat", "Name=Bad\r\nMaxTitle=1e12\r\n");
    // 1e12 is too large for a title limit and fails the load. The check has to come before the
    // current files are given up, since both they and the list must still hold Other.
    EXPECT_EQ(builder.importEngineData(good), CustomEngines::ImportResult::Failed);
    EXPECT_EQ(readFile(CustomEngineFilePath()), "Name=Other\r\nCategory=Y\r\n");
    EXPECT_EQ(names(builder), QStringList{"Other"});
}
