/*
 * Exercises the text-file and log-file code against real files: line endings, encodings, atomic
 * replacement and appending. Work that needs a failing write or two writers at once runs in child
 * processes, bodies declared with ORVEL_TEST_CHILD and started by name, since a file-size limit
 * holds for a whole process. A child reports through its exit code or output, and the test then
 * judges the file left on disk. The order of syncs is watched inside the test process instead,
 * through an observer that reads the target file as each sync is made.
 */
#include "platform/TextFile.h"
#include "platform/LogFile.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/OrvelTest.h"
#include "tests/support/TextSamples.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <cstdio>
#include <memory>
#include <sys/resource.h>

using namespace platform;
using orvel::test::OrvelTest;
using orvel::test::TextSample;
using orvel::test::textSamples;

class TextFileTest : public OrvelTest {};

TEST_F(TextFileTest, WritesLinesWithCrLfInUtf8AndReadsBothEndings) {
    const QString path = tempPath("out.txt");
    ASSERT_TRUE(writeTextLines(path, {QString::fromUtf8("Grüße"), "", QString::fromUtf8("5 €")}));
    EXPECT_EQ(readFile(path), QString::fromUtf8("Grüße\r\n\r\n5 €\r\n").toUtf8());

    const QString mixed = writeFile("mixed.txt", "one\r\ntwo\nthree");
    EXPECT_EQ(readTextLines(mixed), (QStringList{"one", "two", "three"}));
    // An empty line between two line ends is kept, but the line end that closes the text adds no
    // entry: three ends here give three strings, not four.
    EXPECT_EQ(splitLines(u"a\r\n\r\nb\n"), (QStringList{"a", "", "b"}));
    EXPECT_EQ(splitLines(u"a\rb"), (QStringList{"a\rb"})); // a lone CR is not a line end
}

TEST_F(TextFileTest, TextInEveryScriptIsKeptWholeAndAnEarlierRunsLinesStillRead) {
    QStringList lines;
    for (const TextSample& s : textSamples())
        lines.append(s.text);
    const QString path = tempPath("texts.txt");
    ASSERT_TRUE(writeTextLines(path, lines));
    const QByteArray first = readFile(path);
    EXPECT_EQ(readTextLines(path), lines);
    // Saving what was just read must give the same bytes, so a load and save without edits changes
    // nothing.
    ASSERT_TRUE(writeTextLines(path, readTextLines(path)));
    EXPECT_EQ(readFile(path), first);

    // A file of an earlier run, with a line appended since in UTF-8: each line reads right.
    const QString old = writeFile("old.txt", orvel::test::earlierRunBytes() + "\r\n" + lines.first().toUtf8() + "\r\n");
    // Two encodings share this file, so no single choice for the whole would read both lines
    // right.
    EXPECT_EQ(readTextLines(old), (QStringList{orvel::test::earlierRunText(), lines.first()}));
    LogFile log(old);
    ASSERT_TRUE(log.append(lines.last()));
    log.close();
    EXPECT_EQ(readTextLines(old), (QStringList{orvel::test::earlierRunText(), lines.first(), lines.last()}));
}

TEST_F(TextFileTest, MissingFileReadsEmptyAndSaysSo) {
    // Starts as true, so the false checked below must have been set by readTextFile.
    bool exists = true;
    EXPECT_EQ(readTextFile(tempPath("none.txt"), &exists), QString());
    EXPECT_FALSE(exists);
    EXPECT_FALSE(readFileBytes(tempPath("none.txt")).has_value());
}

// With its default action SIGXFSZ would end the child at the first write past the limit; ignored,
// the write returns an error that writeFileAtomic can report.
ORVEL_TEST_CHILD(writeBeyondFileSizeLimit) {
    // A file-size limit makes the write itself fail, whatever rights the process has.
    std::signal(SIGXFSZ, SIG_IGN);
    // Soft and hard limit are both 16 bytes, far below the 4096 written. An unprivileged process
    // cannot raise its hard limit again, so this has to stay in a child that ends afterwards.
    rlimit limit{16, 16};
    setrlimit(RLIMIT_FSIZE, &limit);
    QString error;
    const bool ok = writeFileAtomic(args.value(0), QByteArray(4096, 'n'), &error);
    // Exit code 1 means that the write succeeded after all, 2 that it failed without an error
    // text, and 0 that it failed and said why.
    return ok ? 1 : (error.isEmpty() ? 2 : 0);
}

TEST_F(TextFileTest, FailedAtomicWriteLeavesOldFileAndNoLeftovers) {
    const QString path = writeFile("dir/keep.txt", "old");
    const auto result = orvel::test::runChild("writeBeyondFileSizeLimit", {path});
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 0) << result.output.toStdString();
    EXPECT_EQ(readFile(path), "old");
    // Hidden files are listed too, so a temporary file whose name begins with a dot would also be
    // found.
    EXPECT_EQ(QDir(tempPath("dir")).entryList(QDir::Files | QDir::Hidden), QStringList{"keep.txt"});
}

TEST_F(TextFileTest, AtomicWriteIntoMissingFolderFails) {
    QString error;
    EXPECT_FALSE(writeFileAtomic(tempPath("no/such/dir/f.txt"), "x", &error));
    // The failure must not leave part of the missing path behind, so the topmost folder is looked
    // for.
    EXPECT_FALSE(QFileInfo::exists(tempPath("no")));
}

ORVEL_TEST_CHILD(appendLogEntries) {
    LogFile log(args.value(0));
    for (int i = 0; i < 1000; ++i)
        if (!log.append(QString("%1 entry %2 ").arg(args.value(1)).arg(i) + QString(40, 'x')))
            return 1;
    return 0;
}

TEST_F(TextFileTest, TwoProcessesAppendingKeepEveryEntryWhole) {
    const QString path = tempPath("error.log");
    auto a = orvel::test::startChild("appendLogEntries", {path, "A"});
    auto b = orvel::test::startChild("appendLogEntries", {path, "B"});
    // Both children are started before the first wait, so their appends can overlap.
    for (auto* p : {a.get(), b.get()}) {
        ASSERT_TRUE(p->waitForFinished(30000));
        ASSERT_EQ(p->exitCode(), 0) << p->readAll().toStdString();
    }
    const QByteArray all = readFile(path);
    ASSERT_TRUE(all.endsWith("\r\n"));
    QList<QByteArray> lines = all.split('\n');
    lines.removeLast(); // after the final line end
    ASSERT_EQ(lines.size(), 2000);
    int seenA = 0, seenB = 0;
    // Splitting at LF leaves the CR on the line, and the leading space comes from the end of the
    // "entry %2 " pattern.
    const QByteArray tail = ' ' + QByteArray(40, 'x') + '\r';
    for (const QByteArray& line : lines) {
        ASSERT_TRUE(line.endsWith(tail)) << line.toStdString();
        if (line.startsWith("A entry "))
            ++seenA;
        else if (line.startsWith("B entry "))
            ++seenB;
        else
            ADD_FAILURE() << "torn entry: " << line.toStdString();
    }
    EXPECT_EQ(seenA, 1000);
    EXPECT_EQ(seenB, 1000);
}

TEST_F(TextFileTest, LogReopensWhenTheFileWasRemoved) {
    const QString path = tempPath("error.log");
    LogFile log(path);
    ASSERT_TRUE(log.append(u"first"));
    ASSERT_TRUE(QFile::remove(path)); // what the start-up does with an oversized log
    // On Unix a removed file lives on behind an open descriptor, so an append that merely reused
    // it would succeed and leave nothing at the path.
    ASSERT_TRUE(log.append(u"second"));
    EXPECT_EQ(readFile(path), "second\r\n");
}

ORVEL_TEST_CHILD(appendLogPastSizeLimit) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    const rlim_t unlimited = limit.rlim_cur;
    LogFile log(args.value(0));
    QString results;
    results += log.append(u"first entry") ? 'T' : 'F'; // 13 bytes with its line end
    // Lowers the soft limit alone, so that the child may raise it again below. The first entry
    // took 13 of the 20 bytes, which leaves 7: just enough for "second ".
    limit.rlim_cur = 20;
    setrlimit(RLIMIT_FSIZE, &limit);
    results += log.append(u"second entry, cut off") ? 'T' : 'F';
    // The file already stands at 20 bytes, so this append fails without adding one.
    results += log.append(u"third, nothing written") ? 'T' : 'F';
    limit.rlim_cur = unlimited;
    setrlimit(RLIMIT_FSIZE, &limit);
    // The file now ends in the middle of a line, so a line end has to go in ahead of this entry;
    // it is the one the test expects after "second ".
    results += log.append(u"fourth") ? 'T' : 'F';
    std::printf("%s\n", qPrintable(results));
    return 0;
}

// An entry cut off by a full disk stays a broken line of its own: the next entries start on new lines.
TEST_F(TextFileTest, AnEntryCutOffByAFullDiskLeavesTheNextOnANewLine) {
    const QString path = tempPath("error.log");
    const auto result = orvel::test::runChild("appendLogPastSizeLimit", {path});
    ASSERT_TRUE(result.finished);
    ASSERT_EQ(result.exitCode, 0) << result.output.toStdString();
    EXPECT_EQ(result.output.trimmed(), "TFFT");
    EXPECT_EQ(readFile(path), "first entry\r\nsecond \r\nfourth\r\n");
}

// A whole-file save survives a power cut: the new file is synced before the rename names it, and the folder
// after the rename, when the file at the path already holds the new bytes.
TEST_F(TextFileTest, AnAtomicSaveSyncsTheFileBeforeItsRenameAndTheFolderAfter) {
    const QString path = tempPath("saved.dat");
    ASSERT_TRUE(writeFileAtomic(path, "old bytes"));
    struct Sync {
        SyncKind kind;
        QString path;
        QByteArray bytes; // what the file at the path held as the sync was made
    };
    QList<Sync> syncs;
    // Reads the file at path whatever p is: the bytes visible there at this moment tell whether
    // the rename has happened yet.
    setSyncObserver([&](SyncKind kind, const QString& p) { syncs.append({kind, p, readFile(path)}); });
    const bool written = writeFileAtomic(path, "new bytes");
    // Taken off before the assertions below, which may return early, because the lambda refers to
    // locals of this test.
    setSyncObserver(nullptr);
    ASSERT_TRUE(written);
    ASSERT_EQ(syncs.size(), 2);
    EXPECT_EQ(syncs[0].kind, SyncKind::File);
    EXPECT_EQ(syncs[0].bytes, "old bytes") << "the file was synced after its rename";
    EXPECT_EQ(syncs[1].kind, SyncKind::Folder);
    // The folder's sync is reported under the path of the saved file, not under that of the
    // folder.
    EXPECT_EQ(syncs[1].path, path);
    EXPECT_EQ(syncs[1].bytes, "new bytes") << "the folder was synced before the rename";
}
