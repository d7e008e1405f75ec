#include "kit/designer/XFBrowser.h"

#include "DesignFixtures.h"
#include "kit/skin/KitDir.h"
#include "kit/skin/KitUtils.h"
#include "platform/TextFile.h"
#include "tests/support/OrvelTest.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace {

using kit::TXFBrowser;
using orvel::test::OrvelTest;

class BuildTest : public OrvelTest {
protected:
    void SetUp() override {
        OrvelTest::SetUp();
        // Each source file holds its own path, so a copy shows where it came from.
        for (const char* file : {"a/logo.bmp", "b/logo.bmp", "setup/skin.bmp", "a/unused.bmp", "snd/click.wav",
                                 "add/start.html", "licence.txt", "a/app.ico"})
            writeFile(QStringLiteral("src/") + file, QByteArray("content of ") + file);
        designtest::BuildShippingDesign(p, dir());
    }
    QString dir() const { return tempPath("src"); }
    QByteArray placeholders(QByteArray bytes) const {
        bytes.replace(dir().toUtf8(), "@DIR@");
        bytes.replace(kit::KitDir().toUtf8(), "@KIT@");
        return bytes;
    }
    void expectGolden(const QByteArray& actual, const QString& name) const {
        QFile file(QStringLiteral(ORVEL_TEST_DATA_DIR "/") + name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        const QByteArray expected = file.readAll();
        EXPECT_EQ(actual, expected) << name.toStdString();
        if (actual != expected) {
            QFile out(QStringLiteral("/tmp/k2-actual-") + name);
            if (out.open(QIODevice::WriteOnly))
                out.write(actual);
        }
    }
    // The design file as the player reads it, obfuscation undone.
    QByteArray designFile(const QString& folder, bool scrambled) const {
        QStringList lines = platform::readTextLines(folder + "/Config.FEL");
        EXPECT_EQ(lines.value(0), scrambled ? "Ostrafel=V2.0E" : "Ostrafel=V2.0");
        if (scrambled)
            kit::UnscrambleLines(lines);
        return placeholders(platform::joinLines(lines).toUtf8());
    }
    QStringList tree(const QString& folder) const {
        QStringList entries;
        QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QString entry = QDir(folder).relativeFilePath(path);
            if (QFileInfo(path).isFile())
                entry += " <- " + QString::fromUtf8(readFile(path)).remove("content of ");
            entries << entry;
        }
        entries.sort();
        return entries;
    }
    TXFBrowser p;
};

TEST_F(BuildTest, RawLeavesOutTheIgnorePanelAndItsOwnPictures) {
    const QString out = tempPath("raw");
    p.Build(out + "/MyBrowser", "Raw");
    const QByteArray scrambled = readFile(out + "/Config.FEL");
    EXPECT_FALSE(scrambled.contains("Object=Button"));
    expectGolden(designFile(out, true), "raw.FEL");
    EXPECT_EQ(tree(out), QStringList({"Additional", "Additional/start.html <- add/start.html",
                                      "Config.FEL <- " + QString::fromUtf8(scrambled), "Graphics",
                                      "Graphics/logo.bmp <- b/logo.bmp", "Graphics/logo1.bmp <- a/logo.bmp", "Sounds",
                                      "Sounds/click.wav <- snd/click.wav"}));
}

TEST_F(BuildTest, SetupShipsTheIgnorePanelsPicturesAndWritesSetupIni) {
    const QString out = tempPath("work");
    p.Build(out + "/MyBrowser", "Setup");
    expectGolden(designFile(out, true), "setup.FEL");
    EXPECT_EQ(p.CollectedNames, QStringList({"Graphics\\logo.bmp", "Graphics\\logo1.bmp", "Graphics\\skin.bmp",
                                             "Sounds\\click.wav", "Additional\\start.html"}));
    EXPECT_TRUE(QFileInfo::exists(out + "/Graphics/skin.bmp"));
    EXPECT_FALSE(QFileInfo::exists(out + "/Graphics/unused.bmp"));
    p.WriteSetupIni(out);
    expectGolden(placeholders(readFile(out + "/Setup.ini")), "Setup.ini");
}

TEST_F(BuildTest, ExportKeepsEverythingPlainAndEndsWithTheSetupBlock) {
    const QString out = tempPath("export");
    p.Build(out + "/MyDesign", "Export");
    expectGolden(designFile(out, false), "export.FEL");
    EXPECT_EQ(readFile(out + "/Graphics/app.ico"), "content of a/app.ico");
}

TEST_F(BuildTest, ABuildReplacesTheFilesOfTheLastOne) {
    const QString out = tempPath("raw");
    p.Build(out + "/MyBrowser", "Raw");
    writeFile("src/b/logo.bmp", "changed");
    p.Setup().Encrypted = false;
    p.Build(out + "/MyBrowser", "Raw");
    EXPECT_EQ(readFile(out + "/Graphics/logo.bmp"), "changed");
    EXPECT_TRUE(
        readFile(out + "/Config.FEL").startsWith("Ostrafel=V2.0\r\nObject=Bitmaps\r\nFile=Graphics\\logo1.bmp"));
    EXPECT_FALSE(QFileInfo::exists(out + "/Config.FEL.part"));
}

TEST_F(BuildTest, UniqueFileNamesCountUp) {
    p.CollectedNames = {"Graphics\\logo.bmp", "Graphics\\logo1.bmp", "Sounds\\a"};
    EXPECT_EQ(p.UniqueFileName("Graphics\\logo.bmp"), "Graphics\\logo2.bmp");
    EXPECT_EQ(p.UniqueFileName("Sounds\\a"), "Sounds\\a1");
    EXPECT_EQ(p.UniqueFileName("Graphics\\x.y.bmp"), "Graphics\\x.y1.bmp");
}

TEST_F(BuildTest, PurgeDropsPicturesNoObjectUses) {
    p.PurgeBitmaps();
    EXPECT_EQ(p.Bitmaps.IndexOf(dir() + "/a/unused.bmp"), -1);
    EXPECT_GE(p.Bitmaps.IndexOf(dir() + "/A/LOGO.bmp"), 0);
    p.PurgeSounds();
    EXPECT_EQ(p.Sounds.Count(), 1); // <NoSound> is never collected
}

} // namespace
