// Start-up loading of the engine collection: "catovs.dat" and a 2,000-engine "vl2eng5.dat", generated
// in a temporary per-user root. Target: under 200 ms for the engine file.
#include "platform/Folders.h"
#include "platform/TextFile.h"
#include "vl/foundation/clsEngines.h"
#include "vl/foundation/modStartUp.h"

#include <QByteArray>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdlib>

namespace {

constexpr int kEngines = 2000;

// Writes both files into the Windows folder of a fresh root. Every fourth engine has a category set of
// its own; the others take the shared sets, so every look-up finds its set and nothing is logged.
class EngineData {
public:
    // The root must be set before windowsFolder() is called below, since both files are written to
    // the folder it returns. An instance has to exist before the first load and outlive the last
    // one.
    EngineData() {
        qputenv("ORVEL_ROOT", m_dir.path().toUtf8());
        // The shared set for all links runs from "Category 1=7" to "Category 40=280".
        QByteArray categories = "[Free For All Links]\r\n";
        for (int i = 1; i <= 40; ++i)
            categories += "Category " + QByteArray::number(i) + "=" + QByteArray::number(i * 7) + "\r\n";
        categories += "[General For All Links]\r\nGeneral=1\r\nNews=2\r\n";

        QByteArray engines = "# Submission engines\r\n";
        for (int i = 1; i <= kEngines; ++i) {
            const QByteArray name = "Engine " + QByteArray::number(i);
            const QByteArray host = "www.engine" + QByteArray::number(i) + ".example";
            const char* kind = "F";
            // Over 2,000 engines this gives 500 of kind Y, 500 of kind G and 1,000 of kind F.
            // Engine 4 is Y and gets its own section "[Engine 4]", engine 5 is G, and engines 6
            // and 7 stay F.
            if (i % 4 == 0) {
                kind = "Y";
                categories += "[" + name + "]\r\nArts=1\r\nBusiness=2\r\nComputers=3\r\n";
            } else if (i % 4 == 1) {
                kind = "G";
            }
            // The Query field is quoted because its value holds a comma, the character that also
            // separates the fields.
            engines += "Name=" + name + ",Home=http://" + host + "/,AddURL=http://" + host +
                       "/add.html,Country=" + (i % 3 ? "us" : "uk") + ",Type=" + (i % 2 ? "FFA" : "Search") +
                       ",Category=" + kind + ",Method=Post,Action=http://" + host + "/cgi-bin/add.cgi," +
                       "\"Query=url=[URL]&title=[TITLE]&email=[EMAIL]&keywords=[KEYWORDS],desc=[DESCRIPTION]\"," +
                       "AdultOnlySites=N,Adults=N,Language=English,MaxTitle=60,MaxKeywords=255,MaxDescription=250," +
                       "SiteLevel=" + QByteArray::number(i % 6) + ",LimitPerDay=5,Resumitperiod=30";
            // This gives 40 engines a partner list; engine 50 gets "Partner A50; Partner B50".
            if (i % 50 == 0)
                engines += ",SupportEngines=Partner A" + QByteArray::number(i) + "; Partner B" + QByteArray::number(i);
            engines += "\r\n";
        }
        // The loop above still adds sections to the category text, so the end mark and the writing
        // have to wait until it is done.
        categories += "END\r\n";
        const QString folder = platform::windowsFolder();
        m_ok = platform::writeFileAtomic(folder + vl::kCategoryFileName, categories) &&
               platform::writeFileAtomic(folder + vl::kEngineFileName, engines);
    }
    bool ok() const { return m_ok; }

private:
    // Its destructor deletes the folder with both files, while ORVEL_ROOT keeps naming it until
    // another instance sets the variable again.
    QTemporaryDir m_dir;
    bool m_ok = false;
};

void BM_LoadSubmitEngines(benchmark::State& state) {
    EngineData data;
    // Read once outside the timed loop, so the figure covers the engine file alone.
    const std::optional<vl::CategorySets> categories = vl::LoadEngineCategories();
    if (!data.ok() || !categories) {
        state.SkipWithError("cannot prepare the engine data");
        return;
    }
    for (auto _ : state) {
        // Dropping the previous iteration's collection is inside the timed loop, so its cost
        // counts too.
        vl::colEngines().reset();
        if (!vl::LoadSubmitEngines(&*categories))
            state.SkipWithError("the engine file did not load");
        benchmark::DoNotOptimize(vl::colEngines()->count());
    }
    // Without a collection the counter shows 0.
    state.counters["engines"] = vl::colEngines() ? vl::colEngines()->count() : 0;
    vl::colEngines().reset();
}
BENCHMARK(BM_LoadSubmitEngines)->Unit(benchmark::kMillisecond);

// Both files, as start-up reads them.
void BM_LoadCategoriesAndEngines(benchmark::State& state) {
    EngineData data;
    if (!data.ok()) {
        state.SkipWithError("cannot prepare the engine data");
        return;
    }
    for (auto _ : state) {
        vl::colEngines().reset();
        const std::optional<vl::CategorySets> categories = vl::LoadEngineCategories();
        // The test of categories comes first, so an empty optional is not dereferenced.
        if (!categories || !vl::LoadSubmitEngines(&*categories))
            state.SkipWithError("the engine data did not load");
    }
    vl::colEngines().reset();
}
BENCHMARK(BM_LoadCategoriesAndEngines)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
