/*
 * Ticks or clears rows of the engine lists in bulk and keeps the count of ticked rows in step.
 * ApplyAutoEngineChoice picks the lists and the routine; that routine walks the rows, setRow
 * changes one and reports +1, -1 or 0, and the sum is added to the list's count.
 */
#include "vl/projects/SelectAutoEngine.h"

#include "platform/EventLoop.h"
#include "platform/RuntimeError.h"
#include "platform/ui/ListView.h"
#include "vl/foundation/modLog.h"

#include <algorithm>

namespace vl {

namespace {

using platform::ui::ListItem;
using platform::ui::ListView;

// Sets one row's tick and mark; gives the change of the ticked count.
int setRow(ListItem* row, bool bSelect) {
    // The change is worked out before the tick is set: ticking a row that is already ticked gives
    // 0, so repeating a choice does not inflate the count.
    int change = 0;
    if (row->checked() != bSelect)
        change = bSelect ? 1 : -1;
    row->setChecked(bSelect);
    row->setSubItem(kAutoEngineSelectColumn, bSelect ? QStringLiteral("-1") : QStringLiteral("0"));
    return change;
}

// Whole codes are compared: a run-together "AUSE" must not match "US".
bool countryChosen(const QString& country, const QStringList& codes) {
    // A row without a country matches whatever codes were chosen.
    if (country.isEmpty())
        return true;
    return std::any_of(codes.cbegin(), codes.cend(),
                       [&](const QString& code) { return country.compare(code, Qt::CaseInsensitive) == 0; });
}

QString errorText(const std::exception& e) {
    if (const auto* runtime = dynamic_cast<const platform::RuntimeError*>(&e))
        return runtime->description();
    return QString::fromUtf8(e.what());
}

void addCount(qint16& count, int change) {
    // The sum is made in int and then clamped, so a count of 2 with a change of -5 becomes 0, and
    // 32767 plus 1 stays 32767 instead of wrapping to a negative number.
    count = qint16(std::clamp(int(count) + change, 0, 32767));
}

} // namespace

int SelectAllAutoEngines(ListView* list, bool bSelect) {
    int change = 0;
    try {
        if (!list)
            return 0;
        // Rows are numbered from 1, so the last one is count() itself.
        for (int i = 1; i <= list->listItems().count(); ++i)
            change += setRow(list->listItems().item(i), bSelect);
        platform::doEvents();
    } catch (const std::exception& e) {
        WriteErrorLog("SelectAllAutoEngines_Error: " + errorText(e));
    }
    // After a failure this is the change made by the rows done before it, so the count still
    // follows them.
    return change;
}

int SelectAutoEnginebyCountry(ListView* list, const QStringList& codes, bool bSelect) {
    int change = 0;
    try {
        if (!list || codes.isEmpty())
            return 0;
        for (int i = 1; i <= list->listItems().count(); ++i) {
            ListItem* row = list->listItems().item(i);
            if (countryChosen(row->subItem(kAutoEngineCountryColumn), codes))
                change += setRow(row, bSelect);
        }
        platform::doEvents();
    } catch (const std::exception& e) {
        WriteErrorLog("frmProfile_SelectAutoEnginebyCountry error: " + errorText(e));
    }
    return change;
}

void ApplyAutoEngineChoice(const AutoEngineChoice& choice, ListView* general, ListView* directory, ListView* ffa,
                           qint16& generalCount, qint16& directoryCount, qint16& ffaCount) {
    if (choice.cancelled)
        return;
    const auto apply = [&](bool wanted, ListView* list, qint16& count) {
        if (!wanted)
            return;
        addCount(count, choice.allCountries ? SelectAllAutoEngines(list, choice.select)
                                            : SelectAutoEnginebyCountry(list, choice.countries, choice.select));
    };
    apply(choice.general, general, generalCount);
    apply(choice.directory, directory, directoryCount);
    apply(choice.ffa, ffa, ffaCount);
}

} // namespace vl
