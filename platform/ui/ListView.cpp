/*
 * Builds a list view with keyed rows and columns, both counted from 1, on top of QTreeWidget. The
 * tree holds the rows while m_keys finds them by key; ColumnHeaders owns the column objects and
 * passes their text and width on to the tree's header. Check marks live in the rows and reach the
 * tree through data() and setData(), and a finished in-place edit goes through commitLabel(). The
 * flags m_clearing, m_clickChecked and m_settingWidths tell code that runs in the middle of
 * another operation to hold back its usual reaction.
 */
#include "platform/ui/ListView.h"

#include <QHeaderView>
#include <QMetaProperty>
#include <QMouseEvent>
#include <QStyledItemDelegate>

namespace platform::ui {

namespace {

constexpr int kTwipsPerPixel = 15;

bool isWeakPunctuation(QChar c) {
    return c == u'-' || c == u'\'';
}

int compareFolded(QChar a, QChar b) {
    // The sign gives the order of two case-folded UTF-16 units; no locale is consulted.
    return int(a.toCaseFolded().unicode()) - int(b.toCaseFolded().unicode());
}

} // namespace

int compareListText(const QString& a, const QString& b) {
    // First pass: hyphens and apostrophes left out, letters without case.
    qsizetype i = 0, j = 0;
    for (;;) {
        while (i < a.size() && isWeakPunctuation(a[i]))
            ++i;
        while (j < b.size() && isWeakPunctuation(b[j]))
            ++j;
        // Both texts have skipped their weak characters by now, so whatever remains after the
        // break starts with a character that counts.
        if (i == a.size() || j == b.size())
            break;
        if (const int d = compareFolded(a[i], b[j]))
            return d;
        ++i;
        ++j;
    }
    // The text that runs out first sorts first: "car" comes before "car-t", where the hyphen is
    // skipped and the "t" is left over. "co-op" and "coop" run out together and go on to the full
    // comparison.
    const bool aLeft = i < a.size(), bLeft = j < b.size();
    if (aLeft != bLeft)
        return aLeft ? 1 : -1;
    // Equal but for hyphens and apostrophes: these decide now, so that distinct texts keep a fixed order.
    return QString::compare(a, b, Qt::CaseInsensitive);
}

// Hands a confirmed in-place edit to the list instead of writing it into the row directly, so that the
// after-edit handler sees the old text and can refuse the new one.
class LabelEditDelegate : public QStyledItemDelegate {
public:
    explicit LabelEditDelegate(ListView* view) : QStyledItemDelegate(view), m_view(view) {}

    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override {
        ListItem* item = ListView::asItem(m_view->itemFromIndex(index));
        if (!item)
            return;
        // The user property is the one an editor widget declares as its value, so this does not
        // depend on the editor's class.
        const QMetaProperty property = editor->metaObject()->userProperty();
        m_view->commitLabel(item, property.read(editor).toString());
    }

private:
    ListView* m_view;
};

// ---- ListItem

ListItem::ListItem(ListView* view, const QString& key) : QTreeWidgetItem(UserType), m_view(view), m_key(key) {
    // Editable only permits editing here; the view's edit triggers or editItem() decide when it
    // starts.
    setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsEditable);
}

ListItem::~ListItem() {
    // Unregisters the key so that find() cannot return a deleted row. During a full clear this is
    // skipped, because ListItems::clear() empties the table in one go afterwards.
    if (m_view && !m_view->m_clearing && !m_key.isEmpty())
        m_view->m_keys.remove(m_key);
}

void ListItem::setKey(const QString& key) {
    // Needed before the duplicate test, which would otherwise find this row's own entry and throw.
    if (key == m_key)
        return;
    // Tested before anything changes, so a refused key leaves the row registered under its old
    // one.
    if (!key.isEmpty() && m_view->m_keys.contains(key))
        throw ControlError::keyNotUnique();
    if (!m_key.isEmpty())
        m_view->m_keys.remove(m_key);
    m_key = key;
    if (!m_key.isEmpty())
        m_view->m_keys.insert(m_key, this);
}

QString ListItem::subItem(int index) const {
    // The index is the tree's column counted from 0, where 0 is the row's own text. With three
    // columns, 1 and 2 are valid.
    if (index < 1 || index >= m_view->columnHeaders().count())
        throw ControlError::invalidPropertyValue();
    return QTreeWidgetItem::text(index);
}

void ListItem::setSubItem(int index, const QString& text) {
    if (index < 1 || index >= m_view->columnHeaders().count())
        throw ControlError::invalidPropertyValue();
    QTreeWidgetItem::setText(index, text);
}

void ListItem::setSmallIcon(const QString& imageKey) {
    const ImageList* images = m_view->smallIcons();
    // Without an image list the key is stored unchecked; setSmallIcons() looks it up once a list
    // is set.
    if (!imageKey.isEmpty() && images && !images->contains(imageKey))
        throw ControlError::elementNotFound();
    m_smallIcon = imageKey;
    applyIcon();
}

void ListItem::applyIcon() {
    const ImageList* images = m_view->smallIcons();
    // A key that the list does not hold gives a null icon here and no error.
    setIcon(0, images && !m_smallIcon.isEmpty() ? images->icon(m_smallIcon) : QIcon());
}

void ListItem::setChecked(bool checked) {
    if (checked == m_checked)
        return;
    m_checked = checked;
    emitDataChanged();
    // The second argument tells handlers whether the view's check box (true) or code (false) made
    // the change.
    emit m_view->itemCheck(this, false);
}

void ListItem::setSelected(bool selected) {
    // With single selection the current row has to move as well, because selectedItem() starts
    // from the current row.
    if (selected && !m_view->multiSelect())
        m_view->setCurrentItem(this);
    else
        QTreeWidgetItem::setSelected(selected);
}

int ListItem::index() const {
    // A row that is not in the list gives 0, since the tree answers -1 for it. The cast only
    // satisfies the tree's signature.
    return m_view->indexOfTopLevelItem(const_cast<ListItem*>(this)) + 1;
}

QVariant ListItem::data(int column, int role) const {
    // An invalid value makes the view draw no box. m_checked is kept meanwhile, so the marks
    // return when check boxes are turned on again.
    if (role == Qt::CheckStateRole && column == 0)
        return m_view->checkboxes() ? QVariant(m_checked ? Qt::Checked : Qt::Unchecked) : QVariant();
    return QTreeWidgetItem::data(column, role);
}

void ListItem::setData(int column, int role, const QVariant& value) {
    if (role != Qt::CheckStateRole || column != 0) {
        QTreeWidgetItem::setData(column, role, value);
        return;
    }
    // Only the view's own check-box handling (mouse or keyboard) arrives here; code uses setChecked.
    const bool checked = value.toInt() == Qt::Checked;
    if (checked == m_checked)
        return;
    m_checked = checked;
    emitDataChanged();
    // Keeps the itemClicked signal of the same click from being reported as itemClick; the next
    // mouse press clears it.
    m_view->m_clickChecked = true;
    emit m_view->itemCheck(this, true);
}

bool ListItem::operator<(const QTreeWidgetItem& other) const {
    // The tree calls this while sorting and handles descending order itself, so the comparison
    // here is always the ascending one.
    const int column = m_view->sortKey();
    return compareListText(QTreeWidgetItem::text(column), other.text(column)) < 0;
}

// ---- ListItems

std::optional<ControlError> ListItems::refusal(const QString& key, const QString& smallIconKey) const {
    // Holds the tests that add() and tryAdd() share: the first throws the error, the second turns
    // it into a null pointer. Rows without a key are never duplicates.
    if (!key.isEmpty() && m_view->m_keys.contains(key))
        return ControlError::keyNotUnique();
    const ImageList* images = m_view->smallIcons();
    if (!smallIconKey.isEmpty() && images && !images->contains(smallIconKey))
        return ControlError::elementNotFound();
    return std::nullopt;
}

ListItem* ListItems::tryAdd(const QString& key, const QString& text, const QString& smallIconKey) {
    return refusal(key, smallIconKey) ? nullptr : add(key, text, smallIconKey);
}

ListItem* ListItems::add(const QString& key, const QString& text, const QString& smallIconKey) {
    if (std::optional<ControlError> error = refusal(key, smallIconKey))
        throw *error;

    // Created only after the checks, so a refusal leaves no row behind. The tree owns the row once
    // it is inserted.
    auto* item = new ListItem(m_view, key);
    item->QTreeWidgetItem::setText(0, text);
    item->m_smallIcon = smallIconKey;
    item->applyIcon();
    // The position is worked out before the row is in the tree, because sortedPosition() searches
    // the existing rows only.
    const int position = m_view->m_sorted ? m_view->sortedPosition(item->QTreeWidgetItem::text(m_view->m_sortKey))
                                          : m_view->topLevelItemCount();
    m_view->insertTopLevelItem(position, item);
    if (!key.isEmpty())
        m_view->m_keys.insert(key, item);
    return item;
}

int ListItems::count() const {
    return m_view->topLevelItemCount();
}

ListItem* ListItems::item(int index) const {
    if (index < 1 || index > count())
        throw ControlError::indexOutOfBounds();
    return ListView::asItem(m_view->topLevelItem(index - 1));
}

ListItem* ListItems::item(const QString& key) const {
    ListItem* found = find(key);
    if (!found)
        throw ControlError::elementNotFound();
    return found;
}

ListItem* ListItems::find(const QString& key) const {
    // Rows without a key are not in the table, so an empty key finds nothing; an unknown key gives
    // null as well.
    return key.isEmpty() ? nullptr : m_view->m_keys.value(key);
}

void ListItems::remove(int index) {
    // Deleting is enough: ~ListItem drops the key and the base destructor takes the row out of the
    // tree. A bad index throws before anything is deleted.
    delete item(index);
}

void ListItems::remove(const QString& key) {
    delete item(key);
}

void ListItems::clear() {
    // The flag has to be set around the tree's clear, which runs ~ListItem for each row.
    m_view->m_clearing = true;
    m_view->QTreeWidget::clear();
    m_view->m_clearing = false;
    m_view->m_keys.clear();
}

// ---- ColumnHeader(s)

void ColumnHeader::setText(const QString& text) {
    m_text = text;
    m_view->headerItem()->setText(m_index - 1, text);
}

void ColumnHeader::setWidth(int twips) {
    // Negative widths count as 0, which hides the column.
    m_width = qMax(0, twips);
    apply();
}

void ColumnHeader::apply() {
    const int column = m_index - 1;
    m_view->m_settingWidths = true; // the header reports our own resizing back; it is no user's
    m_view->setColumnHidden(column, m_width == 0);
    // 100 twips give 6.67 and so 7 pixels; 5 twips would round to 0 and are raised to 1 so that
    // the column stays visible. m_width keeps the exact twips.
    if (m_width > 0)
        m_view->setColumnWidth(column, qMax(1, qRound(double(m_width) / kTwipsPerPixel)));
    m_view->m_settingWidths = false;
}

ColumnHeader* ColumnHeaders::add(const QString& key, const QString& text, int widthTwips) {
    if (!key.isEmpty() && find(key))
        throw ControlError::keyNotUnique();
    // The new column takes the next number, counted before it is appended.
    m_columns.push_back(std::unique_ptr<ColumnHeader>(new ColumnHeader(m_view, count() + 1, key, text)));
    ColumnHeader* column = m_columns.back().get();
    // The tree needs its new section before text and width can be applied to it, and the count
    // comes from m_columns, so the append has to be first.
    m_view->updateColumnCount();
    column->setText(text);
    column->setWidth(widthTwips);
    return column;
}

ColumnHeader* ColumnHeaders::item(int index) const {
    if (index < 1 || index > count())
        throw ControlError::indexOutOfBounds();
    return m_columns[size_t(index - 1)].get();
}

ColumnHeader* ColumnHeaders::item(const QString& key) const {
    ColumnHeader* found = find(key);
    if (!found)
        throw ControlError::elementNotFound();
    return found;
}

ColumnHeader* ColumnHeaders::find(const QString& key) const {
    if (key.isEmpty())
        return nullptr;
    for (const auto& column : m_columns)
        if (column->key() == key)
            return column.get();
    return nullptr;
}

void ColumnHeaders::clear() {
    // Destroys the column objects, so pointers handed out by add() or item() end here. The rows
    // stay.
    m_columns.clear();
    m_view->updateColumnCount();
}

// ---- ListView

ListView::ListView(QWidget* parent) : QTreeWidget(parent) {
    setControlKind(this, QStringLiteral("ListView"));
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(SingleSelection);
    setEditTriggers(NoEditTriggers);
    setItemDelegate(new LabelEditDelegate(this));
    header()->setSectionsClickable(true);
    header()->setStretchLastSection(false);
    updateColumnCount();

    connect(header(), &QHeaderView::sectionClicked, this, [this](int section) {
        // The tree keeps one section even with no columns defined, so a section may have no
        // ColumnHeader.
        if (section < m_columns.count())
            emit columnClick(m_columns.item(section + 1));
    });
    // A user who drags a column border changes the column's width.
    connect(header(), &QHeaderView::sectionResized, this, [this](int section, int, int newSize) {
        // Sizes set by apply() are skipped, as taking them over would replace exact twips with
        // rounded ones: 100 twips would come back as 7 x 15 = 105. Zero sizes and hidden columns
        // are left out too, so hiding does not overwrite a width.
        if (!m_settingWidths && section < m_columns.count() && newSize > 0 && !isColumnHidden(section))
            m_columns.item(section + 1)->m_width = newSize * kTwipsPerPixel;
    });
    connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int) {
        ListItem* row = asItem(item);
        if (row && !m_clickChecked)
            emit itemClick(row);
    });
}

ListView::~ListView() {
    // The rows unregister their keys while they are deleted; do it while the key table still exists.
    m_items.clear();
}

void ListView::updateColumnCount() {
    const int count = m_columns.count();
    // One column always remains so that rows can still show their text.
    setColumnCount(qMax(1, count));
    // The remaining column may carry the caption of a removed one or have been hidden by a width
    // of 0, so both are reset.
    if (count == 0) {
        headerItem()->setText(0, QString());
        setColumnHidden(0, false);
    }
}

void ListView::setSmallIcons(ImageList* images) {
    m_smallIcons = images;
    // Rows keep their image keys, so each one looks its picture up again in the new list.
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (ListItem* row = asItem(topLevelItem(i)))
            row->applyIcon();
}

void ListView::setCheckboxes(bool on) {
    if (on == m_checkboxes)
        return;
    m_checkboxes = on;
    // data() now answers differently without any row having changed, so the view must be told to
    // lay out and paint again.
    scheduleDelayedItemsLayout();
    viewport()->update();
}

void ListView::setMultiSelect(bool on) {
    m_multiSelect = on;
    setSelectionMode(on ? ExtendedSelection : SingleSelection);
}

void ListView::setLabelEdit(bool on) {
    m_labelEdit = on;
    // When on, editing starts with a click on an already selected row or with the platform's edit
    // key.
    setEditTriggers(on ? EditTriggers(SelectedClicked | EditKeyPressed) : EditTriggers(NoEditTriggers));
}

void ListView::startLabelEdit() {
    // editItem() opens the editor whatever the edit triggers are, so this works with label editing
    // off. Without a selected row nothing happens.
    if (ListItem* row = selectedItem())
        editItem(row, 0);
}

bool ListView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    // Only the row's text is edited in place, whichever cell of the row was clicked; the check box
    // lives in the same cell, so a key press on any cell reaches it too.
    if (index.isValid() && index.column() != 0)
        return QTreeWidget::edit(index.siblingAtColumn(0), trigger, event);
    return QTreeWidget::edit(index, trigger, event);
}

void ListView::commitLabel(ListItem* item, const QString& newText) {
    bool cancel = false;
    // `cancel` is read as soon as the signal returns, so a handler that refuses the text must be
    // connected directly. The row still shows its old text during the call.
    emit afterLabelEdit(item, newText, cancel);
    if (!cancel)
        item->setText(newText);
}

void ListView::setSortKey(int column) {
    // Only negative columns are refused; there is no check against the number of columns.
    if (column < 0)
        throw ControlError::invalidPropertyValue();
    m_sortKey = column;
    if (m_sorted)
        sortNow();
}

void ListView::setSortOrder(SortOrder order) {
    m_sortOrder = order;
    if (m_sorted)
        sortNow();
}

void ListView::setSorted(bool on) {
    // Turning sorting off leaves the rows as they are; from then on add() appends at the end.
    m_sorted = on;
    if (on)
        sortNow();
}

void ListView::sortNow() {
    // The model's sort is stable, so rows with equal texts keep their order.
    sortItems(m_sortKey, m_sortOrder == SortOrder::Ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

int ListView::sortedPosition(const QString& text) const {
    // After every row that does not come later than the new one, so equal texts stay in order of adding.
    int low = 0, high = topLevelItemCount();
    // A binary search that needs the rows already sorted by the current key and order. Adding "c"
    // to a, c, c, e tests position 2 (equal, low becomes 3), then 3 (earlier, high becomes 3), and
    // gives 3, behind both equal rows.
    while (low < high) {
        const int middle = (low + high) / 2;
        int d = compareListText(text, topLevelItem(middle)->text(m_sortKey));
        // Reversing the sign lets the same search serve a descending list; equal texts stay 0 and
        // still go behind.
        if (m_sortOrder == SortOrder::Descending)
            d = -d;
        if (d < 0)
            high = middle;
        else
            low = middle + 1;
    }
    return low;
}

ListItem* ListView::selectedItem() const {
    ListItem* row = asItem(currentItem());
    // The current row can be unselected, for instance after its selection was toggled off in a
    // multi-select list, and then does not count.
    return row && row->isSelected() ? row : nullptr;
}

void ListView::setSelectedItem(ListItem* item) {
    if (!item) {
        clearSelection();
        // The current row is dropped too, so that no row stays marked as current without being
        // selected.
        setCurrentItem(nullptr);
        return;
    }
    setCurrentItem(item);
}

QList<ItemText> ListView::itemTexts() const {
    QList<ItemText> texts;
    for (int i = 1; i <= m_columns.count(); ++i)
        texts.append({i, m_columns.item(i)->text(), QString()});
    return texts;
}

void ListView::setItemCaption(int index, const QString& caption) {
    // Numbers out of range are ignored here, whereas m_columns.item() would throw.
    if (index >= 1 && index <= m_columns.count())
        m_columns.item(index)->setText(caption);
}

void ListView::mousePressEvent(QMouseEvent* event) {
    // Cleared before the base class handles the press, so that only a check made from this click
    // on can suppress its itemClick.
    m_clickChecked = false;
    QTreeWidget::mousePressEvent(event);
}

void ListView::mouseReleaseEvent(QMouseEvent* event) {
    const Qt::MouseButton button = event->button();
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const QPoint position = event->position().toPoint();
    // The base class goes first, so the itemCheck and itemClick signals it causes reach handlers
    // before mouseUp.
    QTreeWidget::mouseReleaseEvent(event);
    emit mouseUp(button, modifiers, position);
}

} // namespace platform::ui
