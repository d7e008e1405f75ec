/*
 * Checks that events survive the trip to disk and back: SaveEvents turns an EventCollection into
 * bytes, LoadEvent fills a fresh collection from them, and the tests compare bytes and fields.
 * Apart from the date test, the tests share one path, Event.dat in the program folder, and write
 * it before each load, through SaveEvents or as raw bytes. The state that LoadEvent returns ties
 * loading to saving: when it says the file was not read whole, a SaveEvents given that state must
 * fail and leave the bytes alone. The current day is passed in as an argument, so no expected
 * value depends on when the tests run.
 */
#include "vl/projects/EventFile.h"

#include "tests/support/OrvelTest.h"
#include "tests/support/TextSamples.h"
#include "vl/foundation/modGlobals.h"
#include "vl/foundation/modLog.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>

namespace scheduler::test {
namespace {

class EventFileTest : public orvel::test::OrvelTest {
protected:
    void TearDown() override {
        vl::CloseLogs();
        OrvelTest::TearDown();
    }
    // A missing file and an empty one both come back as no bytes, so a comparison with expected
    // content fails plainly instead of reading a path that is not there.
    static QByteArray fileOf(const char* name) {
        const QString path = vl::ProgramFolder() + QString::fromLatin1(name);
        return QFileInfo::exists(path) ? readFile(path) : QByteArray();
    }
    // WriteOnly truncates, so a short case keeps nothing of a longer one written before it, and
    // the bytes are flushed when the QFile goes out of scope. The ASSERT returns from this helper
    // only: the calling test is marked failed but runs on.
    static void writeProgramFile(const char* name, const QByteArray& bytes) {
        QFile file(vl::ProgramFolder() + QString::fromLatin1(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
};

// Action is the same for each event built here, which is why the expected bytes and the field
// checks below name "Auto Submit". The collection's key is not set here; callers pass it to add()
// beside the event.
EventPtr event(const QString& name, const QString& frequency, QDate start, QDate last, const QStringList& urls) {
    auto e = std::make_shared<clsEvent>();
    e->Name = name;
    e->Action = QStringLiteral("Auto Submit");
    e->Frequency = frequency;
    e->StartDate = start;
    e->LastLookup = last;
    e->URL = urls;
    return e;
}

// The exact layout expected on disk: an index section numbered from 1 and closed by its count,
// then one section per event whose URL numbering starts at 1 again. An event that has never run is
// written with 01/Jan/1900, and one without URLs still gets NumURL=0.
const QByteArray kTwoEvents = "[Events]\r\n1=Ev1\r\n2=Ev2\r\nNumEvent=2\r\n"
                              "[Ev1]\r\nLastLookup=01/Jan/1900\r\nStartDate=14/Dec/2026\r\nFrequency=Weekly-Monday\r\n"
                              "Action=Auto Submit\r\nNumURL=2\r\n1=URL/Bakery/http://a.example/\r\n"
                              "2=URL/Bakery/http://b.example/\r\n"
                              "[Ev2]\r\nLastLookup=31/Jan/2026\r\nStartDate=05/Jan/2026\r\nFrequency=Monthly\r\n"
                              "Action=Auto Submit\r\nNumURL=0\r\n";

TEST_F(EventFileTest, WritesTheWholeFileAndReadsItBack) {
    EventCollection events;
    events.add(event("Ev1", "Weekly-Monday", QDate(2026, 12, 14), kNeverRun,
                     {"URL/Bakery/http://a.example/", "URL/Bakery/http://b.example/"}),
               "Ev1");
    events.add(event("Ev2", "Monthly", QDate(2026, 1, 5), QDate(2026, 1, 31), {}), "Ev2");
    ASSERT_TRUE(SaveEvents(events, EventFilePath(), {}));
    EXPECT_EQ(fileOf("Event.dat"), kTwoEvents);

    EventCollection back;
    EXPECT_TRUE(LoadEvent(back, EventFilePath(), QDate(2026, 12, 14)).readWhole);
    ASSERT_EQ(back.count(), 2);
    // Writing the loaded events out again compares everything the format holds in one step, the
    // order of events and URLs included.
    EXPECT_EQ(EventFileBytes(back), kTwoEvents);

    // Saving an empty collection over the two events must leave a valid index with a count of 0
    // and no trace of their sections.
    EventCollection none;
    ASSERT_TRUE(SaveEvents(none, EventFilePath(), {}));
    EXPECT_EQ(fileOf("Event.dat"), "[Events]\r\nNumEvent=0\r\n");
}

// Event names and addresses in every script: saved, loaded and saved again, the same bytes.
TEST_F(EventFileTest, TextInEveryScriptIsKeptWhole) {
    EventCollection events;
    // Each sample serves as event name, collection key and the middle part of a URL key, so it has
    // to survive as a section name as well as a value.
    for (const orvel::test::TextSample& s : orvel::test::textSamples())
        events.add(event(s.text, "Monthly", QDate(2026, 1, 5), kNeverRun, {"URL/" + s.text + "/http://a.example/"}),
                   s.text);
    ASSERT_TRUE(SaveEvents(events, EventFilePath(), {}));
    const QByteArray first = fileOf("Event.dat");
    EventCollection back;
    EXPECT_TRUE(LoadEvent(back, EventFilePath(), QDate(2026, 1, 5)).readWhole);
    ASSERT_EQ(back.count(), events.count());
    // Items are numbered from 1, so the loop includes count() itself. Comparing by number also
    // checks that the order was kept.
    for (int i = 1; i <= back.count(); ++i) {
        EXPECT_EQ(back.item(i)->Name, events.item(i)->Name);
        EXPECT_EQ(back.item(i)->URL, events.item(i)->URL);
    }
    ASSERT_TRUE(SaveEvents(back, EventFilePath(), {}));
    EXPECT_EQ(fileOf("Event.dat"), first);
}

// Whatever name the event file can hold comes back whole with everything its event had, URL keys longer
// than a value the reader takes included; a name it cannot hold is refused in words before it is saved.
TEST_F(EventFileTest, EveryNameNotRefusedComesBackWhole) {
    // 559 is the longest name accepted, counted in characters, while QString counts UTF-16 units.
    // An emoji takes two units: 558 letters and an emoji are 560 units but 559 characters, and
    // pass; 559 letters and an emoji are 560 characters, and are refused. The URL key is 4 + 559 +
    // 18 + 540 = 1121 characters, well past that limit.
    const QString longest(559, u'n');
    const QString longKey = "URL/" + QString(559, u'p') + "/http://a.example/" + QString(540, u'u');
    struct Case {
        QString name;
        bool refused;
    };
    // Quotes are refused only as a matching pair around the whole name, even with nothing between
    // them; a single or mismatched quote is kept. The clash with the index section is judged
    // without case.
    const Case cases[] = {
        {"Events", true},
        {"EVENTS", true},
        {QString::fromUtf8("EVENT\u017F"), true}, // the long s folds to s
        {"'Weekly'", true},
        {"\"Weekly\"", true},
        {"''", true},
        {longest + u'n', true},
        {longest + QString::fromUtf8("\U0001F600"), true},
        {"Events2", false},
        {"My Events", false},
        {"'Weekly", false},
        {"Weekly'", false},
        {"'Weekly\"", false},
        {"It's", false},
        {longest, false},
        {longest.chopped(1) + QString::fromUtf8("\U0001F600"), false}, // an emoji is one character
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.left(20).toStdString());
        EXPECT_EQ(!EventNameRefusal(c.name).isEmpty(), c.refused) << EventNameRefusal(c.name).toStdString();
        if (c.refused)
            continue;
        EventCollection events;
        // Another event goes in first, with different values in each field, so reading the wrong
        // section for the second one would show in the checks below.
        events.add(event("First", "Daily-2", QDate(2026, 1, 5), kNeverRun, {"URL/a/http://b.example/"}), "First");
        events.add(event(c.name, "Weekly-Friday", QDate(2026, 12, 14), QDate(2026, 12, 11), {longKey}), c.name);
        ASSERT_TRUE(SaveEvents(events, EventFilePath(), {}));
        EventCollection back;
        // The day passed in differs from the saved last run of 11 December, so a load that fell
        // back to today would fail the LastLookup check.
        EXPECT_TRUE(LoadEvent(back, EventFilePath(), QDate(2026, 12, 18)).readWhole);
        ASSERT_EQ(back.count(), 2);
        const EventPtr e = back.item(2);
        EXPECT_EQ(e->Name, c.name);
        EXPECT_EQ(e->Frequency, "Weekly-Friday");
        EXPECT_EQ(e->Action, "Auto Submit");
        EXPECT_EQ(e->StartDate, QDate(2026, 12, 14));
        EXPECT_EQ(e->LastLookup, QDate(2026, 12, 11));
        EXPECT_EQ(e->URL, QStringList{longKey});
        // The main program reads an event's URL keys through the same reader.
        QString problem;
        const std::optional<platform::ProfileDocument> file = OpenEventFile(EventFilePath(), &problem);
        ASSERT_TRUE(file);
        EXPECT_EQ(ReadEventUrls(*file, c.name), QStringList{longKey});
    }
}

// Oddities that are passed over do not count as damage: readWhole stays true in each case. With
// NumEvent=2 and keys 1 and 3, only keys 1 and 2 are looked up, so C is not loaded. A name or URL
// that repeats an earlier one is dropped and the first keeps its place.
TEST_F(EventFileTest, LoadsWhatTheFileSaysAndPassesOverTheRest) {
    const QDate today(2026, 12, 14);
    struct Case {
        const char* name;
        QByteArray file;
        QStringList events;
        // A section without a LastLookup line takes the day passed to LoadEvent, hence 14/Dec/2026
        // in the cases that leave it out.
        QString lastOfFirst; // the first event's last run, "dd/mmm/yyyy"
        QStringList urlsOfFirst;
    };
    const Case cases[] = {
        {"a count of 2 with names for keys 1 and 3",
         "[Events]\r\n1=A\r\n3=C\r\nNumEvent=2\r\n[A]\r\n[C]\r\n",
         {"A"},
         "14/Dec/2026",
         {}},
        {"names that differ in case",
         "[Events]\r\n1=A\r\n2=a\r\nNumEvent=2\r\n[A]\r\nNumURL=1\r\n1=x\r\n",
         {"A"},
         "14/Dec/2026",
         {"x"}},
        {"never run", "[Events]\r\n1=A\r\nNumEvent=1\r\n[A]\r\nLastLookup=01/Jan/1900\r\n", {"A"}, "01/Jan/1900", {}},
        {"a URL listed twice",
         "[Events]\r\n1=A\r\nNumEvent=1\r\n[A]\r\nNumURL=3\r\n1=u\r\n2=v\r\n3=u\r\n",
         {"A"},
         "14/Dec/2026",
         {"u", "v"}},
        {"blanks around a name", "[Events]\r\n1=  A  \r\nNumEvent=1\r\n[A]\r\n", {"A"}, "14/Dec/2026", {}},
        {"an empty file", "", {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeProgramFile("Event.dat", c.file);
        EventCollection events;
        EXPECT_TRUE(LoadEvent(events, EventFilePath(), today).readWhole);
        QStringList names;
        for (const EventPtr& e : events)
            names << e->Name;
        EXPECT_EQ(names, c.events);
        // The empty file gives no events, so there is no item 1 to ask for.
        if (!names.isEmpty()) {
            EXPECT_EQ(FormatEventDate(events.item(1)->LastLookup), c.lastOfFirst);
            EXPECT_EQ(events.item(1)->URL, c.urlsOfFirst);
        }
    }
}

// A damaged file is read as far as it goes, never crashes the load and is never saved over.
TEST_F(EventFileTest, ADamagedFileIsNeverSavedOver) {
    // A fixed pattern rather than random bytes, so a failure can be repeated. The multiplier is
    // odd, so each run of 256 bytes holds every byte value once, zero included.
    QByteArray binary(3000, '\0');
    for (int i = 0; i < binary.size(); ++i)
        binary[i] = char((i * 7919) % 256);
    const QByteArray longName(560, 'x');
    // The file starts with two sound events, so its size is the only thing wrong with it.
    QByteArray huge = kTwoEvents;
    huge += QByteArray(10 * 1024 * 1024, 'x');
    struct Case {
        const char* name;
        QByteArray file;
        const char* problem;
    };
    // Each file has one kind of damage, and the text beside it is only a part of the reported
    // problem. 40000 overflows because a signed 16-bit count ends at 32767; the 560-character name
    // is one past the limit of 559.
    const Case cases[] = {
        {"binary", binary, "holds binary data"},
        {"no index section", "1=Ev1\r\nNumEvent=1\r\n[Ev1]\r\nNumURL=0\r\n", "has no [Events] section"},
        {"an event without its section", "[Events]\r\n1=Ev1\r\n2=Ev2\r\nNumEvent=2\r\n[Ev1]\r\n",
         "has no section for the event Ev2"},
        {"a count beyond 16 bits", "[Events]\r\n1=Ev1\r\nNumEvent=40000\r\n[Ev1]\r\n", "NumEvent: Overflow"},
        {"10 MB", huge, "is larger than 4194304 bytes"},
        {"an event named after the index section",
         "[Events]\r\n1=Ev1\r\n2=events\r\nNumEvent=2\r\n[Ev1]\r\n[events]\r\nFrequency=Monthly\r\nNumURL=0\r\n",
         "holds an event named events, the name of its own [Events] section"},
        {"a name in quotes", "[Events]\r\n1='Weekly'\r\nNumEvent=1\r\n['Weekly']\r\nNumURL=0\r\n",
         "holds the event name 'Weekly' in quotation marks, which the event file cannot hold"},
        {"a name in double quotes", "[Events]\r\n1=\"Weekly\"\r\nNumEvent=1\r\n[\"Weekly\"]\r\nNumURL=0\r\n",
         "holds the event name \"Weekly\" in quotation marks, which the event file cannot hold"},
        {"a name longer than a value is read", "[Events]\r\n1=" + longName + "\r\nNumEvent=1\r\n[" + longName + "]\r\n",
         "holds an event name longer than the 559 characters the event file reads back (560 characters, beginning "
         "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\u2026)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The log is removed for each case, so the startsWith check below sees this case's entry
        // and not one left by the case before.
        QFile::remove(vl::ErrorLogPath());
        writeProgramFile("Event.dat", c.file);
        EventCollection events;
        const EventFileState state = LoadEvent(events, EventFilePath(), QDate(2026, 12, 14));
        EXPECT_FALSE(state.readWhole);
        EXPECT_TRUE(state.problem.contains(QString::fromUtf8(c.problem))) << state.problem.toStdString();
        EXPECT_TRUE(fileOf("error.log").startsWith("frmScheduler_LoadEvent error: ")) << fileOf("error.log").data();

        // The added event makes the collection differ from the file, so a save that went through
        // would change the bytes compared below.
        events.add(event("New", "Monthly", QDate(2026, 12, 14), kNeverRun, {"URL/a/b"}), "New");
        QString error;
        EXPECT_FALSE(SaveEvents(events, EventFilePath(), state, &error));
        EXPECT_TRUE(error.contains(QLatin1String("not saved over"))) << error.toStdString();
        EXPECT_EQ(fileOf("Event.dat"), c.file);
    }
}

// A day that does not exist, such as 31 February, gives no date instead of rolling over into
// March. Reading also accepts the system locale's month names, while writing is expected to give
// the English ones whatever the locale.
TEST_F(EventFileTest, DatesReadInTheFixedFormAndInTheUsersLocale) {
    EXPECT_EQ(ReadDate("01/Jan/1900"), QDate(1900, 1, 1));
    EXPECT_EQ(ReadDate("29/Feb/2028"), QDate(2028, 2, 29));
    EXPECT_EQ(ReadDate(QLocale::system().toString(QDate(2026, 3, 5), "dd/MMM/yyyy")), QDate(2026, 3, 5));
    EXPECT_EQ(ReadDate("31/Feb/2026"), std::nullopt);
    EXPECT_EQ(ReadDate("garbage"), std::nullopt);
    EXPECT_EQ(FormatEventDate(QDate(2026, 3, 5)), "05/Mar/2026");
}

} // namespace
} // namespace scheduler::test
