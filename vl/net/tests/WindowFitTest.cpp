// Texts of the FTP windows fit at the windows' default sizes: no caption or entry is cut.
#include "platform/DateTime.h"
#include "platform/ui/ListView.h"
#include "tests/support/OrvelTest.h"
#include "vl/net/FTPClient.h"
#include "vl/net/FTPRemoteSite.h"
#include "vl/net/frmFTPLogin.h"

#include <QDateTime>
#include <QHeaderView>
#include <QLabel>
#include <QStyle>

using namespace vl;
namespace ui = platform::ui;

namespace {

using WindowFitTest = orvel::test::OrvelTest;

TEST_F(WindowFitTest, EveryLabelOfTheFTPSiteLoginIsWholeAtItsDefaultSize) {
    FTPClient client;
    frmFTPLogin dialog(client);
    dialog.show();
    int labels = 0;
    for (const QLabel* label : dialog.findChildren<QLabel*>()) {
        if (label->text().isEmpty())
            continue;
        ++labels;
        EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text())) << label->text().toStdString();
    }
    EXPECT_GE(labels, 8);
}

// The file list's columns hold their captions with the sort arrow, a large size and a long date.
TEST_F(WindowFitTest, TheFTPListsColumnsHoldTheirCaptionsAndEntries) {
    ui::ListView list;
    list.resize(300, 200);
    SetupFTPList(list, nullptr);
    list.show();
    const int room = 2 * list.style()->pixelMetric(QStyle::PM_HeaderMargin);
    const struct {
        int column;
        QString entry;
    } cases[] = {
        {2, QStringLiteral("HTML File")},
        {2, QStringLiteral("Profile")},
        {3, QStringLiteral(" 2929416Kb")},
        {4, platform::formatGeneralDate(QDateTime(QDate(2026, 12, 28), QTime(22, 58, 58)))},
    };
    for (const auto& c : cases) {
        const ui::ColumnHeader* column = list.columnHeaders().item(c.column);
        const int width = list.header()->sectionSize(c.column - 1);
        SCOPED_TRACE(column->text().toStdString());
        EXPECT_GE(width, list.header()->fontMetrics().horizontalAdvance(column->text()) + room);
        EXPECT_GE(width, list.fontMetrics().horizontalAdvance(c.entry) + room);
    }
    // Rows as the lists show them: each kind whole in the Type column, not cut short with "...".
    for (const char* type : {"Folder", "HTML File", "File", "Profile"}) {
        ui::ListItem* row = list.listItems().add({}, QStringLiteral("name"));
        row->setSubItem(1, QString::fromLatin1(type));
    }
    EXPECT_GE(list.header()->sectionSize(1), static_cast<QAbstractItemView&>(list).sizeHintForColumn(1));
}

} // namespace
