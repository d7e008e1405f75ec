#include "tests/support/OrvelTest.h"
#include "vl/foundation/clsEngines.h"
#include "vl/foundation/clsLanguage.h"
#include "vl/foundation/clsPreference.h"
#include "vl/foundation/clsRegister.h"
#include "vl/foundation/modLog.h"
#include "vl/foundation/modStartUp.h"

// The main program's program-wide state, put back after every OrvelTest of its test programs: open
// logs (which would otherwise keep writing into the last test's folder), the engine collection, the
// preferences, the language, the dealer settings and the file names start-up fills in.
namespace {

struct VlTestState {
    VlTestState() {
        orvel::test::addStateReset([] {
            vl::CloseLogs();
            vl::colEngines().reset();
            SetPreferenceInstance(nullptr);
            g_oLanguage().setLanguage(QStringLiteral("English"));
            g_oRegister() = clsRegister();
            vl::g_sProjectFile.clear();
            vl::g_sWindowsFolder.clear();
            vl::g_sRankingEngineFile.clear();
            vl::g_sPreferenceKey = clsPreference::PreferenceKey();
            vl::g_sVersionKey = clsPreference::VersionKey();
        });
    }
};

const VlTestState g_vlTestState;

} // namespace
