/*
 * Drives the tree through its node collection and compares two views of it: the numbered order,
 * which follows adding, and the child and sibling links, which follow what is shown. Nodes are
 * reached by number from 1, by key or by pointer, and a key may occur once in the whole tree. The
 * tests also cover what happens when a call is refused: add and its relatives throw a ControlError
 * with a number, the try forms return null, and in both cases the tree must stay as it was.
 * Checking, clicking and expanding are tested with simulated mouse and keyboard input on a shown
 * tree.
 */
#include "platform/ui/TreeView.h"
#include "platform/ui/ControlInfo.h"
#include "platform/ui/tests/ItemViewInput.h"

#include <QApplication>
#include <QPixmap>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace platform::ui;
namespace input = orvel::test::input;

namespace {

// Node numbers run from 1 to count() inclusive, unlike Qt's own indexes.
QStringList keysInNodeOrder(const TreeView& tree) {
    QStringList keys;
    for (int i = 1; i <= tree.nodes().count(); ++i)
        keys << tree.nodes().item(i)->key();
    return keys;
}

// Follows the links from the first child to its next siblings, so sorting shows up here, while
// keysInNodeOrder doesn't change with it.
QStringList childTextsAsShown(const Node* parent) {
    QStringList texts;
    for (const Node* node = parent->child(); node; node = node->next())
        texts << node->text();
    return texts;
}

// Returns 0 when nothing is thrown. An exception of another type isn't caught here and fails the
// calling test.
int errorNumber(const std::function<void()>& action) {
    try {
        action();
    } catch (const ControlError& e) {
        return e.number();
    }
    return 0;
}

} // namespace

TEST(TreeView, NodeIndexFollowsInsertionOrderAfterSortedChildrenAreAdded) {
    TreeView tree;
    Node* free = tree.nodes().add("Free Manual Submit Engines", "Free Manual Submit Engines");
    free->setSorted(true);
    free->setExpanded(true);
    tree.nodes().addChild(free, "Zeta", "Zeta");
    tree.nodes().addChild(free, "alpha", "alpha");
    Node* pay = tree.nodes().add("Pay Per Click Engines", "Pay Per Click Engines");
    // Added last of the three but shown in the middle: the order ignores case, since by character
    // code "Mid" and "Zeta" would both come before "alpha".
    tree.nodes().addChild(free, "Mid", "Mid");
    tree.nodes().addChild(pay, "Cost", "Cost");
    tree.nodes().addChild(pay, "Bid", "Bid");

    // Shown: sorted under the sorted node, in order of adding under the other.
    EXPECT_EQ(childTextsAsShown(free), QStringList({"alpha", "Mid", "Zeta"}));
    EXPECT_EQ(childTextsAsShown(pay), QStringList({"Cost", "Bid"}));
    // Numbered: in order of adding, whatever is shown.
    EXPECT_EQ(keysInNodeOrder(tree), QStringList({"Free Manual Submit Engines", "Zeta", "alpha",
                                                  "Pay Per Click Engines", "Mid", "Cost", "Bid"}));
    // Counted by adding: the free node 1, Zeta 2, alpha 3, the pay node 4, Mid 5, Cost 6, Bid 7.
    EXPECT_EQ(tree.nodes().item("alpha")->index(), 3);
    EXPECT_EQ(free->child()->key(), "alpha");
    EXPECT_EQ(free->children(), 3);
    EXPECT_EQ(tree.nodes().item("Mid")->parent(), free);
    EXPECT_EQ(free->parent(), nullptr);
    // next() stays on the same level: it gives the next top-level node, number 4, not Zeta, which
    // has number 2.
    EXPECT_EQ(free->next(), pay);

    // Asking for sorted children later sorts those present; their numbers stay.
    pay->setSorted(true);
    EXPECT_EQ(childTextsAsShown(pay), QStringList({"Bid", "Cost"}));
    EXPECT_EQ(tree.nodes().item("Bid")->index(), 7);

    // Removing a node removes the nodes below it; later nodes move up, their keys stay reachable.
    tree.nodes().remove("Free Manual Submit Engines");
    // Numbers 1, 2, 3 and 5 are gone, so the pay node moves from 4 to 1, Cost from 6 to 2 and Bid
    // from 7 to 3.
    EXPECT_EQ(keysInNodeOrder(tree), QStringList({"Pay Per Click Engines", "Cost", "Bid"}));
    EXPECT_EQ(tree.nodes().item("Bid")->index(), 3);
    EXPECT_FALSE(tree.nodes().contains("alpha"));
    // The key of a node removed along with its parent is free again.
    EXPECT_NO_THROW(tree.nodes().add("alpha", "alpha again"));
}

TEST(TreeView, ProfileNodesAreFollowedByTheirUrlNodes) {
    // The shape the submission window builds and walks: a profile's URL nodes are the nodes right after
    // it in node order, as many as it has children.
    TreeView tree;
    tree.setCheckboxes(true);
    tree.nodes().add("Project/Alpha", "Alpha", {})->setExpanded(true);
    tree.nodes().addChild("Project/Alpha", "WebSite/Alpha/Home", "Home")->setExpanded(true);
    tree.nodes().addChild("WebSite/Alpha/Home", "URL/Home/http://h.example/", "http://h.example/");
    tree.nodes().addChild("WebSite/Alpha/Home", "URL/Home/http://h.example/a", "http://h.example/a");
    tree.nodes().addChild("Project/Alpha", "WebSite/Alpha/Shop", "Shop")->setExpanded(true);
    tree.nodes().addChild("WebSite/Alpha/Shop", "URL/Shop/http://s.example/", "http://s.example/");

    QStringList walked;
    // The nodes are numbered Alpha 1, Home 2, its URLs 3 and 4, Shop 5, its URL 6. For Home, i is
    // 2 and j runs over 1 and 2, which gives nodes 3 and 4. This holds only while URLs are added
    // straight after their own profile: adding Shop before Home's second URL would make the walk
    // pair Home with Shop.
    for (int i = 1; i <= tree.nodes().count(); ++i) {
        Node* node = tree.nodes().item(i);
        if (!node->key().contains("WebSite/") || node->children() == 0)
            continue;
        for (int j = 1; j <= node->children(); ++j)
            walked << node->text() + ":" + tree.nodes().item(i + j)->text();
    }
    EXPECT_EQ(walked, QStringList({"Home:http://h.example/", "Home:http://h.example/a", "Shop:http://s.example/"}));
}

TEST(TreeView, BadKeysRaiseClearErrorsAndChangeNothing) {
    TreeView tree;
    ImageList images;
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::blue);
    images.add("Project", QIcon(pixmap));
    tree.setImageList(&images);
    Node* project = tree.nodes().add("Project/Alpha", "Alpha", "Project");

    struct Case {
        const char* what;
        std::function<void()> action;
        int number;
    };
    // The actions share one tree and run in turn, so anything a refused call left behind would
    // show in the checks after the loop. A key already in use gives 35602 even if its holder is on
    // another level, a node or picture key that isn't found gives 35601, and a number beyond the
    // count gives 35600.
    const std::vector<Case> cases = {
        {"duplicate top-level key", [&] { tree.nodes().add("Project/Alpha", "again"); }, 35602},
        {"duplicate child key", [&] { tree.nodes().addChild(project, "Project/Alpha", "again"); }, 35602},
        {"no parent node yet", [&] { tree.nodes().addChild("Project/Beta", "WebSite/Beta/x", "x"); }, 35601},
        {"unknown picture", [&] { tree.nodes().addChild(project, "WebSite/Alpha/x", "x", "Missing"); }, 35601},
        {"unknown picture on a node", [&] { project->setImage("Missing"); }, 35601},
        {"index past the end", [&] { tree.nodes().item(2); }, 35600},
        {"missing key", [&] { tree.nodes().remove("Project/Beta"); }, 35601},
    };
    for (const Case& c : cases)
        EXPECT_EQ(errorNumber(c.action), c.number) << c.what;

    EXPECT_EQ(tree.nodes().count(), 1);
    // Asks the widget as well as the collection, so an item left in the view without a numbered
    // node would be noticed.
    EXPECT_EQ(tree.topLevelItemCount(), 1);
    EXPECT_EQ(project->children(), 0);
    // A refused setImage keeps the former picture.
    EXPECT_EQ(project->image(), "Project");
    EXPECT_FALSE(project->icon(0).isNull());
    // Keys compare with case.
    EXPECT_NO_THROW(tree.nodes().add("project/alpha", "lower"));
    EXPECT_EQ(declaredControlKind(&tree), "TreeView");
}

TEST(TreeView, NodeChecksTellTheUserFromTheProgram) {
    TreeView tree;
    tree.setCheckboxes(true);
    Node* project = tree.nodes().add("Project/Alpha", "Alpha");
    // Both levels are opened because the later steps click on the profile and select the URL,
    // which need to be visible rows.
    project->setExpanded(true);
    Node* site = tree.nodes().addChild(project, "WebSite/Alpha/Home", "Home");
    site->setExpanded(true);
    Node* url = tree.nodes().addChild(site, "URL/Home/http://h.example/", "http://h.example/");
    input::showAndSettle(&tree);

    // A handler that gives a user-ticked project or profile's state to everything below it.
    std::vector<std::pair<QString, bool>> events;
    // Goes down depth first, setting a child before its own children. Each setChecked that changes
    // a node raises nodeCheck again, this time with byUser false.
    std::function<void(Node*)> checkAllChildNode = [&](Node* node) {
        for (Node* child = node->child(); child; child = child->next()) {
            child->setChecked(node->checked());
            checkAllChildNode(child);
        }
    };
    QObject::connect(&tree, &TreeView::nodeCheck, [&](Node* node, bool byUser) {
        events.emplace_back(node->text() + (node->checked() ? "+" : "-"), byUser);
        // Without the byUser test, each change made by the cascade would start another cascade of
        // its own. URL nodes are left out as they have nothing below them.
        if (byUser && !node->key().contains("URL/"))
            checkAllChildNode(node);
    });
    std::vector<QString> clicks;
    QObject::connect(&tree, &TreeView::nodeClick, [&](Node* node) { clicks.push_back(node->key()); });

    input::click(tree.viewport(), input::checkBoxCentre(&tree, tree.indexFromItem(project)));
    using E = std::pair<QString, bool>;
    // The handler records its event before it passes the state on, so the ticked project comes
    // first, then the profile, then the URL.
    EXPECT_EQ(events, (std::vector<E>{{"Alpha+", true}, {"Home+", false}, {"http://h.example/+", false}}));
    EXPECT_TRUE(url->checked());

    // Clearing one URL by keyboard leaves its parents ticked.
    events.clear();
    // The space key acts on the current node, so the URL has to be selected before the key is
    // sent.
    tree.setSelectedItem(url);
    input::key(&tree, Qt::Key_Space, Qt::NoModifier, " ");
    EXPECT_EQ(events, (std::vector<E>{{"http://h.example/-", true}}));
    EXPECT_TRUE(project->checked());
    EXPECT_TRUE(site->checked());

    // A plain click on a node's text is a node click, not a check.
    events.clear();
    input::click(tree.viewport(), tree.visualItemRect(site).center());
    // The list is never cleared, so this single entry also shows that neither the click on the
    // project's check box nor the space key counted as a node click.
    EXPECT_EQ(clicks, std::vector<QString>{"WebSite/Alpha/Home"});
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(tree.selectedItem(), site);
}

TEST(TreeView, ExpandedStateHoldsBeforeChildrenArriveAndFollowsTheUser) {
    TreeView tree;
    Node* open = tree.nodes().add("Project/Open", "Open");
    // Set while the node has no children yet; the state must last until they are added and the
    // tree is shown.
    open->setExpanded(true);
    Node* closed = tree.nodes().add("Project/Closed", "Closed");
    Node* shown = tree.nodes().addChild(open, "WebSite/Open/a", "a");
    Node* hidden = tree.nodes().addChild(closed, "WebSite/Closed/b", "b");
    input::showAndSettle(&tree);

    EXPECT_TRUE(open->expanded());
    // The node's own expanded() and Qt's isExpanded() must agree.
    EXPECT_TRUE(open->isExpanded());
    // Qt gives an empty rectangle for an item below a closed parent, which tells whether the row
    // is really shown.
    EXPECT_FALSE(tree.visualItemRect(shown).isEmpty());
    EXPECT_FALSE(closed->expanded());
    EXPECT_TRUE(tree.visualItemRect(hidden).isEmpty());

    // The user closes a node with the keyboard.
    tree.setSelectedItem(open);
    // The left arrow closes the current node if it is open, hence the selection just before.
    input::key(&tree, Qt::Key_Left);
    EXPECT_FALSE(open->expanded());
    EXPECT_TRUE(tree.visualItemRect(shown).isEmpty());
}

TEST(TreeView, TryAddGivesNullWhereAddWouldFail) {
    TreeView tree;
    TreeView other;
    ImageList images;
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::blue);
    images.add("Project", QIcon(pixmap));
    tree.setImageList(&images);
    Node* project = tree.nodes().tryAdd("Project/Alpha", "Alpha", "Project");
    ASSERT_NE(project, nullptr);
    Node* site = tree.nodes().tryAddChild("Project/Alpha", "WebSite/Alpha/a", "a");
    ASSERT_NE(site, nullptr);
    EXPECT_EQ(site->parent(), project);
    // A valid node, but owned by the other tree, so it can't serve as a parent in this one.
    Node* foreign = other.nodes().add("Foreign", "Foreign");

    struct Case {
        const char* what;
        std::function<Node*()> action;
    };
    // These are refusals for which the throwing forms raise errors, along with a null parent and a
    // parent from another tree. The cast on nullptr picks the overload that takes a node rather
    // than a key.
    const std::vector<Case> cases = {
        {"present top-level key", [&] { return tree.nodes().tryAdd("Project/Alpha", "again"); }},
        {"present child key", [&] { return tree.nodes().tryAddChild(project, "WebSite/Alpha/a", "again"); }},
        {"child key present at the top", [&] { return tree.nodes().tryAddChild(project, "Project/Alpha", "x"); }},
        {"unknown picture", [&] { return tree.nodes().tryAdd("Project/Beta", "Beta", "Missing"); }},
        {"unknown child picture", [&] { return tree.nodes().tryAddChild(project, "x", "x", "Missing"); }},
        {"no such parent key", [&] { return tree.nodes().tryAddChild("Project/None", "y", "y"); }},
        {"no parent", [&] { return tree.nodes().tryAddChild(static_cast<Node*>(nullptr), "z", "z"); }},
        {"parent of another tree", [&] { return tree.nodes().tryAddChild(foreign, "w", "w"); }},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.action(), nullptr) << c.what;
    EXPECT_EQ(keysInNodeOrder(tree), QStringList({"Project/Alpha", "WebSite/Alpha/a"}));
    // A refused add with a key already present must not give its text, "again", to the node that
    // holds the key.
    EXPECT_EQ(project->text(), "Alpha");
    // The attempt with the foreign parent must not have put a node into the other tree either.
    EXPECT_EQ(other.nodes().count(), 1);
}
