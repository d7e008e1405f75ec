#pragma once

#include "platform/Collection.h"

#include <QString>
#include <QtGlobal>

#include <memory>
#include <optional>

namespace vl {

// One engine's count of the pages that link to a domain.
class clsField {
public:
    QString Name;  // the engine's EngineName
    QString Value; // the count as the engine's page writes it ("1,234"), or "" when none was found
};

// Fields keyed by engine name (without regard to case), in the order of the engine collection.
using FieldCollection = platform::Collection<clsField>;

// One domain of the user's domain list with its selection, its online state and its count per
// link-popularity engine. The flags are integers written and read back as decimal numbers; any nonzero
// value means true.
class clsLinkPopularity {
public:
    QString Domain; // as written in the domain list
    std::optional<FieldCollection> LinkPopularity;
    qint16 Selected = 0; // ticked for checking
    qint16 Online = -1;  // answered the last check's online test

    // Sets the count of the field stored under `sKey` (its Name becomes `sKey` as given). A key the
    // record does not hold changes nothing and is not an error.
    void UpdateLinkPopularity(const QString& sKey, const QString& sValue);
};

using LinkPopularityPtr = std::shared_ptr<clsLinkPopularity>;
// Domain records keyed by the domain text (without regard to case), in the order of the domain list.
using LinkPopularityCollection = platform::Collection<LinkPopularityPtr>;

} // namespace vl
