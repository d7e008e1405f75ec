// The profile editor's category tree (tab "Category"): one category at most is ticked, shown in bold
// with its main category and named under the tree.
#include "vl/projects/frmProfileCategory.h"

#include "platform/Conversion.h"
#include "platform/Folders.h"
#include "platform/TextFile.h"
#include "platform/ui/Build.h"
#include "platform/ui/Forms.h"
#include "platform/ui/OutlineGrid.h"
#include "vl/foundation/modGlobals.h"
#include "vl/foundation/modLog.h"
#include "vl/projects/clsProfile.h"
#include "vl/projects/frmProfileEngines.h"

#include <QFrame>
#include <QLabel>

#include <exception>

namespace vl {

namespace {

using platform::ui::make;
using platform::ui::OutlineGrid;
using platform::ui::pixelsToTwips;
using platform::ui::place;
using platform::ui::twipsToPixels;

constexpr const char* kCategoryFile = "cat.ovs";
// Row datum of a main category; a category's datum is its main category's row.
constexpr int kMainCategoryRow = -1;

// Gives the row of the main category that owns this row, or -1 when the row is itself a main
// category or has no datum. With a heading in row 0 and its categories in rows 1 and 2, rows 1 and
// 2 give 0 and row 0 gives -1.
int mainRowOf(const OutlineGrid* tree, int row) {
    const QVariant data = tree->rowData(row);
    return data.isValid() ? data.toInt() : kMainCategoryRow;
}

} // namespace

// The page widget is also the QObject parent, so this object is destroyed along with it. The tree
// starts with no rows and stays that way until LoadCategoryTree runs.
ProfileCategoryPage::ProfileCategoryPage(QWidget* page, const QWidget* tabs) : QObject(page), m_tabs(tabs) {
    fraTabCategory = make<QFrame>(page, QStringLiteral("fraTabCategory"));
    fgTree = make<OutlineGrid>(fraTabCategory, QStringLiteral("fgTree"));
    lblSelectedCategory = new QLabel(fraTabCategory);
    lblSelectedCategory->setTextFormat(Qt::PlainText); // category names come with the engine data
    lblSelectedCategory->setObjectName(QStringLiteral("lblSelectedCategory"));
    lblSelectedCategory->setText(QStringLiteral("Not category selected"));

    // FormatCategoryTree: two columns, the first narrow for the main categories' outline buttons.
    fgTree->setFixedRows(0);
    fgTree->setFixedCols(0);
    fgTree->setCols(2);
    fgTree->setRows(0);
    fgTree->setColWidth(0, 300);

    place(fgTree, 120, 120, 4000, 3000);
    // QRect::bottom() is the last pixel row inside the tree, hence the + 1 before the gap of 90
    // twips.
    lblSelectedCategory->setGeometry(twipsToPixels(120), fgTree->geometry().bottom() + 1 + twipsToPixels(90),
                                     twipsToPixels(4000), twipsToPixels(255));

    // fgTree_DblClick gets no arguments, so the button of the latest press is kept here for it to
    // test.
    connect(fgTree, &OutlineGrid::mouseDown, this, [this](int button, int, int, int) { m_iTreeMouseButton = button; });
    connect(fgTree, &OutlineGrid::dblClick, this, &ProfileCategoryPage::fgTree_DblClick);
    // The connection has to be direct: cancel is a reference that must be written before the
    // emitting call goes on.
    connect(
        fgTree, &OutlineGrid::beforeEdit, this,
        [this](int row, int col, bool& cancel) {
            // Only a category's own tick box may change.
            cancel = col != 1 || mainRowOf(fgTree, row) == kMainCategoryRow;
        },
        Qt::DirectConnection);
    connect(fgTree, &OutlineGrid::afterEdit, this, &ProfileCategoryPage::fgTree_AfterEdit);
}

// Rebuilds the tree from the category file. A "[Name]" line starts a main category and the plain
// lines after it become its categories; blank lines and lines starting with "#" are skipped. No
// tick survives a reload, so CheckedSelectCategoryX has to run afterwards to show a profile's
// choice.
void ProfileCategoryPage::LoadCategoryTree() {
    const QString folder = ProgramFolder();
    const QString path = platform::resolveCaseInsensitive(folder.endsWith(u'/') ? folder.chopped(1) : folder,
                                                          QString::fromLatin1(kCategoryFile));
    bool exists = false;
    const QStringList lines = platform::readTextLines(path, &exists);
    platform::ui::showEmptyNotice(fgTree, NoEngineDataNotice(), !exists);
    // Without the file, the rows and the tick already in the tree stay as they are.
    if (!exists)
        return;
    try {
        fgTree->setRows(0);
        // The remembered number belonged to a row of the old tree and could point at an unrelated
        // row of the new one.
        m_iCheckedCategoryRow = -1;
        fgTree->setRedraw(false);
        int mainRow = kMainCategoryRow;
        QString mainName;
        for (const QString& raw : lines) {
            const QString line = raw.trimmed();
            if (line.isEmpty() || line.startsWith(u'#'))
                continue;
            if (line.size() >= 2 && line.startsWith(u'[') && line.endsWith(u']')) {
                mainName = line.mid(1, line.size() - 2);
                fgTree->addItem(QString());
                mainRow = fgTree->rows() - 1;
                fgTree->setTextMatrix(mainRow, 0, mainName);
                fgTree->setRowOutlineLevel(mainRow, 0);
                fgTree->setIsSubtotal(mainRow, true);
                fgTree->setRowData(mainRow, kMainCategoryRow);
                continue;
            }
            // Drops lines that come before the first heading, and those under an empty "[]"
            // heading, whose own row is still added.
            if (mainRow == kMainCategoryRow || mainName.isEmpty())
                continue;
            fgTree->addItem(QString());
            const int row = fgTree->rows() - 1;
            // Set by cell, not through addItem, so that a tab in a name stays in the name.
            fgTree->setTextMatrix(row, 1, line);
            fgTree->setRowOutlineLevel(row, 1);
            fgTree->setCellChecked(row, 1, OutlineGrid::CellCheck::Unchecked);
            // Links the category to its heading by row number, so the link holds only while no
            // rows are inserted, removed or reordered above it.
            fgTree->setRowData(row, mainRow);
        }
        fgTree->outline(-1);
        fgTree->autoSize(1);
        fgTree->setColWidth(1, fgTree->colWidth(1) + 100);
        if (fgTree->rows() > 0)
            fgTree->setCol(1);
        fgTree->outline(0);
        fgTree->setRedraw(true);
    } catch (const std::exception& e) {
        // Redrawing was switched off before the loop; without this a failure would leave the tree
        // frozen. Rows added before the failure remain.
        fgTree->setRedraw(true);
        WriteErrorLog("------Load Category Fail ------" + QString::fromUtf8(e.what()));
    }
}

// Acts on button 1 only: column 0 of a main category folds or unfolds it, column 1 of a category
// flips its tick. Other cells ignore the double click.
void ProfileCategoryPage::fgTree_DblClick() {
    try {
        if (m_iTreeMouseButton != 1)
            return;
        const int row = fgTree->row();
        const int col = fgTree->col();
        if (row < 0 || col > 1)
            return;
        const bool mainCategory = mainRowOf(fgTree, row) == kMainCategoryRow;
        if (mainCategory && col == 0) {
            fgTree->setIsCollapsed(row, fgTree->isCollapsed(row) == OutlineGrid::CollapsedState::Expanded
                                            ? OutlineGrid::CollapsedState::Collapsed
                                            : OutlineGrid::CollapsedState::Expanded);
        } else if (!mainCategory && col == 1) {
            fgTree->setCellChecked(row, 1,
                                   fgTree->cellChecked(row, 1) == OutlineGrid::CellCheck::Checked
                                       ? OutlineGrid::CellCheck::Unchecked
                                       : OutlineGrid::CellCheck::Checked);
            // The tick was set in code, so the handler is called directly to bring the bold text,
            // the label and the remembered row into line.
            fgTree_AfterEdit(row, 1);
        }
    } catch (const std::exception& e) {
        WriteErrorLog("frmProfile_fgTree_DblClick error: " + QString::fromUtf8(e.what()));
    }
}

// Keeps at most one category ticked, with m_iCheckedCategoryRow holding its row or -1 for none. If
// row 3 is ticked and the user ticks row 5, row 3 is unticked and loses its bold before row 5
// takes over. The changed signal goes out on every call, including those made by
// CheckedSelectCategoryX.
void ProfileCategoryPage::fgTree_AfterEdit(int row, int col) {
    try {
        emit changed();
        const bool checked = fgTree->cellChecked(row, col) == OutlineGrid::CellCheck::Checked;
        const auto mark = [this](int categoryRow, bool bold) {
            fgTree->setCellFontBold(categoryRow, 1, bold);
            const int mainRow = mainRowOf(fgTree, categoryRow);
            if (mainRow >= 0)
                fgTree->setCellFontBold(mainRow, 0, bold);
        };
        if (m_iCheckedCategoryRow == -1) {
            if (checked) {
                mark(row, true);
                m_iCheckedCategoryRow = row;
            }
        } else if (row == m_iCheckedCategoryRow) {
            if (!checked) {
                mark(row, false);
                m_iCheckedCategoryRow = -1;
            }
        } else if (checked) {
            const int previous = m_iCheckedCategoryRow;
            fgTree->setCellChecked(previous, 1, OutlineGrid::CellCheck::Unchecked);
            // The old row must be unmarked before the new one is marked. When both share a main
            // category, this clears the heading's bold and the later call restores it; the other
            // order would leave the heading plain.
            mark(previous, false);
            m_iCheckedCategoryRow = row;
            mark(row, true);
        }
        if (m_iCheckedCategoryRow == -1) {
            lblSelectedCategory->setText(QStringLiteral("Not category selected"));
        } else {
            const int mainRow = mainRowOf(fgTree, m_iCheckedCategoryRow);
            lblSelectedCategory->setText(QStringLiteral("Selected category: ") + fgTree->textMatrix(mainRow, 0) +
                                         QStringLiteral(" / ") + fgTree->textMatrix(m_iCheckedCategoryRow, 1));
        }
    } catch (const std::exception& e) {
        WriteErrorLog("frmProfile_fgTree_AfterEdit error: " + QString::fromUtf8(e.what()));
    }
}

// Moves the tick to the profile's category. Both names must match, since the same category name
// may occur under several headings. A null profile, or one with either name empty, leaves nothing
// ticked.
void ProfileCategoryPage::CheckedSelectCategoryX(const clsProfile* profile) {
    try {
        if (m_iCheckedCategoryRow != -1) {
            // fgTree_AfterEdit reads the cell's state, so the cell is cleared first; were it still
            // ticked, the call would keep the old selection.
            fgTree->setCellChecked(m_iCheckedCategoryRow, 1, OutlineGrid::CellCheck::Unchecked);
            fgTree_AfterEdit(m_iCheckedCategoryRow, 1);
        }
        if (!profile || profile->Category.isEmpty() || profile->MainCategory.isEmpty())
            return;
        for (int row = 0; row < fgTree->rows(); ++row) {
            const int mainRow = mainRowOf(fgTree, row);
            // The test for a heading comes first, so the later lookup never uses -1 as a row.
            if (mainRow < 0 || !platform::textEquals(fgTree->textMatrix(row, 1), profile->Category) ||
                !platform::textEquals(fgTree->textMatrix(mainRow, 0), profile->MainCategory))
                continue;
            fgTree->setCellChecked(row, 1, OutlineGrid::CellCheck::Checked);
            fgTree_AfterEdit(row, 1);
            // Stops at the first match; a further match would take the tick away from it.
            break;
        }
    } catch (const std::exception& e) {
        WriteErrorLog("frmProfile_CheckedSelectCategoryX error: " + QString::fromUtf8(e.what()));
    }
}

// Both names are cleared first, so having no tick is stored as two empty names rather than leaving
// the profile's earlier choice.
void ProfileCategoryPage::CollectCategory(clsProfile& profile) const {
    profile.Category.clear();
    profile.MainCategory.clear();
    if (m_iCheckedCategoryRow < 0 || m_iCheckedCategoryRow >= fgTree->rows())
        return;
    profile.Category = fgTree->textMatrix(m_iCheckedCategoryRow, 1);
    const int mainRow = mainRowOf(fgTree, m_iCheckedCategoryRow);
    if (mainRow >= 0 && mainRow < fgTree->rows())
        profile.MainCategory = fgTree->textMatrix(mainRow, 0);
}

// Fits the frame to the tab control, then the tree to the frame, then the label under the tree;
// each step reads the geometry set by the one before.
void ProfileCategoryPage::ResizeCategoryTab() {
    try {
        const int tabWidth = pixelsToTwips(m_tabs->width());
        const int tabHeight = pixelsToTwips(m_tabs->height());
        fraTabCategory->resize(twipsToPixels(tabWidth - 100), qMax(0, twipsToPixels(tabHeight - 450)));
        const int frameWidth = pixelsToTwips(fraTabCategory->width());
        const int frameHeight = pixelsToTwips(fraTabCategory->height());
        const int treeTop = pixelsToTwips(fgTree->y());
        const int labelHeight = pixelsToTwips(lblSelectedCategory->height());
        // The height leaves room for the gap, the label and a bottom margin. For a frame 6000
        // twips high, a tree top of 120 and a label of 255, that is 6000 - 120 - 90 - 120 - 255 =
        // 5415. A very small window gives 0 instead of a negative size.
        fgTree->resize(qMax(0, twipsToPixels(frameWidth - 240)),
                       qMax(0, twipsToPixels(frameHeight - treeTop - 90 - 120 - labelHeight)));
        const int labelLeft = pixelsToTwips(lblSelectedCategory->x());
        lblSelectedCategory->setGeometry(twipsToPixels(labelLeft), fgTree->geometry().bottom() + 1 + twipsToPixels(90),
                                         qMax(0, twipsToPixels(frameWidth - 120 - labelLeft)),
                                         lblSelectedCategory->height());
    } catch (const std::exception& e) {
        WriteErrorLog("frmProfile_ResizeCategoryTab error: " + QString::fromUtf8(e.what()));
    }
}

} // namespace vl
