// Kept apart from the window's other files: vl/projects/clsWebSiteMenuEngine.h declares a second
// vl::clsEngines, so the engine collection's header cannot share a file with clsProfile.h.
#include "vl/foundation/clsEngines.h"

namespace vl {

void ReleaseEngineCollection() {
    colEngines().reset();
}

} // namespace vl
