// The folder listing: entries, kinds and the root folder.
#include "vl/tools/FolderList.h"

#include "tests/support/OrvelTest.h"

#include <QDir>

using namespace vl;

namespace {

// Lists folders made for the test, and the file system's root, and checks the entries, the flags
// and the trace that come back. The first test compares a known folder row by row; the second can
// check only what holds for any root, since its contents differ between machines.
class FolderListTest : public orvel::test::OrvelTest {};

TEST_F(FolderListTest, FoldersThenFilesWithTheirKinds) {
    // The last suffix decides the kind, without regard to case: "e.HTM" is a web file, "d.htm.bak"
    // is not.
    for (const char* name : {"a.shtml", "b.aspx", "c.php", "d.htm.bak", "e.HTM", "f.cfm", "g.txt"})
        writeFile(QStringLiteral("site/") + name, "x");
    QDir().mkpath(tempPath("site/images"));
    const FolderListing listing = ListFolder(tempPath("site"));
    ASSERT_TRUE(listing.exists);
    EXPECT_FALSE(listing.root);
    QStringList rows;
    // Joins the five fields of an entry into one string, so that a single comparison covers order
    // and contents.
    for (const FolderEntry& e : listing.entries)
        rows << e.key + '|' + e.text + '|' + e.icon + '|' + e.type + '|' + e.kind;
    EXPECT_EQ(rows, QStringList({"..| ..|Up| Up|Up", "images| images|FolderClose|Folder|Folder",
                                 "a.shtml|a.shtml|WebFile|HTML File|HTML File",
                                 "b.aspx|b.aspx|WebFile|HTML File|HTML File", "c.php|c.php|WinFile|File|File",
                                 "d.htm.bak|d.htm.bak|WinFile|File|File", "e.HTM|e.HTM|WebFile|HTML File|HTML File",
                                 "f.cfm|f.cfm|WebFile|HTML File|HTML File", "g.txt|g.txt|WinFile|File|File"}));
    // The trace counts the seven files only, not the folder or the parent entry.
    EXPECT_TRUE(listing.trace.startsWith("start populate files: \r\nfiles: 7\r\nFile name =a.shtml"));
}

TEST_F(FolderListTest, RootHasNoParentEntryAndMissingFoldersAreReported) {
    const FolderListing root = ListFolder("/");
    EXPECT_TRUE(root.exists);
    EXPECT_TRUE(root.root);
    // Stops the test here, because first() must not be called on an empty list.
    ASSERT_FALSE(root.entries.isEmpty());
    EXPECT_NE(root.entries.first().kind, "Up");
    EXPECT_TRUE(IsRootFolder("/"));
    EXPECT_EQ(ParentFolder("/"), "");
    EXPECT_EQ(ParentFolder(tempPath("site")), QDir(tempPath()).absolutePath());

    EXPECT_FALSE(ListFolder(tempPath("nowhere")).exists);
    // An empty path is reported as missing, although QDir would take it for the current folder.
    EXPECT_FALSE(ListFolder("").exists);
}

} // namespace
