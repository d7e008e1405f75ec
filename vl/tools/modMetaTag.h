#pragma once

#include "vl/tools/PageFile.h"
#include "vl/tools/clsMetaTag.h"

#include <QString>
#include <QStringView>
#include <optional>

// Reading the title and META tags of a page head into records, and writing records back into pages.
//
// Page texts here hold a page's bytes one character per byte (PageText, PageFile.h), so that whatever
// an edit does not touch stays byte for byte. Record names and contents are readable text: read from a
// page they are decoded from the page's character set and from the entities "&amp;", "&lt;", "&gt;",
// "&quot;", "&#39;" and "&apos;"; written into a head they are escaped again ("&", "<" and, in
// attribute values, ">" and the double quote) and encoded in that page's character set, but for a record
// whose content is still what was read: it goes back as the page spelled it (clsMetaTag). Every search
// ignores case and runs once through the text. Attributes are read as attributes: "name" inside another
// attribute's value ("og:site_name", "My name is Bob") is no NAME attribute.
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

// The records of a head: "Title" from its title element, one per META tag with a NAME attribute and one
// per META tag that has an HTTP-EQUIV attribute but no name ("HTTP-EQUIV0", "HTTP-EQUIV1", ... holding
// the tag as written). Script blocks are passed over. The first tag of a name wins. Tags with neither
// (property, itemprop, charset) are not read.
MetaTagCollection ParseHeadMetaTags(const QString& head, PageCharset charset = PageCharset::Western);

// True for a META tag's text (from "<META" to before its ">") that ParseHeadMetaTags reads: one with a
// NAME attribute that has a value, or with an HTTP-EQUIV attribute. The writer removes only these, so
// tags the editor never showed stay where they are.
bool IsReadMetaTag(const QString& tagText);

// True for a META tag's text (with or without its ">") that declares the page's character set: one with a
// CHARSET attribute, or an HTTP-EQUIV of "Content-Type", and no NAME.
bool IsCharsetDeclaration(const QString& tagText);

// The value of the attribute `name` (without case) in a tag's text, quotes removed and line breaks
// dropped; "" for an attribute without a value; nullopt when the tag has no such attribute.
std::optional<QString> AttributeValue(QStringView tagText, QLatin1String name);

// Sets the content of the record under `name`, or puts a new record at the front.
void SetMetaTagValue(MetaTagCollection& tags, const QString& name, const QString& value);
// Moves the record under `name` to the front (keyed by `name`) when it has content.
void MoveMetaTagToTop(MetaTagCollection& tags, const QString& name);
// The fields into the records: charset, Author, Robots, Description, Keywords, Title, each through
// SetMetaTagValue, so that missing ones come first in the order Title, Keywords, Description, ...
void UpdateMetaTagCol(MetaTagCollection& tags, const MetaTagFields& fields);
// Title, Keywords and Description (those with content) to the front, in that order.
void ReorderMetaTagCol(MetaTagCollection& tags);

// One line, ending in `lineEnd`, per record with content, in the set's order: HTTP-EQUIV records as
// stored, the title element, and a META NAME tag for every other record.
QString HeadText(const MetaTagCollection& tags, const QString& lineEnd = QStringLiteral("\r\n"));

// The head without its title element and the META tags that IsReadMetaTag reads; scripts, charset
// declarations and everything else stay in place. A tag that stands alone on its line takes its line with it, line
// break included, so that repeated edits leave no blank lines behind. A title without "</title>" is cut up to the
// head's "</head>"; when the head has no "</head>" either, there is nothing safe to cut to and the result is empty
// (nullopt).
std::optional<QString> StripHeadMetaTags(const QString& head);

// The line break a page uses: that of its first line (CR LF, LF or CR); CR LF for a page of one line.
QString PageLineEnd(const QString& pageText);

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

// Writes the head text of `tags` into a page in `charset`: in place of the title and META tags of its
// head, right after "<head>"; or, without a head, in a new head right after "<HTML>". The lines end as
// the page's own do. A charset declaration of the page keeps its place (browsers look for it in the
// first 1,024 bytes): when it stands before the edited tags the new lines follow it, and a declaring
// HTTP-EQUIV record is not written beside it. Nothing else of the page changes; when the page's head already holds
// these records with these contents, in this order, the page stays as it is (Unchanged).
PageEdit EditPageHead(const QString& pageText, const MetaTagCollection& tags,
                      PageCharset charset = PageCharset::Western);

// Readable text of a value read from a page (see above), the entity decoding alone (for text that is
// readable already), and the escaped forms written.
QString ReadableText(const QString& pageText, PageCharset charset = PageCharset::Western);
QString DecodeEntities(const QString& text);
QString EscapeAttribute(const QString& value);
QString EscapeText(const QString& value);

} // namespace vl::modMetaTag
