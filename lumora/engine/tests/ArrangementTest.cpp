/*
 * Checks how mailbox icons are sorted, split into groups and placed in columns, and how the scroll
 * state follows from the result. Small hand-made mailboxes go through Mailbox_LayoutIcons or
 * Mailbox_ArrangeIcons, which write slot, column, row, pixel place and group labels back into the
 * mailbox; helpers turn these into short strings to compare. The pixel numbers share one rule: an
 * icon's x is 37 plus 85 per column plus 10 per group before its own. The last test instead
 * generates large mailboxes from fixed seeds and compares each layout with a plain reference sort
 * kept here.
 */
#include "EngineTest.h"

#include "lumora/engine/Arrangement.h"
#include "lumora/engine/DateTimes.h"
#include "lumora/engine/Mailbox.h"
#include "lumora/engine/Strings.h"
#include "tests/support/TextSamples.h"

#include <cstring>
#include <iterator>

using namespace lumora;

namespace {

// Wednesday 12 March 2025, 15:00.
std::int64_t at(int day, int hour) {
    // Days count against the fixture's fixed clock, at(12, 15): day 12 is labelled Today, day 11
    // Yesterday and day 10 Monday. Changing the year or month here would move the clock along with
    // the icons but change the weekday names expected.
    SystemTime st;
    st.year = 2025;
    st.month = 3;
    st.day = day;
    st.hour = hour;
    return Dates_FromSystemTime(st);
}

// A client height that gives `rows` rows per column.
int heightFor(int rows) {
    // For example, 4 rows give (68 + 256) * 2 = 648, and Mailbox_ArrangeIcons is expected to
    // return 4 for that height.
    return (68 + 64 * rows) * 2;
}

// Filled by position in the tests, so the field order matters. The defaults give a live, read icon
// (state 101) with an address. The texts are borrowed pointers that must stay valid until
// mailboxOf has copied them into an icon.
struct IconSpec {
    const char* subject = "";
    std::int64_t time = 0;
    int state = 101;
    int junk = 0;
    const char* address = "a@example.org";
    int deleted = 0;
};

// Ids run from 1 in the order of the specs, so an id in an expected placement tells which spec it
// came from. The subject also serves as the name, which lets one spec feed both sorts.
Mailbox mailboxOf(std::initializer_list<IconSpec> specs) {
    Mailbox m;
    int id = 1;
    for (const IconSpec& s : specs) {
        MailboxIcon icon;
        icon.id = id++;
        // With received at 1 the sort time is date; otherwise it would be createdTime, which is
        // not set here.
        icon.received = 1;
        icon.date = s.time;
        icon.state = s.state;
        icon.junkScore = s.junk;
        icon.deleted = s.deleted;
        icon.setSubject(s.subject);
        icon.setName(s.subject);
        icon.setAddress(s.address);
        m.icons.push_back(icon);
    }
    return m;
}

// "id@column,row" in slot order.
QStringList placement(const Mailbox& m) {
    // Sized for every icon because a slot is used directly as an index. The live icons must hold
    // the slots 0 to n-1 without gaps: the final resize cuts the tail, so a gap would leave an
    // empty string in the result and lose a later entry.
    QStringList out(m.count());
    int placed = 0;
    for (const MailboxIcon& i : m.icons)
        if (!i.deleted) {
            out[i.slot] = QString("%1@%2,%3").arg(i.id).arg(i.column).arg(i.row);
            ++placed;
        }
    out.resize(placed);
    return out;
}

// Each label becomes "text left-right" with its pixel edges, in the order of the groups on screen.
QStringList labels(const Mailbox& m) {
    QStringList out;
    for (const MailboxLabel& l : m.labels)
        out << QString("%1 %2-%3").arg(l.text).arg(l.left).arg(l.right);
    return out;
}

} // namespace

// Holds the clock at Wednesday 15:00 for each test, since labels such as Today and Yesterday
// depend on the current day.
class ArrangementTest : public EngineStoreTest {
protected:
    void SetUp() override {
        EngineStoreTest::SetUp();
        Dates_SetFixedClock(at(12, 15), 0);
    }
    void TearDown() override {
        // Both overrides are lifted before the base class tears down, so the fixed time does not
        // carry over into tests that follow.
        Dates_SetFixedClock(std::nullopt, std::nullopt);
        EngineStoreTest::TearDown();
    }
};

TEST_F(ArrangementTest, ByDateTodayFillsTheFirstColumnAndYesterdayStartsTheNextGroup) {
    Mailbox m =
        mailboxOf({{"y1", at(11, 9)}, {"t1", at(12, 8)}, {"t3", at(12, 14)}, {"y2", at(11, 20)}, {"t2", at(12, 10)}});
    IconScroll scroll;
    EXPECT_EQ(Mailbox_ArrangeIcons(&scroll, m, 800, heightFor(4), kSortByDate, 0), 4);
    // Direction 0 puts the newest first. Today's three icons leave the fourth row of column 0
    // free, yet yesterday's first icon opens column 1: a new group does not share a column.
    EXPECT_EQ(placement(m), (QStringList{"3@0,0", "5@0,1", "2@0,2", "4@1,0", "1@1,1"}));
    EXPECT_EQ(labels(m), (QStringList{"Today 2-95", "Yesterday 97-190"}));
    // Icon 4 is in column 1 and group 1: 37 + 85 + 10 = 132. Rows start at y 38 and are 64 apart.
    EXPECT_EQ(m.icons[3].x, 132);
    EXPECT_EQ(m.icons[3].y, 38);
    EXPECT_EQ(m.icons[0].y, 38 + 64);
    EXPECT_EQ(m.icons[0].drawX, 132);
    EXPECT_EQ(scroll.enabled, 0);

    // Newest on right: oldest first, and yesterday's group first.
    Mailbox_ArrangeIcons(&scroll, m, 800, heightFor(4), kSortByDate, 1);
    EXPECT_EQ(placement(m), (QStringList{"1@0,0", "4@0,1", "2@1,0", "5@1,1", "3@1,2"}));
    EXPECT_EQ(labels(m), (QStringList{"Yesterday 2-95", "Today 97-190"}));
}

TEST_F(ArrangementTest, AGroupOfSeveralColumnsWidensItsLabelAndFlyingIconsKeepTheirDrawnPlace) {
    Mailbox m = mailboxOf({{"a", at(12, 1)}, {"b", at(12, 2)}, {"c", at(12, 3)}, {"d", at(10, 3)}});
    // A nonzero dismissTarget marks the icon as flying. The layout still gives it a new x, here 37
    // + 85 = 122, but must leave drawX alone or the icon would jump in mid-flight.
    m.icons[0].dismissTarget = 4;
    m.icons[0].drawX = 500;
    int width = 0;
    Mailbox_LayoutIcons(m, 2, width, kSortByDate, 0);
    EXPECT_EQ(placement(m), (QStringList{"3@0,0", "2@0,1", "1@1,0", "4@2,0"}));
    // A label spans all columns of its group: two columns make 2 + 85 * 2 + 8 = 180. The next
    // starts 2 pixels later, at 182.
    EXPECT_EQ(labels(m), (QStringList{"Today 2-180", "Monday 182-275"}));
    // The width reported is the x of the last column, not its right edge.
    EXPECT_EQ(width, 37 + 85 * 2 + 10);
    EXPECT_EQ(m.icons[0].x, 122);
    EXPECT_EQ(m.icons[0].drawX, 500);
}

TEST_F(ArrangementTest, SubjectKeysDropOnePrefixAndItsBlanks) {
    // The prefix matches in any case, but goes only if at least two characters follow its colon:
    // "Re:x" stays whole while "Re:xy" becomes "xy". A leading blank hides the prefix, and a
    // second prefix stays in the key.
    const struct {
        const char* subject;
        const char* key;
    } cases[] = {
        {"Re: Plans", "Plans"}, {"RE:   Plans", "Plans"}, {"fwd: Plans", "Plans"}, {"FW: Plans", "Plans"},
        {"Fwd:x", "Fwd:x"},     {"Fwd:xy", "xy"},         {"Re:x", "Re:x"},        {"Re:xy", "xy"},
        {"Re: Re: x", "Re: x"}, {" Re: x", " Re: x"},     {"Plans", "Plans"},      {"", ""},
        {"Fwd: ", "Fwd: "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Mailbox_SubjectSortKey(c.subject), c.key) << c.subject;
}

TEST_F(ArrangementTest, TextKeysRunFromAToZWithTiesByTheDirection) {
    Mailbox m = mailboxOf(
        {{"re: beta", at(12, 1)}, {"Alpha", at(12, 2)}, {"Beta", at(12, 3)}, {"(none)", at(12, 4)}, {"", at(12, 5)}});
    int width = 0;
    Mailbox_LayoutIcons(m, 10, width, kSortBySubject, 0);
    // The keys "beta" and "Beta" are equal when folded, so icons 1 and 3 share a group. The
    // direction does not turn the alphabet round; it only decides which of the two comes first,
    // the newer with 0 and the older with 1.
    EXPECT_EQ(placement(m), (QStringList{"5@0,0", "4@1,0", "2@2,0", "3@3,0", "1@3,1"}));
    EXPECT_EQ(labels(m), (QStringList{"(no subject) 2-95", "(none) 97-190", "Alpha 192-285", "Beta 287-380"}));
    Mailbox_LayoutIcons(m, 10, width, kSortBySubject, 1);
    EXPECT_EQ(placement(m), (QStringList{"5@0,0", "4@1,0", "2@2,0", "1@3,0", "3@3,1"}));
    // The label takes the first icon's key as it is spelt.
    EXPECT_EQ(m.labels[3].text, "beta");
}

// A group label holds the first 14 characters of its text key; a longer key shows it was cut.
TEST_F(ArrangementTest, ATextKeyCutForItsLabelEndsInDots) {
    const struct {
        int sortCode;
        const char* key; // subject and name alike; the address is built from it
        const char* label;
    } cases[] = {
        {kSortBySubject, "Exactly 14 chr", "Exactly 14 chr"},
        {kSortBySubject, "Re: A folded subject that goes on", "A folded subje..."},
        {kSortByName, "Bartholomew Fitzwilliam", "Bartholomew Fi..."},
        {kSortByAddress, "sh", "sh@x.example"},
        {kSortByAddress, "a.much.longer.name", "a.much.longer...."},
        {kSortByDomain, "d", "@x.example"},
    };
    for (const auto& c : cases) {
        // Must be a named local: the spec takes only a pointer into these bytes, which have to
        // last until mailboxOf returns.
        const QByteArray address = QByteArray(c.key) + "@x.example";
        Mailbox m = mailboxOf({{c.key, at(12, 1), 101, 0, address.constData()}});
        int width = 0;
        Mailbox_LayoutIcons(m, 10, width, c.sortCode, 0);
        ASSERT_EQ(m.labels.size(), 1u) << c.key;
        EXPECT_EQ(m.labels[0].text, c.label) << c.key;
    }
}

TEST_F(ArrangementTest, NumberKeysLabelStatusJunkAndDomain) {
    Mailbox m = mailboxOf({{"1", at(12, 1), 100, 80, "x@b.org"},
                           {"2", at(12, 2), 204, 20, "y@a.org"},
                           {"3", at(12, 3), 201, 80, "z@a.org"},
                           {"4", at(12, 4), 102, 20, "plain"},
                           {"5", at(12, 5), 101, 5, "w@b.org"}});
    int width = 0;
    Mailbox_LayoutIcons(m, 10, width, kSortByStatus, 0);
    // States 100, 201 and 204 all fall under Unread, because only 101 to 105 have a status of
    // their own. Within that group the newest comes first, hence 3, 2, 1.
    EXPECT_EQ(labels(m), (QStringList{"Unread 2-95", "Read 97-190", "Replied 192-285"}));
    EXPECT_EQ(placement(m), (QStringList{"3@0,0", "2@0,1", "1@0,2", "5@1,0", "4@2,0"}));
    Mailbox_LayoutIcons(m, 10, width, kSortByJunkScore, 1);
    // Scores rise from left to right with direction 1 too; as with text keys, the direction
    // settles only ties.
    EXPECT_EQ(labels(m), (QStringList{"5% 2-95", "20% 97-190", "80% 192-285"}));
    Mailbox_LayoutIcons(m, 10, width, kSortByDomain, 0);
    // The key starts at the @ sign. An address without one, "plain", is its own key and sorts
    // after the @ entries.
    EXPECT_EQ(labels(m), (QStringList{"@a.org 2-95", "@b.org 97-190", "plain 192-285"}));
    Mailbox_LayoutIcons(m, 10, width, kSortByPicture, 0);
    EXPECT_EQ(labels(m).size(), 1);
    EXPECT_EQ(m.labels[0].text, Util_GetIconName(0));
}

TEST_F(ArrangementTest, ALowWindowPutsEveryIconInAColumnOfItsOwn) {
    // Heights too low for one row give 0 or even a negative count, so the layout must not rely on
    // a positive number of rows.
    EXPECT_EQ(Mailbox_RowsPerColumn(100), 0);
    EXPECT_LT(Mailbox_RowsPerColumn(0), 0);
    Mailbox m = mailboxOf({{"a", at(12, 1)}, {"b", at(12, 2)}, {"c", at(12, 3)}});
    // A null scroll pointer is allowed, for callers that want just the layout.
    Mailbox_ArrangeIcons(nullptr, m, 800, 100, kSortByDate, 0);
    EXPECT_EQ(placement(m), (QStringList{"3@0,0", "2@1,0", "1@2,0"}));
    // The three columns are still one group, so one label covers them: 2 + 85 * 3 + 8 = 265.
    EXPECT_EQ(labels(m), (QStringList{"Today 2-265"}));
}

TEST_F(ArrangementTest, DeletedIconsTakeNoPlaceAndAnEmptyFieldDisablesScrolling) {
    Mailbox m = mailboxOf({{"a", at(12, 1), 101, 0, "", 1}, {"b", at(12, 2), 101, 0, "", 1}});
    // Starts with leftover scroll values, and the width at -1, so that the zeros expected below
    // must have been written by the calls.
    IconScroll scroll{1, 500, 200, 100, 300};
    int width = -1;
    Mailbox_LayoutIcons(m, 4, width, kSortByDate, 0);
    EXPECT_EQ(width, 0);
    EXPECT_TRUE(m.labels.empty());
    Mailbox_ArrangeIcons(&scroll, m, 800, heightFor(4), kSortByDate, 0);
    EXPECT_EQ(scroll.enabled, 0);
    EXPECT_EQ(scroll.position, 0);
}

TEST_F(ArrangementTest, AWideFieldScrollsWithinItsRange) {
    Mailbox m;
    for (int k = 0; k < 40; ++k) {
        MailboxIcon icon;
        icon.id = k + 1;
        icon.received = 1;
        // All times lie within one day, so the 40 icons form a single group and no group gap
        // enters the range.
        icon.date = at(12, 0) + k;
        m.icons.push_back(icon);
    }
    IconScroll scroll;
    // Far beyond the end, to show that the position is pulled back into the range.
    scroll.position = 5000;
    Mailbox_ArrangeIcons(&scroll, m, 400, heightFor(2), kSortByDate, 0);
    // 20 columns: the last x is 37 + 85 * 19.
    EXPECT_EQ(scroll.enabled, 1);
    // The last column's x plus 50: 37 + 1615 + 50 = 1702. The page is the width of 400 less 12, so
    // the position ends at 1702 - 388 = 1314.
    EXPECT_EQ(scroll.range, 37 + 85 * 19 + 50);
    EXPECT_EQ(scroll.page, 388);
    EXPECT_EQ(scroll.position, scroll.range - scroll.page);
    EXPECT_EQ(scroll.pageEnd, scroll.range);
}

namespace {

// The arrangement as it was first written: every key a QString, folded per icon, and a std::sort of records
// that hold them. The compact keys must give the very same order, ties included, and the same groups.
struct ArrangeRefEntry {
    // Leads back to the icon once the entries have been sorted. Of the keys below, a text sort
    // fills text and folded, a number sort fills number, and a date sort uses time alone.
    int index = 0;
    std::int64_t time = 0;
    std::int64_t number = 0;
    QString text;
    QString folded;
};

QString arrangeRefText(const MailboxIcon& icon, int code) {
    if (code == kSortBySubject)
        return Mailbox_SubjectSortKey(icon.subject());
    if (code == kSortByName)
        return icon.name();
    const QString address = icon.address();
    if (code == kSortByAddress)
        return address;
    const qsizetype at = address.indexOf(u'@');
    return at < 0 ? address : address.mid(at);
}

std::int64_t arrangeRefNumber(const MailboxIcon& icon, int code) {
    if (code == kSortByPicture)
        return Mailbox_PictureNumber(icon);
    // The result also serves as the index into the list of status labels in arrangeRefPlacement,
    // so both must keep the same order.
    if (code == kSortByStatus)
        return icon.state == 101                        ? 1
               : icon.state == 102 || icon.state == 103 ? 2
               : icon.state == 104 || icon.state == 105 ? 3
                                                        : 0;
    return icon.junkScore;
}

// Per slot: "id/group label", the group counted from 0, the label only on a group's first icon.
QStringList arrangeRefPlacement(const Mailbox& m, int code, int direction) {
    // A code in neither set is sorted by date.
    const bool text = code == kSortBySubject || code == kSortByName || code == kSortByAddress || code == kSortByDomain;
    const bool number = code == kSortByPicture || code == kSortByStatus || code == kSortByJunkScore;
    std::vector<ArrangeRefEntry> entries(m.icons.size());
    for (int i = 0; i < m.count(); ++i) {
        const MailboxIcon& icon = m.icons[std::size_t(i)];
        ArrangeRefEntry& e = entries[std::size_t(i)];
        e.index = i;
        e.time = icon.received == 1 ? icon.date : icon.createdTime;
        // A deleted icon keeps its entry, with a time but an empty key, and is skipped only after
        // sorting. std::sort is not stable, so leaving such entries out, or using another sort,
        // could change the order of icons whose key and time are both equal.
        if (icon.deleted)
            continue;
        if (text) {
            e.text = arrangeRefText(icon, code);
            e.folded = e.text.toCaseFolded();
        } else if (number) {
            e.number = arrangeRefNumber(icon, code);
        }
    }
    // The sorts below run backwards and the result is read from the end. With direction 0 times
    // therefore rise in the vector, and the newest icon comes out first.
    const auto byTime = [&](const ArrangeRefEntry& a, const ArrangeRefEntry& b) {
        return direction == 0 ? a.time < b.time : a.time > b.time;
    };
    if (text)
        std::sort(entries.begin(), entries.end(), [&](const ArrangeRefEntry& a, const ArrangeRefEntry& b) {
            // Keys are compared folded, while labels use the text as spelt. Larger keys go to the
            // front, so the backward walk meets them from A to Z.
            const int c = a.folded.compare(b.folded);
            return c != 0 ? c > 0 : byTime(a, b);
        });
    else if (number)
        std::sort(entries.begin(), entries.end(), [&](const ArrangeRefEntry& a, const ArrangeRefEntry& b) {
            return a.number != b.number ? a.number > b.number : byTime(a, b);
        });
    else
        std::sort(entries.begin(), entries.end(), byTime);
    QStringList out;
    const ArrangeRefEntry* previous = nullptr;
    int group = -1;
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        if (m.icons[std::size_t(it->index)].deleted)
            continue;
        // The first live icon always opens a group. After that the walk meets keys in rising
        // order, so a greater key is a new one. For dates the days rise with direction 1 and fall
        // with direction 0, so the comparison turns with it.
        bool opens = !previous;
        if (previous && text)
            opens = it->folded.compare(previous->folded) > 0;
        else if (previous && number)
            opens = it->number > previous->number;
        else if (previous) {
            const std::int32_t day = Dates_ToDays(it->time), before = Dates_ToDays(previous->time);
            opens = direction == 1 ? day > before : day < before;
        }
        QString label;
        if (opens) {
            ++group;
            // A key of 14 characters stays whole; one of 15 becomes its first 14 plus three dots.
            const auto cut = [](const QString& key) { return key.size() > 14 ? key.left(14) + "..." : key; };
            if (code == kSortBySubject)
                label = it->text.isEmpty() ? QStringLiteral("(no subject)") : cut(it->text);
            else if (text)
                label = cut(it->text);
            else if (code == kSortByJunkScore)
                label = QString::number(it->number) + u'%';
            else if (code == kSortByPicture)
                label = Util_GetIconName(int(it->number));
            else if (number)
                label = QStringList{"Unread", "Read", "Replied", "Forwarded"}[int(it->number)];
            else
                label = Dates_FormatListDate(it->time, 0);
        }
        out << QString("%1/%2 %3").arg(m.icons[std::size_t(it->index)].id).arg(group).arg(label);
        // Set only for live icons, so a deleted one between two others neither opens nor splits a
        // group.
        previous = &*it;
    }
    return out;
}

// The same from the arrangement made: the group of an icon is told by the 10 pixels each group adds.
QStringList arrangeActualPlacement(const Mailbox& m) {
    // One empty string for each live icon, so that a slot can be used as an index below.
    QStringList out;
    for (const MailboxIcon& icon : m.icons)
        if (!icon.deleted)
            out << QString();
    for (const MailboxIcon& icon : m.icons) {
        if (icon.deleted)
            continue;
        // An x of 132 in column 1 gives (132 - 37 - 85) / 10 = group 1. The blank after the group
        // matches the reference's format for an icon that has no label.
        const int group = (icon.x - 37 - 85 * icon.column) / 10;
        out[icon.slot] = QString("%1/%2 ").arg(icon.id).arg(group);
    }
    // Each group's label goes with its first icon.
    QString previousGroup;
    // Reads the group back from the text: "12/3 " yields "3". previousGroup starts empty, so the
    // first line always gets a label. The group number is also the index into m.labels, which must
    // hold the groups in the same order.
    for (QString& line : out) {
        const QString group = line.section(u'/', 1).section(u' ', 0, 0);
        if (group != previousGroup)
            line += m.labels[std::size_t(group.toInt())].text;
        previousGroup = group;
    }
    return out;
}

// Icons whose keys cover every 8-bit character alone and in words, case pairs, the prefixes a subject key
// drops, empty texts, equal keys at equal and at different times, deleted icons and unsent (created) times.
Mailbox arrangeVariedMailbox(std::uint32_t seed, bool arrivalOrder, bool withUtf8 = false) {
    // Some literals are split after a hex escape because the escape takes every hex digit that
    // follows: "\x8A" joined to "al" would read the a as part of the number.
    const char* const words[] = {"Re: Plans",
                                 "RE:  plans",
                                 "Fwd: Plans",
                                 "fw:plans",
                                 "Re:ab",
                                 "",
                                 "Plans",
                                 "plans",
                                 "\xC4rger",
                                 "\xE4rger",
                                 "\x8A"
                                 "al",
                                 "\x9A"
                                 "al",
                                 "\x8C"
                                 "uvre",
                                 "\x9C"
                                 "uvre",
                                 "stra\xDF"
                                 "e",
                                 "STRASSE",
                                 "\xB5",
                                 "\xCC",
                                 "\x9F",
                                 "\xFF",
                                 "\x81\x8D",
                                 "x@Example.ORG",
                                 "y@example.org",
                                 "nobody",
                                 "@",
                                 "Z"};
    Mailbox m;
    std::uint32_t state = seed;
    const auto next = [&](std::uint32_t bound) {
        // A small generator of its own, so a seed gives the same mailbox on every run. The
        // unsigned product wraps by design, and the low 8 bits are dropped because they repeat
        // after few steps. Each call moves the shared state, so adding or reordering calls changes
        // all that follows.
        state = state * 1103515245u + 12345u;
        return (state >> 8) % bound;
    };
    const auto bytes = [](const char* text) { return QByteArray(text); };
    int id = 1;
    const auto add = [&](const QByteArray& text, std::int64_t time) {
        MailboxIcon icon;
        icon.id = id++;
        // About one icon in five is unsent; its time then goes into createdTime instead of date.
        icon.received = next(5) ? 1 : 0;
        (icon.received == 1 ? icon.date : icon.createdTime) = time;
        // Gives 100 to 106, so every status occurs, along with values at both ends that count as
        // Unread.
        icon.state = 100 + int(next(7));
        icon.junkScore = int(next(4)) * 25;
        icon.pictureColumn = int(next(3));
        icon.pictureRow = int(next(8));
        icon.deleted = next(11) == 0;
        // Copies raw bytes into the field rather than going through a setter as mailboxOf does, so
        // 8-bit values arrive unchanged. At most size - 1 bytes are written, which leaves the last
        // byte as the new icon had it.
        const auto put = [&](auto& field, const QByteArray& value) {
            std::memcpy(field.data(), value.constData(),
                        std::size_t(std::min<qsizetype>(value.size(), qsizetype(field.size()) - 1)));
        };
        put(icon.subjectBytes, text);
        put(icon.nameBytes, text);
        put(icon.addressBytes, next(2) ? text : QByteArray("someone@") + text);
        m.icons.push_back(icon);
    };
    // In arrival order a step is one tick, or one tick more than half a day or a whole day, so
    // times strictly rise. Otherwise it is between minus two and plus two thirds of a day, and a
    // step of zero repeats the time.
    std::int64_t time = at(1, 0);
    const auto nextTime = [&] {
        // In arrival order every time differs; otherwise times repeat and go back.
        time += arrivalOrder ? 1 + std::int64_t(next(3)) * kTicksPerDay / 2
                             : (std::int64_t(next(5)) - 2) * kTicksPerDay / 3;
        return time;
    };
    // Starts at 1 because a zero byte would end the text. These 255 icons plus the 400 below make
    // 655.
    for (int b = 1; b < 256; ++b)
        add(QByteArray(1, char(b)), nextTime());
    // Texts in every script, as stored now (UTF-8), beside those of an earlier run: the sort takes wide keys.
    QList<QByteArray> utf8;
    if (withUtf8)
        for (const orvel::test::TextSample& sample : orvel::test::textSamples())
            utf8 << sample.text.toUtf8() << sample.text.toUpper().toUtf8() << sample.text.left(3).toUtf8();
    for (int k = 0; k < 400; ++k) {
        // Without UTF-8 samples the && stops before next(2), so no number is drawn for that
        // choice.
        QByteArray text =
            !utf8.isEmpty() && next(2) ? utf8[next(std::uint32_t(utf8.size()))] : bytes(words[next(std::size(words))]);
        // One text in three gets a random byte at its end, which can also leave a UTF-8 text
        // malformed.
        if (next(3) == 0)
            text += QByteArray(1, char(1 + next(255)));
        add(text, nextTime());
    }
    return m;
}

} // namespace

TEST_F(ArrangementTest, EverySortGivesTheOrderTiesAndGroupsOfTheTextKeysItWasFirstWrittenWith) {
    const int codes[] = {kSortByDate,    kSortBySubject, kSortByName,      kSortByPicture,
                         kSortByAddress, kSortByStatus,  kSortByJunkScore, kSortByDomain};
    const struct {
        std::uint32_t seed;
        bool arrivalOrder;
        bool reversed;
        bool oneOutOfOrder;
        bool withUtf8 = false;
    } folders[] = {{1, false, false, false},       {2, false, false, false},   {3, true, false, false},
                   {4, true, true, false},         {5, true, false, true},     {6, true, true, true},
                   {7, false, false, false, true}, {8, true, true, true, true}};
    for (const auto& f : folders) {
        // The one mailbox is laid out 16 times, for eight codes in two directions, so places left
        // by an earlier layout must not affect the next.
        Mailbox m = arrangeVariedMailbox(f.seed, f.arrivalOrder, f.withUtf8);
        // For folders in arrival order this puts the newest icon first, the opposite run of times.
        if (f.reversed)
            std::reverse(m.icons.begin(), m.icons.end());
        if (f.oneOutOfOrder) { // found by the in-order check only at the far end of one walk
            // The three fields move together because received decides which of the two times
            // counts. Both icons are made live so that the misplaced pair shows in the result.
            std::swap(m.icons[0].received, m.icons[1].received);
            std::swap(m.icons[0].date, m.icons[1].date);
            std::swap(m.icons[0].createdTime, m.icons[1].createdTime);
            m.icons[0].deleted = m.icons[1].deleted = 0;
        }
        for (const int code : codes)
            for (const int direction : {0, 1}) {
                int width = 0;
                Mailbox_LayoutIcons(m, 7, width, code, direction);
                // Each side is joined into one string, so a mismatch anywhere in the order, groups
                // or labels fails once per sort and direction, with the seed to repeat it.
                EXPECT_EQ(arrangeActualPlacement(m).join(u'\n').toStdString(),
                          arrangeRefPlacement(m, code, direction).join(u'\n').toStdString())
                    << "seed " << f.seed << " code " << code << " direction " << direction;
            }
    }
}
