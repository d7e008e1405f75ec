#pragma once

#include "vl/tools/PageFile.h"
#include "vl/tools/clsMetaTag.h"

#include <QByteArray>
#include <QList>
#include <QString>

// Reading the title and META tags of a page head into records, and writing the editor's fields into pages.
//
// Page texts here hold a page's bytes one character per byte (PageText, PageFile.h). The head is found
// by an HTML5 parser (PageHead.h). Record names and contents are readable text: decoded from the page's
// character set and its character references. A field written into a page changes only that field's
// element, and of it only the value's bytes where the page has one: escaped ("&", "<" and, in attribute
// values, ">" and the quote around it), in the page's character set, and a character that set cannot hold
// as a numeric character reference. Every other byte of the page stays. A UTF-16 page is read and written in
// its UTF-8 form (PageFile.h) and written back in UTF-16.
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

// The records of a page's head: "Title" from its title element, one per META tag with a NAME attribute
// and one per META tag that has an HTTP-EQUIV attribute but no name ("HTTP-EQUIV0", "HTTP-EQUIV1", ...
// holding the tag as written). The first tag of a name is its record, whose Count tells how many the page
// holds. Tags with neither (property, itemprop, charset) are not read. A head the reader refuses
// (PageHeadMap::error, given in `error`) gives no record.
MetaTagCollection ParseHeadMetaTags(const QString& pageText, PageCharset charset = PageCharset::Western,
                                    PageReadError* error = nullptr);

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
// stored, the title element, and a META NAME tag for every other record. What the editor shows as the
// head's source.
QString HeadText(const MetaTagCollection& tags, const QString& lineEnd = QStringLiteral("\r\n"));

// The line break a page uses: that of its first line (CR LF, LF or CR); CR LF for a page of one line.
QString PageLineEnd(const QString& pageText);

// What writing fields into a page came to.
enum class PageEditOutcome {
    Changed,       // `bytes` is the new page
    Unchanged,     // the page holds these values already
    NoHead,        // a field to add, and neither a head tag nor an html tag to put it after: left alone
    UnclosedTitle, // the title to change has no "</title>": left alone
    HeadTooLarge,  // a head of more tags than the reader takes (PageHead.h): left alone
};
struct PageEdit {
    PageEditOutcome outcome = PageEditOutcome::Unchanged;
    QByteArray bytes;
};

// One of the editor's fields: "Title", "Keywords", "Description", "Robots", "Author" or "charset" (the
// editor's META NAME="charset"), and the value the page is to hold; "" takes its element away.
struct FieldValue {
    QString name;
    QString value;
};

// Writes `fields` into a page in `charset`. The first element of a field whose value differs is changed
// in place; a second one of its name stays as it is. A field the page lacks is added on its own line after
// the head tag (after a charset declaration that stands before the editor's tags), in the order Title,
// Keywords, Description, Robots, Author, charset; without a head tag in a new head after the html tag.
// With `reorder`, title, keywords and description are moved to that place unless they stand there in
// that order already. A removed or moved element takes its line along when it stands alone on it.
PageEdit EditPageHead(const QByteArray& page, const QList<FieldValue>& fields, bool reorder,
                      PageCharset charset = PageCharset::Western);

// The decoding of the entities "&amp;", "&lt;", "&gt;", "&quot;", "&#39;" and "&apos;" (for text that is
// readable already, read by other tools), and the escaped forms written. What is typed is what the page
// reads: every "&" is written "&amp;", so a reference typed ("&#65;", "&eacute;") reads back as typed.
QString DecodeEntities(const QString& text);
QString EscapeAttribute(const QString& value);
QString EscapeText(const QString& value);

} // namespace vl::modMetaTag
