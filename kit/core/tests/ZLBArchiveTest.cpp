/*
 * Packs, opens, extracts and damages archives through TZLBArchive and checks the results on disk.
 * A separate Python tool verifies what the class writes and makes archives that the class itself
 * would not produce, so a mistake shared by its reader and writer does not go unseen. Error cases
 * are mostly tables of expected messages, with the thrown error turned into text. At the end a
 * parent test prepares a folder of valid archives and a child process mutates them, so that a
 * crash or a hang ends the child and not the whole test run.
 */
#include "kit/core/ZLBArchive.h"

#include "kit/core/KitUtils.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/OrvelTest.h"
#include "tests/support/Sanitizer.h"
#include "tests/support/TextSamples.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QtEndian>

#include <cstring>
#include <sys/resource.h>
#include <unistd.h>
#include <zlib.h>

namespace {

using kit::KitError;
using kit::TFileCompressionLevel;
using kit::TZLBArchive;
using orvel::test::OrvelTest;

const QString kTool = QStringLiteral(ORVEL_TEST_DATA_DIR "/zlb_tool.py");

// Runs the independent reader/writer; its output ends in "OK" when all went well.
QString runTool(const QStringList& args) {
    QProcess python;
    // With the channels merged, a Python traceback lands in the text compared with "OK" and so
    // shows up in the failure.
    python.setProcessChannelMode(QProcess::MergedChannels);
    python.start("python3", QStringList{kTool} + args);
    // This is also false when python3 could not be started, so the same text covers both cases.
    if (!python.waitForFinished(60000))
        return "python3 did not finish";
    return QString::fromUtf8(python.readAll()).trimmed();
}

// An empty result means that nothing was thrown, which is why the tables below write success as
// "". Exceptions other than KitError pass through and fail the test.
QString errorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const KitError& e) {
        return e.message();
    }
    return {};
}

// The size must be a multiple of 4, because whole 32-bit words are filled and the buffer starts
// uninitialized: 1000 bytes take 250 words. The same seed gives the same bytes.
QByteArray randomBytes(int size, quint32 seed) {
    QRandomGenerator random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    random.fillRange(reinterpret_cast<quint32*>(bytes.data()), size / 4);
    return bytes;
}

// Every entry below `folder`, relative to it, sorted.
QStringList entriesBelow(const QString& folder) {
    QStringList names;
    // Hidden and System bring in dot files and broken links, so that leftovers of these kinds are
    // listed too. Links to folders are not entered.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        names << QDir(folder).relativeFilePath(it.next());
    // Directory order depends on the file system; sorting makes the lists comparable.
    names.sort();
    return names;
}

class ZLBArchiveTest : public OrvelTest {
protected:
    // Packs the files (relative names inside the test folder) into `archive` and returns their paths.
    QStringList pack(const QString& archive, const QList<QPair<QString, QByteArray>>& files,
                     TFileCompressionLevel level = TFileCompressionLevel::fcMaximum) {
        // The files go in one by one in list order, so a file's place in the list is its entry
        // index. The returned source paths let the tool compare the archive with the originals.
        TZLBArchive zlb;
        zlb.CompressionLevel = level;
        zlb.CreateArchive(archive);
        QStringList paths;
        for (const auto& [name, bytes] : files) {
            paths << writeFile("in/" + name, bytes);
            zlb.AddFile(paths.last());
        }
        return paths;
    }
};

TEST_F(ZLBArchiveTest, EveryFieldIsWhatAnIndependentReaderExpectsAndExtractionGivesTheFilesBack) {
    // 251 letters and ".txt" make 255 bytes, which fills the name field completely.
    const QString longName = QString(251, 'n') + ".txt";
    const QList<QPair<QString, QByteArray>> files = {
        {"empty.txt", {}},
        {"letters.txt", QByteArray(10000, 'a')},
        {"random.bin", randomBytes(65536, 17)},
        {longName, "a name of the longest kind"},
    };
    const QString archive = tempPath("pack/Data.Fel");
    QDir().mkpath(tempPath("pack"));
    const QStringList paths = pack(archive, files);
    // After the archive come the expected level, 3 for fcMaximum, and a 0 because no folders were
    // saved. The source files follow in entry order.
    EXPECT_EQ(runTool(QStringList{"check", archive, "3", "0"} + paths), "OK");
    EXPECT_EQ(entriesBelow(tempPath("pack")), QStringList{"Data.Fel"}); // no temporary file left

    TZLBArchive zlb;
    zlb.CheckCRC = true;
    ASSERT_TRUE(zlb.OpenArchive(archive));
    ASSERT_EQ(zlb.FileCount(), 4);
    // Stored marks data kept uncompressed. The empty file and the random bytes gain nothing from
    // compression and are stored, while the 10000 equal letters are compressed.
    EXPECT_EQ(zlb.GetEntry(0).Stored, 1);
    EXPECT_EQ(zlb.GetEntry(0).StoredSize, 0);
    EXPECT_EQ(zlb.GetEntry(1).Stored, 0);
    EXPECT_EQ(zlb.GetEntry(1).Level, 3);
    EXPECT_EQ(zlb.GetEntry(2).Stored, 1);
    EXPECT_EQ(zlb.GetEntry(3).name(), longName);
    // The lookup ignores case: the file was added as "letters.txt".
    EXPECT_EQ(zlb.FindFile("LETTERS.TXT"), 1);
    EXPECT_EQ(zlb.FindFile(tempPath("in/letters.txt")), -1); // no folders saved, none matched
    EXPECT_EQ(zlb.FindFile("missing.txt"), -1);

    QStringList extracted;
    zlb.OnFileExtracted = [&](const QString& name) { extracted << name; };
    // The slash at the end matters for the names reported to OnFileExtracted, which are the
    // destination and the name joined directly.
    zlb.ExtractFiles(tempPath("out/"));
    for (const auto& [name, bytes] : files)
        EXPECT_EQ(readFile(tempPath("out/" + name)), bytes) << name.toStdString();
    EXPECT_EQ(extracted.size(), 4);
    EXPECT_EQ(extracted[1], tempPath("out/letters.txt"));
}

// File names in every script go in whole and come out under the same name.
TEST_F(ZLBArchiveTest, FileNamesInEveryScriptAreKeptWhole) {
    QList<QPair<QString, QByteArray>> files;
    QStringList names;
    for (const orvel::test::TextSample& s : orvel::test::textSamples()) {
        // A slash cannot be part of a file name on disk, so it is replaced before the sample
        // serves as one.
        names << QString(s.text).replace(u'/', u'_') + ".txt";
        files.append({names.last(), s.text.toUtf8()});
    }
    const QString archive = tempPath("pack/Names.Fel");
    QDir().mkpath(tempPath("pack"));
    pack(archive, files);
    TZLBArchive zlb;
    ASSERT_TRUE(zlb.OpenArchive(archive));
    ASSERT_EQ(zlb.FileCount(), names.size());
    for (int i = 0; i < names.size(); ++i) {
        EXPECT_EQ(zlb.GetEntry(i).name(), names[i]);
        // Getting each name's own index back also shows that no two samples count as the same name
        // in the lookup.
        EXPECT_EQ(zlb.FindFile(names[i]), i);
    }
    zlb.ExtractFiles(tempPath("out/"));
    for (const auto& [name, bytes] : files)
        EXPECT_EQ(readFile(tempPath("out/" + name)), bytes) << name.toStdString();

    // The name field holds UTF-8: 60 characters of three bytes take 180 of its 255 bytes.
    TZLBArchive big;
    big.CreateArchive(tempPath("pack/Long.Fel"));
    big.AddFile(writeFile("in/" + QString(60, QChar(0x65E5)), "x"));
    // Opening the archive that the same object has just written makes it read the list back from
    // disk.
    ASSERT_TRUE(big.OpenArchive(tempPath("pack/Long.Fel")));
    EXPECT_EQ(big.GetEntry(0).name(), QString(60, QChar(0x65E5)));
    EXPECT_EQ(big.GetEntry(0).FileName.size(), 180);
}

TEST_F(ZLBArchiveTest, EachLevelWritesTheStreamsZlibWritesAndAnArchiveGrowsFileByFile) {
    QStringList check{"check"};
    for (int level = 0; level <= 3; ++level) {
        const QString archive = tempPath(QString("level%1.x").arg(level));
        // Three kinds of data are packed at each level: a long run with a different end, a very
        // short text, and hex digits of random bytes, which use only 16 characters but hardly
        // repeat.
        const QStringList paths = pack(archive,
                                       {{QString("a%1.txt").arg(level), QByteArray(5000, 'b') + "tail"},
                                        {QString("b%1.txt").arg(level), QByteArray("short")},
                                        {QString("c%1.txt").arg(level), randomBytes(4096, 3).toHex()}},
                                       TFileCompressionLevel(level));
        // One tool run checks all four archives. The separator goes between the groups, so the
        // first group has none.
        if (level > 0)
            check << "--";
        check << archive << QString::number(level) << "0" << paths;
    }
    EXPECT_EQ(runTool(check), "OK");
}

TEST_F(ZLBArchiveTest, ChangedBytesAreFoundByTheTrailerCrc) {
    const QString archive = tempPath("Data.Fel");
    pack(archive, {{"one.txt", QByteArray(3000, 'x')}, {"two.bin", randomBytes(1000, 5)}});
    const QByteArray good = readFile(archive);
    // The archive ends in a 36-byte trailer. Its first four bytes hold the CRC, and the registry's
    // offset lies at byte 16 as a little-endian 32-bit number.
    const qsizetype trailer = good.size() - 36;
    const qint32 registry = qFromLittleEndian<qint32>(good.constData() + trailer + 16);
    struct Case {
        const char* where;
        qsizetype at;
        const char* error;
    };
    // The offsets are taken from the good archive so that each hits a different part. Ten bytes
    // before the registry is still inside the stored random file, which was added last. The last
    // case changes trailer bytes outside the CRC, and the archive must still open.
    const Case cases[] = {
        {"first data byte", 0, "The archive file appears to be corrupted"},
        {"stored file", registry - 10, "The archive file appears to be corrupted"},
        {"registry", registry + 5, "The archive file appears to be corrupted"},
        {"trailer CRC", trailer + 2, "The archive file appears to be corrupted"},
        {"trailer padding (not covered)", trailer + 30, ""},
    };
    for (const Case& c : cases) {
        // Each round starts from the good bytes, so only one damage is present at a time.
        QByteArray bad = good;
        // Flipping a bit changes the byte whatever its value; writing a fixed value could leave it
        // as it was.
        bad[c.at] = char(bad[c.at] ^ 0x40);
        writeFile("Data.Fel", bad);
        TZLBArchive zlb;
        EXPECT_EQ(errorOf([&] { zlb.OpenArchive(archive); }), c.error) << c.where;
        // The archive name stays empty exactly when opening failed, so it tells whether an archive
        // is open.
        EXPECT_EQ(zlb.ArchiveName().isEmpty(), *c.error != 0) << c.where;
    }
    // Twenty bytes cannot hold the 36-byte trailer, and this must end in the same error rather
    // than in a read before the start of the file.
    writeFile("Data.Fel", good.left(20));
    TZLBArchive zlb;
    EXPECT_EQ(errorOf([&] { zlb.OpenArchive(archive); }), "The archive file appears to be corrupted");
}

TEST_F(ZLBArchiveTest, AnArchiveWithAStoredRegistryOpensAndExtractsWithItsFolders) {
    const QString archive = tempPath("made.x");
    // The tool takes three arguments for each archive: path, kind and parameter. The "-" fills the
    // place of a parameter where the kind needs none.
    ASSERT_EQ(runTool({"make", archive, "stored-registry", "-"}), "OK");
    TZLBArchive zlb;
    ASSERT_TRUE(zlb.OpenArchive(archive));
    EXPECT_EQ(zlb.FileCount(), 2);
    EXPECT_EQ(zlb.GetEntry(1).folder(), "\\sub\\");
    // The saved folder goes between destination and name with its backslashes turned into slashes:
    // "out", "\sub\" and "two.bin" give out/sub/two.bin. That is why "out" needs no slash here.
    zlb.ExtractWithPath = true;
    zlb.CheckCRC = true;
    zlb.ExtractFiles(tempPath("out"));
    EXPECT_EQ(readFile(tempPath("out/one.txt")), QByteArray("hello archive ").repeated(100));
    // All 256 byte values occur, so any text conversion on the way would show.
    QByteArray all(256, '\0');
    for (int i = 0; i < 256; ++i)
        all[i] = char(i);
    EXPECT_EQ(readFile(tempPath("out/sub/two.bin")), all);
}

TEST_F(ZLBArchiveTest, HostileArchivesAreRefusedAndNothingIsWrittenOutsideTheDestination) {
    struct Case {
        QStringList make;
        bool withPath;
        const char* openError;
        const char* extractError;
    };
    // An absolute name of this test's own, outside the destination: whatever else lies on the machine
    // cannot make it exist.
    const QString outside = tempPath("outside-x");
    // Names are passed in hex so that a zero byte can travel as a command-line argument. Bad names
    // and folders still open and are refused on extraction, as entry 1. Bad counts, offsets and
    // sizes already fail in OpenArchive, so those rows have no extraction error.
    const Case cases[] = {
        {{"name", QByteArray("..\\x").toHex()}, false, "", "File (1) is corrupt"},
        {{"name", QByteArray("../x").toHex()}, false, "", "File (1) is corrupt"},
        {{"name", outside.toUtf8().toHex()}, false, "", "File (1) is corrupt"},
        {{"name", QByteArray("c:x").toHex()}, false, "", "File (1) is corrupt"},
        {{"name", QByteArray("..").toHex()}, false, "", "File (1) is corrupt"},
        {{"name", QByteArray(".").toHex()}, false, "", "File (1) is corrupt"},
        {{"name", QByteArray("a\0b", 3).toHex()}, false, "", "File (1) is corrupt"},
        {{"name", ""}, false, "", "File (1) is corrupt"},
        {{"folder", "\\..\\..\\"}, true, "", "File (1) is corrupt"},
        {{"folder", "\\a\\..\\..\\b\\"}, true, "", "File (1) is corrupt"},
        {{"folder", "C:\\Windows\\"}, true, "", "File (1) is corrupt"},
        {{"folder", "\\a/../..\\"}, true, "", "File (1) is corrupt"},
        {{"count", "0x7FFFFFFF"}, false, "Unable to read archive file list", ""},
        {{"count", "60000"}, false, "Unable to read archive file list", ""},
        {{"count", "-1"}, false, "Unable to read archive file list", ""},
        {{"offset-past-end", "-"}, false, "Unable to read archive file list", ""},
        {{"stored-size-past-registry", "-"}, false, "Unable to read archive file list", ""},
    };
    QStringList make{"make"};
    // All archives come from a single tool run. The number in each path is the list's size at that
    // moment: it starts at 1 and grows by three arguments a case, giving made1.x, made4.x,
    // made7.x. The counter in the next loop follows the same steps.
    for (const Case& c : cases)
        make << tempPath(QString("made%1.x").arg(make.size())) << c.make;
    ASSERT_EQ(runTool(make), "OK");
    int made = 1;
    for (const Case& c : cases) {
        const QString sandbox = tempPath("sandbox");
        QDir(sandbox).removeRecursively();
        // The destination lies two levels down, so a name that climbs out by two folders still
        // lands in the sandbox, where the listing below would show it.
        QDir().mkpath(sandbox + "/deep/dest");
        const QString archive = sandbox + "/hostile.x";
        ASSERT_TRUE(QFile::copy(tempPath(QString("made%1.x").arg(made)), archive));
        made += 3;
        TZLBArchive zlb;
        zlb.ExtractWithPath = c.withPath;
        const QString openError = errorOf([&] { zlb.OpenArchive(archive); });
        EXPECT_EQ(openError, c.openError) << c.make.join(' ').toStdString();
        // Extraction is tried only when the archive opened; otherwise it would just report that no
        // archive is open.
        if (openError.isEmpty()) {
            EXPECT_EQ(errorOf([&] { zlb.ExtractFiles(sandbox + "/deep/dest"); }), c.extractError)
                << c.make.join(' ').toStdString();
        }
        // Not even the harmless first entry is written.
        EXPECT_EQ(entriesBelow(sandbox), QStringList({"deep", "deep/dest", "hostile.x"}))
            << c.make.join(' ').toStdString();
    }
    // The absolute name points outside the sandbox, so the listings above cannot see it and it
    // needs a check of its own.
    EXPECT_FALSE(QFileInfo::exists(outside));
}

TEST_F(ZLBArchiveTest, AStreamShorterThanItsEntryClaimsStopsTheExtraction) {
    const QString archive = tempPath("bomb.x");
    ASSERT_EQ(runTool({"make", archive, "bomb", "-"}), "OK");
    TZLBArchive zlb;
    ASSERT_TRUE(zlb.OpenArchive(archive));
    // Entry 0 is the broken one here, so the failure comes while its data is being unpacked and
    // not from a check of names.
    EXPECT_EQ(errorOf([&] { zlb.ExtractFiles(tempPath("out")); }), "File (0) is corrupt");
    EXPECT_EQ(entriesBelow(tempPath("out")), QStringList()); // no half-written file

    // A file the broken entry would have replaced stays whole.
    writeFile("out/one.txt", "old");
    EXPECT_EQ(errorOf([&] { zlb.ExtractFiles(tempPath("out")); }), "File (0) is corrupt");
    EXPECT_EQ(readFile(tempPath("out/one.txt")), "old");
    // The old file must also be alone: a partial copy left beside it would show up here.
    EXPECT_EQ(entriesBelow(tempPath("out")), QStringList{"one.txt"});
}

TEST_F(ZLBArchiveTest, ErrorsOfTheComponent) {
    TZLBArchive zlb;
    EXPECT_EQ(errorOf([&] { zlb.FileCount(); }), "No archive is currently open");
    EXPECT_EQ(errorOf([&] { zlb.FindFile("x"); }), "No archive is currently open");
    EXPECT_EQ(errorOf([&] { zlb.AddFile(writeFile("x.txt", "x")); }), "No archive is currently open");
    EXPECT_EQ(errorOf([&] { zlb.ExtractFiles(tempPath("out")); }), "No archive is currently open");
    // The index is what gets reported here, even though no archive is open.
    EXPECT_EQ(errorOf([&] { zlb.GetEntry(0); }), "Index out of bounds");
    EXPECT_EQ(errorOf([&] { zlb.OpenArchive(tempPath("missing.x")); }), "Archive file not found");
    // An empty name is no error: the call only answers false.
    EXPECT_FALSE(zlb.OpenArchive(""));
    // The file x.txt exists because the AddFile line above wrote it as its argument before the
    // call was refused.
    EXPECT_EQ(errorOf([&] { zlb.CreateArchive(tempPath("x.txt")); }), "File already exists");

    // Created and closed without a file: nothing on disk.
    zlb.CreateArchive(tempPath("never.x"));
    // IsNew stays true until the first file goes in, and up to then CloseArchive has nothing to
    // keep on disk.
    EXPECT_TRUE(zlb.IsNew());
    zlb.CloseArchive();
    EXPECT_FALSE(QFileInfo::exists(tempPath("never.x")));

    zlb.CreateArchive(tempPath("a.x"));
    zlb.AddFile(writeFile("one/Readme.txt", "first"));
    EXPECT_FALSE(zlb.IsNew());
    const QByteArray before = readFile(tempPath("a.x"));
    // The names differ in case and in source folder, yet they clash: without saved paths only the
    // name counts, and case is ignored.
    EXPECT_EQ(errorOf([&] { zlb.AddFile(writeFile("two/README.TXT", "second")); }), "File already exists");
    EXPECT_EQ(errorOf([&] { zlb.AddFile(tempPath("missing.txt")); }),
              "Unable to open file (" + tempPath("missing.txt") + ")");
    EXPECT_EQ(errorOf([&] { zlb.AddFile(tempPath("one")); }), "Unable to open file (" + tempPath("one") + ")");
    // Linux allows a backslash in a file name, but in an archive it separates folders, so such a
    // name could not be given back whole.
    EXPECT_EQ(errorOf([&] { zlb.AddFile(writeFile("bad\\name.txt", "x")); }),
              "Invalid file name (" + tempPath("bad\\name.txt") + ")");
    // The archive and its list stay as they were, and no temporary file is left.
    EXPECT_EQ(readFile(tempPath("a.x")), before);
    EXPECT_EQ(zlb.FileCount(), 1);
    EXPECT_EQ(QDir(tempPath()).entryList({"ZLB*"}, QDir::Files | QDir::Hidden), QStringList());
}

TEST_F(ZLBArchiveTest, SavedPathsDecideWhichNamesClash) {
    const QString a = writeFile("A/x.txt", "a");
    const QString b = writeFile("B/x.txt", "b");
    TZLBArchive zlb;
    zlb.CreateArchive(tempPath("off.x"));
    zlb.AddFile(a);
    // Both files are called x.txt, and their folders are not recorded while SavePaths is off.
    EXPECT_EQ(errorOf([&] { zlb.AddFile(b); }), "File already exists");

    zlb.SavePaths = true;
    zlb.CreateArchive(tempPath("on.x"));
    zlb.AddFile(a);
    zlb.AddFile(b);
    EXPECT_EQ(zlb.FileCount(), 2);
    // The absolute source folder is saved, with backslashes and a separator at its end.
    EXPECT_EQ(zlb.GetEntry(1).folder(), QString(tempPath("B/")).replace('/', '\\'));
    // With paths saved, the lookup takes the full path and tells the two x.txt files apart.
    EXPECT_EQ(zlb.FindFile(b), 1);
    EXPECT_EQ(errorOf([&] { zlb.AddFile(a); }), "File already exists");
    // The level expected is 2 because CompressionLevel was never set here; the 1 says that folders
    // are saved.
    EXPECT_EQ(runTool({"check", tempPath("on.x"), "2", "1", a, b}), "OK");

    zlb.ExtractWithPath = true;
    zlb.ExtractFiles(tempPath("out"));
    // The whole source path is rebuilt below the destination, so the absolute path is simply
    // appended to "out".
    EXPECT_EQ(readFile(tempPath("out") + tempPath("B/x.txt")), "b");
}

TEST_F(ZLBArchiveTest, ExistingFilesAndLinksAtTheDestination) {
    const QString archive = tempPath("a.x");
    pack(archive, {{"x.txt", "new"}, {"y.txt", "new"}});
    const QString outside = writeFile("outside/secret.txt", "keep");
    writeFile("out/x.txt", "old");
    ASSERT_EQ(::symlink(QFile::encodeName(outside).constData(), QFile::encodeName(tempPath("out/y.txt")).constData()),
              0);
    TZLBArchive zlb;
    zlb.OpenArchive(archive);
    QStringList asked;
    // The handler answers through its second parameter: x.txt is kept and y.txt is replaced, so
    // one run covers both answers.
    zlb.OnReplaceFile = [&](const QString& name, bool& replace) {
        asked << name;
        replace = name.endsWith("y.txt");
    };
    QStringList extracted;
    // Only files really written are reported, so the x.txt that was kept must not appear.
    zlb.OnFileExtracted = [&](const QString& name) { extracted << name; };
    zlb.ExtractFiles(tempPath("out"));
    EXPECT_EQ(asked, QStringList({tempPath("out/x.txt"), tempPath("out/y.txt")}));
    EXPECT_EQ(readFile(tempPath("out/x.txt")), "old");
    // The link itself has to be replaced by a regular file. Writing through it would change the
    // file outside, which is checked below.
    EXPECT_FALSE(QFileInfo(tempPath("out/y.txt")).isSymLink());
    EXPECT_EQ(readFile(tempPath("out/y.txt")), "new");
    EXPECT_EQ(readFile(outside), "keep");
    // The destination and the name are joined as they are.
    EXPECT_EQ(extracted, QStringList{tempPath("outy.txt")});

    // A saved folder that is a link at the destination is not followed.
    TZLBArchive withPaths;
    withPaths.SavePaths = true;
    withPaths.CreateArchive(tempPath("p.x"));
    withPaths.AddFile(writeFile("in/z.txt", "z"));
    QDir().mkpath(tempPath("dest"));
    // The path starts with a slash, so section 0 is empty and section 1 is the first folder:
    // "/tmp/abc" gives "tmp". As the saved folder begins with it, extraction meets the link at its
    // first step.
    const QString firstFolder = tempPath().section('/', 1, 1);
    ASSERT_EQ(::symlink(QFile::encodeName(tempPath("outside")).constData(),
                        QFile::encodeName(tempPath("dest/") + firstFolder).constData()),
              0);
    withPaths.ExtractWithPath = true;
    // The error must come before anything is written, since the linked folder is then checked for
    // new files.
    EXPECT_EQ(errorOf([&] { withPaths.ExtractFiles(tempPath("dest")); }), "Unable to create destination path");
    EXPECT_EQ(entriesBelow(tempPath("outside")), QStringList{"secret.txt"});
}

TEST_F(ZLBArchiveTest, ProgressReportsEachStage) {
    TZLBArchive zlb;
    QStringList seen;
    zlb.OnProgress = [&](const QString& message, int percentage) {
        const QString line = message + ' ' + QString::number(percentage);
        // A stage may report the same percentage several times in a row; dropping repeats keeps
        // the expected list independent of how often that happens.
        if (seen.isEmpty() || seen.last() != line)
            seen << line;
    };
    const QString archive = tempPath("p.x");
    zlb.CreateArchive(archive);
    // Drops what CreateArchive reported, so the list below belongs to AddFile alone.
    seen.clear();
    const QString file = writeFile("f.txt", QByteArray(100, 'q'));
    zlb.AddFile(file);
    // After writing the registry AddFile reads it back, hence the extracting stage. The " 0" is a
    // report with an empty message, and the last one carries the archive's name.
    EXPECT_EQ(seen, QStringList({"Updating " + file + " 100", "Writing archive registry 0", " 0",
                                 "Extracting archive registry 100", archive + " 0"}));
    seen.clear();
    zlb.ExtractFiles(tempPath("out"));
    EXPECT_EQ(seen, QStringList({"Extracting f.txt 100", archive + " 0"}));
}

TEST_F(ZLBArchiveTest, ListFolderFollowsTheRecursionAndPathOptions) {
    writeFile("tree/a.txt", "a");
    writeFile("tree/sub/b.txt", "b");
    const QString tree = tempPath("tree");
    struct Case {
        bool recurse, savePaths;
        QStringList expected;
    };
    // The path option adds the sub-folder itself to the list even without recursion, while its
    // files appear only with recursion.
    const Case cases[] = {
        {false, false, {tree + "/a.txt"}},
        {true, false, {tree + "/sub/b.txt", tree + "/a.txt"}},
        {true, true, {tree + "/sub/b.txt", tree + "/a.txt", tree + "/sub"}},
        {false, true, {tree + "/a.txt", tree + "/sub"}},
    };
    for (const Case& c : cases) {
        TZLBArchive zlb;
        zlb.RecursePaths = c.recurse;
        zlb.SavePaths = c.savePaths;
        // The entry put in beforehand must survive, because ListFolder appends to the list it is
        // given.
        QStringList list{"kept"};
        // The slash at the end of the folder must not be doubled in the paths listed.
        zlb.ListFolder(tree + "/", list);
        // Within one folder the file system's order holds; compare without it.
        QStringList got = list.mid(1), wanted = c.expected;
        EXPECT_EQ(list.first(), "kept");
        if (c.recurse) {
            EXPECT_EQ(got.first(), tree + "/sub/b.txt"); // a sub-folder's paths come first
        }
        got.sort();
        wanted.sort();
        EXPECT_EQ(got, wanted) << c.recurse << c.savePaths;
    }
}

// How many damaged archives the fuzzing child reads: the same ones on every machine, fast or slow.
constexpr int kFuzzRuns = 500;

// Mutates valid archives at random (fixed seed) and reads them back, under an address-space limit
// that any allocation driven by the damaged numbers would hit (the sanitizer's own checks stand in for
// it there). Prints the number of runs.
ORVEL_TEST_CHILD(fuzzArchives) {
    const QString folder = args.value(0);
    QStringList seeds;
    // The seeds are listed once, before the loop writes case.x; otherwise a damaged archive would
    // become a seed itself.
    for (const QString& name : QDir(folder).entryList({"*.x"}, QDir::Files))
        seeds << folder + '/' + name;
    // Sanitizers reserve huge stretches of address space for themselves, so the limit would stop
    // the child before it had read anything.
    if (!orvel::test::kUnderSanitizer) {
        rlimit limit{};
        getrlimit(RLIMIT_AS, &limit);
        // The soft limit becomes 3 GiB. The hard limit read just before is passed back unchanged,
        // as setrlimit sets both.
        limit.rlim_cur = rlim_t(3) << 30;
        setrlimit(RLIMIT_AS, &limit);
    }

    // Seed choice, mutations and options all draw from this one generator, so adding or removing a
    // draw changes every case after it.
    QRandomGenerator random(20261214);
    const QString work = folder + "/work";
    int runs = 0;
    for (; runs < kFuzzRuns; ++runs) {
        QFile in(seeds[random.bounded(int(seeds.size()))]);
        in.open(QIODevice::ReadOnly);
        QByteArray bytes = in.readAll();
        const int mutations = 1 + random.bounded(4);
        // A truncation can leave no bytes at all, and then there is no position left to pick for
        // the next mutation.
        for (int m = 0; m < mutations && !bytes.isEmpty(); ++m) {
            const int at = random.bounded(int(bytes.size()));
            switch (random.bounded(5)) {
            case 0:
                bytes[at] = char(random.bounded(256));
                break;
            case 1:
                bytes[at] = char(bytes[at] ^ (1 << random.bounded(8)));
                break;
            case 2:
                bytes.truncate(at);
                break;
            case 3:
                // Inserts 1 to 63 copies of one byte, which moves everything behind them away from
                // the offsets recorded in the archive.
                bytes.insert(at, QByteArray(random.bounded(1, 64), char(random.bounded(256))));
                break;
            default: { // a large or negative 32-bit number somewhere
                const quint32 values[] = {0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu, 0x10000u, 532u};
                const quint32 v = values[random.bounded(5)];
                // Near the end the four bytes may not fit; the mutation is then dropped instead of
                // writing past the buffer.
                if (at + 4 <= bytes.size())
                    std::memcpy(bytes.data() + at, &v, 4);
            }
            }
        }
        // Mostly give the damage a valid CRC, so that the reader goes past its first check.
        if (bytes.size() >= 36 && random.bounded(8) != 0) {
            // The CRC covers everything before the 36-byte trailer and goes into the trailer's
            // first four bytes. One case in eight keeps the CRC it has, so the first check is
            // tried as well.
            const quint32 crc =
                quint32(::crc32(0, reinterpret_cast<const Bytef*>(bytes.constData()), uInt(bytes.size() - 36)));
            std::memcpy(bytes.data() + bytes.size() - 36, &crc, 4);
        }
        QFile out(folder + "/case.x");
        out.open(QIODevice::WriteOnly | QIODevice::Truncate);
        out.write(bytes);
        out.close();
        // Clears the output of the last round, so that anything found below was written by this
        // case.
        QDir(work).removeRecursively();
        TZLBArchive zlb;
        zlb.ExtractWithPath = random.bounded(2);
        zlb.CheckCRC = random.bounded(2);
        // Only KitError counts as a proper refusal. Another exception, such as bad_alloc from
        // hitting the limit, is not caught here and keeps the child from ending normally.
        try {
            zlb.OpenArchive(folder + "/case.x");
            for (int i = 0; i < zlb.FileCount(); ++i)
                zlb.GetEntry(i);
            zlb.ExtractFiles(work + "/dest");
        } catch (const KitError&) {
        }
        // Adding to a damaged archive that opened reads its data area by the trailer's numbers too.
        try {
            // An archive can be open although its extraction failed, so adding has a try block of
            // its own. The name tells whether the archive opened, and about one in four of those
            // gets a file added.
            if (!zlb.ArchiveName().isEmpty() && random.bounded(4) == 0)
                zlb.AddFile(folder + "/extra/added.txt");
        } catch (const KitError&) {
        }
        // Whatever happened, nothing lies outside the destination.
        for (const QString& entry : QDir(work).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
            if (entry != "dest") {
                printf("written outside: %s\n", qPrintable(entry));
                // The exit codes differ so that the parent's failure shows which check stopped the
                // child, along with the printed name.
                return 2;
            }
        }
        for (const QString& entry : QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
            // Beside the archive only the seeds, the two folders and the case itself may lie; a
            // forgotten temporary file would be caught here.
            if (entry != "work" && entry != "extra" && entry != "case.x" && !seeds.contains(folder + '/' + entry)) {
                printf("written beside the archive: %s\n", qPrintable(entry));
                return 3;
            }
        }
    }
    printf("runs %d\n", runs);
    fflush(stdout);
    return 0;
}

TEST_F(ZLBArchiveTest, DamagedArchivesNeverCrashHangOrAllocateWithoutBound) {
    const QString folder = tempPath("fuzz");
    QDir().mkpath(folder);
    {
        TZLBArchive zlb;
        // With folders saved, the damage can also hit folder names, which matter when the child
        // extracts with paths.
        zlb.SavePaths = true;
        zlb.CreateArchive(folder + "/packed.x");
        zlb.AddFile(writeFile("in/a.txt", QByteArray("some text ").repeated(300)));
        zlb.AddFile(writeFile("in/b.bin", randomBytes(2000, 9)));
        zlb.AddFile(writeFile("in/empty", {}));
    }
    // A second seed whose registry is stored uncompressed lets mutations reach the entry fields
    // directly.
    ASSERT_EQ(runTool({"make", folder + "/stored.x", "stored-registry", "-"}), "OK");
    QDir().mkpath(folder + "/work");
    // The child expects this file at this place: it is the one it adds to damaged archives.
    writeFile("fuzz/extra/added.txt", "added to a damaged archive");
    const orvel::test::ChildResult result =
        orvel::test::runChild("fuzzArchives", {folder}, 60000 * orvel::test::kSlowdown);
    // A child that did not finish in time is reported first, as its exit code and output would
    // then say nothing useful.
    ASSERT_TRUE(result.finished) << "hung";
    EXPECT_EQ(result.exitCode, 0) << result.output.toStdString();
    const qsizetype at = result.output.indexOf("runs ");
    ASSERT_GE(at, 0) << result.output.toStdString();
    // The number starts five characters after the match, past "runs ". Comparing it with kFuzzRuns
    // makes sure the child did not stop early and still report success.
    EXPECT_EQ(result.output.mid(at + 5).trimmed().toInt(), kFuzzRuns) << "not every damaged archive was read";
}

} // namespace
