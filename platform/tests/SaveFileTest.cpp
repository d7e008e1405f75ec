#include "platform/SaveFile.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/OrvelTest.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace platform;
using orvel::test::OrvelTest;

namespace {

class SaveFileTest : public OrvelTest {
protected:
    // Names in `folder` other than `keep`.
    static QStringList others(const QString& folder, const QString& keep) {
        QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
        names.removeAll(keep);
        return names;
    }
    static void age(const QString& path) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(
            file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600), QFileDevice::FileModificationTime));
    }
};

// A copy's name is the file's, the marker and six letters or digits; only such names read as copies, never a
// user's own file named after ours, nor a name a save of an earlier version made.
TEST_F(SaveFileTest, ACopysNameCarriesTheMarkerAndOnlySuchNamesReadAsCopies) {
    const QString made = makeSaveCopyName(u"Event.dat");
    ASSERT_TRUE(made.startsWith(QStringLiteral("Event.dat.orvel-save~"))) << qPrintable(made);
    EXPECT_EQ(made.size(), QStringLiteral("Event.dat.orvel-save~").size() + 6);
    EXPECT_TRUE(isSaveCopyName(made, u"Event.dat"));
    EXPECT_EQ(saveCopyNameOf(made), "Event.dat");
    EXPECT_FALSE(isSaveCopyName(made, u"Event.da"));
    EXPECT_NE(makeSaveCopyName(u"Event.dat"), made);
    for (const char* name : {"Event.dat.backup", "Event.dat.qPlkPP", "Event.dat.orvel-save~",
                             "Event.dat.orvel-save~abc", "Event.dat.orvel-save~abcdefg", "Event.dat.orvel-save~ab-cde",
                             "Event.dat.orvel-save-abcdef", ".orvel-save~abcdef"}) {
        EXPECT_FALSE(isSaveCopyName(QString::fromLatin1(name), u"Event.dat")) << name;
        EXPECT_EQ(saveCopyNameOf(QString::fromLatin1(name)), "") << name;
    }

    // A name as long as a file name may be: its copy's name is cut, at a character, to fit, and still reads.
    QString faces;
    for (int i = 0; i < 60; ++i)
        faces += QString::fromUcs4(U"\U0001F600");
    const QString longest = faces + QStringLiteral(".dat"); // 244 bytes
    for (const QString& name : {longest, QString(255, u'n'), QString(20, QChar(0x20AC))}) {
        const QString copy = makeSaveCopyName(name);
        EXPECT_LE(QFile::encodeName(copy).size(), 255);
        EXPECT_TRUE(isSaveCopyName(copy, name));
        EXPECT_TRUE(QFile::encodeName(copy).isValidUtf8());
    }
}

ORVEL_TEST_CHILD(saveBeyondFileSizeLimit) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{16, 16};
    setrlimit(RLIMIT_FSIZE, &limit);
    // Buffered, the failure shows at the commit; unbuffered, at the write, cut short after 16 bytes.
    for (const QIODevice::OpenMode mode :
         {QIODevice::OpenMode(QIODevice::WriteOnly), QIODevice::WriteOnly | QIODevice::Unbuffered}) {
        SaveFile file(args.value(0));
        if (!file.open(mode))
            return 3;
        const bool written = file.write(QByteArray(4096, 'n')) == 4096;
        if (written == bool(mode & QIODevice::Unbuffered))
            return 1;
        if (!written)
            std::printf("%s\n", qPrintable(file.errorString()));
        if (file.commit())
            return 1;
        std::printf("%s\n", qPrintable(file.errorString()));
    }
    return 0;
}

ORVEL_TEST_CHILD(saveKilledWhileWriting) {
    SaveFile file(args.value(0));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || file.write(QByteArray(8192, 'k')) != 8192)
        return 3;
    std::raise(SIGKILL);
    return 1;
}

// A save replaces the file whole, keeps its permissions and a link that names it; a failed or stopped save
// leaves the old file and no copy that is not marked as one.
TEST_F(SaveFileTest, ASaveReplacesTheFileWholeAndAFailedOrStoppedOneLeavesTheOld) {
    const QString path = writeFile("dir/data.txt", "old");
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    {
        SaveFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_EQ(file.fileName(), path);
        file.write("new bytes");
        EXPECT_EQ(readFile(path), "old");
        ASSERT_TRUE(file.commit()) << qPrintable(file.errorString());
    }
    EXPECT_EQ(readFile(path), "new bytes");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(others(tempPath("dir"), "data.txt"), QStringList());

    const QString link = tempPath("dir/link.txt");
    ASSERT_TRUE(QFile::link(path, link));
    {
        SaveFile file(link);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        file.write("through the link");
        ASSERT_TRUE(file.commit());
    }
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readFile(path), "through the link");
    ASSERT_TRUE(QFile::remove(link));

    {
        SaveFile dropped(path);
        ASSERT_TRUE(dropped.open(QIODevice::WriteOnly));
        dropped.write("dropped");
    }
    const QString fresh = tempPath("dir/fresh.txt");
    {
        SaveFile file(fresh);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("first");
        ASSERT_TRUE(file.commit());
    }
    EXPECT_EQ(readFile(fresh), "first");
    ASSERT_TRUE(QFile::remove(fresh));

    const auto full = orvel::test::runChild("saveBeyondFileSizeLimit", {path});
    ASSERT_TRUE(full.finished);
    EXPECT_EQ(full.exitCode, 0) << full.output.toStdString();
    EXPECT_EQ(full.output.trimmed(), "File too large\nFile too large\nFile too large");
    const auto killed = orvel::test::runChild("saveKilledWhileWriting", {path});
    ASSERT_TRUE(killed.finished);
    EXPECT_EQ(readFile(path), "through the link");
    for (const QString& name : others(tempPath("dir"), "data.txt"))
        EXPECT_TRUE(isSaveCopyName(name, u"data.txt")) << qPrintable(name);

    SaveFile folder(tempPath("dir"));
    EXPECT_FALSE(folder.open(QIODevice::WriteOnly));
    SaveFile missing(tempPath("no/such/folder/f.txt"));
    EXPECT_FALSE(missing.open(QIODevice::WriteOnly));
    EXPECT_EQ(missing.errorString(), "No such file or directory");
    EXPECT_FALSE(QFileInfo::exists(tempPath("no")));
}

// The sweep takes only old copies named as ours of the files it is given; a user's look-alikes, a name an
// earlier version's save made, a young copy, a link and a folder stay.
TEST_F(SaveFileTest, TheSweepRemovesOnlyOldMarkedCopiesOfOurFiles) {
    const QString dir = tempPath("dir");
    const QStringList leftovers{writeFile("dir/" + makeSaveCopyName(u"Event.dat"), "e"),
                                writeFile("dir/" + makeSaveCopyName(u"Event.dat"), "e2")};
    const QStringList kept{
        writeFile("dir/Event.dat", "events"),
        writeFile("dir/Event.dat.backup", "user"),
        writeFile("dir/Event.dat.qPlkPP", "earlier"),
        writeFile("dir/Event.dat.orvel-save~backup7", "user"),
        writeFile("dir/" + makeSaveCopyName(u"notes.txt"), "not ours"),
    };
    for (const QString& path : leftovers + kept)
        age(path);
    const QString young = writeFile("dir/" + makeSaveCopyName(u"Event.dat"), "in flight");
    const QString linked = dir + '/' + makeSaveCopyName(u"Event.dat");
    ASSERT_TRUE(QFile::link(kept.first(), linked));
    const QString folder = dir + '/' + makeSaveCopyName(u"Event.dat");
    ASSERT_TRUE(QDir().mkpath(folder));

    QStringList removed = removeSaveLeftovers(dir, [](const QString& name) { return name == "Event.dat"; });
    removed.sort();
    QStringList expected = leftovers;
    expected.sort();
    EXPECT_EQ(removed, expected);
    for (const QString& path : kept + QStringList{young, folder})
        EXPECT_TRUE(QFileInfo::exists(path)) << qPrintable(path);
    EXPECT_TRUE(QFileInfo(linked).isSymLink());
    EXPECT_EQ(readFile(kept.first()), "events");
}

} // namespace
