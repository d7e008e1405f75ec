/*
 * Holds the shared engine collection, which starts out absent.
 */
#include "clsEngines.h"

namespace vl {

std::optional<EngineCollection>& colEngines() {
    static std::optional<EngineCollection> engines;
    return engines;
}

} // namespace vl
