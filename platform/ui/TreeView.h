#pragma once

#include "platform/ui/ImageList.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <optional>

// The tree view of the windows: keyed nodes with text, picture and check box. Nodes are numbered in
// the order they were added (the "node order" that window code walks), whatever order the tree
// shows them in; a node can keep its children sorted by text.
namespace platform::ui {

class TreeView;

class Node : public QTreeWidgetItem {
public:
    ~Node() override;

    QString key() const { return m_key; }
    QString text() const { return QTreeWidgetItem::text(0); }
    void setText(const QString& text) { QTreeWidgetItem::setText(0, text); }

    // The key of the picture in the tree's image list, "" for none. A key that the attached image list
    // does not hold throws ControlError 35601 and leaves the picture as it was.
    QString image() const { return m_image; }
    void setImage(const QString& imageKey);

    bool checked() const { return m_checked; }
    // A change made here is reported through TreeView::nodeCheck with byUser false.
    void setChecked(bool checked);

    // Kept also for a node without children yet: it opens as soon as children arrive.
    bool expanded() const { return m_expanded; }
    void setExpanded(bool expanded);

    // While on, the node's children stand in the order of their texts, also those added later.
    bool sorted() const { return m_sorted; }
    void setSorted(bool sorted);

    // Position in the order of adding, counted from 1; it moves down only when earlier nodes are removed.
    int index() const;
    // nullptr for a top-level node.
    Node* parent() const;
    int children() const { return childCount(); }
    // First child as the tree shows it, or nullptr.
    Node* child() const;
    // Next sibling as the tree shows it, or nullptr.
    Node* next() const;
    bool selected() const { return isSelected(); }
    TreeView* treeView() const { return m_view; }

    QVariant data(int column, int role) const override;
    void setData(int column, int role, const QVariant& value) override;
    bool operator<(const QTreeWidgetItem& other) const override;

private:
    friend class TreeView;
    friend class Nodes;
    Node(TreeView* view, const QString& key);
    void applyImage();

    TreeView* m_view;
    QString m_key;
    QString m_image;
    bool m_checked = false;
    bool m_expanded = false;
    bool m_sorted = false;
};

class Nodes {
public:
    // Adds a top-level node after the others. An empty key gives a node without key.
    // Throws ControlError 35602 for a key already present and 35601 for an unknown picture key;
    // either way the tree is unchanged.
    Node* add(const QString& key, const QString& text, const QString& imageKey = {});
    // Adds a child of the node with parentKey: last among its siblings, or in its text's place when the
    // parent keeps its children sorted. Throws ControlError 35601 when no node has parentKey, and the
    // errors of add().
    Node* addChild(const QString& parentKey, const QString& key, const QString& text, const QString& imageKey = {});
    Node* addChild(Node* parent, const QString& key, const QString& text, const QString& imageKey = {});
    // As add() and addChild(), but a node they would refuse (key present, unknown picture, no such
    // parent) is not added and nullptr comes back instead of an error.
    Node* tryAdd(const QString& key, const QString& text, const QString& imageKey = {});
    Node* tryAddChild(const QString& parentKey, const QString& key, const QString& text, const QString& imageKey = {});
    Node* tryAddChild(Node* parent, const QString& key, const QString& text, const QString& imageKey = {});

    int count() const;
    // In the order of adding; throws ControlError 35600 outside 1..count().
    Node* item(int index) const;
    // Throws ControlError 35601 when no node has the key.
    Node* item(const QString& key) const;
    // nullptr when no node has the key.
    Node* find(const QString& key) const;
    bool contains(const QString& key) const { return find(key) != nullptr; }
    // Removes the node with all nodes below it. Same errors as item().
    void remove(int index);
    void remove(const QString& key);
    void clear();

private:
    friend class TreeView;
    explicit Nodes(TreeView* view) : m_view(view) {}
    // The error add() throws for a node of this key and picture; 0 when it takes the node.
    std::optional<ControlError> refusal(const QString& key, const QString& imageKey) const;
    Node* create(const QString& key, const QString& text, const QString& imageKey);
    TreeView* m_view;
};

class TreeView : public QTreeWidget {
    Q_OBJECT
public:
    explicit TreeView(QWidget* parent = nullptr);
    ~TreeView() override;

    Nodes& nodes() { return m_nodes; }
    const Nodes& nodes() const { return m_nodes; }

    // The image list that nodes' image keys refer to; nodes show their pictures again when it changes.
    void setImageList(ImageList* images);
    ImageList* imageList() const { return m_images; }

    bool checkboxes() const { return m_checkboxes; }
    void setCheckboxes(bool on);

    // The current node when it is selected, else nullptr.
    Node* selectedItem() const;
    void setSelectedItem(Node* node);

    // Switches drawing off while a caller changes many nodes, and on again.
    void setRedraw(bool on) { setUpdatesEnabled(on); }

signals:
    // A node's check box changed; byUser is true when a mouse click or key press did it.
    void nodeCheck(platform::ui::Node* node, bool byUser);
    // A click on a node; a click on its check box is a nodeCheck only.
    void nodeClick(platform::ui::Node* node);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    friend class Node;
    friend class Nodes;
    static Node* asNode(QTreeWidgetItem* item) { return dynamic_cast<Node*>(item); }

    Nodes m_nodes{this};
    QList<Node*> m_order; // order of adding
    QHash<QString, Node*> m_keys;
    QPointer<ImageList> m_images;
    bool m_clearing = false;
    bool m_clickChecked = false; // the current mouse click toggled a check box
    bool m_checkboxes = false;
};

} // namespace platform::ui
