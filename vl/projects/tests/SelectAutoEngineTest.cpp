/*
 * Checks the ticking of automatic engines by country, for whole lists, and through a dialog's
 * choice applied to three lists. makeList builds rows with a country and an untouched selection
 * mark, the function under test changes ticks and marks, and state() flattens each row to a short
 * text for comparison. The functions return the net change in ticked rows, negative when clearing,
 * and ApplyAutoEngineChoice carries that change into the caller's counts.
 */
#include "vl/projects/SelectAutoEngine.h"

#include "platform/ui/ListView.h"
#include "tests/support/OrvelTest.h"

#include <QSignalSpy>

#include <memory>

using namespace vl;
using platform::ui::ListItem;
using platform::ui::ListView;

namespace {

// A list laid out as the profile editor's automatic lists: name, country, ..., the selection mark last.
std::unique_ptr<ListView> makeList(const QList<QPair<QString, QString>>& rows) {
    auto list = std::make_unique<ListView>();
    list->setCheckboxes(true);
    for (const char* key :
         {"Name", "Country", "SubType", "LimitPerDay", "ResubmitPeriod", "SupportEngines", "SiteLevel", "Select"})
        list->columnHeaders().add(QString::fromLatin1(key));
    for (const auto& [name, country] : rows) {
        ListItem* row = list->listItems().add(name, name);
        row->setSubItem(kAutoEngineCountryColumn, country);
        // The functions under test write "-1" or "0" here, so a mark still reading "False" shows a
        // row they never touched.
        row->setSubItem(kAutoEngineSelectColumn, "False");
    }
    return list;
}

// "name:mark" of every ticked row, and the mark of the rows left alone.
QStringList state(ListView* list) {
    QStringList out;
    for (int i = 1; i <= list->listItems().count(); ++i) {
        ListItem* row = list->listItems().item(i);
        // "UsOne+-1" is a ticked row with mark -1, "Brit-0" a cleared one with mark 0, and
        // "German-False" one left alone.
        out << row->text() + (row->checked() ? "+" : "-") + row->subItem(kAutoEngineSelectColumn);
    }
    return out;
}

} // namespace

using SelectAutoEngineTest = orvel::test::OrvelTest;

TEST_F(SelectAutoEngineTest, ByCountriesTicksThoseAndCountryLessEnginesOnly) {
    auto list = makeList({{"UsOne", "US"}, {"Brit", "UK"}, {"German", "DE"}, {"Anywhere", ""}, {"UsTwo", "us"}});
    // The spy has to exist before the call, as it records only signals sent after it is attached.
    QSignalSpy checks(list.get(), &ListView::itemCheck);

    // The four are UsOne, Brit, UsTwo, whose "us" matches without case, and Anywhere, which has no
    // country and goes along with any code.
    EXPECT_EQ(SelectAutoEnginebyCountry(list.get(), {"US", "UK"}, true), 4);
    EXPECT_EQ(state(list.get()), QStringList({"UsOne+-1", "Brit+-1", "German-False", "Anywhere+-1", "UsTwo+-1"}));
    for (const QList<QVariant>& check : checks)
        EXPECT_FALSE(check.at(1).toBool()) << "ticks set here are not the user's";

    // Ticking again changes no count; clearing UK clears the country-less engine too.
    EXPECT_EQ(SelectAutoEnginebyCountry(list.get(), {"US", "UK"}, true), 0);
    EXPECT_EQ(SelectAutoEnginebyCountry(list.get(), {"uk"}, false), -2);
    EXPECT_EQ(state(list.get()), QStringList({"UsOne+-1", "Brit-0", "German-False", "Anywhere-0", "UsTwo+-1"}));
}

TEST_F(SelectAutoEngineTest, CodesAreMatchedWholeAndNoCodesChangeNothing) {
    auto list = makeList({{"UsOne", "US"}, {"Aussie", "AU"}, {"Swede", "SE"}, {"Anywhere", ""}});
    // With no codes even the country-less engine stays as it is; it follows only when at least one
    // code is given.
    EXPECT_EQ(SelectAutoEnginebyCountry(list.get(), {}, true), 0);
    EXPECT_EQ(state(list.get()), QStringList({"UsOne-False", "Aussie-False", "Swede-False", "Anywhere-False"}));

    // AU and SE run together read "AUSE", which holds "US": the US engine must stay as it is.
    EXPECT_EQ(SelectAutoEnginebyCountry(list.get(), {"AU", "SE"}, true), 3);
    EXPECT_EQ(state(list.get()), QStringList({"UsOne-False", "Aussie+-1", "Swede+-1", "Anywhere+-1"}));
}

TEST_F(SelectAutoEngineTest, AllTicksAndClearsEveryRow) {
    auto list = makeList({{"A", "US"}, {"B", "DE"}, {"C", ""}});
    // B is ticked beforehand, so ticking all three changes only two, yet B's mark must still come
    // out as -1. Clearing then changes all three.
    list->listItems().item(2)->setChecked(true);
    EXPECT_EQ(SelectAllAutoEngines(list.get(), true), 2);
    EXPECT_EQ(state(list.get()), QStringList({"A+-1", "B+-1", "C+-1"}));
    EXPECT_EQ(SelectAllAutoEngines(list.get(), false), -3);
    EXPECT_EQ(state(list.get()), QStringList({"A-0", "B-0", "C-0"}));
}

TEST_F(SelectAutoEngineTest, ApplyChoiceTouchesTheChosenListsAndKeepsTheirCounts) {
    auto general = makeList({{"G-US", "US"}, {"G-DE", "DE"}, {"G-UK", "UK"}});
    auto directory = makeList({{"D-DE", "DE"}, {"D-none", ""}});
    auto ffa = makeList({{"F-US", "US"}});
    qint16 generalCount = 0, directoryCount = 0, ffaCount = 0;

    // The fields not set here keep their defaults, which tick rather than clear and take in the
    // general and directory lists but not FFA.
    AutoEngineChoice choice;
    choice.cancelled = false;
    choice.allCountries = false;
    choice.countries = {"US", "UK"};
    ApplyAutoEngineChoice(choice, general.get(), directory.get(), ffa.get(), generalCount, directoryCount, ffaCount);
    EXPECT_EQ(state(general.get()), QStringList({"G-US+-1", "G-DE-False", "G-UK+-1"}));
    EXPECT_EQ(state(directory.get()), QStringList({"D-DE-False", "D-none+-1"}));
    EXPECT_EQ(state(ffa.get()), QStringList({"F-US-False"})); // FFA not chosen
    EXPECT_EQ(generalCount, 2);
    EXPECT_EQ(directoryCount, 1);
    EXPECT_EQ(ffaCount, 0);

    // Clearing everywhere; a count that was already wrong never goes below 0.
    choice.select = false;
    choice.allCountries = true;
    choice.ffa = true;
    // This tick bypasses the count, which stays at 0. Clearing the row changes it by -1, and 0 - 1
    // has to be held at 0. The other counts go from 2 and 1 to 0 in the normal way.
    ffa->listItems().item(1)->setChecked(true);
    ApplyAutoEngineChoice(choice, general.get(), directory.get(), ffa.get(), generalCount, directoryCount, ffaCount);
    EXPECT_EQ(generalCount, 0);
    EXPECT_EQ(directoryCount, 0);
    EXPECT_EQ(ffaCount, 0);
    EXPECT_EQ(state(ffa.get()), QStringList({"F-US-0"}));

    // A cancelled dialog changes nothing.
    choice.cancelled = true;
    // With select on again, a choice that was wrongly applied would tick rows and raise the
    // counts.
    choice.select = true;
    ApplyAutoEngineChoice(choice, general.get(), directory.get(), ffa.get(), generalCount, directoryCount, ffaCount);
    EXPECT_EQ(generalCount, 0);
    EXPECT_EQ(state(general.get()), QStringList({"G-US-0", "G-DE-0", "G-UK-0"}));
}
