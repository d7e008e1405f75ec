/*
 * Checks how the link-popularity engines and domains are read from their list files, and how each
 * domain's state goes to LinkPopularity.dat and back. The helpers form a chain: engines() writes
 * and loads the engine file, and domains() builds one record per listed domain with a count field
 * for each of those engines. Tests then load a state file into these records, save them or update
 * a count. Failures show up in the error log, which the tests compare by its text.
 */
#include "vl/ranking/LinkPopularityFile.h"

#include "tests/support/OrvelTest.h"
#include "vl/foundation/modGlobals.h"
#include "vl/foundation/modLog.h"

#include <QFile>
#include <QFileInfo>

using namespace vl;

namespace {

// The engine data file: three link-popularity engines (the third listed after a blank name is never
// reached), each with its own section; one section name differs in case from its list entry.
const QByteArray kEngineFile = "[LinkPopularity]\r\n1=Alpha Links (beta)\r\n2= Beta \r\n3=gamma\r\n5=Never\r\n"
                               "[Alpha Links (beta)]\r\nEngineURL=http://alpha.example/find?\r\nSubmitMethod=GET\r\n"
                               "QueryKeyword1=q=\r\nQueryKeyword2=&n=1\r\nLinkPopularity=link:\r\n"
                               "beginMatches=of about\r\nendMatches=linking\r\nEngineKey=alpha.example\r\n"
                               "[beta]\r\nEngineURL=http://beta.example/post\r\nSubmitMethod=POST\r\n"
                               "PostString=query=[KEYWORD] please\r\nLinkPopularity=linkdomain:\r\n"
                               "[GAMMA]\r\nEngineURL=  http://gamma.example/?  \r\n";

// The domain list: key 3 is empty, key 5 lies beyond "Last".
const QByteArray kDomainList = "[Domain]\r\nLast=4.4\r\n1=www.bakery.example\r\n2=shop.example\r\n3=\r\n"
                               "4=new.example\r\n5=beyond.example\r\n";

class LinkPopularityFileTest : public orvel::test::OrvelTest {
protected:
    void TearDown() override {
        CloseLogs();
        OrvelTest::TearDown();
    }
    RankingEngineCollection engines() {
        return LoadLinkPopularityEngines(writeFile("windows/ovreng4.dat", kEngineFile));
    }
    // The engines passed in decide the names and the order of each record's count fields, so the
    // tests hand over the result of engines() even where only the domains matter.
    LinkPopularityCollection domains(const RankingEngineCollection& e, const QByteArray& list = kDomainList) {
        return LoadDomains(e, writeFile("windows/vlsysdmf.dmc", list));
    }
    static QString errorLog() { return QString::fromLatin1(readFile(ErrorLogPath())); }
    // Flattens the count fields to "Name=Value" in collection order, so one comparison covers
    // names, values and order. It dereferences the optional collection and must not be given a
    // record without one.
    static QStringList counts(const clsLinkPopularity& record) {
        QStringList out;
        for (const clsField& field : *record.LinkPopularity)
            out << field.Name + u'=' + field.Value;
        return out;
    }
};

} // namespace

TEST_F(LinkPopularityFileTest, EnginesComeFromTheLinkPopularityListUpToTheFirstGap) {
    const RankingEngineCollection e = engines();
    // Keys 1 to 3 are there and key 4 is not, so reading ends before the entry at key 5.
    ASSERT_EQ(e.count(), 3);
    EXPECT_EQ(e.item(1)->EngineName, "Alpha Links (beta)");
    EXPECT_EQ(e.item(1)->URL, "http://alpha.example/find?");
    EXPECT_EQ(e.item(1)->QueryKeyword1, "q=");
    EXPECT_EQ(e.item(1)->QueryKeyword2, "&n=1");
    EXPECT_EQ(e.item(1)->LinkPopularity, "link:");
    EXPECT_EQ(e.item(1)->beginMatches, "of about");
    EXPECT_EQ(e.item(1)->endMatches, "linking");
    EXPECT_EQ(e.item(1)->EngineKey, "alpha.example");
    // Listed as " Beta " over a section called [beta]: the blanks are dropped and the section is
    // found whatever its case, as the values below show.
    EXPECT_EQ(e.item(2)->EngineName, "Beta");
    EXPECT_EQ(e.item(2)->PostData, "query=[KEYWORD] please");
    EXPECT_EQ(e.item(2)->SubmitMethod, "POST");
    // The spelling comes from the list entry, not from the section header [GAMMA].
    EXPECT_EQ(e.item(3)->EngineName, "gamma");
    EXPECT_EQ(e.item(3)->URL, "http://gamma.example/?");
    EXPECT_EQ(errorLog(), "");
}

TEST_F(LinkPopularityFileTest, AMissingFileOrATwiceListedEngineIsLogged) {
    // No file gives an empty collection and the first log line expected below, which has neither
    // an engine name nor an error text.
    EXPECT_TRUE(LoadLinkPopularityEngines(tempPath("windows/none.dat")).isEmpty());
    const RankingEngineCollection twice = LoadLinkPopularityEngines(
        writeFile("windows/twice.dat", "[LinkPopularity]\r\n1=Alpha\r\n2=Beta\r\n3=ALPHA\r\n4=Gamma\r\n"));
    // Engine names are compared without case, so "ALPHA" at key 3 collides with "Alpha" at key 1.
    // Reading stops there: Alpha and Beta remain, Gamma is not reached.
    EXPECT_EQ(twice.count(), 2) << "the engines read before the failure stay";
    // Only the start is compared; the second line names the engine at which reading failed, and
    // the error text after it is left open.
    EXPECT_TRUE(errorLog().startsWith("frmLinkPopularity_LoadEngineData:  - \r\n"
                                      "frmLinkPopularity_LoadEngineData: ALPHA - "))
        << errorLog().toStdString();
}

// A new domain is unselected, online and has one empty count per engine, in engine order.
TEST_F(LinkPopularityFileTest, DomainsFollowTheListWithAnEmptyCountPerEngine) {
    const LinkPopularityCollection d = domains(engines());
    // Last=4.4 counts as 4, so keys 1 to 4 are read. Key 3 is empty and is skipped without ending
    // the list, unlike a gap in the engine list; key 5 is past the end. That leaves keys 1, 2 and
    // 4.
    ASSERT_EQ(d.count(), 3);
    EXPECT_EQ(d.item(1)->Domain, "www.bakery.example");
    EXPECT_EQ(d.item(2)->Domain, "shop.example");
    EXPECT_EQ(d.item(3)->Domain, "new.example");
    EXPECT_TRUE(d.contains("SHOP.EXAMPLE"));
    EXPECT_EQ(d.item(1)->Selected, 0);
    EXPECT_EQ(d.item(1)->Online, -1);
    EXPECT_EQ(counts(*d.item(1)), QStringList({"Alpha Links (beta)=", "Beta=", "gamma="}));

    // The list length comes from Last alone: without it, even the entry at key 1 is not read.
    EXPECT_TRUE(domains(engines(), "[Domain]\r\n1=a.example\r\n").isEmpty()) << "no Last";
    const LinkPopularityCollection twice =
        domains(engines(), "[Domain]\r\nLast=3\r\n1=a.example\r\n2=A.Example\r\n3=b.example\r\n");
    // "A.Example" repeats "a.example" in another case, which ends the reading: the first domain
    // stays and b.example is not added.
    EXPECT_EQ(twice.count(), 1);
    EXPECT_TRUE(errorLog().startsWith("frmLinkPopularity_LoadDomains error: ")) << errorLog().toStdString();
}

// Entries longer than a value reads back are taken whole: two alike in their first 559 characters are two.
TEST_F(LinkPopularityFileTest, LongDomainEntriesAreTakenWhole) {
    const QByteArray start = "a.example/" + QByteArray(600, 'x');
    // The start is 10 + 600 = 610 characters, so the two entries differ only in character 611. Cut
    // to 559 they would be duplicates, and the reading would end with one domain.
    const LinkPopularityCollection d =
        domains(engines(), "[Domain]\r\nLast=3\r\n1=" + start + "1\r\n2=" + start + "2\r\n3=b.example\r\n");
    ASSERT_EQ(d.count(), 3);
    EXPECT_EQ(d.item(1)->Domain, QString::fromLatin1(start + "1"));
    EXPECT_EQ(d.item(2)->Domain, QString::fromLatin1(start + "2"));
    EXPECT_EQ(d.item(3)->Domain, "b.example");
}

// The file keeps the state of the last window: keys in any case, blanks around keys and values, comments,
// a stale domain, an engine no longer loaded, a non-numeric Online and a count with grouping and "=".
TEST_F(LinkPopularityFileTest, LoadTakesWhatTheFileKeepsForLoadedDomainsAndEngines) {
    LinkPopularityCollection d = domains(engines());
    // A Domain line chooses the record that the lines after it belong to. The leading gamma=99
    // comes before any Domain line, and the lines under stale.example follow a domain that is not
    // loaded, so none of them may reach a record. The last block ends its lines with a bare LF to
    // show that both line ends are read.
    const QString path = writeFile("vl/LinkPopularity.dat", "gamma=99\r\n"
                                                            "# a comment=1\r\n"
                                                            "DOMAIN = WWW.Bakery.example\r\n"
                                                            "SELECTED=1\r\n"
                                                            "online=abc\r\n"
                                                            "  alpha links (BETA) =  1,234 \r\n"
                                                            "beta=\r\n"
                                                            "Gone Engine=5\r\n"
                                                            "a line without equals\r\n"
                                                            "\r\n"
                                                            "Domain=stale.example\r\n"
                                                            "selected=-1\r\n"
                                                            "gamma=7\r\n"
                                                            "Domain=shop.example\n"
                                                            "Selected=-1\n"
                                                            "Online=0\n"
                                                            "Selected=99999\n"
                                                            "gamma=a=b\n");
    LoadLinkPopularity(d, path);
    const clsLinkPopularity& bakery = *d.item(1);
    EXPECT_EQ(bakery.Selected, 1);
    EXPECT_EQ(bakery.Online, 0) << "a non-numeric Online reads as offline";
    // The count stays text, so "1,234" keeps its grouping. The empty gamma shows that neither the
    // 99 before the first domain nor the 7 of the stale one ended up here.
    EXPECT_EQ(counts(bakery), QStringList({"Alpha Links (beta)=1,234", "Beta=", "gamma="}));
    const clsLinkPopularity& shop = *d.item(2);
    // The two bad values differ: text that is no number turns Online to 0, while 99999 is ignored
    // and leaves the -1 read earlier in the same block.
    EXPECT_EQ(shop.Selected, -1) << "a value beyond 16 bits is passed over";
    EXPECT_EQ(shop.Online, 0);
    // Only the first "=" divides key from value, so "gamma=a=b" gives "a=b".
    EXPECT_EQ(counts(shop), QStringList({"Alpha Links (beta)=", "Beta=", "gamma=a=b"}));
    const clsLinkPopularity& fresh = *d.item(3);
    // new.example has no block in the file and keeps the values it was made with.
    EXPECT_EQ(fresh.Selected, 0);
    EXPECT_EQ(fresh.Online, -1);

    // The save drops the stale domain and the engine that left, and writes the new domain with its
    // defaults; the selection is written back as it was read.
    ASSERT_TRUE(SaveLinkPopularity(d, path));
    EXPECT_EQ(readFile(path), "Domain=www.bakery.example\r\nselected=1\r\nOnline=0\r\n"
                              "Alpha Links (beta)=1,234\r\nBeta=\r\ngamma=\r\n\r\n"
                              "Domain=shop.example\r\nselected=-1\r\nOnline=0\r\n"
                              "Alpha Links (beta)=\r\nBeta=\r\ngamma=a=b\r\n\r\n"
                              "Domain=new.example\r\nselected=0\r\nOnline=-1\r\n"
                              "Alpha Links (beta)=\r\nBeta=\r\ngamma=\r\n\r\n");
    EXPECT_EQ(errorLog(), "");
}

TEST_F(LinkPopularityFileTest, AnEmptyListSavesAnEmptyFileAndAFailedSaveKeepsTheOldOne) {
    // The file starts with content so that the empty result proves it was overwritten, not merely
    // left alone.
    const QString path = writeFile("vl/LinkPopularity.dat", "Domain=a.example\r\n");
    ASSERT_TRUE(SaveLinkPopularity(LinkPopularityCollection(), path));
    EXPECT_EQ(readFile(path), "");

    LinkPopularityCollection d = domains(engines());
    // The folder does not exist, so the file cannot be written; the failure comes back as false
    // and is logged, not thrown.
    EXPECT_FALSE(SaveLinkPopularity(d, tempPath("no/such/folder/LinkPopularity.dat")));
    EXPECT_TRUE(errorLog().startsWith("frmLinkPopularity_SaveLinkPopularity error: ")) << errorLog().toStdString();
}

// A file past the cap is not one the window wrote: it is passed over, and the records keep their defaults.
TEST_F(LinkPopularityFileTest, AnOversizedFileIsPassedOver) {
    LinkPopularityCollection d = domains(engines());
    const QString path = writeFile("vl/LinkPopularity.dat", "Domain=shop.example\r\nSelected=-1\r\n");
    QFile file(path);
    // Growing the file by its size leaves the valid block at its start in place. Selected would
    // therefore become -1 if any of it were read, and the 0 below shows that the size alone rules
    // the file out.
    ASSERT_TRUE(file.resize(kMaxLinkPopularityFileBytes + 1));
    LoadLinkPopularity(d, path);
    EXPECT_EQ(d.item(2)->Selected, 0);
}

TEST_F(LinkPopularityFileTest, UpdateSetsOnlyAFieldTheRecordHolds) {
    LinkPopularityCollection d = domains(engines());
    clsLinkPopularity& record = *d.item(1);
    record.UpdateLinkPopularity("GAMMA", "12");
    record.UpdateLinkPopularity("Unknown", "5");
    // The field is found without regard to case and takes over the caller's spelling, "GAMMA".
    // "Unknown" matches no field and adds none, so there are still three.
    EXPECT_EQ(counts(record), QStringList({"Alpha Links (beta)=", "Beta=", "GAMMA=12"}));
    clsLinkPopularity bare;
    bare.UpdateLinkPopularity("gamma", "1"); // no collection: nothing, no failure
    EXPECT_FALSE(bare.LinkPopularity.has_value());
}
