#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace platform::ui {
class ListView;
}

// Ticking and clearing the profile editor's automatic engine lists in bulk, as the engine selection
// dialog (frmSelectAutoEngine) asks. The lists are the editor's: a row per engine, its country in
// sub-item kAutoEngineCountryColumn and its selection mark ("-1" ticked, "0" not) in
// kAutoEngineSelectColumn. Ticks set here do not pass through the lists' tick handlers, so each
// routine hands back how the list's count of ticked rows changed.
namespace vl {

inline constexpr int kAutoEngineCountryColumn = 1;
inline constexpr int kAutoEngineSelectColumn = 7;

// What the user chose in frmSelectAutoEngine.
struct AutoEngineChoice {
    bool cancelled = true;
    bool select = true;       // tick; false: clear
    bool general = true;      // apply to the general list
    bool directory = true;    // apply to the directory list
    bool ffa = false;         // apply to the FFA / others list
    bool allCountries = true; // every row; false: the rows of `countries` and rows without a country
    QStringList countries;    // the ticked country codes, in the dialog's list order
};

// Ticks (bSelect) or clears every row of `list`. Returns the change of the ticked count.
int SelectAllAutoEngines(platform::ui::ListView* list, bool bSelect);

// Ticks or clears the rows whose country is one of `codes` (without case) and the rows without a
// country. No codes change nothing. Returns the change of the ticked count.
int SelectAutoEnginebyCountry(platform::ui::ListView* list, const QStringList& codes, bool bSelect);

// Applies `choice` to the editor's three lists and keeps their counts (never below 0). A cancelled
// choice changes nothing. Failures are logged; what was done before stays.
void ApplyAutoEngineChoice(const AutoEngineChoice& choice, platform::ui::ListView* general,
                           platform::ui::ListView* directory, platform::ui::ListView* ffa, qint16& generalCount,
                           qint16& directoryCount, qint16& ffaCount);

} // namespace vl
