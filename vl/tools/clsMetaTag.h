#pragma once

#include "platform/Collection.h"

#include <QString>
#include <utility>

namespace vl {

// One tag of a page head: the title ("Title"), a META NAME tag (its name as written in the page) or a
// META HTTP-EQUIV tag ("HTTP-EQUIV" and a number; Content is then the whole tag as it stood).
class clsMetaTag {
public:
    clsMetaTag() = default;
    clsMetaTag(QString name, QString content) : Name(std::move(name)), Content(std::move(content)) {}

    QString Name;
    QString Content;
    // For a record read from a page: its text as the page holds it, readable but with the entities,
    // quotes, blanks and line breaks that reading drops or decodes (a title's inner text, a META tag's
    // CONTENT value), and the Content that reading gave. While Content is still that, the head's source
    // shows the page's own text: what the reader cannot show is no reason to show it otherwise.
    QString AsWritten;
    QString ContentRead;
    // How many tags of this name the page holds; this record is the first of them.
    int Count = 1;
};

// The tags of a head in the order they are written, keyed by name without case; the first tag of a
// name wins.
using MetaTagCollection = platform::Collection<clsMetaTag>;

} // namespace vl
