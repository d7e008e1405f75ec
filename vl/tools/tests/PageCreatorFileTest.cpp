// The page creator's records file: the exact lines written, the tolerant reading, and the names that
// may become page files.
#include "vl/tools/PageCreatorFile.h"

#include "tests/support/OrvelTest.h"

#include <QFile>

using namespace vl;

namespace {

// Checks the text form of page records in both directions. A collection is saved and its bytes are
// compared, or hand-written bytes are loaded and the records, the problems and the kept lines are
// examined. Lines that become no record travel in the load's kept part, beside the pages, and have
// to be handed back when saving. The last test needs no file: it checks how a page's name turns
// into a file name and a path.
class PageCreatorFileTest : public orvel::test::OrvelTest {};

// Fills all nine fields, so a field the writer drops or misplaces shows up in the exact
// comparison. The description holds a CRLF, which makes each record exercise the line-break
// conversion. A body left out stays a null string and is written as a bare "Body=".
clsPageCreater page(const QString& name, const QString& body = {}) {
    clsPageCreater record;
    record.setName(name);
    record.setAddToFTP(1);
    record.setBody(body);
    record.setDescription(QStringLiteral("One\r\nTwo"));
    record.setFileLocation(QStringLiteral("/srv/pages"));
    record.setHeader(QStringLiteral("Head"));
    record.setKeyword(QStringLiteral("a, b"));
    record.setLinkedURL(QStringLiteral("http://example.test/"));
    record.setTitle(QStringLiteral("Title"));
    return record;
}

TEST_F(PageCreatorFileTest, WritesNineLinesAndAnEmptyLinePerRecord) {
    PageCollection pages;
    // The key given to add repeats the record's name. The two records come out in the order they
    // were added.
    pages.add(page(QStringLiteral("first"), QStringLiteral("Line one\r\nLine two")), QStringLiteral("first"));
    pages.add(page(QStringLiteral("second")), QStringLiteral("second"));
    const QString path = tempPath(QStringLiteral("PageCreator.dat"));
    ASSERT_TRUE(SavePageCreaterFile(path, pages));
    // A record is one line per field, so a CRLF inside a value has to become <br>: "Line one",
    // CRLF, "Line two" is written as "Line one<br>Line two". Left as it is, the second half would
    // stand on a line of its own without a key. The last record is closed by an empty line too.
    EXPECT_EQ(readFile(path), QByteArray("Name=first\r\nAddToFTP=1\r\nBody=Line one<br>Line two\r\n"
                                         "Description=One<br>Two\r\nFileLocation=/srv/pages\r\nHeader=Head\r\n"
                                         "Keyword=a, b\r\nLinkedURL=http://example.test/\r\nTitle=Title\r\n\r\n"
                                         "Name=second\r\nAddToFTP=1\r\nBody=\r\n"
                                         "Description=One<br>Two\r\nFileLocation=/srv/pages\r\nHeader=Head\r\n"
                                         "Keyword=a, b\r\nLinkedURL=http://example.test/\r\nTitle=Title\r\n\r\n"));
    // Saving no pages over the file just written leaves it with zero bytes: the old records are
    // replaced, not added to.
    ASSERT_TRUE(SavePageCreaterFile(path, PageCollection()));
    EXPECT_EQ(readFile(path), QByteArray());
}

TEST_F(PageCreatorFileTest, ReadsBackWhatItWrote) {
    PageCollection pages;
    pages.add(page(QStringLiteral("first"), QStringLiteral("Line one\r\nLine two")), QStringLiteral("first"));
    const QString path = tempPath(QStringLiteral("PageCreator.dat"));
    ASSERT_TRUE(SavePageCreaterFile(path, pages));
    const PageCreatorLoad load = LoadPageCreaterFile(path);
    EXPECT_TRUE(load.complete);
    EXPECT_TRUE(load.problems.isEmpty());
    ASSERT_EQ(load.pages.count(), 1);
    // Positions count from 1, so this is the first record.
    const clsPageCreater& read = load.pages.item(1);
    // The path is set by loading and is not one of the nine lines written, which is why the texts
    // compared below agree although the record built here was given no path.
    EXPECT_EQ(read.Path(), path);
    EXPECT_EQ(read.Body(), QStringLiteral("Line one\r\nLine two"));
    EXPECT_EQ(read.Description(), QStringLiteral("One\r\nTwo"));
    EXPECT_EQ(read.AddToFTP(), 1);
    EXPECT_EQ(PageCreatorText(load.pages), PageCreatorText(pages));
}

TEST_F(PageCreatorFileTest, ReadsTolerantlyAndSkipsWhatItCannotPlace) {
    // These lines end in a bare LF, except the last. A key matches in any case and with blanks
    // before it, but the blank between "Keyword" and its equals sign makes it another key. A line
    // without an equals sign, or with an unknown key, is passed over and does not end the record
    // it stands in.
    const QString path = writeFile(QStringLiteral("PageCreator.dat"), "Title=orphan\n"
                                                                      "  NAME=  One  \n"
                                                                      "no equals sign\n"
                                                                      "addtoftp=1.5\n"
                                                                      "body=  a<BR>b<br>  \n"
                                                                      " Keyword = kept out\n" // the key is not trimmed
                                                                      "Other=x\n"
                                                                      "Name=one\n"
                                                                      "Title=from the duplicate\n"
                                                                      "Name=Two\n"
                                                                      "AddToFTP=abc\n"
                                                                      "Title=second\r\n");
    const PageCreatorLoad load = LoadPageCreaterFile(path);
    EXPECT_TRUE(load.complete);
    ASSERT_EQ(load.pages.count(), 2);
    // Names are looked up without regard to case. By the same rule "Name=one" further down is a
    // duplicate of "One", and its title must not reach the first record.
    const clsPageCreater& one = load.pages.item(QStringLiteral("ONE"));
    EXPECT_EQ(one.Name(), QStringLiteral("One"));
    EXPECT_EQ(one.AddToFTP(), 2); // halves round to even
    // The blanks around the value are trimmed before <br> becomes CRLF. In the other order the
    // break at the end of the body would be trimmed away with them.
    EXPECT_EQ(one.Body(), QStringLiteral("a\r\nb\r\n"));
    EXPECT_EQ(one.Keyword(), QString());
    EXPECT_EQ(one.Title(), QString());
    const clsPageCreater& two = load.pages.item(2);
    EXPECT_EQ(two.Title(), QStringLiteral("second"));
    // Text that is no number, here "abc", gives 0 and adds no problem.
    EXPECT_EQ(two.AddToFTP(), 0);
    // Only the orphan title and the duplicate name are reported. The line without an equals sign,
    // the two unknown keys and the bad number are silent. Line numbers count from 1 over the whole
    // file.
    ASSERT_EQ(load.problems.size(), 2);
    EXPECT_TRUE(load.problems[0].startsWith(QStringLiteral("frmPageCreater_LoadPageCreaterFile error: ")));
    EXPECT_TRUE(load.problems[0].contains(QStringLiteral("line 1 ")));
    EXPECT_TRUE(load.problems[1].contains(QStringLiteral("'one' at line 8")));
}

// What the window does not show is written back as it was: lines before the first record, a second
// record of a name and a record without one.
TEST_F(PageCreatorFileTest, RecordsNotLoadedAreWrittenBackAsTheyWere) {
    // A record starts at its Name line, not at an empty line: "Name=Two" follows the nameless
    // record directly and still begins a new one.
    const QString path = writeFile(QStringLiteral("PageCreator.dat"), "Title=orphan\r\n"
                                                                      "no equals sign\r\n"
                                                                      "\r\n"
                                                                      "Name=One\r\n"
                                                                      "Title=first\r\n"
                                                                      "\r\n"
                                                                      "  NAME=one \r\n"
                                                                      "Title= from the duplicate \r\n"
                                                                      "Body=a<BR>b\r\n"
                                                                      "\r\n"
                                                                      "\r\n"
                                                                      "Name=\r\n"
                                                                      "Title=nameless\r\n"
                                                                      "Name=Two\r\n"
                                                                      "Title=second\r\n");
    const PageCreatorLoad load = LoadPageCreaterFile(path);
    ASSERT_EQ(load.pages.count(), 2);
    // The two leading lines and the two records left out give three problems together.
    EXPECT_EQ(load.problems.size(), 3);
    // Kept lines hold their text untouched, with blanks, capitals and <BR> as read; the empty
    // lines between them are not kept.
    EXPECT_EQ(load.kept.leading, QStringList({"Title=orphan", "no equals sign"}));
    EXPECT_EQ(load.kept.records, QList<QStringList>({{"  NAME=one ", "Title= from the duplicate ", "Body=a<BR>b"},
                                                     {"Name=", "Title=nameless"}}));
    // The seven fields that stand between Name and Title in the written order. The records here
    // set none of them, so they come out empty, and AddToFTP as 0.
    const QString empty = QStringLiteral("AddToFTP=0\r\nBody=\r\nDescription=\r\nFileLocation=\r\nHeader=\r\n"
                                         "Keyword=\r\nLinkedURL=\r\n");
    // Leading lines come first with no empty line after them, then the loaded records, then the
    // kept ones, each closed by an empty line. The duplicate and the nameless record therefore
    // move behind "Two". The leading lines have to stay on top, since below a Name line
    // "Title=orphan" would become that record's title.
    const QString text = "Title=orphan\r\nno equals sign\r\n"
                         "Name=One\r\n" +
                         empty +
                         "Title=first\r\n\r\n"
                         "Name=Two\r\n" +
                         empty +
                         "Title=second\r\n\r\n"
                         "  NAME=one \r\nTitle= from the duplicate \r\nBody=a<BR>b\r\n\r\n"
                         "Name=\r\nTitle=nameless\r\n\r\n";
    EXPECT_EQ(PageCreatorText(load.pages, load.kept), text);
    // Read again, the same records load and the same lines are kept.
    ASSERT_TRUE(SavePageCreaterFile(path, load.pages, load.kept));
    // After one rewrite the text is stable. "One" still stands before its duplicate, so the same
    // record wins on the second reading.
    const PageCreatorLoad again = LoadPageCreaterFile(path);
    EXPECT_EQ(PageCreatorText(again.pages, again.kept), text);
}

TEST_F(PageCreatorFileTest, AFileTooLargeIsNotLoadedAndMarkedIncomplete) {
    const QString path = tempPath(QStringLiteral("PageCreator.dat"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Name=a\r\n");
    // One byte over the limit is enough to be refused. The file begins with a valid Name line, so
    // the count of 0 below shows that nothing is loaded from the part that could have been read.
    ASSERT_TRUE(file.resize(kMaxPageCreatorFileBytes + 1));
    file.close();
    const PageCreatorLoad load = LoadPageCreaterFile(path);
    EXPECT_FALSE(load.complete);
    EXPECT_EQ(load.failure, QStringLiteral("the file is larger than 8 MB"));
    EXPECT_EQ(load.pages.count(), 0);
    EXPECT_EQ(load.problems.size(), 1);

    // A missing file counts as a complete load of no pages. The complete flag is what tells it
    // from a refused file, which has no pages either.
    const PageCreatorLoad missing = LoadPageCreaterFile(tempPath(QStringLiteral("none.dat")));
    EXPECT_TRUE(missing.complete);
    EXPECT_EQ(missing.pages.count(), 0);
}

TEST_F(PageCreatorFileTest, PageFileNames) {
    // An empty result means the name is refused. Slashes, backslashes and colons are refused, and
    // so are two dots in a row wherever they stand, as in "a..b". The extension is added unless
    // the name ends in .htm or .html in any case: "d.txt" becomes "d.txt.html".
    const struct {
        const char* name;
        const char* file;
    } cases[] = {
        {"page_one", "page_one.html"},
        {"a.htm", "a.htm"},
        {"b.HTML", "b.HTML"},
        {"c.Htm", "c.Htm"},
        {"d.txt", "d.txt.html"},
        {"", ""},
        {"x/y", ""},
        {"x\\y", ""},
        {"..", ""},
        {"a..b", ""},
        {"..html", ""},
        {"a:b", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PageFileName(QString::fromUtf8(c.name)), QString::fromUtf8(c.file)) << c.name;
    // The folder and the file name are joined by exactly one slash, whether or not the folder ends
    // in one. An empty folder gives an empty path rather than a file name relative to the current
    // folder.
    EXPECT_EQ(PageFilePath(QStringLiteral("/srv/out"), QStringLiteral("p")), QStringLiteral("/srv/out/p.html"));
    EXPECT_EQ(PageFilePath(QStringLiteral("/srv/out/"), QStringLiteral("p")), QStringLiteral("/srv/out/p.html"));
    EXPECT_EQ(PageFilePath(QString(), QStringLiteral("p")), QString());
}

} // namespace
