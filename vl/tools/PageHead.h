#pragma once

#include "vl/tools/PageFile.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// Where a page's head elements stand in its bytes, found by an HTML5 parser: a title inside a comment is
// no title, "</head>" inside a script's string ends nothing, and attributes are read with their quoting and
// character references as a browser reads them. Positions are byte offsets into the page as given (a
// UTF-8 byte-order mark included), so an edit can replace exactly the bytes of one element or one value.
namespace vl {

struct ByteRange {
    qsizetype begin = -1;
    qsizetype end = -1; // past the last byte
    bool isValid() const { return begin >= 0; }
};

struct HeadAttribute {
    QString name;  // lower case, as the parser gives it
    QString value; // readable: in the page's character set, character references decoded
    ByteRange whole;
    ByteRange rawValue; // the value as written, its quotes included; invalid for an attribute without one
    char quote = 0;     // '"', '\'' or 0 for an unquoted value
};

struct HeadElement {
    enum class Kind { Title, Meta, Other };
    Kind kind = Kind::Other;
    ByteRange startTag;
    ByteRange whole; // through the end tag where the page has one
    ByteRange inner; // a title's text; invalid when the title has no end tag
    QString text;    // a title's readable text
    QList<HeadAttribute> attributes;
    bool hasEndTag = false;

    const HeadAttribute* attribute(const QString& name) const;
};

// The most tags a head may hold: a page whose head holds more is refused (HeadTooLarge), for reading it
// would take the parser seconds and none is a head of a real page.
inline constexpr qsizetype kMaxHeadTags = 100000;

struct PageHeadMap {
    // The head's elements written in the page, in their order; when the head holds no title, the body's
    // first one follows them (browsers take it as the page's title).
    QList<HeadElement> elements;
    qsizetype headTagEnd = -1; // just past "<head ...>", when the page has one
    qsizetype htmlTagEnd = -1; // just past "<html ...>", when the page has one
    // HeadTooLarge for a head of more than kMaxHeadTags tags, which is not read (nothing else is set).
    PageReadError error = PageReadError::None;
    qsizetype parsedBytes = 0; // what the parser was given (HeadScanner.h)
};

// The head of a page's bytes in `charset` (Western or UTF-8; a UTF-16 page in its UTF-8 form,
// PageAsUtf8), as a browser finds it. Text before the page's own <html> or <head> tag does not hide the
// head those tags begin. The parser is given only what the head needs (HeadScanner.h), so the work grows
// with the head, never with the body.
PageHeadMap LocatePageHead(const QByteArray& page, PageCharset charset);

} // namespace vl
