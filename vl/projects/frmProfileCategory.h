#pragma once

#include <QObject>

class QFrame;
class QLabel;
class QWidget;

namespace platform::ui {
class OutlineGrid;
}

namespace vl {

class clsProfile;

// The profile editor's category tab: the tree of "cat.ovs" in which one category at most is ticked,
// shown in bold with its main category and named under the tree.
class ProfileCategoryPage : public QObject {
    Q_OBJECT
public:
    // Makes the tab's controls inside `page`; `tabs` is the editor's tab strip the tab is sized to.
    ProfileCategoryPage(QWidget* page, const QWidget* tabs);

    // Fills the tree from the program folder's category file (once, when the editor loads).
    void LoadCategoryTree();
    // Ticks the profile's category (none for null or a profile without one).
    void CheckedSelectCategoryX(const clsProfile* profile);
    // Writes the ticked category and its main category into the profile.
    void CollectCategory(clsProfile& profile) const;
    void ResizeCategoryTab();
    // The tree's after-edit rule: keeps at most one category ticked, bold and named in lblSelectedCategory.
    void fgTree_AfterEdit(int row, int col);
    // The row of the ticked category, -1 when none.
    int CheckedCategoryRow() const { return m_iCheckedCategoryRow; }

    QFrame* fraTabCategory = nullptr;
    platform::ui::OutlineGrid* fgTree = nullptr;
    QLabel* lblSelectedCategory = nullptr;

signals:
    // A tick was set or cleared.
    void changed();

private:
    void fgTree_DblClick();

    const QWidget* m_tabs;
    int m_iCheckedCategoryRow = -1;
    int m_iTreeMouseButton = 0;
};

} // namespace vl
