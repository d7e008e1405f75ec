/*
 * Overwrites an engine's count in place, through a reference to the stored field; an unset
 * collection stays unset.
 */
#include "vl/ranking/clsLinkPopularity.h"

namespace vl {

void clsLinkPopularity::UpdateLinkPopularity(const QString& sKey, const QString& sValue) {
    if (!LinkPopularity || !LinkPopularity->contains(sKey))
        return;
    clsField& field = LinkPopularity->item(sKey);
    field.Name = sKey;
    field.Value = sValue;
}

} // namespace vl
