/*
 * Runs RenewKitFolder and IsInsideKitFolder on real folders under the test's temporary path and
 * checks what is left on disk afterwards. A name that leads to the kit folder itself or outside it
 * has to throw KitError before anything is deleted.
 */
#include "kit/designer/app/KitFolders.h"
#include "kit/core/KitUtils.h"
#include "tests/support/OrvelTest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace kit;

namespace {

class KitFoldersTest : public orvel::test::OrvelTest {};

TEST_F(KitFoldersTest, TheFolderIsEmptiedAndMadeAgainInsideTheKitFolder) {
    const QString kit = tempPath("kit");
    writeFile("kit/temp/old/Felcheck.XF", "old");
    RenewKitFolder(kit, "temp");
    EXPECT_TRUE(QFileInfo(kit + "/temp").isDir());
    EXPECT_TRUE(QDir(kit + "/temp").isEmpty());
    RenewKitFolder(kit, "fresh"); // a missing folder is made
    EXPECT_TRUE(QFileInfo(kit + "/fresh").isDir());
}

TEST_F(KitFoldersTest, NamesLeavingTheKitFolderDeleteNothing) {
    const QString kit = tempPath("kit");
    QDir().mkpath(kit);
    const QString keep = writeFile("other/keep.txt", "keep");
    writeFile("kit/keep.txt", "keep");
    // Besides the plain ways out, the list has "." and "", which name the kit folder itself, and
    // temp/../.., which climbs to its parent.
    for (const QString& name :
         {QString("../other"), tempPath("other"), QString("."), QString(""), QString("temp/../.."), QString("..")}) {
        EXPECT_THROW(RenewKitFolder(kit, name), KitError) << name.toStdString();
        EXPECT_TRUE(QFile::exists(keep));
        EXPECT_TRUE(QFile::exists(kit + "/keep.txt"));
    }
    // A bare prefix comparison would take kit-other for a folder in kit; a/../temp reduces to temp
    // and stays inside.
    EXPECT_FALSE(IsInsideKitFolder(kit, tempPath("kit-other")));
    EXPECT_TRUE(IsInsideKitFolder(kit, kit + "/a/../temp"));
}

TEST_F(KitFoldersTest, ALinkedTempFolderGoesAsALinkAndItsTargetStays) {
    const QString kit = tempPath("kit");
    QDir().mkpath(kit);
    const QString keep = writeFile("elsewhere/keep.txt", "keep");
    ASSERT_TRUE(QFile::link(tempPath("elsewhere"), kit + "/temp"));
    RenewKitFolder(kit, "temp");
    EXPECT_TRUE(QFile::exists(keep));
    EXPECT_FALSE(QFileInfo(kit + "/temp").isSymLink());
    EXPECT_TRUE(QFileInfo(kit + "/temp").isDir());
}

} // namespace
