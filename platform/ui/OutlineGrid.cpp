/*
 * Implements a table widget whose rows form an outline: a collapsed node hides the deeper rows
 * that follow it, and cells can carry text, a check box, bold type and a picture. The grid changes
 * the rows held by OutlineGridModel directly, then has the model announce the change so that the
 * view repaints. Painting comes back through OutlineGridDelegate to paintCell, and cellParts
 * supplies one layout for drawing, measuring and mouse hits. m_row and m_col hold the current
 * cell; syncCurrent copies them to the view, and currentChanged copies the user's moves back
 * unless m_syncing is set.
 */
#include "platform/ui/OutlineGrid.h"

#include "platform/ui/ControlInfo.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QFocusEvent>
#include <QFont>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QList>
#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>
#include <algorithm>
#include <climits>
#include <stdexcept>

namespace platform::ui {

namespace {

constexpr int kIndent = 12;    // width of one outline level, which also holds a node's button
constexpr int kButtonSize = 9; // the outline button's square
constexpr int kCheckSize = 13; // the check box's square
constexpr int kPadding = 2;    // space left of a cell's content and between its parts
constexpr int kOutlineCol = 0; // the column that holds the outline's indent and buttons

// A cell counts as empty, so that a text from its left may run over it, when it has no text, no
// check box and no picture. Bold type alone does not fill it.
struct GridCell {
    QString text;
    OutlineGrid::CellCheck check = OutlineGrid::CellCheck::None;
    bool bold = false;
    QPixmap picture;
};

// cells must hold as many entries as the model has columns, because readers index it by column;
// emptyRow and setColumnCount see to that. level sets the indent and decides which collapsed node
// holds the row, while node gives the row a button. The two are independent.
struct GridRow {
    QList<GridCell> cells;
    // A value kept for the caller. It is neither drawn nor compared, but it travels with its row
    // when the grid is sorted.
    QVariant data;
    int level = 0;
    bool node = false;
    bool collapsed = false;
};

// Reports an index or value out of range. Since it does not return, the code after a check can
// rely on the condition tested.
[[noreturn]] void fail(const QString& message) {
    throw std::out_of_range(message.toStdString());
}

int windowsButton(Qt::MouseButton button) {
    switch (button) {
    case Qt::LeftButton:
        return 1;
    case Qt::RightButton:
        return 2;
    case Qt::MiddleButton:
        return 4;
    default:
        return 0;
    }
}

// Adds up a mask of Shift 1, Control 2 and Alt 4, so Ctrl+Alt gives 6. Other modifiers, such as
// the keypad flag, are left out.
int windowsShift(Qt::KeyboardModifiers modifiers) {
    return (modifiers & Qt::ShiftModifier ? 1 : 0) | (modifiers & Qt::ControlModifier ? 2 : 0) |
           (modifiers & Qt::AltModifier ? 4 : 0);
}

// The Windows virtual-key code of a key, 0 for keys without one. Punctuation follows the US layout.
int windowsKeyCode(const QKeyEvent& event) {
    const int key = event.key();
    // Digits and operators on the keypad have codes of their own: 5 in the main block gives 53, on
    // the keypad 96 + 5 = 101.
    const bool keypad = event.modifiers() & Qt::KeypadModifier;
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return keypad ? 96 + (key - Qt::Key_0) : key; // digits share their codes with ASCII
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return key;
    // Works by distance because Qt numbers the function keys in sequence: F1 gives 112, F5 gives
    // 116.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return 112 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as a separate key. It is the same physical key, and the Shift state
    // goes out beside the code.
    case Qt::Key_Backtab:
        return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Shift:
        return 16;
    case Qt::Key_Control:
        return 17;
    case Qt::Key_Alt:
        return 18;
    case Qt::Key_Pause:
        return 19;
    case Qt::Key_CapsLock:
        return 20;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Space:
        return 32;
    case Qt::Key_PageUp:
        return 33;
    case Qt::Key_PageDown:
        return 34;
    case Qt::Key_End:
        return 35;
    case Qt::Key_Home:
        return 36;
    case Qt::Key_Left:
        return 37;
    case Qt::Key_Up:
        return 38;
    case Qt::Key_Right:
        return 39;
    case Qt::Key_Down:
        return 40;
    case Qt::Key_Insert:
        return 45;
    case Qt::Key_Delete:
        return 46;
    // Off the keypad the asterisk is Shift+8 on the US layout, so it takes the code of the 8 key,
    // 56. In the same way plus shares 187 with the equals key below.
    case Qt::Key_Asterisk:
        return keypad ? 106 : 56;
    case Qt::Key_Plus:
        return keypad ? 107 : 187;
    case Qt::Key_Minus:
        return keypad ? 109 : 189;
    case Qt::Key_Period:
        return keypad ? 110 : 190;
    case Qt::Key_Slash:
        return keypad ? 111 : 191;
    case Qt::Key_NumLock:
        return 144;
    case Qt::Key_ScrollLock:
        return 145;
    case Qt::Key_Semicolon:
        return 186;
    case Qt::Key_Equal:
        return 187;
    case Qt::Key_Comma:
        return 188;
    case Qt::Key_QuoteLeft:
        return 192;
    case Qt::Key_BracketLeft:
        return 219;
    case Qt::Key_Backslash:
        return 220;
    case Qt::Key_BracketRight:
        return 221;
    case Qt::Key_Apostrophe:
        return 222;
    default:
        return 0;
    }
}

// Sort keys: two numbers compare by value, anything else as text without regard to case.
int compareKeys(const QString& a, const QString& b) {
    bool aNumber = false, bNumber = false;
    const double x = a.trimmed().toDouble(&aNumber);
    const double y = b.trimmed().toDouble(&bNumber);
    if (aNumber && bNumber)
        return x < y ? -1 : (x > y ? 1 : 0);
    return a.compare(b, Qt::CaseInsensitive);
}

} // namespace

// The rows themselves. The grid reads and writes them directly; the model tells the view.
class OutlineGridModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Cells may be edited in place and announced afterwards. The number of rows or columns must
    // change through insertAt, removeAt or setColumnCount, because the view keeps its sections and
    // indexes in step by their begin and end calls.
    QList<GridRow> rows;
    int cols = 2;
    // The leading rows that act as headers: with 1, row 0 is fixed and row 1 is the first that can
    // be current. fixedCols works the same way for columns.
    int fixedRows = 0;
    int fixedCols = 0;

    // In a table model a cell has no children, so a valid parent must report 0 here and in
    // columnCount.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : rows.size(); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : cols; }

    // Text is the one role answered. Check boxes, bold type and pictures do not pass through here;
    // paintCell reads them from the rows.
    QVariant data(const QModelIndex& index, int role) const override {
        if (role == Qt::DisplayRole && index.isValid())
            return rows[index.row()].cells[index.column()].text;
        return {};
    }

    // Fixed cells are neither enabled nor selectable, so neither clicks nor the arrow keys reach them.
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        // mousePressEvent tests ItemIsEnabled itself, as it does not hand clicks to the base
        // class. Changing these flags therefore changes what a click does as well as where the
        // arrow keys go.
        if (!index.isValid() || index.row() < fixedRows || index.column() < fixedCols)
            return Qt::NoItemFlags;
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    }

    // Gives a row as wide as the model, the form insertAt needs. It starts at level 0 and is not a
    // node.
    GridRow emptyRow() const {
        GridRow row;
        row.cells.resize(cols);
        return row;
    }

    // added must not be empty, and at must lie in 0..rows.size(). Qt expects the last row
    // inclusive, so two rows put in at 3 are announced as 3 to 4. The list may change only between
    // the begin and end calls, which let views adjust the indexes they hold.
    void insertAt(int at, const QList<GridRow>& added) {
        beginInsertRows({}, at, at + int(added.size()) - 1);
        for (int i = 0; i < added.size(); ++i)
            rows.insert(at + i, added[i]);
        endInsertRows();
    }

    // count must be at least 1 for the same inclusive range: two rows removed at 5 are announced
    // as 5 to 6.
    void removeAt(int at, int count) {
        beginRemoveRows({}, at, at + count - 1);
        rows.remove(at, count);
        endRemoveRows();
    }

    // Works at the right end and resizes all rows together with cols, so that the two agree when
    // the end call lets the view read again. Going from 2 columns to 5 announces 2 to 4. Contents
    // of dropped columns are lost, and an equal count raises nothing.
    void setColumnCount(int count) {
        if (count > cols) {
            beginInsertColumns({}, cols, count - 1);
            for (GridRow& row : rows)
                row.cells.resize(count);
            cols = count;
            endInsertColumns();
        } else if (count < cols) {
            beginRemoveColumns({}, count, cols - 1);
            for (GridRow& row : rows)
                row.cells.resize(count);
            cols = count;
            endRemoveColumns();
        }
    }

    void cellChanged(int row, int col) { emit dataChanged(index(row, col), index(row, col)); }
    void rowChanged(int row) {
        // Without columns there is no cell to name in the signal.
        if (cols > 0)
            emit dataChanged(index(row, 0), index(row, cols - 1));
    }
    // Used after changes that may touch many rows. With more than one row the range makes
    // OutlineGrid::dataChanged repaint the whole viewport.
    void allChanged() {
        if (!rows.isEmpty() && cols > 0)
            emit dataChanged(index(0, 0), index(rows.size() - 1, cols - 1));
    }
};

// Draws every cell through the grid, which knows the outline, the check boxes and the pictures.
class OutlineGridDelegate : public QStyledItemDelegate {
public:
    // The grid is also the QObject parent and deletes the delegate, so the plain pointer needs no
    // ownership of its own.
    explicit OutlineGridDelegate(OutlineGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        m_grid->paintCell(painter, option, index);
    }

private:
    OutlineGrid* m_grid;
};

OutlineGrid::OutlineGrid(QWidget* parent) : QTableView(parent), m_model(new OutlineGridModel(this)) {
    // Also creates the selection model that syncCurrent works on, so it must come before anything
    // that moves the current cell.
    setModel(m_model);
    setItemDelegate(new OutlineGridDelegate(this));
    setControlKind(this, QStringLiteral("VSFlexGrid"));
    horizontalHeader()->hide();
    verticalHeader()->hide();
    // A project's name in a narrow first column runs on over the empty cells to its right; grid lines
    // would cross it.
    setShowGrid(false);
    setWordWrap(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // The view opens no editor of its own. What the user can change in a cell is its check box,
    // through userToggleCheck.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab goes on to the next widget instead of the next cell.
    setTabKeyNavigation(false);
    setCornerButtonEnabled(false);
    // Narrow columns are real: the outline column of a tree is 20 pixels wide.
    horizontalHeader()->setMinimumSectionSize(0);
    verticalHeader()->setMinimumSectionSize(1);
    // Gives the font 4 pixels more than its height but at least 18 in all, which leaves room for
    // the 13-pixel check box: a font 12 pixels high gives 18, one of 20 gives 24.
    verticalHeader()->setDefaultSectionSize(std::max(fontMetrics().height() + 4, 18));
}

OutlineGrid::~OutlineGrid() = default;

// ---- checks ----------------------------------------------------------------------------------------

void OutlineGrid::checkRow(int row) const {
    if (row < 0 || row >= rows())
        fail(QStringLiteral("Invalid row %1: the grid has %2 rows").arg(row).arg(rows()));
}

void OutlineGrid::checkCol(int col) const {
    if (col < 0 || col >= cols())
        fail(QStringLiteral("Invalid column %1: the grid has %2 columns").arg(col).arg(cols()));
}

// -1 is accepted and means that no row is current. Columns have no such value here:
// checkCurrentCol refuses -1 through checkCol.
void OutlineGrid::checkCurrentRow(int row) const {
    if (row == -1)
        return;
    checkRow(row);
    if (row < fixedRows())
        fail(QStringLiteral("Invalid row %1: a fixed row cannot be current").arg(row));
}

void OutlineGrid::checkCurrentCol(int col) const {
    checkCol(col);
    if (col < fixedCols())
        fail(QStringLiteral("Invalid column %1: a fixed column cannot be current").arg(col));
}

// ---- shape -----------------------------------------------------------------------------------------

int OutlineGrid::rows() const {
    return int(m_model->rows.size());
}
int OutlineGrid::cols() const {
    return m_model->cols;
}
int OutlineGrid::fixedRows() const {
    return m_model->fixedRows;
}
int OutlineGrid::fixedCols() const {
    return m_model->fixedCols;
}

// Grows or shrinks the grid at its lower end; the remaining rows keep their contents. A negative
// count throws invalid_argument, unlike the out_of_range of the index checks.
void OutlineGrid::setRows(int rows) {
    if (rows < 0)
        throw std::invalid_argument(QStringLiteral("Invalid row count %1").arg(rows).toStdString());
    {
        // The view may move its current index while rows come or go. The flag keeps currentChanged
        // from taking that for a move by the user and overwriting m_row and m_col.
        QScopedValueRollback guard(m_syncing, true);
        const int now = this->rows();
        if (rows > now)
            m_model->insertAt(now, QList<GridRow>(rows - now, m_model->emptyRow()));
        else if (rows < now)
            m_model->removeAt(rows, now - rows);
    }
    // Must come before clampCurrent, which looks for the first row after the fixed ones. Cutting a
    // grid with 2 fixed rows down to 1 row leaves 1 fixed row and no current row.
    m_model->fixedRows = std::min(m_model->fixedRows, rows);
    clampCurrent();
    updateHidden();
}

// Columns come and go at the right end. Hiding depends on the rows' levels alone, so updateHidden
// is not needed here.
void OutlineGrid::setCols(int cols) {
    if (cols < 0)
        throw std::invalid_argument(QStringLiteral("Invalid column count %1").arg(cols).toStdString());
    {
        QScopedValueRollback guard(m_syncing, true);
        m_model->setColumnCount(cols);
    }
    m_model->fixedCols = std::min(m_model->fixedCols, cols);
    clampCurrent();
}

// All rows may be fixed, which leaves none to be current. The cells' contents stay the same, but
// their colours and flags change, hence allChanged. Fixed rows are exempt from collapsing, so
// hiding is worked out again too.
void OutlineGrid::setFixedRows(int rows) {
    if (rows < 0 || rows > this->rows())
        fail(QStringLiteral("Invalid fixed row count %1: the grid has %2 rows").arg(rows).arg(this->rows()));
    m_model->fixedRows = rows;
    m_model->allChanged();
    clampCurrent();
    updateHidden();
}

void OutlineGrid::setFixedCols(int cols) {
    if (cols < 0 || cols > this->cols())
        fail(QStringLiteral("Invalid fixed column count %1: the grid has %2 columns").arg(cols).arg(this->cols()));
    m_model->fixedCols = cols;
    m_model->allChanged();
    clampCurrent();
}

// Splits the item at its tabs, one text per column: three texts in a grid of two columns fill both
// and the third is dropped, while missing texts leave cells empty. An index of -1 appends;
// otherwise the new row takes that index and the rows from there on move down.
void OutlineGrid::addItem(const QString& item, int index) {
    if (index == -1)
        index = rows();
    if (index < 0 || index > rows())
        fail(QStringLiteral("Invalid row %1 to add at: the grid has %2 rows").arg(index).arg(rows()));
    GridRow row = m_model->emptyRow();
    const QStringList texts = item.split(QLatin1Char('\t'));
    for (int c = 0; c < cols() && c < texts.size(); ++c)
        row.cells[c].text = texts[c];
    {
        QScopedValueRollback guard(m_syncing, true);
        m_model->insertAt(index, {row});
    }
    // Qt moves its current index along with a row that is pushed down. m_row and m_col keep their
    // numbers, so the view is set back to them.
    syncCurrent();
    updateHidden();
}

// Takes out this one row. Rows that a collapsed node held stay in the grid, and updateHidden shows
// them again unless another collapsed node holds them. m_row keeps its number, so the row that
// moves up becomes current; clampCurrent steps back if there is none.
void OutlineGrid::removeItem(int row) {
    checkRow(row);
    {
        QScopedValueRollback guard(m_syncing, true);
        m_model->removeAt(row, 1);
    }
    clampCurrent();
    updateHidden();
}

// ---- contents --------------------------------------------------------------------------------------

QString OutlineGrid::textMatrix(int row, int col) const {
    checkCell(row, col);
    return m_model->rows[row].cells[col].text;
}

void OutlineGrid::setTextMatrix(int row, int col, const QString& text) {
    checkCell(row, col);
    m_model->rows[row].cells[col].text = text;
    m_model->rowChanged(row); // a longer or shorter text changes what runs on over the next cells
}

// Without a current cell this gives an empty text, whereas setText throws.
QString OutlineGrid::text() const {
    if (m_row < 0 || m_col < 0)
        return {};
    return textMatrix(m_row, m_col);
}

void OutlineGrid::setText(const QString& text) {
    if (m_row < 0 || m_col < 0)
        fail(QStringLiteral("There is no current cell"));
    setTextMatrix(m_row, m_col, text);
}

QVariant OutlineGrid::rowData(int row) const {
    checkRow(row);
    return m_model->rows[row].data;
}

// Nothing is announced to the view, because the value is not drawn.
void OutlineGrid::setRowData(int row, const QVariant& data) {
    checkRow(row);
    m_model->rows[row].data = data;
}

OutlineGrid::CellCheck OutlineGrid::cellChecked(int row, int col) const {
    checkCell(row, col);
    return m_model->rows[row].cells[col].check;
}

// Raises neither beforeEdit nor afterEdit; those belong to userToggleCheck. Adding or removing a
// box moves the cell's text and can stop or free a text running on from the left, so the whole row
// is announced.
void OutlineGrid::setCellChecked(int row, int col, CellCheck state) {
    checkCell(row, col);
    m_model->rows[row].cells[col].check = state;
    m_model->rowChanged(row);
}

bool OutlineGrid::cellFontBold(int row, int col) const {
    checkCell(row, col);
    return m_model->rows[row].cells[col].bold;
}

// Bold type is wider, so the text may reach further over the empty cells to its right or need an
// ellipsis.
void OutlineGrid::setCellFontBold(int row, int col, bool bold) {
    checkCell(row, col);
    m_model->rows[row].cells[col].bold = bold;
    m_model->rowChanged(row);
}

QPixmap OutlineGrid::cellPicture(int row, int col) const {
    checkCell(row, col);
    return m_model->rows[row].cells[col].picture;
}

void OutlineGrid::setCellPicture(int row, int col, const QPixmap& picture) {
    checkCell(row, col);
    m_model->rows[row].cells[col].picture = picture;
    m_model->rowChanged(row);
}

// ---- outline ---------------------------------------------------------------------------------------

int OutlineGrid::rowOutlineLevel(int row) const {
    checkRow(row);
    return m_model->rows[row].level;
}

// One row's level can decide about others, so hiding is worked out for all of them. Directly below
// a collapsed node of level 1, a row of level 2 is hidden and a row of level 1 is shown.
void OutlineGrid::setRowOutlineLevel(int row, int level) {
    checkRow(row);
    if (level < 0)
        fail(QStringLiteral("Invalid outline level %1").arg(level));
    m_model->rows[row].level = level;
    m_model->rowChanged(row);
    updateHidden();
}

bool OutlineGrid::isSubtotal(int row) const {
    checkRow(row);
    return m_model->rows[row].node;
}

void OutlineGrid::setIsSubtotal(int row, bool node) {
    checkRow(row);
    m_model->rows[row].node = node;
    // Otherwise isCollapsed would go on reporting Collapsed for a plain row, and the row would be
    // shut at once if it became a node again.
    if (!node)
        m_model->rows[row].collapsed = false;
    m_model->rowChanged(row);
    updateHidden();
}

OutlineGrid::CollapsedState OutlineGrid::isCollapsed(int row) const {
    checkRow(row);
    return m_model->rows[row].collapsed ? CollapsedState::Collapsed : CollapsedState::Expanded;
}

void OutlineGrid::setIsCollapsed(int row, CollapsedState state) {
    checkRow(row);
    changeCollapsed(row, state);
}

// Serves both setIsCollapsed and a click on the outline button, so code and user raise the same
// pair of signals. A plain row, a fixed row or a state already reached is passed over without a
// signal.
void OutlineGrid::changeCollapsed(int row, CollapsedState state) {
    // Not to be used after beforeCollapse: a handler that adds rows can move the list's storage.
    // The lines after the signal look the row up again.
    const GridRow& r = m_model->rows[row];
    if (!r.node || row < fixedRows() || r.collapsed == (state == CollapsedState::Collapsed))
        return;
    bool cancel = false;
    emit beforeCollapse(row, state, cancel);
    // The handler may have added or removed rows (a folder tree fills a node as it opens).
    if (cancel || row >= rows() || !m_model->rows[row].node)
        return;
    m_model->rows[row].collapsed = state == CollapsedState::Collapsed;
    m_model->rowChanged(row);
    updateHidden();
    // Comes last, so that a handler finds the rows already hidden or shown.
    emit afterCollapse(row, state);
}

// Shuts nodes of the given level or deeper and opens the shallower ones: outline(1) opens nodes of
// level 0 and shuts those of levels 1 and 2. A negative level opens all nodes. The signals go out
// once, with row -1 standing for the whole grid, and a single cancel stops everything.
void OutlineGrid::outline(int level) {
    const CollapsedState state = level < 0 ? CollapsedState::Expanded : CollapsedState::Collapsed;
    bool cancel = false;
    emit beforeCollapse(-1, state, cancel);
    if (cancel)
        return;
    for (int r = fixedRows(); r < rows(); ++r) {
        GridRow& row = m_model->rows[r];
        if (row.node)
            row.collapsed = level >= 0 && row.level >= level;
    }
    m_model->allChanged();
    updateHidden();
    emit afterCollapse(-1, state);
}

// A row is hidden when a collapsed node above it holds it: between that node and the next row whose
// level is not greater than the node's.
void OutlineGrid::updateHidden() {
    int collapsedLevel = INT_MAX; // rows deeper than this are inside a collapsed node
    for (int r = 0; r < rows(); ++r) {
        const GridRow& row = m_model->rows[r];
        bool hidden = false;
        if (r >= fixedRows()) {
            // A row no deeper than the collapsed node ends its range. With levels 0, 1, 2, 0 and
            // the first row collapsed, collapsedLevel becomes 0, the next two rows are hidden, and
            // the last resets it and is shown.
            if (row.level <= collapsedLevel)
                collapsedLevel = INT_MAX;
            hidden = collapsedLevel != INT_MAX;
            // A collapsed node that is itself hidden must not replace the outer level. With an
            // outer node of 0 and an inner one of 1, a following row of level 1 would end the
            // range and show up although the outer node is shut.
            if (!hidden && row.node && row.collapsed)
                collapsedLevel = row.level;
        }
        if (isRowHidden(r) != hidden)
            setRowHidden(r, hidden);
    }
}

// ---- check boxes -----------------------------------------------------------------------------------

void OutlineGrid::userToggleCheck(int row, int col) {
    // Reached by a click on the box and by the space bar. A cell without a box raises nothing. The
    // caller must pass a cell that exists.
    if (m_model->rows[row].cells[col].check == CellCheck::None)
        return;
    bool cancel = false;
    emit beforeEdit(row, col, cancel);
    // A beforeEdit handler may shrink the grid or take the box away, so the position is tested
    // here and the box again below.
    if (cancel || row >= rows() || col >= cols())
        return;
    // Taken after the signal, since a reference from before it could dangle once a handler had
    // changed the rows.
    GridCell& cell = m_model->rows[row].cells[col];
    if (cell.check == CellCheck::None)
        return;
    cell.check = cell.check == CellCheck::Checked ? CellCheck::Unchecked : CellCheck::Checked;
    m_model->cellChanged(row, col);
    emit afterEdit(row, col);
}

// ---- widths ----------------------------------------------------------------------------------------

int OutlineGrid::colWidth(int col) const {
    // Widths are held in whole pixels, so the value read may differ from the one set: at 15 twips
    // to the pixel, 100 is stored as 7 pixels and read back as 105.
    checkCol(col);
    return columnWidth(col) * kTwipsPerPixel;
}

// -1 asks for the header's default width. 0 is possible because the constructor lowered the
// minimum section size to 0.
void OutlineGrid::setColWidth(int col, int twips) {
    checkCol(col);
    if (twips < -1)
        fail(QStringLiteral("Invalid column width %1").arg(twips));
    // Dividing as double lets qRound pick the nearest pixel; a whole-number division of 100 by 15
    // would cut 6.67 down to 6.
    const int pixels = twips == -1 ? horizontalHeader()->defaultSectionSize() : qRound(twips / double(kTwipsPerPixel));
    setColumnWidth(col, pixels);
}

// Fixed and hidden rows are measured too, so the column also suits rows that appear when a node is
// opened. Empty cells are skipped, as their indent alone would otherwise set a width, and a column
// without content keeps the width it has.
void OutlineGrid::autoSize(int col) {
    checkCol(col);
    int widest = -1;
    for (int r = 0; r < rows(); ++r) {
        const GridCell& cell = m_model->rows[r].cells[col];
        if (cell.text.isEmpty() && cell.check == CellCheck::None && cell.picture.isNull())
            continue;
        widest = std::max(widest, contentWidth(r, col));
    }
    if (widest >= 0)
        setColumnWidth(col, widest);
}

// ---- current cell ----------------------------------------------------------------------------------

void OutlineGrid::setRow(int row) {
    checkCurrentRow(row);
    moveCurrent(row, m_col);
}

void OutlineGrid::setCol(int col) {
    checkCurrentCol(col);
    moveCurrent(m_row, col);
}

// Both numbers are checked before anything moves, so a refused call leaves the current cell alone.
// A change of row and column together raises one rowColChange instead of two.
void OutlineGrid::select(int row, int col) {
    checkCurrentRow(row);
    checkCurrentCol(col);
    moveCurrent(row, col);
}

// Nothing is raised when the cell stays the same. The signal comes last, with the numbers and the
// view already agreeing. Its handler may change the rows, so a caller that goes on working with
// row and col must check them again, as mousePressEvent does.
void OutlineGrid::moveCurrent(int row, int col) {
    if (row == m_row && col == m_col)
        return;
    m_row = row;
    m_col = col;
    syncCurrent();
    emit rowColChange();
}

// Shows m_row/m_col as the view's current cell without raising anything.
void OutlineGrid::syncCurrent() {
    // The rollback restores the former value rather than false, so a call made inside another
    // guarded block does not end that guard early.
    QScopedValueRollback guard(m_syncing, true);
    // The numbers may name no cell, for instance when m_row is -1. The view then loses its
    // selection and current index, while m_row and m_col stay as they are.
    const bool valid = m_row >= 0 && m_col >= 0 && m_row < rows() && m_col < cols();
    const QModelIndex index = valid ? m_model->index(m_row, m_col) : QModelIndex();
    if (valid)
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    else
        selectionModel()->clear();
}

// After rows or columns went away: the current cell keeps its numbers where they still exist.
void OutlineGrid::clampCurrent() {
    // First back inside the grid, then out of the fixed part. With 1 fixed row, a current row of 7
    // becomes 2 when 3 rows are left; when 1 is left it becomes 0 and then -1. No rowColChange is
    // raised for this.
    if (m_row >= rows())
        m_row = rows() - 1;
    if (m_row >= 0 && m_row < fixedRows())
        m_row = rows() > fixedRows() ? fixedRows() : -1;
    if (m_col >= cols())
        m_col = cols() - 1;
    // Unlike the row, where -1 stays, a column of -1 also passes this test and moves to the first
    // column that is not fixed, if there is one.
    if (m_col < fixedCols())
        m_col = cols() > fixedCols() ? fixedCols() : -1;
    syncCurrent();
}

// A text runs on over the empty cells to its right, so a cell's change is redrawn along its whole row:
// the view alone would redraw only the cell, leaving the rest of the text as it was (or missing).
void OutlineGrid::updateRow(int row) {
    // An invalid index has row -1, so currentChanged can pass its indexes on without testing them.
    if (row < 0 || row >= rows() || isRowHidden(row))
        return;
    viewport()->update(QRect(0, rowViewportPosition(row), viewport()->width(), rowHeight(row)));
}

void OutlineGrid::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) {
    QTableView::dataChanged(topLeft, bottomRight, roles);
    if (!topLeft.isValid() || !bottomRight.isValid())
        return;
    if (topLeft.row() == bottomRight.row())
        updateRow(topLeft.row());
    else
        viewport()->update();
}

// The highlight runs on with the text beyond the selected cell, so rows that gain or lose the
// selection are redrawn in full.
void OutlineGrid::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
    QTableView::selectionChanged(selected, deselected);
    for (const QItemSelection* change : {&selected, &deselected})
        for (const QModelIndex& index : change->indexes())
            updateRow(index.row());
}

void OutlineGrid::scrollTo(const QModelIndex& index, ScrollHint hint) {
    // Position and scroll value must be read before the base call, which may change both. If part
    // of the cell was already in view across the width, the sideways position is put back: in a
    // viewport 200 wide, a cell from 150 to 300 does not shift the grid. Scrolling up and down is
    // left to the base class.
    const QRect cell = visualRect(index);
    const bool seen = index.isValid() && cell.right() >= 0 && cell.left() < viewport()->width();
    const int across = horizontalScrollBar()->value();
    QTableView::scrollTo(index, hint);
    if (seen)
        horizontalScrollBar()->setValue(across);
}

// The user's moves (arrow keys, clicks) arrive here; moves made by code arrive with m_syncing set.
void OutlineGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    updateRow(previous.row());
    updateRow(current.row());
    // While m_syncing is set the numbers lead and the view follows; otherwise the view's cell is
    // copied into them below. An invalid index does not overwrite them.
    if (m_syncing || !current.isValid())
        return;
    if (current.row() == m_row && current.column() == m_col)
        return;
    m_row = current.row();
    m_col = current.column();
    emit rowColChange();
}

// Calls do not nest: one call with true switches drawing on again after any number with false.
void OutlineGrid::setRedraw(bool redraw) {
    m_redraw = redraw;
    setUpdatesEnabled(redraw);
    if (redraw)
        viewport()->update();
}

// ---- sorting ---------------------------------------------------------------------------------------

void OutlineGrid::sort(Qt::SortOrder order) {
    // The current column is the sort column, so without one this throws. Fixed rows keep their
    // place. The view remembers hiding by position, not by row, so updateHidden has to follow. The
    // current cell keeps its numbers and may show another row afterwards.
    checkCol(m_col);
    sortRange(fixedRows(), rows(), m_col, order);
    m_model->allChanged();
    updateHidden();
}

// Orders the blocks of [begin, end): a row with, when it is a node, the deeper rows that follow it.
void OutlineGrid::sortRange(int begin, int end, int col, Qt::SortOrder order) {
    // Orders the blocks by the text of their first row, then sorts inside each block by calling
    // itself, so rows stay with their node. Node B with b and a, followed by node A with c,
    // becomes A, c, B, a, b when ascending.
    QList<GridRow>& rows = m_model->rows;
    struct Block {
        int begin, end;
    };
    QList<Block> blocks;
    for (int r = begin; r < end;) {
        int e = r + 1;
        // A row that is not a node forms a block alone, even when deeper rows follow it.
        if (rows[r].node)
            while (e < end && rows[e].level > rows[r].level)
                ++e;
        blocks.append({r, e});
        r = e;
    }
    // Only the ranges are sorted here; the rows must stay put, because the comparison reads them.
    // Blocks with equal texts keep their order in both directions, since descending tests c > 0
    // instead of reversing the result.
    std::stable_sort(blocks.begin(), blocks.end(), [&](const Block& a, const Block& b) {
        const int c = compareKeys(rows[a.begin].cells[col].text, rows[b.begin].cells[col].text);
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    });
    QList<GridRow> sorted;
    sorted.reserve(end - begin);
    for (const Block& b : blocks)
        for (int r = b.begin; r < b.end; ++r)
            sorted.append(std::move(rows[r]));
    // The blocks cover [begin, end) without gaps, so sorted holds just as many rows as the range
    // it fills.
    std::move(sorted.begin(), sorted.end(), rows.begin() + begin);
    // The blocks still carry their old positions, so the new ones are counted up from the lengths.
    // at + 1 leaves out the node's own row, which is already in place.
    int at = begin;
    for (const Block& b : blocks) {
        const int length = b.end - b.begin;
        if (length > 1)
            sortRange(at + 1, at + length, col, order);
        at += length;
    }
}

// ---- layout and drawing ----------------------------------------------------------------------------

OutlineGrid::CellParts OutlineGrid::cellParts(int row, int col, const QRect& cell) const {
    // Lays the parts out from left to right: indent and button, check box, picture, text. A part
    // the cell lacks keeps a null rectangle, which the callers test. Drawing and clicks both rely
    // on this, so a change here moves both together.
    const GridRow& r = m_model->rows[row];
    const GridCell& c = r.cells[col];
    CellParts parts;
    int x = cell.left() + kPadding;
    const int middle = cell.top() + cell.height() / 2;
    // At level 2 in a cell starting at 0, x goes from 2 to 26, the button starts at 27 and what
    // follows starts at 38. Rows without a button leave the same space, so contents of one level
    // line up.
    if (col == kOutlineCol && row >= fixedRows()) {
        x += r.level * kIndent;
        if (r.node)
            parts.button = QRect(x + (kIndent - kButtonSize) / 2, middle - kButtonSize / 2, kButtonSize, kButtonSize);
        x += kIndent;
    }
    if (c.check != CellCheck::None) {
        parts.check = QRect(x, middle - kCheckSize / 2, kCheckSize, kCheckSize);
        x += kCheckSize + kPadding;
    }
    if (!c.picture.isNull()) {
        // A picture made for a high-resolution screen takes its logical size: 32 pixels at a ratio
        // of 2 occupy 16.
        const QSize size = c.picture.deviceIndependentSize().toSize();
        parts.picture = QRect(QPoint(x, middle - size.height() / 2), size);
        x += size.width() + kPadding;
    }
    // right() is the last pixel inside the cell, hence the + 1. In a cell too narrow for its parts
    // the width is 0 rather than negative.
    parts.text = QRect(x, cell.top(), std::max(0, cell.right() - x + 1), cell.height());
    return parts;
}

int OutlineGrid::contentWidth(int row, int col) const {
    const GridCell& cell = m_model->rows[row].cells[col];
    // With a cell at 0 and no width, the left edge of the text is the space that indent, check box
    // and picture need. The height affects vertical positions alone, so a hidden row measures
    // correctly.
    const CellParts parts = cellParts(row, col, QRect(0, 0, 0, rowHeight(row)));
    QFont f = font();
    f.setBold(cell.bold);
    return parts.text.left() + QFontMetrics(f).horizontalAdvance(cell.text) + 2 * kPadding;
}

// In viewport coordinates, and null when the row is hidden or the cell has no check box.
// outlineButtonRect answers in the same way for rows without a button.
QRect OutlineGrid::checkBoxRect(int row, int col) const {
    checkCell(row, col);
    if (isRowHidden(row))
        return {};
    return cellParts(row, col, visualRect(m_model->index(row, col))).check;
}

QRect OutlineGrid::outlineButtonRect(int row) const {
    checkRow(row);
    if (isRowHidden(row) || cols() <= kOutlineCol)
        return {};
    return cellParts(row, kOutlineCol, visualRect(m_model->index(row, kOutlineCol))).button;
}

// The right edge up to which the text of (row, col) may run: over the following cells of the row as
// long as they are empty.
int OutlineGrid::overflowRight(int row, int col, const QRect& cell) const {
    // A cell ending at 19, followed by two empty columns of 50 and then a filled one, gives 119. A
    // check box or picture stops the text just as another text does.
    int right = cell.right();
    const GridRow& r = m_model->rows[row];
    for (int c = col + 1; c < cols(); ++c) {
        const GridCell& next = r.cells[c];
        if (!next.text.isEmpty() || next.check != CellCheck::None || !next.picture.isNull())
            break;
        right += columnWidth(c);
    }
    return right;
}

void OutlineGrid::paintText(QPainter* painter, int row, int col, const QRect& textRect, int right, const QRect& clip,
                            const QColor& color) const {
    const GridCell& cell = m_model->rows[row].cells[col];
    // textRect gives the text's place, right the limit for the ellipsis, and clip the part that
    // may be painted. Keeping them apart lets a cell further right redraw just its own share of
    // the same text.
    if (cell.text.isEmpty())
        return;
    QFont f = font();
    f.setBold(cell.bold);
    // A text longer than the room it may run over ends with an ellipsis instead of being cut off.
    const QString text =
        QFontMetrics(f).elidedText(cell.text, Qt::ElideRight, std::max(0, right - textRect.left() + 1));
    painter->save();
    painter->setClipRect(clip);
    painter->setFont(f);
    painter->setPen(color);
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip, text);
    painter->restore();
}

void OutlineGrid::paintCell(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const int row = index.row();
    const int col = index.column();
    const QRect cell = option.rect;
    const GridRow& r = m_model->rows[row];
    const GridCell& c = r.cells[col];
    const bool fixed = row < fixedRows() || col < fixedCols();
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette& pal = option.palette;

    // A plain cell gets no background here, because a text from its left may already have been
    // drawn across it. Filled cells do cover such a text, which the last branch makes good.
    bool filled = false;
    if (fixed) {
        painter->fillRect(cell, pal.button());
        filled = true;
    } else if (selected) {
        painter->fillRect(cell, pal.highlight());
        filled = true;
    }
    const QColor textColor = fixed ? pal.buttonText().color() : (selected ? pal.highlightedText() : pal.text()).color();

    const CellParts parts = cellParts(row, col, cell);
    if (filled && !c.text.isEmpty()) {
        // The background goes along with a text that runs on over the empty cells to its right: a
        // highlighted name in the selection's colour would vanish on the grid's own background.
        const int right = overflowRight(row, col, cell);
        QFont f = font();
        f.setBold(c.bold);
        const QFontMetrics metrics(f);
        const QString shown = metrics.elidedText(c.text, Qt::ElideRight, std::max(0, right - parts.text.left() + 1));
        // The strip ends shortly after the visible text or at the limit, whichever comes first, so
        // the highlight does not spread over the whole run of empty cells.
        const int end = std::min(right, parts.text.left() + metrics.horizontalAdvance(shown) + kPadding);
        if (end > cell.right())
            painter->fillRect(QRect(QPoint(cell.right() + 1, cell.top()), QPoint(end, cell.bottom())),
                              fixed ? pal.button() : pal.highlight());
    }
    if (!parts.button.isNull()) {
        painter->save();
        painter->setPen(pal.text().color());
        painter->fillRect(parts.button, pal.base());
        // drawRect with a thin pen reaches one pixel beyond the given width and height, so the
        // rectangle is reduced to keep the frame inside the button.
        painter->drawRect(parts.button.adjusted(0, 0, -1, -1));
        const QPoint m = parts.button.center();
        painter->drawLine(m.x() - 2, m.y(), m.x() + 2, m.y());
        // The upright stroke turns the minus of an open node into the plus of a collapsed one.
        if (r.collapsed)
            painter->drawLine(m.x(), m.y() - 2, m.x(), m.y() + 2);
        painter->restore();
    }
    if (!parts.check.isNull()) {
        QStyleOptionButton box;
        box.rect = parts.check;
        box.state = QStyle::State_Enabled | (c.check == CellCheck::Checked ? QStyle::State_On : QStyle::State_Off);
        style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, this);
    }
    if (!parts.picture.isNull())
        painter->drawPixmap(parts.picture.topLeft(), c.picture);

    if (!c.text.isEmpty()) {
        const int right = overflowRight(row, col, cell);
        const QRect clip(parts.text.topLeft(), QPoint(right, cell.bottom()));
        paintText(painter, row, col, parts.text, right, clip, textColor);
    } else if (filled && c.check == CellCheck::None && c.picture.isNull()) {
        // This cell's background covered the text running on from a cell to the left: draw that part again.
        for (int left = col - 1; left >= 0; --left) {
            // The nearest cell with content is the one whose text can reach this far, so the
            // search ends there. The text is laid out from its own cell but clipped to this one
            // and drawn in this one's colour.
            const GridCell& other = r.cells[left];
            if (other.text.isEmpty() && other.check == CellCheck::None && other.picture.isNull())
                continue;
            const QRect leftCell = visualRect(m_model->index(row, left));
            paintText(painter, row, left, cellParts(row, left, leftCell).text, overflowRight(row, left, leftCell), cell,
                      textColor);
            break;
        }
    }
}

// ---- user input ------------------------------------------------------------------------------------

void OutlineGrid::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    // Handlers get positions relative to the whole grid, in twips; pos stays relative to the
    // viewport, as indexAt and cellParts need it.
    const QPoint at = viewport()->mapTo(this, pos);
    emit mouseDown(windowsButton(event->button()), windowsShift(event->modifiers()), at.x() * kTwipsPerPixel,
                   at.y() * kTwipsPerPixel);
    event->accept();
    // Other buttons raise mouseDown but do not move the current cell.
    if (event->button() != Qt::LeftButton)
        return;
    // Looked up after mouseDown, so it fits the rows as a handler of that signal left them.
    const QModelIndex index = indexAt(pos);
    if (!index.isValid() || !(m_model->flags(index) & Qt::ItemIsEnabled))
        return;
    const int row = index.row();
    const int col = index.column();
    // Worked out before moveCurrent, which may scroll the view: the click is meant for the layout
    // the user saw.
    const CellParts parts = cellParts(row, col, visualRect(index));
    moveCurrent(row, col);
    if (row >= rows() || col >= cols()) // a row-change handler may have changed the rows
        return;
    if (parts.button.contains(pos))
        changeCollapsed(row, m_model->rows[row].collapsed ? CollapsedState::Expanded : CollapsedState::Collapsed);
    else if (parts.check.contains(pos))
        userToggleCheck(row, col);
}

// No drag selection: the grid has one current cell.
void OutlineGrid::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
}

void OutlineGrid::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint at = viewport()->mapTo(this, event->position().toPoint());
    event->accept();
    emit mouseUp(windowsButton(event->button()), windowsShift(event->modifiers()), at.x() * kTwipsPerPixel,
                 at.y() * kTwipsPerPixel);
}

// The second press of a double click only raises dblClick; what it does is the window's business.
void OutlineGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    // Qt sends press, release, double click, release, so a double click raises mouseDown once and
    // mouseUp twice.
    event->accept();
    emit dblClick();
}

void OutlineGrid::keyPressEvent(QKeyEvent* event) {
    const int code = windowsKeyCode(*event);
    if (code != 0)
        emit keyDown(code, windowsShift(event->modifiers()));
    // keyDown has gone out by now and its handler may have changed the grid, so the current cell
    // is tested against the present counts. Space with a modifier goes on to the base class.
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier && m_row >= 0 && m_col >= 0 &&
        m_row < rows() && m_col < cols()) {
        event->accept();
        userToggleCheck(m_row, m_col);
        return;
    }
    // Arrow keys move the view's index in the base class, which leads to currentChanged with
    // m_syncing clear and so to rowColChange.
    QTableView::keyPressEvent(event);
}

// Focus alone does not make a cell current (the view would pick the first one).
void OutlineGrid::focusInEvent(QFocusEvent* event) {
    {
        // The guard keeps a cell chosen by the base class out of m_row and m_col; syncCurrent then
        // returns the view to the grid's own cell, or to none.
        QScopedValueRollback guard(m_syncing, true);
        QTableView::focusInEvent(event);
    }
    syncCurrent();
}

// Typing does not jump to a matching row.
void OutlineGrid::keyboardSearch(const QString&) {}

} // namespace platform::ui
