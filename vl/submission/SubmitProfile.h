#pragma once

// The profile's header for the submission module. vl/projects declares a name-only stand-in
// vl::clsEngines (clsWebSiteMenuEngine.h) beside the full record of vl/foundation/clsEngines.h, and
// the two cannot meet in one source file. Here the stand-in is read under another name; include this
// instead of vl/projects/clsProfile.h until the projects module uses the full record.
#define clsEngines clsEnginesNameOnly
#include "vl/projects/clsProfile.h"
#undef clsEngines
