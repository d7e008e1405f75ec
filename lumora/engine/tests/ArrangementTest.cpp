#include "EngineTest.h"

#include "lumora/engine/Arrangement.h"
#include "lumora/engine/DateTimes.h"
#include "lumora/engine/Mailbox.h"
#include "lumora/engine/Strings.h"

using namespace lumora;

namespace {

// Wednesday 12 March 2025, 15:00.
std::int64_t at(int day, int hour) {
    SystemTime st;
    st.year = 2025;
    st.month = 3;
    st.day = day;
    st.hour = hour;
    return Dates_FromSystemTime(st);
}

// A client height that gives `rows` rows per column.
int heightFor(int rows) {
    return (68 + 64 * rows) * 2;
}

struct IconSpec {
    const char* subject = "";
    std::int64_t time = 0;
    int state = 101;
    int junk = 0;
    const char* address = "a@example.org";
    int deleted = 0;
};

Mailbox mailboxOf(std::initializer_list<IconSpec> specs) {
    Mailbox m;
    int id = 1;
    for (const IconSpec& s : specs) {
        MailboxIcon icon;
        icon.id = id++;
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

QStringList labels(const Mailbox& m) {
    QStringList out;
    for (const MailboxLabel& l : m.labels)
        out << QString("%1 %2-%3").arg(l.text).arg(l.left).arg(l.right);
    return out;
}

} // namespace

class ArrangementTest : public EngineStoreTest {
protected:
    void SetUp() override {
        EngineStoreTest::SetUp();
        Dates_SetFixedClock(at(12, 15), 0);
    }
    void TearDown() override {
        Dates_SetFixedClock(std::nullopt, std::nullopt);
        EngineStoreTest::TearDown();
    }
};

TEST_F(ArrangementTest, ByDateTodayFillsTheFirstColumnAndYesterdayStartsTheNextGroup) {
    Mailbox m =
        mailboxOf({{"y1", at(11, 9)}, {"t1", at(12, 8)}, {"t3", at(12, 14)}, {"y2", at(11, 20)}, {"t2", at(12, 10)}});
    IconScroll scroll;
    EXPECT_EQ(Mailbox_ArrangeIcons(&scroll, m, 800, heightFor(4), kSortByDate, 0), 4);
    EXPECT_EQ(placement(m), (QStringList{"3@0,0", "5@0,1", "2@0,2", "4@1,0", "1@1,1"}));
    EXPECT_EQ(labels(m), (QStringList{"Today 2-95", "Yesterday 97-190"}));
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
    m.icons[0].dismissTarget = 4;
    m.icons[0].drawX = 500;
    int width = 0;
    Mailbox_LayoutIcons(m, 2, width, kSortByDate, 0);
    EXPECT_EQ(placement(m), (QStringList{"3@0,0", "2@0,1", "1@1,0", "4@2,0"}));
    EXPECT_EQ(labels(m), (QStringList{"Today 2-180", "Monday 182-275"}));
    EXPECT_EQ(width, 37 + 85 * 2 + 10);
    EXPECT_EQ(m.icons[0].x, 122);
    EXPECT_EQ(m.icons[0].drawX, 500);
}

TEST_F(ArrangementTest, SubjectKeysDropOnePrefixAndItsBlanks) {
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
    EXPECT_EQ(labels(m), (QStringList{"Unread 2-95", "Read 97-190", "Replied 192-285"}));
    EXPECT_EQ(placement(m), (QStringList{"3@0,0", "2@0,1", "1@0,2", "5@1,0", "4@2,0"}));
    Mailbox_LayoutIcons(m, 10, width, kSortByJunkScore, 1);
    EXPECT_EQ(labels(m), (QStringList{"5% 2-95", "20% 97-190", "80% 192-285"}));
    Mailbox_LayoutIcons(m, 10, width, kSortByDomain, 0);
    EXPECT_EQ(labels(m), (QStringList{"@a.org 2-95", "@b.org 97-190", "plain 192-285"}));
    Mailbox_LayoutIcons(m, 10, width, kSortByPicture, 0);
    EXPECT_EQ(labels(m).size(), 1);
    EXPECT_EQ(m.labels[0].text, Util_GetIconName(0));
}

TEST_F(ArrangementTest, ALowWindowPutsEveryIconInAColumnOfItsOwn) {
    EXPECT_EQ(Mailbox_RowsPerColumn(100), 0);
    EXPECT_LT(Mailbox_RowsPerColumn(0), 0);
    Mailbox m = mailboxOf({{"a", at(12, 1)}, {"b", at(12, 2)}, {"c", at(12, 3)}});
    Mailbox_ArrangeIcons(nullptr, m, 800, 100, kSortByDate, 0);
    EXPECT_EQ(placement(m), (QStringList{"3@0,0", "2@1,0", "1@2,0"}));
    EXPECT_EQ(labels(m), (QStringList{"Today 2-265"}));
}

TEST_F(ArrangementTest, DeletedIconsTakeNoPlaceAndAnEmptyFieldDisablesScrolling) {
    Mailbox m = mailboxOf({{"a", at(12, 1), 101, 0, "", 1}, {"b", at(12, 2), 101, 0, "", 1}});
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
        icon.date = at(12, 0) + k;
        m.icons.push_back(icon);
    }
    IconScroll scroll;
    scroll.position = 5000;
    Mailbox_ArrangeIcons(&scroll, m, 400, heightFor(2), kSortByDate, 0);
    // 20 columns: the last x is 37 + 85 * 19.
    EXPECT_EQ(scroll.enabled, 1);
    EXPECT_EQ(scroll.range, 37 + 85 * 19 + 50);
    EXPECT_EQ(scroll.page, 388);
    EXPECT_EQ(scroll.position, scroll.range - scroll.page);
    EXPECT_EQ(scroll.pageEnd, scroll.range);
}
