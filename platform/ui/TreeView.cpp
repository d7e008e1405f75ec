/*
 * Builds a tree of keyed nodes on Qt's item tree and keeps two tables beside it: m_order, the
 * nodes in order of adding, and m_keys, the nodes by key. Adding runs through refusal(), which
 * checks key and picture, then create(), then placement in the tree, and last entry in the tables.
 * Removal is a plain delete: the node's destructor takes it out of both tables. Check and expanded
 * states live in the node; user actions reach them through setData() and the signals connected in
 * the TreeView constructor.
 */
#include "platform/ui/TreeView.h"

#include "platform/ui/ControlInfo.h"
#include "platform/ui/ListView.h"

#include <QMouseEvent>

#include <utility>

namespace platform::ui {

// ---- Node

Node::Node(TreeView* view, const QString& key) : QTreeWidgetItem(UserType), m_view(view), m_key(key) {
    // The check-box flag is set even while the tree shows no boxes; data() decides whether one
    // appears.
    setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
}

Node::~Node() {
    // The children, deleted after this by the base class, unregister themselves the same way.
    if (!m_view || m_view->m_clearing)
        return;
    // Nodes added later move up one place, so their index() drops by one. Nodes without a key were
    // never entered in m_keys.
    m_view->m_order.removeOne(this);
    if (!m_key.isEmpty())
        m_view->m_keys.remove(m_key);
}

// Without an attached image list any key is accepted and kept, and the picture is looked up when a
// list is set.
void Node::setImage(const QString& imageKey) {
    const ImageList* images = m_view->imageList();
    if (!imageKey.isEmpty() && images && !images->contains(imageKey))
        throw ControlError::elementNotFound();
    m_image = imageKey;
    applyImage();
}

void Node::applyImage() {
    const ImageList* images = m_view->imageList();
    setIcon(0, images && !m_image.isEmpty() ? images->icon(m_image) : QIcon());
}

// The new state is stored before the signal goes out, so a slot that sets the same state again
// returns at once instead of looping.
void Node::setChecked(bool checked) {
    if (checked == m_checked)
        return;
    m_checked = checked;
    emitDataChanged();
    emit m_view->nodeCheck(this, false);
}

// The wish is stored in m_expanded apart from Qt's own state; addChild() compares the two to open
// a parent when a child arrives.
void Node::setExpanded(bool expanded) {
    m_expanded = expanded;
    QTreeWidgetItem::setExpanded(expanded);
}

// Switching sorting off leaves the children where they stand; children added afterwards go last.
void Node::setSorted(bool sorted) {
    m_sorted = sorted;
    if (sorted)
        sortChildren(0, Qt::AscendingOrder);
}

// A linear search. The first node added gives 0 + 1 = 1, and a node that is not in m_order gives
// -1 + 1 = 0.
int Node::index() const {
    return int(m_view->m_order.indexOf(const_cast<Node*>(this))) + 1;
}

Node* Node::parent() const {
    return TreeView::asNode(QTreeWidgetItem::parent());
}

Node* Node::child() const {
    return childCount() > 0 ? TreeView::asNode(QTreeWidgetItem::child(0)) : nullptr;
}

// Top-level nodes have no parent item, so their siblings are looked up in the view. For the last
// of three siblings the position is 2, i becomes 3, and nullptr comes back.
Node* Node::next() const {
    auto* self = const_cast<Node*>(this);
    if (QTreeWidgetItem* up = QTreeWidgetItem::parent()) {
        const int i = up->indexOfChild(self) + 1;
        return i < up->childCount() ? TreeView::asNode(up->child(i)) : nullptr;
    }
    const int i = m_view->indexOfTopLevelItem(self) + 1;
    return i < m_view->topLevelItemCount() ? TreeView::asNode(m_view->topLevelItem(i)) : nullptr;
}

// The check state comes from m_checked, not from Qt's item data. An invalid QVariant makes the
// view draw no box, while m_checked keeps its value.
QVariant Node::data(int column, int role) const {
    if (role == Qt::CheckStateRole && column == 0)
        return m_view->checkboxes() ? QVariant(m_checked ? Qt::Checked : Qt::Unchecked) : QVariant();
    return QTreeWidgetItem::data(column, role);
}

void Node::setData(int column, int role, const QVariant& value) {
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
    // Set before the signal; the itemClicked handler reads it to hold back nodeClick for the same
    // click.
    m_view->m_clickChecked = true;
    emit m_view->nodeCheck(this, true);
}

// Used by sortChildren(). It has to order texts exactly as the search in Nodes::addChild() does,
// or that search would run over children sorted by another rule.
bool Node::operator<(const QTreeWidgetItem& other) const {
    return compareListText(QTreeWidgetItem::text(0), other.text(0)) < 0;
}

// ---- Nodes

std::optional<ControlError> Nodes::refusal(const QString& key, const QString& imageKey) const {
    // Empty keys are exempt, so many nodes can be without a key.
    if (!key.isEmpty() && m_view->m_keys.contains(key))
        return ControlError::keyNotUnique();
    const ImageList* images = m_view->imageList();
    if (!imageKey.isEmpty() && images && !images->contains(imageKey))
        return ControlError::elementNotFound();
    return std::nullopt;
}

// The check comes before the allocation, so a refused node leaves nothing to free. The node
// returned is in neither the tree nor the tables yet; add() and addChild() do that.
Node* Nodes::create(const QString& key, const QString& text, const QString& imageKey) {
    if (std::optional<ControlError> error = refusal(key, imageKey))
        throw *error;
    auto* node = new Node(m_view, key);
    node->QTreeWidgetItem::setText(0, text);
    node->m_image = imageKey;
    node->applyImage();
    return node;
}

Node* Nodes::add(const QString& key, const QString& text, const QString& imageKey) {
    Node* node = create(key, text, imageKey);
    m_view->addTopLevelItem(node);
    m_view->m_order.append(node);
    if (!key.isEmpty())
        m_view->m_keys.insert(key, node);
    return node;
}

// The parent is looked up first, so a missing or empty parentKey is reported before a problem with
// the new node's own key.
Node* Nodes::addChild(const QString& parentKey, const QString& key, const QString& text, const QString& imageKey) {
    return addChild(item(parentKey), key, text, imageKey);
}

Node* Nodes::addChild(Node* parent, const QString& key, const QString& text, const QString& imageKey) {
    // A parent from another tree is refused, since the child would be shown there but registered
    // here.
    if (!parent || parent->treeView() != m_view)
        throw ControlError::elementNotFound();
    Node* node = create(key, text, imageKey);
    int position = parent->childCount();
    if (parent->sorted()) {
        // After every sibling that does not come later, so equal texts stay in order of adding.
        int low = 0;
        // With children A, B, B, C and a new B: middle 2 is not later, so low = 3; middle 3 is
        // later, so high = 3; the node goes in at 3, between the second B and C.
        int high = position;
        while (low < high) {
            const int middle = (low + high) / 2;
            if (compareListText(text, parent->QTreeWidgetItem::child(middle)->text(0)) < 0)
                high = middle;
            else
                low = middle + 1;
        }
        position = low;
    }
    parent->insertChild(position, node);
    m_view->m_order.append(node);
    if (!key.isEmpty())
        m_view->m_keys.insert(key, node);
    // A node opened before it had children shows them now.
    if (parent->expanded() && !parent->isExpanded())
        parent->QTreeWidgetItem::setExpanded(true);
    return node;
}

// Asking refusal() first keeps add() from throwing for a key or picture it would not take.
Node* Nodes::tryAdd(const QString& key, const QString& text, const QString& imageKey) {
    return refusal(key, imageKey) ? nullptr : add(key, text, imageKey);
}

Node* Nodes::tryAddChild(const QString& parentKey, const QString& key, const QString& text, const QString& imageKey) {
    return tryAddChild(find(parentKey), key, text, imageKey);
}

Node* Nodes::tryAddChild(Node* parent, const QString& key, const QString& text, const QString& imageKey) {
    if (!parent || parent->treeView() != m_view || refusal(key, imageKey))
        return nullptr;
    return addChild(parent, key, text, imageKey);
}

int Nodes::count() const {
    return int(m_view->m_order.size());
}

Node* Nodes::item(int index) const {
    if (index < 1 || index > count())
        throw ControlError::indexOutOfBounds();
    return m_view->m_order[index - 1];
}

Node* Nodes::item(const QString& key) const {
    Node* found = find(key);
    if (!found)
        throw ControlError::elementNotFound();
    return found;
}

// An absent key gives nullptr, the default value of the hash for pointers.
Node* Nodes::find(const QString& key) const {
    return key.isEmpty() ? nullptr : m_view->m_keys.value(key);
}

void Nodes::remove(int index) {
    delete item(index);
}

void Nodes::remove(const QString& key) {
    delete item(key);
}

void Nodes::clear() {
    // The flag must be up before the items are deleted: their destructors then leave the tables
    // alone, and both are emptied in one step instead of by a search for each node.
    m_view->m_clearing = true;
    m_view->QTreeWidget::clear();
    m_view->m_clearing = false;
    m_view->m_order.clear();
    m_view->m_keys.clear();
}

// ---- TreeView

TreeView::TreeView(QWidget* parent) : QTreeWidget(parent) {
    setControlKind(this, QStringLiteral("TreeView"));
    setColumnCount(1);
    setHeaderHidden(true);
    setSelectionMode(SingleSelection);
    setEditTriggers(NoEditTriggers);

    connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int) {
        Node* node = asNode(item);
        if (node && !m_clickChecked)
            emit nodeClick(node);
    });
    // The user opening or closing a node changes its expanded state.
    connect(this, &QTreeWidget::itemExpanded, this, [](QTreeWidgetItem* item) {
        if (Node* node = asNode(item))
            node->m_expanded = true;
    });
    // Without this a node the user had closed would spring open again when addChild() gives it
    // another child.
    connect(this, &QTreeWidget::itemCollapsed, this, [](QTreeWidgetItem* item) {
        if (Node* node = asNode(item))
            node->m_expanded = false;
    });
}

TreeView::~TreeView() {
    // The nodes unregister themselves while they are deleted; do it while the tables still exist.
    m_nodes.clear();
}

// Cleared before Qt handles the press, so a toggle from an earlier click or key press cannot
// suppress this click's nodeClick.
void TreeView::mousePressEvent(QMouseEvent* event) {
    m_clickChecked = false;
    QTreeWidget::mousePressEvent(event);
}

// A null list blanks the icons but the nodes keep their image keys, so the pictures return with
// the next list that holds them.
void TreeView::setImageList(ImageList* images) {
    m_images = images;
    for (Node* node : std::as_const(m_order))
        node->applyImage();
}

void TreeView::setCheckboxes(bool on) {
    if (on == m_checkboxes)
        return;
    m_checkboxes = on;
    // No node's data has changed, so the view has to be told to lay out and repaint for the boxes
    // to appear or vanish.
    scheduleDelayedItemsLayout();
    viewport()->update();
}

// The current item can be unselected, for instance after clearSelection(), so both are checked.
Node* TreeView::selectedItem() const {
    Node* node = asNode(currentItem());
    return node && node->isSelected() ? node : nullptr;
}

void TreeView::setSelectedItem(Node* node) {
    if (!node) {
        clearSelection();
        setCurrentItem(nullptr);
        return;
    }
    // In single-selection mode making the node current also selects it.
    setCurrentItem(node);
}

} // namespace platform::ui
