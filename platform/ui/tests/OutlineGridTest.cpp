#include "platform/ui/OutlineGrid.h"

#include "platform/ui/ControlInfo.h"

#include <QApplication>
#include <QColor>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointingDevice>
#include <QScreen>
#include <QScrollBar>
#include <QStringList>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>
#include <utility>

using platform::ui::OutlineGrid;
using Check = OutlineGrid::CellCheck;
using State = OutlineGrid::CollapsedState;

namespace {

// Real mouse and key events, delivered to the grid as the window system would.
void sendMouse(OutlineGrid& grid, QEvent::Type type, QPoint pos, Qt::MouseButton button,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, QPointF(pos), QPointF(grid.viewport()->mapToGlobal(pos)), button, held, modifiers,
                      QPointingDevice::primaryPointingDevice());
    QApplication::sendEvent(grid.viewport(), &event);
}

void click(OutlineGrid& grid, QPoint pos, Qt::MouseButton button = Qt::LeftButton) {
    sendMouse(grid, QEvent::MouseButtonPress, pos, button);
    sendMouse(grid, QEvent::MouseButtonRelease, pos, button);
}

void doubleClick(OutlineGrid& grid, QPoint pos) {
    click(grid, pos);
    sendMouse(grid, QEvent::MouseButtonDblClick, pos, Qt::LeftButton);
    sendMouse(grid, QEvent::MouseButtonRelease, pos, Qt::LeftButton);
}

void key(OutlineGrid& grid, int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, qtKey, modifiers);
    QApplication::sendEvent(&grid, &press);
    QKeyEvent release(QEvent::KeyRelease, qtKey, modifiers);
    QApplication::sendEvent(&grid, &release);
}

QPoint cellCenter(const OutlineGrid& grid, int row, int col) {
    return grid.visualRect(grid.model()->index(row, col)).center();
}

QPixmap picture(QColor color) {
    QPixmap p(16, 16);
    p.fill(color);
    return p;
}

// Two projects with their profiles, as the main window keeps them.
class OutlineGridTest : public ::testing::Test {
protected:
    void SetUp() override {
        grid.resize(400, 300);
        grid.setCols(2);
        grid.setColWidth(0, 300);
        addProject("Beta", {"Zed", "Ace", "Moe"});
        addProject("Alpha", {"Shop", "Home"});
        grid.show();
    }

    void addProject(const QString& name, const QStringList& profiles) {
        grid.addItem(name);
        const int p = grid.rows() - 1;
        grid.setRowData(p, QStringLiteral("Root"));
        grid.setIsSubtotal(p, true);
        grid.setRowOutlineLevel(p, 0);
        for (const QString& profile : profiles) {
            grid.addItem(QStringLiteral("\t") + profile);
            const int r = grid.rows() - 1;
            grid.setRowData(r, name);
            grid.setRowOutlineLevel(r, 1);
        }
    }

    QStringList shownNames() const {
        QStringList names;
        for (int r = 0; r < grid.rows(); ++r)
            if (!grid.isRowHidden(r))
                names << grid.textMatrix(r, 0) + grid.textMatrix(r, 1);
        return names;
    }

    OutlineGrid grid;
};

} // namespace

TEST_F(OutlineGridTest, DeclaresItsKindAndStartsWithoutCurrentRow) {
    EXPECT_EQ(platform::ui::declaredControlKind(&grid), "VSFlexGrid");
    OutlineGrid fresh;
    EXPECT_EQ(fresh.rows(), 0);
    EXPECT_EQ(fresh.row(), -1);
    EXPECT_EQ(fresh.text(), ""); // no current cell reads as empty, as a window asks before any row exists

    // Rows and the keyboard focus do not make a cell current by themselves.
    int changes = 0;
    QObject::connect(&grid, &OutlineGrid::rowColChange, [&] { ++changes; });
    QFocusEvent focus(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(&grid, &focus);
    EXPECT_EQ(grid.row(), -1);
    EXPECT_FALSE(grid.currentIndex().isValid());
    EXPECT_EQ(changes, 0);
}

TEST_F(OutlineGridTest, AddItemSplitsAtTabsAndInsertsAtAPosition) {
    grid.addItem(QStringLiteral("\tNew\textra field"), 2);
    EXPECT_EQ(grid.rows(), 8);
    EXPECT_EQ(grid.textMatrix(2, 0), "");
    EXPECT_EQ(grid.textMatrix(2, 1), "New");
    EXPECT_EQ(grid.textMatrix(3, 1), "Ace"); // the rows below moved down with their data
    EXPECT_EQ(grid.rowData(3).toString(), "Beta");
    EXPECT_EQ(grid.rowOutlineLevel(3), 1);
    grid.removeItem(2);
    EXPECT_EQ(grid.textMatrix(2, 1), "Ace");
    EXPECT_EQ(grid.rows(), 7);
}

TEST_F(OutlineGridTest, BadNumbersAreRefusedWithAClearErrorAndChangeNothing) {
    const auto rowsBefore = grid.rows();
    struct Case {
        const char* what;
        std::function<void()> call;
        const char* inMessage;
    };
    const Case cases[] = {
        {"text of a row past the end", [&] { grid.textMatrix(7, 0); }, "row 7"},
        {"text of a missing column", [&] { grid.setTextMatrix(0, 2, "x"); }, "column 2"},
        {"row data of row -1", [&] { grid.rowData(-1); }, "row -1"},
        {"add past the end", [&] { grid.addItem("x", 9); }, "row 9"},
        {"remove past the end", [&] { grid.removeItem(7); }, "row 7"},
        {"current row past the end", [&] { grid.setRow(7); }, "row 7"},
        {"current column past the end", [&] { grid.select(0, 5); }, "column 5"},
        {"check of a missing cell", [&] { grid.setCellChecked(8, 1, Check::Checked); }, "row 8"},
        {"negative width", [&] { grid.setColWidth(0, -5); }, "-5"},
        {"negative level", [&] { grid.setRowOutlineLevel(0, -1); }, "-1"},
    };
    for (const Case& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << c.what << ": no error";
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find(c.inMessage), std::string::npos) << c.what << ": " << e.what();
        }
    }
    EXPECT_THROW(grid.setRows(-1), std::invalid_argument);
    EXPECT_EQ(grid.rows(), rowsBefore);
    EXPECT_EQ(grid.textMatrix(0, 0), "Beta");
    EXPECT_EQ(grid.rowOutlineLevel(0), 0);
    EXPECT_EQ(grid.colWidth(0), 300);
    EXPECT_EQ(grid.row(), -1);
}

TEST_F(OutlineGridTest, CollapsingHidesChildrenWhichKeepTheirContents) {
    grid.setCellFontBold(2, 1, true);
    grid.setIsCollapsed(0, State::Collapsed);
    EXPECT_EQ(shownNames(), (QStringList{"Beta", "Alpha", "Shop", "Home"}));
    // Hidden rows stay addressable by number, readable and writable.
    EXPECT_EQ(grid.textMatrix(2, 1), "Ace");
    EXPECT_EQ(grid.rowData(2).toString(), "Beta");
    EXPECT_TRUE(grid.cellFontBold(2, 1));
    grid.setTextMatrix(2, 1, "Ace2");
    // A row inserted inside a collapsed node is hidden with its siblings.
    grid.addItem("\tNew", 3);
    grid.setRowOutlineLevel(3, 1);
    EXPECT_TRUE(grid.isRowHidden(3));
    grid.setIsCollapsed(0, State::Expanded);
    EXPECT_EQ(shownNames(), (QStringList{"Beta", "Zed", "Ace2", "New", "Moe", "Alpha", "Shop", "Home"}));
    EXPECT_TRUE(grid.cellFontBold(2, 1));
}

TEST_F(OutlineGridTest, CollapsingARowIsRefusedWhenBeforeCollapseCancels) {
    bool refuse = true;
    QList<std::pair<int, State>> before, after;
    QObject::connect(&grid, &OutlineGrid::beforeCollapse, [&](int row, State state, bool& cancel) {
        before.append({row, state});
        cancel = refuse;
    });
    QObject::connect(&grid, &OutlineGrid::afterCollapse, [&](int row, State state) { after.append({row, state}); });

    const QRect button = grid.outlineButtonRect(0);
    ASSERT_FALSE(button.isEmpty());
    click(grid, button.center());
    EXPECT_EQ(before, (QList<std::pair<int, State>>{{0, State::Collapsed}}));
    EXPECT_TRUE(after.isEmpty());
    EXPECT_EQ(grid.isCollapsed(0), State::Expanded);
    EXPECT_FALSE(grid.isRowHidden(1));

    // Code goes through the same question.
    grid.setIsCollapsed(0, State::Collapsed);
    EXPECT_EQ(grid.isCollapsed(0), State::Expanded);
    EXPECT_EQ(before.size(), 2);

    refuse = false;
    click(grid, button.center());
    EXPECT_EQ(grid.isCollapsed(0), State::Collapsed);
    EXPECT_EQ(after, (QList<std::pair<int, State>>{{0, State::Collapsed}}));
    EXPECT_EQ(shownNames(), (QStringList{"Beta", "Alpha", "Shop", "Home"}));
    click(grid, grid.outlineButtonRect(0).center());
    EXPECT_EQ(grid.isCollapsed(0), State::Expanded);
    EXPECT_EQ(after.last(), std::make_pair(0, State::Expanded));

    // No change, no question; leaves have no collapsed state.
    before.clear();
    grid.setIsCollapsed(0, State::Expanded);
    grid.setIsCollapsed(1, State::Collapsed);
    EXPECT_TRUE(before.isEmpty());
    EXPECT_EQ(grid.isCollapsed(1), State::Expanded);
}

TEST_F(OutlineGridTest, ABeforeCollapseHandlerMayFillTheNodeItOpens) {
    // A folder tree: a collapsed node with a placeholder child that is replaced as the node opens.
    OutlineGrid tree;
    tree.setCols(1);
    tree.addItem("C:");
    tree.setIsSubtotal(0, true);
    tree.addItem("");
    tree.setRowOutlineLevel(1, 1);
    tree.addItem("D:");
    tree.setIsSubtotal(2, true);
    tree.setIsCollapsed(0, State::Collapsed);
    tree.show();
    ASSERT_TRUE(tree.isRowHidden(1));
    QObject::connect(&tree, &OutlineGrid::beforeCollapse, [&](int row, State state, bool&) {
        if (state != State::Expanded || tree.textMatrix(row + 1, 0) != "")
            return;
        tree.removeItem(row + 1);
        for (const char* folder : {"Windows", "Users"}) {
            tree.addItem(folder, row + 1);
            tree.setRowOutlineLevel(row + 1, 1);
        }
    });
    tree.setIsCollapsed(0, State::Expanded);
    EXPECT_EQ(tree.rows(), 4);
    EXPECT_EQ(tree.textMatrix(1, 0), "Users");
    EXPECT_EQ(tree.textMatrix(3, 0), "D:");
    for (int r = 0; r < 4; ++r)
        EXPECT_FALSE(tree.isRowHidden(r)) << r;
    EXPECT_EQ(tree.isCollapsed(0), State::Expanded);
}

TEST_F(OutlineGridTest, ExpandAllAndCollapseAll) {
    // A third level under Zed, itself a node.
    grid.setIsSubtotal(1, true);
    grid.addItem("\tZed page", 2);
    grid.setRowOutlineLevel(2, 2);
    QList<std::pair<int, State>> events;
    bool refuse = false;
    QObject::connect(&grid, &OutlineGrid::beforeCollapse, [&](int row, State state, bool& cancel) {
        events.append({row, state});
        cancel = refuse;
    });

    grid.outline(0);
    EXPECT_EQ(shownNames(), (QStringList{"Beta", "Alpha"}));
    EXPECT_EQ(grid.isCollapsed(1), State::Collapsed);
    grid.outline(1); // level-0 nodes open, deeper nodes closed
    EXPECT_EQ(shownNames(), (QStringList{"Beta", "Zed", "Ace", "Moe", "Alpha", "Shop", "Home"}));
    grid.outline(-1);
    EXPECT_EQ(shownNames(), (QStringList{"Beta", "Zed", "Zed page", "Ace", "Moe", "Alpha", "Shop", "Home"}));
    EXPECT_EQ(events,
              (QList<std::pair<int, State>>{{-1, State::Collapsed}, {-1, State::Collapsed}, {-1, State::Expanded}}));

    refuse = true;
    grid.outline(0);
    EXPECT_EQ(shownNames().size(), 8);
    EXPECT_EQ(grid.isCollapsed(0), State::Expanded);
}

TEST_F(OutlineGridTest, ProgrammaticRowMoveRaisesRowColChange) {
    QList<std::pair<int, int>> changes;
    QObject::connect(&grid, &OutlineGrid::rowColChange, [&] { changes.append({grid.row(), grid.col()}); });

    grid.setRow(2);
    grid.setCol(1);
    grid.select(3, 0);
    grid.select(3, 0); // the same cell again: no change
    grid.setRow(4);
    EXPECT_EQ(changes, (QList<std::pair<int, int>>{{2, 0}, {2, 1}, {3, 0}, {4, 0}}));
    EXPECT_EQ(grid.text(), "Alpha");
    EXPECT_EQ(grid.currentIndex(), grid.model()->index(4, 0));

    // The user's moves raise it too: a click on a cell and the arrow keys.
    changes.clear();
    click(grid, cellCenter(grid, 5, 1));
    key(grid, Qt::Key_Down);
    EXPECT_EQ(changes, (QList<std::pair<int, int>>{{5, 1}, {6, 1}}));
    EXPECT_EQ(grid.text(), "Home");

    // Rows added or removed above it leave the current row number alone, without an event.
    changes.clear();
    grid.addItem("\tFirst", 0);
    EXPECT_EQ(grid.row(), 6);
    EXPECT_EQ(grid.text(), "Shop");
    grid.removeItem(1);
    EXPECT_EQ(grid.row(), 6);
    EXPECT_EQ(grid.text(), "Home");
    EXPECT_EQ(grid.currentIndex(), grid.model()->index(6, 1));
    // Removing the last row while it is current leaves the new last row current.
    grid.removeItem(6);
    EXPECT_EQ(grid.row(), 5);
    EXPECT_EQ(grid.text(), "Shop");
    EXPECT_TRUE(changes.isEmpty());
}

TEST_F(OutlineGridTest, ACollapsedRowCanBeCurrentAndArrowKeysSkipHiddenRows) {
    grid.outline(0);
    QList<int> rows;
    QObject::connect(&grid, &OutlineGrid::rowColChange, [&] { rows.append(grid.row()); });
    grid.select(2, 1); // a hidden profile row, as after a fill that collapses the tree
    EXPECT_EQ(grid.row(), 2);
    EXPECT_EQ(grid.text(), "Ace");
    grid.select(0, 0);
    key(grid, Qt::Key_Down);
    EXPECT_EQ(grid.row(), 4); // Alpha, past Beta's hidden profiles
    EXPECT_EQ(rows, (QList<int>{2, 0, 4}));
}

TEST_F(OutlineGridTest, FixedRowsCannotBeCurrent) {
    grid.addItem("Name\tProfile", 0);
    grid.setFixedRows(1);
    EXPECT_THROW(grid.setRow(0), std::out_of_range);
    grid.setRow(1);
    click(grid, cellCenter(grid, 0, 1));
    EXPECT_EQ(grid.row(), 1);
    key(grid, Qt::Key_Up);
    EXPECT_EQ(grid.row(), 1);
    EXPECT_EQ(grid.textMatrix(0, 1), "Profile");
}

TEST_F(OutlineGridTest, SortWithinOutlineGroupsKeepsRowData) {
    const QPixmap site = picture(Qt::blue);
    grid.setCellPicture(1, 1, site);           // Zed
    grid.setCellFontBold(3, 1, true);          // Moe
    grid.setCellChecked(2, 1, Check::Checked); // Ace
    grid.setIsCollapsed(4, State::Collapsed);  // Alpha
    grid.setCol(1);
    grid.sort();
    // Profiles in order of name within their project; projects (empty in column 1) keep their places.
    const QStringList expected{"Beta", "Ace", "Moe", "Zed", "Alpha", "Home", "Shop"};
    QStringList names;
    for (int r = 0; r < grid.rows(); ++r)
        names << grid.textMatrix(r, 0) + grid.textMatrix(r, 1);
    EXPECT_EQ(names, expected);
    for (int r : {1, 2, 3})
        EXPECT_EQ(grid.rowData(r).toString(), "Beta") << r;
    for (int r : {5, 6})
        EXPECT_EQ(grid.rowData(r).toString(), "Alpha") << r;
    EXPECT_EQ(grid.cellChecked(1, 1), Check::Checked);
    EXPECT_TRUE(grid.cellFontBold(2, 1));
    EXPECT_EQ(grid.cellPicture(3, 1).cacheKey(), site.cacheKey());
    EXPECT_EQ(grid.cellPicture(1, 1).cacheKey(), QPixmap().cacheKey());
    EXPECT_EQ(grid.rowOutlineLevel(4), 0);
    EXPECT_EQ(grid.isCollapsed(4), State::Collapsed);
    EXPECT_TRUE(grid.isRowHidden(5));
    EXPECT_TRUE(grid.isRowHidden(6));
    EXPECT_FALSE(grid.isRowHidden(1));

    // By column 0 the projects move, each with its profiles; descending reverses every group.
    grid.setCol(0);
    grid.sort();
    EXPECT_EQ(grid.textMatrix(0, 0), "Alpha");
    EXPECT_EQ(grid.textMatrix(1, 1), "Home");
    EXPECT_EQ(grid.rowData(1).toString(), "Alpha");
    EXPECT_EQ(grid.textMatrix(3, 0), "Beta");
    grid.setCol(1);
    grid.sort(Qt::DescendingOrder);
    EXPECT_EQ(grid.textMatrix(1, 1), "Shop");
    EXPECT_EQ(grid.textMatrix(4, 1), "Zed");
}

TEST(OutlineGridSort, ComparesNumbersByValueAndTextWithoutCase) {
    OutlineGrid grid;
    grid.setCols(1);
    for (const char* t : {"10", "9", "b", "A", "a", "100"})
        grid.addItem(t);
    grid.setCol(0);
    grid.sort();
    QStringList order;
    for (int r = 0; r < grid.rows(); ++r)
        order << grid.textMatrix(r, 0);
    EXPECT_EQ(order, (QStringList{"9", "10", "100", "A", "a", "b"})); // equal keys keep their order
}

TEST_F(OutlineGridTest, CheckBoxStatesAndTheUserClick) {
    grid.setCellChecked(1, 1, Check::Unchecked);
    grid.setCellChecked(2, 1, Check::Checked);
    EXPECT_EQ(grid.cellChecked(1, 1), Check::Unchecked);
    EXPECT_EQ(grid.cellChecked(2, 1), Check::Checked);
    EXPECT_EQ(grid.cellChecked(3, 1), Check::None);
    EXPECT_TRUE(grid.checkBoxRect(3, 1).isEmpty());

    QList<std::pair<int, int>> edits;
    int editRequests = 0;
    QObject::connect(&grid, &OutlineGrid::beforeEdit, [&](int, int, bool&) { ++editRequests; });
    QObject::connect(&grid, &OutlineGrid::afterEdit, [&](int row, int col) {
        edits.append({row, col});
        EXPECT_EQ(grid.cellChecked(row, col), Check::Checked); // the event follows the change
    });
    grid.setCellChecked(3, 1, Check::Unchecked); // code raises nothing
    EXPECT_EQ(editRequests, 0);

    click(grid, grid.checkBoxRect(1, 1).center());
    EXPECT_EQ(grid.cellChecked(1, 1), Check::Checked);
    EXPECT_EQ(grid.row(), 1);
    EXPECT_EQ(edits, (QList<std::pair<int, int>>{{1, 1}}));

    // A click beside the box only selects; the space bar toggles the current cell's box.
    click(grid, QPoint(grid.checkBoxRect(3, 1).right() + 40, grid.checkBoxRect(3, 1).center().y()));
    EXPECT_EQ(grid.row(), 3);
    EXPECT_EQ(grid.cellChecked(3, 1), Check::Unchecked);
    key(grid, Qt::Key_Space);
    EXPECT_EQ(grid.cellChecked(3, 1), Check::Checked);
    EXPECT_EQ(edits.last(), std::make_pair(3, 1));

    // A cell without a box cannot be ticked.
    const int before = editRequests;
    grid.select(4, 0);
    key(grid, Qt::Key_Space);
    EXPECT_EQ(grid.cellChecked(4, 0), Check::None);
    EXPECT_EQ(editRequests, before);
}

TEST_F(OutlineGridTest, BeforeEditCancelKeepsTheCheckBox) {
    grid.setCellChecked(1, 1, Check::Unchecked);
    grid.setCellChecked(2, 1, Check::Checked);
    QList<std::pair<int, int>> asked;
    int afterEdits = 0;
    QObject::connect(&grid, &OutlineGrid::beforeEdit, [&](int row, int col, bool& cancel) {
        asked.append({row, col});
        cancel = row == 2; // only row 1 may change
    });
    QObject::connect(&grid, &OutlineGrid::afterEdit, [&](int, int) { ++afterEdits; });
    click(grid, grid.checkBoxRect(2, 1).center());
    EXPECT_EQ(grid.cellChecked(2, 1), Check::Checked);
    EXPECT_EQ(afterEdits, 0);
    click(grid, grid.checkBoxRect(1, 1).center());
    EXPECT_EQ(grid.cellChecked(1, 1), Check::Checked);
    EXPECT_EQ(afterEdits, 1);
    EXPECT_EQ(asked, (QList<std::pair<int, int>>{{2, 1}, {1, 1}}));
}

TEST_F(OutlineGridTest, MouseKeyAndDoubleClickEvents) {
    QList<QList<int>> downs, ups, keys;
    int doubleClicks = 0;
    QObject::connect(&grid, &OutlineGrid::mouseDown, [&](int b, int s, int x, int y) { downs.append({b, s, x, y}); });
    QObject::connect(&grid, &OutlineGrid::mouseUp, [&](int b, int s, int x, int y) { ups.append({b, s, x, y}); });
    QObject::connect(&grid, &OutlineGrid::keyDown, [&](int code, int shift) { keys.append({code, shift}); });
    QObject::connect(&grid, &OutlineGrid::dblClick, [&] {
        ++doubleClicks;
        EXPECT_EQ(grid.row(), 3); // the first click already made the cell current
    });

    grid.select(1, 1);
    const QPoint p = cellCenter(grid, 1, 1);
    const QPoint inGrid = grid.viewport()->mapTo(&grid, p);
    sendMouse(grid, QEvent::MouseButtonPress, p, Qt::RightButton, Qt::ShiftModifier);
    sendMouse(grid, QEvent::MouseButtonRelease, p, Qt::RightButton, Qt::ShiftModifier);
    EXPECT_EQ(ups, (QList<QList<int>>{{2, 1, inGrid.x() * 15, inGrid.y() * 15}}));
    EXPECT_EQ(downs.size(), 1);
    EXPECT_EQ(grid.row(), 1); // the right button does not move the current cell

    doubleClick(grid, cellCenter(grid, 3, 1));
    EXPECT_EQ(doubleClicks, 1);
    EXPECT_EQ(downs.size(), 2); // the second press of a double click is the double click itself
    EXPECT_EQ(ups.size(), 3);
    EXPECT_EQ(ups.last()[0], 1);
    EXPECT_EQ(grid.isCollapsed(0), State::Expanded); // a double click alone changes nothing

    key(grid, Qt::Key_Delete);
    key(grid, Qt::Key_Left, Qt::ControlModifier);
    key(grid, Qt::Key_Right, Qt::AltModifier);
    key(grid, Qt::Key_F1);
    key(grid, Qt::Key_Q, Qt::ShiftModifier);
    EXPECT_EQ(keys, (QList<QList<int>>{{46, 0}, {37, 2}, {39, 4}, {112, 0}, {81, 1}}));
}

TEST_F(OutlineGridTest, ColumnWidthsInTwipsAndAutoSize) {
    EXPECT_EQ(grid.colWidth(0), 300);
    EXPECT_EQ(grid.columnWidth(0), 20);
    grid.setColWidth(1, 1000);
    EXPECT_EQ(grid.colWidth(1), 1005); // 67 pixels
    grid.setTextMatrix(3, 1, "A much longer profile name than the others");
    grid.setCellFontBold(3, 1, true);
    grid.setIsCollapsed(0, State::Collapsed); // hidden rows count too
    grid.autoSize(1);
    QFont bold = grid.font();
    bold.setBold(true);
    const int textWidth = QFontMetrics(bold).horizontalAdvance("A much longer profile name than the others");
    EXPECT_GE(grid.columnWidth(1), textWidth);
    EXPECT_LE(grid.columnWidth(1), textWidth + 12);

    OutlineGrid empty;
    empty.setColWidth(1, 600);
    empty.addItem("only column 0");
    empty.autoSize(1);
    EXPECT_EQ(empty.colWidth(1), 600);
}

TEST_F(OutlineGridTest, ANameRunsOnOverTheEmptyCellsToItsRight) {
    // The project names stand in a 20-pixel column; they must be readable over the empty column 1.
    const QRect project = grid.visualRect(grid.model()->index(0, 1));
    const QRect beside = project.adjusted(0, 0, -project.width() + 30, 0);
    const QRect profile = grid.visualRect(grid.model()->index(1, 0));
    // Pixels of `r` that stand out from the cell's background: the strokes of a text.
    auto inkIn = [&](const QRect& r, QColor background) {
        const QImage image = grid.viewport()->grab().toImage();
        int ink = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (std::abs(QColor(image.pixel(x, y)).lightness() - background.lightness()) > 80)
                    ++ink;
        return ink;
    };
    const QColor base = grid.palette().base().color();
    EXPECT_GT(inkIn(beside, base), 5);
    EXPECT_EQ(inkIn(profile.adjusted(12, 0, 0, 0), base), 0); // an empty cell of a profile row stays empty
    // Still readable when the empty cell is the highlighted current cell.
    grid.select(0, 1);
    EXPECT_GT(inkIn(beside, grid.palette().highlight().color()), 5);
    // A highlighted name in the narrow column: its highlight runs on with it, or its text (in the
    // highlight's text colour) would vanish on the grid's background.
    grid.select(0, 0);
    const QImage shown = grid.viewport()->grab().toImage();
    int onHighlight = 0;
    int text = 0;
    for (int y = beside.top(); y <= beside.bottom(); ++y)
        for (int x = beside.left(); x <= beside.right(); ++x) {
            const QColor pixel(shown.pixel(x, y));
            onHighlight += pixel == grid.palette().highlight().color();
            text += std::abs(pixel.lightness() - grid.palette().highlight().color().lightness()) > 80;
        }
    EXPECT_GT(onHighlight, beside.width() * beside.height() / 2);
    EXPECT_GT(text, 5);
    // A text in column 1 stops the run-on.
    grid.select(0, 1);
    grid.setTextMatrix(0, 1, " ");
    EXPECT_EQ(inkIn(beside, grid.palette().highlight().color()), 0);
}

namespace {

// What the screen shows of the grid (the window's backing store) against a fresh drawing of it: they
// differ where a change was drawn only in part.
bool gridScreenMatchesRedraw(OutlineGrid& grid) {
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    const QPoint at = grid.viewport()->mapTo(grid.window(), QPoint(0, 0));
    const QSize size = grid.viewport()->size();
    const QImage shown = grid.screen()
                             ->grabWindow(grid.window()->winId(), at.x(), at.y(), size.width(), size.height())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    const QImage drawn = grid.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    return !shown.isNull() && shown == drawn;
}

} // namespace

TEST_F(OutlineGridTest, EveryChangeOfARowIsOnScreenAtOnceAlongTheWholeRow) {
    ASSERT_TRUE(gridScreenMatchesRedraw(grid));
    const std::function<void()> steps[] = {
        [&] { addProject("Gamma", {}); },
        [&] { grid.setCellPicture(grid.rows() - 1, 0, picture(Qt::darkGreen)); },
        [&] { grid.select(grid.rows() - 1, 0); }, // the name over the empty cell turns highlighted
        [&] { grid.select(0, 0); },               // and back
        [&] { grid.setTextMatrix(0, 0, QStringLiteral("Beta renamed")); },
        [&] { click(grid, cellCenter(grid, 1, 1)); },
        [&] { click(grid, cellCenter(grid, 4, 0)); },
    };
    int step = 0;
    for (const auto& change : steps) {
        change();
        EXPECT_TRUE(gridScreenMatchesRedraw(grid)) << "after step " << step;
        ++step;
    }
}

TEST_F(OutlineGridTest, AClickNeverScrollsSideways) {
    // A names column wider than the grid: the view may be scrolled by hand, but a click on a cell in
    // sight keeps the outline where it is.
    grid.setColumnWidth(1, grid.viewport()->width() * 3);
    QApplication::processEvents();
    ASSERT_GT(grid.horizontalScrollBar()->maximum(), 0);
    for (const auto& [row, col] : {std::pair{1, 1}, std::pair{3, 0}, std::pair{2, 1}}) {
        click(grid, cellCenter(grid, row, col));
        EXPECT_EQ(grid.row(), row);
        EXPECT_EQ(grid.col(), col);
        EXPECT_EQ(grid.horizontalScrollBar()->value(), 0) << row << "," << col;
    }
    key(grid, Qt::Key_Down);
    EXPECT_EQ(grid.horizontalScrollBar()->value(), 0);
}
