#pragma once

#include "platform/Collection.h"

#include <QString>

namespace vl {

// One tag of a page head: the title ("Title"), a META NAME tag (its name as written in the page) or a
// META HTTP-EQUIV tag ("HTTP-EQUIV" and a number; Content is then the whole tag as it stood).
class clsMetaTag {
public:
    QString Name;
    QString Content;
};

// The tags of a head in the order they are written, keyed by name without case; the first tag of a
// name wins.
using MetaTagCollection = platform::Collection<clsMetaTag>;

} // namespace vl
