// The engine builder's "Category" tab: the program's categories of "cat.ovs" mapped to the names the
// engine being built uses for them.

#include "vl/submission/frmEngineBuilder.h"

#include "platform/Conversion.h"
#include "platform/Folders.h"
#include "platform/RuntimeError.h"
#include "platform/Text.h"
#include "platform/TextFile.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ListView.h"
#include "vl/foundation/modGlobals.h"
#include "vl/foundation/modLog.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QStringList>

namespace vl {

using namespace platform::ui;

namespace {

// Shows the program's categories as rows, each with the engine's own name for it in the second
// column, and turns that column into one text and back. loadCategory fills the rows.
// setCategoryData then marks the stored mappings on them and categoryData collects them again, so
// the rows must exist before a mapping is set. Between those two calls the user picks a row by
// click or search, and cmdUpdateCategory_Click writes the two text boxes into the selected row.
// Rows are matched by key, not by the text shown.
const QString kTick = QStringLiteral("Tick");
const QString kTickOff = QStringLiteral("TickOff");
const QString kEntrySeparator = QStringLiteral(" >> ");

} // namespace

// Each bracketed line starts a section and gets a row of its own; the lines below it become rows
// under it. "[Arts]" followed by "Music" gives the key "Arts" with text "Arts", then the key
// "Music" with text "Arts >> Music". Blank lines, lines starting with "#" and lines before the
// first section are skipped. When the file does not exist, the list stays as it is and nothing is
// logged.
void frmEngineBuilder::loadCategory() {
    const QString path = platform::resolveCaseInsensitive(ProgramFolder(), QStringLiteral("cat.ovs"));
    if (!QFileInfo::exists(path))
        return;
    // Declared outside the try so that the handler can log the line being worked on when the load
    // failed.
    QString line;
    try {
        QString error;
        const std::optional<QByteArray> bytes = platform::readFileBytes(path, &error);
        if (!bytes)
            throw platform::RuntimeError(platform::errors::PathFileAccessError, error, QStringLiteral("loadCategory"));
        QString section;
        bool inSection = false;
        lsvCategory->setRedraw(false);
        for (const QString& raw : platform::splitLines(platform::text::decodeFile(*bytes))) {
            line = platform::Trim(raw);
            if (line.isEmpty() || line.startsWith(u'#'))
                continue;
            if (line.startsWith(u'[') && line.endsWith(u']')) {
                section = line.mid(1, line.size() - 2);
                inSection = true;
                addCategoryItem(section, section);
                continue;
            }
            if (!inSection)
                continue;
            // "Other" is a category of its own only under "Miscellaneous".
            if (platform::textEquals(line, u"Other") && !platform::textEquals(section, u"Miscellaneous"))
                continue;
            addCategoryItem(line, section + kEntrySeparator + line);
        }
        lsvCategory->setRedraw(true);
    } catch (const std::exception&) {
        // Redraw must be turned on here too, because an exception in the loop skips the call
        // above.
        lsvCategory->setRedraw(true);
        WriteErrorLog(QStringLiteral("------Load Category Fail ------\r\nBuffer=") + line + QStringLiteral("\r\n"));
    }
}

// The key is the bare category name without its section, so a name that occurs in two sections
// keeps only the first row.
void frmEngineBuilder::addCategoryItem(const QString& key, const QString& text) {
    // A repeated category is passed over.
    if (ListItem* row = lsvCategory->listItems().tryAdd(key, text, kTickOff))
        row->setSubItem(1, QString());
}

void frmEngineBuilder::clearCategories() {
    const ListItems& rows = lsvCategory->listItems();
    for (int i = 1; i <= rows.count(); ++i) {
        ListItem* row = rows.item(i);
        row->setSubItem(1, QString());
        row->setSmallIcon(kTickOff);
    }
}

// "Music=Tunes>Sports=Games>" puts "Tunes" on the row keyed "Music" and "Games" on the one keyed
// "Sports". The old mappings are cleared even when the data is empty, so that those of the engine
// shown before do not remain.
void frmEngineBuilder::setCategoryData(const QString& data) {
    clearCategories();
    if (data.isEmpty())
        return;
    // Data read back from the custom category file ends in ">"; the empty last piece names nothing.
    for (const QString& piece : data.split(u'>')) {
        // Only the first "=" divides the piece, so an engine category may itself contain one.
        const qsizetype equals = piece.indexOf(u'=');
        if (equals < 0)
            continue;
        // A category that "cat.ovs" no longer lists is passed over; the other mappings still show.
        if (ListItem* row = lsvCategory->listItems().find(piece.left(equals))) {
            row->setSubItem(1, piece.mid(equals + 1));
            row->setSmallIcon(kTick);
        }
    }
}

// Rows without an engine category are left out, and no ">" follows the last entry; setCategoryData
// reads the text with or without one.
QString frmEngineBuilder::categoryData() const {
    QStringList entries;
    const ListItems& rows = lsvCategory->listItems();
    for (int i = 1; i <= rows.count(); ++i) {
        const ListItem* row = rows.item(i);
        if (!row->subItem(1).isEmpty())
            entries.append(row->key() + u'=' + row->subItem(1));
    }
    return entries.join(u'>');
}

void frmEngineBuilder::lsvCategory_ItemClick(ListItem* item) {
    if (!item)
        return;
    txtDefaultCategory->setText(item->text());
    QString engineCategory = item->subItem(1);
    // An unmapped row offers its own name as a start: in "Arts >> Music" the mark is at 5, and the
    // text from 7 on, trimmed, is "Music".
    if (engineCategory.isEmpty()) {
        const qsizetype at = item->text().indexOf(QLatin1String(">>"));
        engineCategory = at < 0 ? item->text() : platform::Trim(item->text().mid(at + 2));
    }
    txtEngineCategory->setText(engineCategory);
}

// One flag serves all columns: the order flips with each click, even when the click is on another
// column.
void frmEngineBuilder::lsvCategory_ColumnClick(int column) {
    lsvCategory->setSorted(false);
    lsvCategory->setSortKey(column);
    lsvCategory->setSortOrder(m_bCategoryDescending ? ListView::SortOrder::Descending : ListView::SortOrder::Ascending);
    lsvCategory->setSorted(true);
    m_bCategoryDescending = !m_bCategoryDescending;
}

// The search starts at the first row each time and stops at the first text containing the word in
// any case. The row found is selected because cmdUpdateCategory_Click works on the selection.
void frmEngineBuilder::cmdFind_Click() {
    const QString wanted = inputBox(QStringLiteral("Please enter a category name you want to find:"),
                                    QStringLiteral("Find Category"), QString(), this);
    if (wanted.isEmpty())
        return;
    const ListItems& rows = lsvCategory->listItems();
    for (int i = 1; i <= rows.count(); ++i) {
        ListItem* row = rows.item(i);
        if (!row->text().contains(wanted, Qt::CaseInsensitive))
            continue;
        lsvCategory->setSelectedItem(row);
        lsvCategory->scrollToItem(row);
        row->setSmallIcon(kTick);
        txtDefaultCategory->setText(row->text());
        txtEngineCategory->setFocus();
        return;
    }
}

void frmEngineBuilder::cmdUpdateCategory_Click() {
    if (lsvCategory->listItems().count() == 0)
        return;
    ListItem* row = lsvCategory->selectedItem();
    if (!row)
        return;
    // Only the text shown changes; the key stays, and categoryData saves the mapping under that
    // key.
    row->setText(txtDefaultCategory->text());
    row->setSubItem(1, txtEngineCategory->text());
    row->setSmallIcon(txtEngineCategory->text().isEmpty() ? kTickOff : kTick);
}

} // namespace vl
