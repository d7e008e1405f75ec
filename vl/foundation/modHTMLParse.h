#pragma once

#include <QString>

#include <optional>

// Stateless readers of pages and addresses. Every search ignores case.
namespace vl {

// Reads a page's meta keywords and description (before the body), its title and its visible body
// text. The body text is always replaced; keywords, description and title are set only when the page
// supplies them and otherwise keep what the caller put in.
void retrieveMetaTag(const QString& page, QString& keywords, QString& description, QString& title, QString& body);

// The same, telling a value the page lacks (no such tag) from one it holds empty.
struct PageMetaTags {
    std::optional<QString> keywords;
    std::optional<QString> description;
    std::optional<QString> title;
    QString body;
};
PageMetaTags ReadPageMetaTags(const QString& page);
// The same, each value as a browser reads it, for boxes that hold text rather than markup: the tags read by
// their quoting (a closing "/>", single quotes, "content" before "name"), a meta tag's field by its name
// attribute alone, nothing inside comments or scripts; its character references decoded ("&amp;" is "&",
// "&eacute;" is "é"; the title's as element text, the meta contents' as attribute values), and the title's
// line breaks made blanks.
PageMetaTags ReadPageMetaTagTexts(const QString& page);

// Whether a fetched page is text that the page tools can read: one holding NUL characters is not (a
// binary file, or UTF-16 without its byte-order mark, which browsers cannot read either).
bool IsReadablePage(const QString& page);

// The charset a page declares in a META tag of its head ("charset=..." as an attribute or in a Content-Type
// content), lower case; "" when none. A declaration inside a comment declares nothing, and a META
// NAME="charset" tag is the meta tag editor's own field, not a declaration. From a page's bytes, or from
// its text as decoded (a fetched page).
QString DeclaredCharset(const QByteArray& page);
QString DeclaredCharsetOf(const QString& text);
// The names of the 8-bit Western code page (ISO-8859-1 and US-ASCII, which browsers read as it too), and
// of UTF-8 (with UTF-16, which a page declaring it in ASCII bytes is not: browsers read it as UTF-8).
bool IsWesternCharset(const QString& charset);
bool IsUtf8Charset(const QString& charset);
// The charset a fetched page declares when it is none the page tools read; "" for a page that declares
// none or one they read.
QString UnreadableDeclaredCharset(const QString& page);

// A page as plain text: tags dropped, paragraph-like tags become blank lines, "<br>" a line break,
// "<hr>" fifty dashes on their own line; lines end in CR LF and lose their leading blanks after the first.
QString StripHTML(const QString& text);

// Outside text as an unquoted attribute value (or element text) of a page we write: nothing in it can end
// the value or open markup. Plain text such as an ordinary domain comes out unchanged.
QString EscapeUnquotedAttribute(const QString& text);

// A page we write in UTF-8 says so: a charset its meta tags name becomes "utf-8", and a page that names
// none gets the declaration first thing in its head (or a head of its own after "<html>").
void DeclareUtf8Charset(QString& page);

// Page text as it reads: numeric character references ("&#38;", "&#x26;") and the named entities of
// HTML's Latin-1 set and common punctuation become their characters; an unknown or malformed one stays
// as written. Decoded once: "&amp;lt;" gives "&lt;".
QString DecodeHtmlEntities(const QString& text);

// True when the last six characters hold ".asp", ".cfm", ".shtm" or ".htm" (so ".html" counts too).
bool IsWebPageFile(const QString& name);

// Trimmed, with "http://" in front unless it already begins with "http".
QString AddHTTPToURL(const QString& address);

// Begins with "http" and holds "://".
bool IsValidURL(const QString& address);

// The file name (at most 50 characters, no extension) under which an address's results are kept.
QString convertURLtoLocalFile(const QString& address);

} // namespace vl
