#pragma once

#include "platform/ui/ControlInfo.h"
#include "platform/ui/ImageList.h"

#include <QHash>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <optional>

#include <memory>
#include <vector>

// The list view of the windows: a report-style list of keyed rows with sub-items, small icons,
// check boxes and sorting by a column's text. Its interface follows the classic control so that
// window code translates line by line: listItems().add(key, text, smallIcon), item->subItem(1),
// columnHeaders().add(key, text, widthTwips), sortKey / sortOrder / sorted.
namespace platform::ui {

class ListView;

// The order in which list rows and tree nodes are sorted: letters compare without case, and hyphens
// and apostrophes count only between texts that are otherwise equal (so "-1" sorts after "0", as
// the windows' selection columns rely on). Negative, zero or positive like QString::compare.
int compareListText(const QString& a, const QString& b);

// One row. Column 0 is the row's text, column n its sub-item n.
class ListItem : public QTreeWidgetItem {
public:
    ~ListItem() override;

    QString key() const { return m_key; }
    // Throws ControlError 35602 when another row has the key.
    void setKey(const QString& key);

    QString text() const { return QTreeWidgetItem::text(0); }
    void setText(const QString& text) { QTreeWidgetItem::setText(0, text); }

    // Sub-items 1 to the number of columns less one; another index throws ControlError 380.
    QString subItem(int index) const;
    void setSubItem(int index, const QString& text);

    // The key of the picture in the list's small-icon image list, "" for none. A key that the attached
    // image list does not hold throws ControlError 35601 and leaves the picture as it was.
    QString smallIcon() const { return m_smallIcon; }
    void setSmallIcon(const QString& imageKey);

    QString tag() const { return m_tag; }
    void setTag(const QString& tag) { m_tag = tag; }

    bool checked() const { return m_checked; }
    // A change made here is reported through ListView::itemCheck with byUser false.
    void setChecked(bool checked);

    bool selected() const { return isSelected(); }
    // In a single-selection list, selecting a row makes it the one selected row.
    void setSelected(bool selected);

    // The row's position, counted from 1; it changes when rows before it are removed or the list is sorted.
    int index() const;
    ListView* listView() const { return m_view; }

    QVariant data(int column, int role) const override;
    void setData(int column, int role, const QVariant& value) override;
    bool operator<(const QTreeWidgetItem& other) const override;

private:
    friend class ListView;
    friend class ListItems;
    ListItem(ListView* view, const QString& key);
    void applyIcon();

    ListView* m_view;
    QString m_key;
    QString m_smallIcon;
    QString m_tag;
    bool m_checked = false;
};

class ListItems {
public:
    // Appends a row, or places it by the sort column while the list is sorted. An empty key gives a row
    // without key. Throws ControlError 35602 for a key already present and 35601 for an unknown icon key;
    // either way the list is unchanged.
    ListItem* add(const QString& key = {}, const QString& text = {}, const QString& smallIconKey = {});
    // As add(), but a row it would refuse is not added and nullptr comes back instead of an error.
    ListItem* tryAdd(const QString& key = {}, const QString& text = {}, const QString& smallIconKey = {});
    int count() const;
    // Throws ControlError 35600 outside 1..count().
    ListItem* item(int index) const;
    // Throws ControlError 35601 when no row has the key.
    ListItem* item(const QString& key) const;
    // nullptr when no row has the key.
    ListItem* find(const QString& key) const;
    bool contains(const QString& key) const { return find(key) != nullptr; }
    // The following rows move up by one. Same errors as item().
    void remove(int index);
    void remove(const QString& key);
    void clear();

private:
    friend class ListView;
    explicit ListItems(ListView* view) : m_view(view) {}
    // The error add() throws for a row of this key and icon; 0 when it takes the row.
    std::optional<ControlError> refusal(const QString& key, const QString& smallIconKey) const;
    ListView* m_view;
};

class ColumnHeader {
public:
    QString key() const { return m_key; }
    QString text() const { return m_text; }
    void setText(const QString& text);
    // In twips (15 to the pixel). A width of 0 hides the column; its cells keep their texts.
    int width() const { return m_width; }
    void setWidth(int twips);
    // Counted from 1; the column shows sub-item index() - 1 (the row's text for the first column).
    int index() const { return m_index; }
    int subItemIndex() const { return m_index - 1; }

private:
    friend class ColumnHeaders;
    friend class ListView;
    ColumnHeader(ListView* view, int index, const QString& key, const QString& text)
        : m_view(view), m_index(index), m_key(key), m_text(text) {}
    void apply();

    ListView* m_view;
    int m_index;
    QString m_key;
    QString m_text;
    int m_width = 0;
};

class ColumnHeaders {
public:
    static constexpr int kDefaultWidth = 1440;

    // Appends a column. Throws ControlError 35602 when another column has the (non-empty) key.
    ColumnHeader* add(const QString& key = {}, const QString& text = {}, int widthTwips = kDefaultWidth);
    int count() const { return int(m_columns.size()); }
    // Throws ControlError 35600 outside 1..count().
    ColumnHeader* item(int index) const;
    // Throws ControlError 35601 when no column has the key.
    ColumnHeader* item(const QString& key) const;
    ColumnHeader* find(const QString& key) const;
    // Removes every column; the rows stay.
    void clear();

private:
    friend class ListView;
    explicit ColumnHeaders(ListView* view) : m_view(view) {}
    ListView* m_view;
    std::vector<std::unique_ptr<ColumnHeader>> m_columns;
};

class ListView : public QTreeWidget, public HasItemTexts {
    Q_OBJECT
public:
    enum class SortOrder { Ascending = 0, Descending = 1 };

    explicit ListView(QWidget* parent = nullptr);
    ~ListView() override;

    ListItems& listItems() { return m_items; }
    const ListItems& listItems() const { return m_items; }
    ColumnHeaders& columnHeaders() { return m_columns; }
    const ColumnHeaders& columnHeaders() const { return m_columns; }

    // The image list that rows' smallIcon keys refer to; rows show their pictures again when it changes.
    void setSmallIcons(ImageList* images);
    ImageList* smallIcons() const { return m_smallIcons; }

    bool checkboxes() const { return m_checkboxes; }
    void setCheckboxes(bool on);
    bool multiSelect() const { return m_multiSelect; }
    void setMultiSelect(bool on);
    // On: a click on the selected row or F2 starts editing its text. Off: only startLabelEdit() does.
    bool labelEdit() const { return m_labelEdit; }
    void setLabelEdit(bool on);
    // Edits the text of the selected row in place; afterLabelEdit follows when the user confirms.
    void startLabelEdit();

    // The column that sorting compares: 0 for the rows' text, n for sub-item n.
    int sortKey() const { return m_sortKey; }
    void setSortKey(int column);
    SortOrder sortOrder() const { return m_sortOrder; }
    void setSortOrder(SortOrder order);
    // While on, the rows stand in the order of the sort column's text; rows added later take their
    // place at once. Later edits of a text do not move a row until the list is sorted again.
    bool sorted() const { return m_sorted; }
    void setSorted(bool on);

    // The current row when it is selected, else nullptr.
    ListItem* selectedItem() const;
    void setSelectedItem(ListItem* item);

    // Switches drawing off while a caller changes many rows, and on again.
    void setRedraw(bool on) { setUpdatesEnabled(on); }

    // Column headers for the localisation walk: index from 1, caption = header text, no tool tips.
    QList<ItemText> itemTexts() const override;
    void setItemCaption(int index, const QString& caption) override;
    void setItemToolTip(int, const QString&) override {}

    using QTreeWidget::edit;

signals:
    // A row's check box changed; byUser is true when a mouse click or key press did it.
    void itemCheck(platform::ui::ListItem* item, bool byUser);
    // A click on a row; a click on its check box is an itemCheck only.
    void itemClick(platform::ui::ListItem* item);
    void columnClick(platform::ui::ColumnHeader* column);
    void mouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, QPoint position);
    // The user confirmed an edited text; the row still holds its old text. Setting cancel keeps it.
    // An edit the user abandons (Escape) raises nothing.
    void afterLabelEdit(platform::ui::ListItem* item, const QString& newString, bool& cancel);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;

private:
    friend class ListItem;
    friend class ListItems;
    friend class ColumnHeader;
    friend class ColumnHeaders;
    friend class LabelEditDelegate;

    void updateColumnCount();
    void sortNow();
    int sortedPosition(const QString& text) const;
    void commitLabel(ListItem* item, const QString& newText);
    static ListItem* asItem(QTreeWidgetItem* item) { return dynamic_cast<ListItem*>(item); }

    ListItems m_items{this};
    ColumnHeaders m_columns{this};
    QHash<QString, ListItem*> m_keys;
    QPointer<ImageList> m_smallIcons;
    bool m_clearing = false;
    bool m_clickChecked = false; // the current mouse click toggled a check box
    bool m_settingWidths = false;
    bool m_checkboxes = false;
    bool m_multiSelect = false;
    bool m_labelEdit = false;
    int m_sortKey = 0;
    SortOrder m_sortOrder = SortOrder::Ascending;
    bool m_sorted = false;
};

} // namespace platform::ui
