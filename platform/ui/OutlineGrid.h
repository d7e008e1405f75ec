#pragma once

#include <QPixmap>
#include <QRect>
#include <QString>
#include <QTableView>
#include <QVariant>

class QColor;
class QFocusEvent;
class QKeyEvent;
class QMouseEvent;
class QPainter;
class QStyleOptionViewItem;

namespace platform::ui {

class OutlineGridModel;

// A grid with a tree outline over a flat list of rows. Rows and columns are numbered from 0, fixed
// (header) rows and columns included, and stay addressable by number whether shown or not. The
// outline comes from each row's level and node flag: a node's children are the rows that follow it
// with a greater level, and collapsing a node hides them (they keep all their contents).
//
// Errors: a row or column number out of range, or a negative count, throws std::out_of_range or
// std::invalid_argument with a message naming the bad value; the grid is left unchanged.
//
// Events are signals. Those that can be refused carry a `bool& cancel` and must be connected directly.
// Mouse buttons are 1 left, 2 right, 4 middle; the shift state is 1 Shift, 2 Ctrl, 4 Alt; mouse
// positions are in twips (15 per pixel) from the grid's top-left corner; key codes are the Windows
// virtual-key codes (46 Delete, 37 Left, 39 Right, ...).
class OutlineGrid : public QTableView {
    Q_OBJECT
public:
    enum class CellCheck { None, Checked, Unchecked };
    Q_ENUM(CellCheck)
    enum class CollapsedState { Expanded, Collapsed };
    Q_ENUM(CollapsedState)

    static constexpr int kTwipsPerPixel = 15;

    explicit OutlineGrid(QWidget* parent = nullptr);
    ~OutlineGrid() override;

    // Shape. New rows and columns are empty; shrinking drops the rows or columns at the end.
    int rows() const;
    void setRows(int rows);
    int cols() const;
    void setCols(int cols);
    int fixedRows() const;
    void setFixedRows(int rows);
    int fixedCols() const;
    void setFixedCols(int cols);

    // Adds a row whose column texts are `item` split at tabs (extra fields are dropped), at `index`
    // (0 to rows()) or, with -1, at the end. The current cell keeps its row number.
    void addItem(const QString& item, int index = -1);
    // The current cell keeps its row number (the row that moved into the place), or the last row.
    void removeItem(int row);

    QString textMatrix(int row, int col) const;
    void setTextMatrix(int row, int col, const QString& text);
    // The current cell's text; "" when there is no current cell.
    QString text() const;
    void setText(const QString& text);

    QVariant rowData(int row) const;
    void setRowData(int row, const QVariant& data);

    // The outline. Changing a node's collapsed state (by code or by the user's click on its outline
    // button) raises beforeCollapse, which may refuse it, then afterCollapse; a state that does not
    // change raises nothing. Rows that are not nodes are always expanded.
    int rowOutlineLevel(int row) const;
    void setRowOutlineLevel(int row, int level);
    bool isSubtotal(int row) const;
    void setIsSubtotal(int row, bool node);
    CollapsedState isCollapsed(int row) const;
    void setIsCollapsed(int row, CollapsedState state);
    // Nodes below `level` are expanded and the others collapsed; -1 expands every node. Raises
    // beforeCollapse and afterCollapse once, with row -1 (state Expanded for -1, else Collapsed).
    void outline(int level);

    CellCheck cellChecked(int row, int col) const;
    void setCellChecked(int row, int col, CellCheck state);
    bool cellFontBold(int row, int col) const;
    void setCellFontBold(int row, int col, bool bold);
    // The picture drawn before the cell's text; a null pixmap for none. The same pixmap is handed
    // back, so windows can tell which of their pictures a cell shows by QPixmap::cacheKey().
    QPixmap cellPicture(int row, int col) const;
    void setCellPicture(int row, int col, const QPixmap& picture);

    // Column widths in twips; -1 sets the default width.
    int colWidth(int col) const;
    void setColWidth(int col, int twips);
    // Fits the column to its widest content (outline indent, check box, picture and text), shown
    // or hidden rows alike. A column without any content keeps its width.
    void autoSize(int col);

    // The current cell; row -1 when there is none. Every change of it, by code or by the user, raises
    // rowColChange once. Fixed rows and columns cannot be current.
    int row() const { return m_row; }
    void setRow(int row);
    int col() const { return m_col; }
    void setCol(int col);
    void select(int row, int col);
    // A cell made current by a click or a key is in sight already, at least in part: the view does not
    // scroll sideways to show the rest of it (a wide column would push the outline out of sight).
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

    // Drawing held off while false, so that a fill is drawn once.
    bool redraw() const { return m_redraw; }
    void setRedraw(bool redraw);

    // Sorts by the current column's texts (numbers by value, other texts without regard to case),
    // stably and within the outline: siblings are ordered, each node moves with its children, and
    // every row keeps its data, level, pictures and marks. The current cell keeps its numbers.
    void sort(Qt::SortOrder order = Qt::AscendingOrder);

    // Where the cell's check box and a node row's outline button are drawn, in viewport
    // coordinates; empty when there is none or the row is hidden.
    QRect checkBoxRect(int row, int col) const;
    QRect outlineButtonRect(int row) const;

signals:
    void rowColChange();
    void beforeCollapse(int row, platform::ui::OutlineGrid::CollapsedState state, bool& cancel);
    void afterCollapse(int row, platform::ui::OutlineGrid::CollapsedState state);
    // A user's change of a check box: beforeEdit may refuse it; afterEdit follows the change.
    void beforeEdit(int row, int col, bool& cancel);
    void afterEdit(int row, int col);
    void dblClick();
    void keyDown(int keyCode, int shift);
    void mouseDown(int button, int shift, int x, int y);
    void mouseUp(int button, int shift, int x, int y);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyboardSearch(const QString& search) override;
    void focusInEvent(QFocusEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

private:
    friend class OutlineGridDelegate;
    struct CellParts {
        QRect button, check, picture, text;
    };

    void checkRow(int row) const;
    void checkCol(int col) const;
    void checkCell(int row, int col) const {
        checkRow(row);
        checkCol(col);
    }
    void checkCurrentRow(int row) const;
    void checkCurrentCol(int col) const;
    void updateRow(int row);
    void moveCurrent(int row, int col);
    void syncCurrent();
    void clampCurrent();
    void updateHidden();
    void changeCollapsed(int row, CollapsedState state);
    void userToggleCheck(int row, int col);
    void sortRange(int begin, int end, int col, Qt::SortOrder order);
    CellParts cellParts(int row, int col, const QRect& cell) const;
    int contentWidth(int row, int col) const;
    int overflowRight(int row, int col, const QRect& cell) const;
    void paintCell(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    void paintText(QPainter* painter, int row, int col, const QRect& textRect, int right, const QRect& clip,
                   const QColor& color) const;

    OutlineGridModel* m_model;
    int m_row = -1;
    int m_col = 0;
    bool m_redraw = true;
    bool m_syncing = false; // the view's current index is being set from m_row/m_col
};

} // namespace platform::ui
