/*
 * Checks the list control through its public collections and through simulated input on a shown
 * view. Rows and columns are addressed by key or by a number starting at 1, while sort keys and
 * the inherited view calls count columns from 0. Failing calls raise ControlError with a number,
 * and the tests check that the list is unchanged afterwards. Tests that click or type show the
 * view first, since hit positions depend on its layout.
 */
#include "platform/ui/ListView.h"
#include "platform/ui/tests/ItemViewInput.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPixmap>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace platform::ui;
namespace input = orvel::test::input;

namespace {

// Reads the rows in their current display order, from 1 to the count inclusive. A row without a
// key contributes an empty string.
QStringList keysInOrder(const ListView& view) {
    QStringList keys;
    for (int i = 1; i <= view.listItems().count(); ++i)
        keys << view.listItems().item(i)->key();
    return keys;
}

// Runs the action and turns a ControlError into its number; 0 means nothing was thrown. Other
// exception types pass through and fail the test.
int errorNumber(const std::function<void()>& action) {
    try {
        action();
    } catch (const ControlError& e) {
        return e.number();
    }
    return 0;
}

QIcon solidIcon(Qt::GlobalColor colour) {
    QPixmap pixmap(16, 16);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

// The engine-list shape: a text column and two hidden columns that only serve sorting.
struct EngineList {
    ListView view;
    EngineList() {
        // Widths are in units of one fifteenth of a pixel, so 3000 is 200 pixels. A width of 0
        // hides the column but keeps its place, so sub-items 1 and 2 still exist.
        view.columnHeaders().add("Name", "Name", 3000);
        view.columnHeaders().add("SiteLevel", "", 0);
        view.columnHeaders().add("Select", "", 0);
    }
    void add(const QString& name, const QString& level, const QString& select) {
        // The name is both key and text, so names must differ within one list, and the order of
        // keys shows the order of names.
        ListItem* row = view.listItems().add(name, name);
        row->setSubItem(1, level);
        row->setSubItem(2, select);
    }
};

} // namespace

TEST(ListView, DuplicateKeyIsAnErrorAndTheFirstRowStays) {
    ListView view;
    view.columnHeaders().add("URLs", "URLs", 3000);
    view.listItems().add("http://a.example/", "first");

    try {
        view.listItems().add("http://a.example/", "second");
        // FAIL returns from the test instead of throwing, so the handler below does not swallow
        // it.
        FAIL() << "a present key was added again";
    } catch (const ControlError& e) {
        EXPECT_EQ(e.number(), 35602);
        EXPECT_EQ(e.description(), "Key is not unique in collection");
    }
    ASSERT_EQ(view.listItems().count(), 1);
    EXPECT_EQ(view.listItems().item("http://a.example/")->text(), "first");

    // Renaming a row onto another row's key fails the same way and keeps both keys.
    ListItem* other = view.listItems().add("http://b.example/", "b");
    EXPECT_EQ(errorNumber([&] { other->setKey("http://a.example/"); }), 35602);
    // The refused rename leaves the row reachable under its old key.
    EXPECT_EQ(view.listItems().item("http://b.example/"), other);

    // Keys compare with case; rows without a key never collide.
    EXPECT_NO_THROW(view.listItems().add("HTTP://A.EXAMPLE/", "upper"));
    EXPECT_NO_THROW(view.listItems().add("", "no key 1"));
    EXPECT_NO_THROW(view.listItems().add("", "no key 2"));
    // The five rows are the two example addresses, the upper-case one and the two without a key.
    EXPECT_EQ(view.listItems().count(), 5);
}

TEST(ListView, BadReferencesRaiseClearErrorsAndChangeNothing) {
    ListView view;
    ImageList images;
    images.add("Normal", solidIcon(Qt::green));
    view.setSmallIcons(&images);
    view.columnHeaders().add("URLs", "URLs", 3000);
    view.columnHeaders().add("LastSubmit", "Last Submit", 1000);
    ListItem* row = view.listItems().add("k", "text", "Normal");

    struct Case {
        const char* what;
        std::function<void()> action;
        int number;
    };
    // The actions run in turn on the same view and share its state by reference. With two columns,
    // 1 is the sole valid sub-item number, so both 0 and 2 give 380. A number outside a collection
    // gives 35600, an unknown key 35601 and a duplicate key 35602.
    const std::vector<Case> cases = {
        {"unknown icon on add", [&] { view.listItems().add("k2", "x", "Missing"); }, 35601},
        {"unknown icon on a row", [&] { row->setSmallIcon("Missing"); }, 35601},
        {"sub-item past the columns", [&] { row->setSubItem(2, "x"); }, 380},
        {"sub-item 0", [&] { row->subItem(0); }, 380},
        {"row index 0", [&] { view.listItems().item(0); }, 35600},
        {"row index past the end", [&] { view.listItems().remove(2); }, 35600},
        {"missing row key", [&] { view.listItems().remove("nope"); }, 35601},
        {"missing column key", [&] { view.columnHeaders().item("nope"); }, 35601},
        {"duplicate column key", [&] { view.columnHeaders().add("URLs", "again"); }, 35602},
        {"duplicate picture key", [&] { images.add("Normal", QIcon()); }, 35602},
    };
    for (const Case& c : cases)
        EXPECT_EQ(errorNumber(c.action), c.number) << c.what;

    // Checked after the whole table, so a failed add that left a row or column behind would show
    // here.
    EXPECT_EQ(view.listItems().count(), 1);
    EXPECT_EQ(view.columnHeaders().count(), 2);
    // The failed icon change must leave the earlier icon name and picture in place.
    EXPECT_EQ(row->smallIcon(), "Normal");
    EXPECT_FALSE(row->icon(0).isNull());
}

TEST(ListView, SortsByAColumnsTextAscendingOrDescending) {
    struct Case {
        int sortKey;
        ListView::SortOrder order;
        QStringList expected;
    };
    using O = ListView::SortOrder;
    // In the level column "10-Gamma" precedes "1-alpha": a plain comparison of character codes
    // would reverse them, as the hyphen's code is below that of "0". In the selection column equal
    // texts keep the order of adding in both directions, so sorting ascending and then reversing
    // the rows would fail: it would put delta before Beta.
    const std::vector<Case> cases = {
        // Text order, not number order; letters without case.
        {0, O::Ascending, {"alpha", "Beta", "delta", "Gamma"}},
        {0, O::Descending, {"Gamma", "delta", "Beta", "alpha"}},
        // The level column: "10-" is text, so it does not follow "2-"; a level's rows stand by name.
        {1, O::Ascending, {"Gamma", "alpha", "delta", "Beta"}},
        // The selection column: ticked rows ("-1") above the others, each group in the order of adding.
        {2, O::Descending, {"Beta", "delta", "alpha", "Gamma"}},
        {2, O::Ascending, {"alpha", "Gamma", "Beta", "delta"}},
    };
    for (const Case& c : cases) {
        // A fresh list per case keeps an earlier sort from influencing the order of ties.
        EngineList list;
        list.add("alpha", "1-alpha", "0");
        list.add("Beta", "2-Beta", "-1");
        list.add("Gamma", "10-Gamma", "0");
        list.add("delta", "1-delta", "-1");
        // Sort key 0 is the row's text and 1 the first sub-item, unlike the column collection,
        // where the first column is 1.
        list.view.setSortKey(c.sortKey);
        list.view.setSortOrder(c.order);
        // Switched on last, so this covers sorting rows that are already present.
        list.view.setSorted(true);
        EXPECT_EQ(keysInOrder(list.view), c.expected) << "sort key " << c.sortKey;
    }
}

TEST(ListView, TextOrderPlacesHyphensAfterTheRest) {
    EXPECT_LT(compareListText("1-Alpha", "2-Alpha"), 0);
    // The first characters decide: "1" comes before "2", whatever the numbers are worth.
    EXPECT_LT(compareListText("10-Alpha", "2-Alpha"), 0);
    // By character code "-1" would come first; here the digits decide, which puts ticked rows
    // above the others in descending order.
    EXPECT_LT(compareListText("0", "-1"), 0);
    EXPECT_LT(compareListText(" Up", "Folder"), 0); // a leading blank comes first
    EXPECT_EQ(compareListText("ABC", "abc"), 0);
    // Which of the two comes first is left open; what matters is that the hyphen still counts when
    // the letters agree.
    EXPECT_NE(compareListText("co-op", "coop"), 0); // distinct texts never tie
    EXPECT_LT(compareListText("abc", "abcd"), 0);
}

TEST(ListView, SortedListPlacesNewRowsAndChangingTheOrderResorts) {
    ListView view;
    view.columnHeaders().add("URLs", "URLs", 3000);
    view.setSorted(true);
    for (const char* url : {"http://m.example/", "http://c.example/", "http://x.example/", "http://a.example/"})
        view.listItems().add(url, url);
    EXPECT_EQ(keysInOrder(view),
              QStringList({"http://a.example/", "http://c.example/", "http://m.example/", "http://x.example/"}));
    // A row's index is its position in the sorted order: a, c, m, x puts m third, although it was
    // added first.
    EXPECT_EQ(view.listItems().item("http://m.example/")->index(), 3);

    view.setSortOrder(ListView::SortOrder::Descending);
    EXPECT_EQ(view.listItems().item(1)->key(), "http://x.example/");
    view.listItems().add("http://d.example/", "http://d.example/");
    // The descending order is now x, m, d, c, a, so the new row lands third without another call
    // to sort.
    EXPECT_EQ(view.listItems().item("http://d.example/")->index(), 3);
}

TEST(ListView, HiddenColumnKeepsItsData) {
    EngineList list;
    list.add("Alpha", "1-Alpha", "0");
    ListItem* row = list.view.listItems().item("Alpha");

    // These calls count columns from 0, so 1 and 2 are the "SiteLevel" and "Select" columns, which
    // the collection numbers 2 and 3.
    EXPECT_TRUE(list.view.isColumnHidden(1));
    EXPECT_TRUE(list.view.isColumnHidden(2));
    EXPECT_FALSE(list.view.isColumnHidden(0));
    EXPECT_EQ(list.view.columnHeaders().item("Select")->width(), 0);
    EXPECT_EQ(row->subItem(1), "1-Alpha");
    row->setSubItem(2, "-1");
    EXPECT_EQ(row->subItem(2), "-1");

    // Showing the column again shows the same data.
    list.view.columnHeaders().item(3)->setWidth(600);
    EXPECT_FALSE(list.view.isColumnHidden(2));
    // 600 units at 15 to the pixel make 40 pixels.
    EXPECT_EQ(list.view.columnWidth(2), 40);
    EXPECT_EQ(row->subItem(2), "-1");
    EXPECT_EQ(list.view.columnHeaders().item(3)->width(), 600);

    // A column border dragged by the user gives the column its new width.
    list.view.header()->resizeSection(0, 300);
    // The conversion also runs backwards: 300 pixels times 15 is 4500.
    EXPECT_EQ(list.view.columnHeaders().item(1)->width(), 4500);
}

TEST(ListView, ChecksTellTheUserFromTheProgram) {
    ListView view;
    view.setCheckboxes(true);
    view.columnHeaders().add("Name", "Name", 3000);
    ListItem* ffa = view.listItems().add("FFA1", "FFA1");
    ListItem* other = view.listItems().add("FFA2", "FFA2");
    input::showAndSettle(&view);

    std::vector<std::pair<QString, bool>> events; // key and byUser, per change
    bool refuseUserTicks = false;
    // The handler may run inside itself: setChecked(false) raises itemCheck again with byUser
    // false. The event is recorded before that call, so the list keeps the true order, and the
    // byUser test stops the nested run from going further.
    QObject::connect(&view, &ListView::itemCheck, [&](ListItem* item, bool byUser) {
        events.emplace_back(item->key() + (item->checked() ? "+" : "-"), byUser);
        // The way a handler turns a user's tick back (a question answered No).
        if (byUser && item->checked() && refuseUserTicks)
            item->setChecked(false);
    });

    int itemClicks = 0;
    QObject::connect(&view, &ListView::itemClick, [&](ListItem*) { ++itemClicks; });

    ffa->setChecked(true);
    ffa->setChecked(true); // no change, no event
    // The box is hit on a row that is not current, so the tick must follow the click position and
    // not the current row.
    input::click(view.viewport(), input::checkBoxCentre(&view, view.indexFromItem(other)));
    // Space acts on the current row, so this sends the key to FFA1, which the program ticked
    // above; the key therefore unticks it.
    view.setCurrentItem(ffa);
    input::key(&view, Qt::Key_Space, Qt::NoModifier, " ");

    using E = std::pair<QString, bool>;
    EXPECT_EQ(events, (std::vector<E>{{"FFA1+", false}, {"FFA2+", true}, {"FFA1-", true}}));
    EXPECT_TRUE(other->checked());
    EXPECT_FALSE(ffa->checked());
    EXPECT_EQ(itemClicks, 0) << "a click on a check box is no row click";

    events.clear();
    refuseUserTicks = true;
    // FFA1 is unticked at this point. The click ticks it as the user, then the handler takes the
    // tick back as the program, giving "+" with true and "-" with false.
    input::click(view.viewport(), input::checkBoxCentre(&view, view.indexFromItem(ffa)));
    EXPECT_EQ(events, (std::vector<E>{{"FFA1+", true}, {"FFA1-", false}}));
    EXPECT_FALSE(ffa->checked());
    // The model is read as well as the row, so a box left drawn as ticked after the refusal would
    // be noticed.
    EXPECT_EQ(view.model()->data(view.indexFromItem(ffa), Qt::CheckStateRole).toInt(), Qt::Unchecked);
}

TEST(ListView, RemovingSelectedRowsByPositionRemovesAdjacentOnes) {
    ListView view;
    view.setMultiSelect(true);
    view.columnHeaders().add("URLs", "URLs", 3000);
    for (const char* key : {"u1", "u2", "u3", "u4", "u5"})
        view.listItems().add(key, key);
    input::showAndSettle(&view);

    // The user picks rows 2 and 3 (adjacent) and 5.
    auto centre = [&](const char* key) { return view.visualItemRect(view.listItems().item(key)).center(); };
    // The plain click starts a new selection; the Ctrl clicks add to it.
    input::click(view.viewport(), centre("u2"));
    input::click(view.viewport(), centre("u3"), Qt::LeftButton, Qt::ControlModifier);
    input::click(view.viewport(), centre("u5"), Qt::LeftButton, Qt::ControlModifier);
    ASSERT_EQ(view.selectedItems().size(), 3);

    // A selected row is removed and the position stays; an unselected one moves the position on.
    view.setRedraw(false);
    int position = 1;
    // The count is read again on each pass because removals shrink it. Here u1 moves the position
    // to 2, where u2 and then u3 are removed; u4 moves it to 3, where u5 is removed, and the loop
    // ends with two rows left.
    while (position <= view.listItems().count()) {
        if (view.listItems().item(position)->selected())
            view.listItems().remove(position);
        else
            ++position;
    }
    // Pairs with the call that switched redrawing off before the loop; without it the view would
    // stay frozen.
    view.setRedraw(true);

    EXPECT_EQ(keysInOrder(view), QStringList({"u1", "u4"}));
    EXPECT_TRUE(view.updatesEnabled());
    // The removed rows' keys are free again.
    EXPECT_NO_THROW(view.listItems().add("u2", "again"));
    EXPECT_FALSE(view.listItems().contains("u3"));
}

TEST(ListView, LabelEditReportsTheNewTextAndCanBeRefused) {
    struct Case {
        const char* what;
        bool refuse;
        int finishKey;
        QString expectedText;
        int expectedEvents;
    };
    // Return reaches the handler whether or not it then refuses, so both cases count one event.
    // Escape ends the edit before any event is raised.
    const std::vector<Case> cases = {
        {"confirmed", false, Qt::Key_Return, "http://new.example/", 1},
        {"refused by the handler", true, Qt::Key_Return, "http://old.example/", 1},
        {"abandoned with Escape", false, Qt::Key_Escape, "http://old.example/", 0},
    };
    for (const Case& c : cases) {
        // Each case needs its own view, since a confirmed edit changes the row's text.
        ListView view;
        view.setLabelEdit(true);
        view.columnHeaders().add("URLs", "URLs", 3000);
        view.columnHeaders().add("LastSubmit", "Last Submit", 1000);
        ListItem* row = view.listItems().add("http://old.example/", "http://old.example/");
        row->setSubItem(1, "01/02/2003");
        input::showAndSettle(&view);

        int events = 0;
        // The handler answers through the cancel reference, which works because a direct
        // connection runs it before the emitting code goes on. It is asked before the new text is
        // stored, so it can compare old and new.
        QObject::connect(&view, &ListView::afterLabelEdit, [&](ListItem* item, const QString& newString, bool& cancel) {
            ++events;
            EXPECT_EQ(item, row);
            EXPECT_EQ(item->text(), "http://old.example/") << "the row still holds its old text";
            EXPECT_EQ(newString, "http://new.example/");
            cancel = c.refuse;
        });

        // F2 edits the current row, so the row has to be chosen first.
        view.setSelectedItem(row);
        input::key(&view, Qt::Key_F2);
        // The editor exists only while a label is being edited, and is created as a child of the
        // viewport. A null here means that F2 opened nothing, and the steps below would have no
        // target.
        auto* editor = view.viewport()->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr) << c.what;
        // With everything selected, the first typed character replaces the old address instead of
        // being added to it.
        editor->selectAll();
        input::typeText(editor, "http://new.example/");
        input::key(editor, c.finishKey);
        // Qt's item delegates commit on Return through a queued call, so pending events must run
        // before the results are read.
        QApplication::processEvents();

        EXPECT_EQ(events, c.expectedEvents) << c.what;
        EXPECT_EQ(row->text(), c.expectedText) << c.what;
        // Editing changes the text alone: the key keeps the old address, so lookups by the old key
        // still find the row.
        EXPECT_EQ(row->key(), "http://old.example/") << c.what;
        EXPECT_EQ(row->subItem(1), "01/02/2003") << c.what;
    }
}

TEST(ListView, ClicksReportRowColumnAndButton) {
    ListView view;
    view.columnHeaders().add("Name", "Name", 1500);
    view.columnHeaders().add("Country", "Country", 1500);
    view.listItems().add("Beta", "Beta")->setSubItem(1, "US");
    view.listItems().add("Alpha", "Alpha")->setSubItem(1, "DE");
    input::showAndSettle(&view);

    std::vector<int> columnClicks;
    std::vector<QString> itemClicks;
    std::vector<Qt::MouseButton> mouseUps;
    // Column numbers in events start at 1, so the click on header section 1 below is reported as
    // 2.
    QObject::connect(&view, &ListView::columnClick, [&](ColumnHeader* c) { columnClicks.push_back(c->index()); });
    QObject::connect(&view, &ListView::itemClick, [&](ListItem* i) { itemClicks.push_back(i->key()); });
    QObject::connect(&view, &ListView::mouseUp,
                     [&](Qt::MouseButton b, Qt::KeyboardModifiers, QPoint) { mouseUps.push_back(b); });

    QHeaderView* header = view.header();
    // The middle of the second section in header coordinates, well away from the borders, where a
    // press would start a resize.
    const QPoint country(header->sectionViewportPosition(1) + header->sectionSize(1) / 2, header->height() / 2);
    input::click(header->viewport(), country);
    EXPECT_EQ(columnClicks, std::vector<int>{2});
    EXPECT_EQ(keysInOrder(view), QStringList({"Beta", "Alpha"})) << "a header click alone does not sort";

    const QPoint alpha = view.visualItemRect(view.listItems().item("Alpha")).center();
    input::click(view.viewport(), alpha);
    input::click(view.viewport(), alpha, Qt::RightButton);
    // The right click raises mouseUp but not itemClick, hence one entry here and two in the list
    // below.
    EXPECT_EQ(itemClicks, std::vector<QString>{"Alpha"});
    EXPECT_EQ(mouseUps, (std::vector<Qt::MouseButton>{Qt::LeftButton, Qt::RightButton}));
    EXPECT_EQ(view.selectedItem(), view.listItems().item("Alpha"));
}

TEST(ListView, ColumnHeadersTakePartInTheLocalisationWalk) {
    ListView view;
    view.columnHeaders().add("URLs", "URLs", 3000);
    view.columnHeaders().add("Select", "", 0);
    EXPECT_EQ(declaredControlKind(&view), "ListView");

    // The texts are reached through the interface, as code that knows nothing of ListView would do
    // it.
    HasItemTexts& texts = view;
    const QList<ItemText> items = texts.itemTexts();
    // The column with an empty caption is listed too, so the indexes match the column numbers.
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].index, 1);
    EXPECT_EQ(items[0].caption, "URLs");
    EXPECT_EQ(items[1].index, 2);

    texts.setItemCaption(1, "Adressen");
    // An index past the last column is ignored here, not reported as an error.
    texts.setItemCaption(9, "ignored");
    // The lookup still uses "URLs": a translated caption does not touch the key, so code can go on
    // finding the column by it.
    EXPECT_EQ(view.columnHeaders().item("URLs")->text(), "Adressen");
    EXPECT_EQ(view.headerItem()->text(0), "Adressen");
}

TEST(ListView, TryAddGivesNullWhereAddWouldFail) {
    ListView view;
    ImageList images;
    images.add("Normal", solidIcon(Qt::green));
    view.setSmallIcons(&images);
    view.columnHeaders().add("URLs", "URLs", 3000);
    ListItem* first = view.listItems().tryAdd("http://a.example/", "first", "Normal");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->smallIcon(), "Normal");

    EXPECT_EQ(view.listItems().tryAdd("http://a.example/", "second"), nullptr);
    // The key is free but the picture is unknown. The row must not be left behind half made, which
    // the count and the failed find below confirm.
    EXPECT_EQ(view.listItems().tryAdd("http://b.example/", "unknown icon", "Missing"), nullptr);
    ASSERT_EQ(view.listItems().count(), 1);
    // find returns the row itself for a present key and null for an absent one, where remove with
    // an unknown key raises an error.
    EXPECT_EQ(view.listItems().find("http://a.example/"), first);
    EXPECT_EQ(first->text(), "first");
    EXPECT_EQ(view.listItems().find("http://b.example/"), nullptr);

    // Rows without a key never collide; a refused key can be added once the row that had it is gone.
    EXPECT_NE(view.listItems().tryAdd("", "no key"), nullptr);
    EXPECT_NE(view.listItems().tryAdd("", "no key"), nullptr);
    view.listItems().remove("http://a.example/");
    EXPECT_NE(view.listItems().tryAdd("http://a.example/", "again"), nullptr);
    // The list is unsorted, so the row added again goes to the end, after the two without a key.
    EXPECT_EQ(keysInOrder(view), QStringList({"", "", "http://a.example/"}));
}
