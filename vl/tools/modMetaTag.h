#pragma once

#include "vl/tools/clsMetaTag.h"

#include <QString>
#include <optional>

// Reading the title and META tags of a page head into records, and writing records back into pages.
//
// Page texts here hold a page's bytes one character per byte (PageText, PageFile.h), so that whatever
// an edit does not touch stays byte for byte. Record names and contents are readable text: read from a
// page they are decoded from the 8-bit code page and from the entities "&amp;", "&lt;", "&gt;",
// "&quot;", "&#39;" and "&apos;"; written into a head they are escaped again ("&", "<" and, in
// attribute values, ">" and the double quote). Every search ignores case and runs once through the text.
namespace vl::modMetaTag {

// What the editor's six fields hold.
struct MetaTagFields {
    QString title;
    QString keywords;
    QString description;
    QString robots;
    QString author;
    QString charset;
};

// The records of a head: "Title" from its title element, one per META NAME tag and one per META tag
// that has HTTP-EQUIV but no name ("HTTP-EQUIV0", "HTTP-EQUIV1", ... holding the tag as written).
// Script blocks are passed over. The first tag of a name wins.
MetaTagCollection ParseHeadMetaTags(const QString& head);

// True for a META tag's text (from "<META" to before its ">") that ParseHeadMetaTags reads: one with a
// NAME value or with HTTP-EQUIV. The writer removes only these, so tags the editor never showed stay.
bool IsReadMetaTag(const QString& tagText);

// Sets the content of the record under `name`, or puts a new record at the front.
void SetMetaTagValue(MetaTagCollection& tags, const QString& name, const QString& value);
// Moves the record under `name` to the front (keyed by `name`) when it has content.
void MoveMetaTagToTop(MetaTagCollection& tags, const QString& name);
// The fields into the records: charset, Author, Robots, Description, Keywords, Title, each through
// SetMetaTagValue, so that missing ones come first in the order Title, Keywords, Description, ...
void UpdateMetaTagCol(MetaTagCollection& tags, const MetaTagFields& fields);
// Title, Keywords and Description (those with content) to the front, in that order.
void ReorderMetaTagCol(MetaTagCollection& tags);

// One line, ending in CR LF, per record with content, in the set's order: HTTP-EQUIV records as
// stored, the title element, and a META NAME tag for every other record.
QString HeadText(const MetaTagCollection& tags);

// The head without its title element and the META tags that IsReadMetaTag reads; scripts and
// everything else stay in place. A title without "</title>" is cut up to the head's "</head>"; when
// the head has no "</head>" either, there is nothing safe to cut to and the result is empty (nullopt).
std::optional<QString> StripHeadMetaTags(const QString& head);

// The page's head section: from "<head>" (that exact tag) through the first "</head>" after it, or to
// the end of the text without one; "" without "<head>".
QString HeadSection(const QString& pageText);

// What writing a head text into a page came to.
enum class PageEditOutcome {
    Changed,       // `text` is the new page
    Unchanged,     // the page already holds exactly this head
    NoHead,        // neither "<head>" nor "<HTML>" (or only a head tag with attributes): left alone
    UnclosedTitle, // a title without "</title>" in a head without "</head>": left alone
};
struct PageEdit {
    PageEditOutcome outcome = PageEditOutcome::Unchanged;
    QString text;
};

// Writes `headText` (readable text, encoded here to the 8-bit code page) into a page: in place of the
// title and META tags of its head, right after "<head>"; or, without a head, in a new head right after
// "<HTML>". Nothing else of the page changes.
PageEdit EditPageHead(const QString& pageText, const QString& headText);

// Readable text of a value read from a page (see above), the entity decoding alone (for text that is
// readable already), and the escaped forms written.
QString ReadableText(const QString& pageText);
QString DecodeEntities(const QString& text);
QString EscapeAttribute(const QString& value);
QString EscapeText(const QString& value);

} // namespace vl::modMetaTag
