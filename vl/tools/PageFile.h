#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

class LanguageSection;

// Local web pages as the page tools read and edit them: whole files, bounded, in the character set they
// declare, written back byte for byte.
namespace vl {

// The largest page the tools read; a bigger file is refused, never read in part.
inline constexpr qint64 kMaxPageBytes = 16 * 1024 * 1024;

enum class PageReadError {
    None,
    NotFound,      // no file of that path
    Unreadable,    // it cannot be opened or read
    TooLarge,      // more than kMaxPageBytes
    Binary,        // it holds NUL bytes (a NUL character in UTF-16): not a text page
    OtherEncoding, // a declared charset neither Western 8-bit nor UTF-8, without a byte-order mark
    BrokenUtf16,   // a UTF-16 byte-order mark before bytes that are no UTF-16 text (an odd count, a half pair)
    HeadTooLarge,  // a head of more tags than the head reader takes (kMaxHeadTags, PageHead.h)
};

// The character sets the tools read and write pages in. A byte-order mark names the page's, before anything
// it declares, as in browsers: UTF-16 in either byte order, or UTF-8. Without one, the Western 8-bit code
// page (declared, or a page that declares none and is not UTF-8) or UTF-8 (declared, or a page that
// declares none and whose bytes beyond ASCII are UTF-8); a page declaring UTF-16 without a mark is read
// as UTF-8, as browsers read it.
//
// The head tools work on a UTF-16 page in its UTF-8 form (PageAsUtf8), and write it back in UTF-16
// (PageFromUtf8): every code unit that was not changed comes back as it was, the mark too.
enum class PageCharset { Western, Utf8, Utf16LE, Utf16BE };

struct PageRead {
    PageReadError error = PageReadError::None;
    QByteArray bytes;
    PageCharset charset = PageCharset::Western;
};

// Whether a page's bytes are a text page the tools can work on without loss: None, Binary or
// OtherEncoding; with None, `charset` (when given) gets the page's character set.
PageReadError CheckPageBytes(const QByteArray& bytes, PageCharset* charset = nullptr);
// Reads a whole page file and checks that it is a text page the tools can edit without loss.
PageRead ReadPageFile(const QString& path);
// Why a page was not read, for a window's messages: keys Msg113 to Msg117, Msg131 and Msg132 of the window's
// section, which a window that calls this keeps for these texts alone.
QString ReadFailureText(const LanguageSection& text, PageReadError error);
// Replaces the file by exactly `bytes` through a temporary file and a rename: the old file stays
// whole when anything fails. False with the reason in `error`.
bool WritePageFile(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// A page in UTF-8, its byte-order mark kept as the UTF-8 mark, and back: for a UTF-16 page (whose bytes
// CheckPageBytes took) its UTF-8 form, for any other the bytes as they are.
QByteArray PageAsUtf8(const QByteArray& bytes, PageCharset charset);
QByteArray PageFromUtf8(const QByteArray& utf8, PageCharset charset);
// The character set the head tools write a page's markup in: UTF-8 for a UTF-16 page (its UTF-8 form).
PageCharset MarkupCharset(PageCharset charset);

// A page's bytes one character per byte, and back: what the head editing works on.
QString PageText(const QByteArray& bytes);
QByteArray PageBytes(const QString& pageText);
// Readable text in that form, in the page's character set (in the 8-bit code page a character outside
// it becomes "?"; UTF-16 pages are in their UTF-8 form), and back.
QString ToPageText(const QString& text, PageCharset charset = PageCharset::Western);
QString FromPageText(const QString& pageText, PageCharset charset = PageCharset::Western);
// Markup text in that form: a character the page's character set cannot hold goes in as a numeric
// character reference ("&#1046;"), which reads back as that character.
QString ToPageMarkup(const QString& text, PageCharset charset = PageCharset::Western);
// A whole page as readable text (its byte-order mark dropped).
QString DecodePage(const QByteArray& bytes, PageCharset charset);

// True for a text that names a local file rather than a web address: an absolute path, a "file:" URL,
// a UNC path ("\\") or a drive path (":\"). Such a text is never fetched over HTTP.
bool IsLocalPagePath(const QString& text);
// The file-system path of such a text ("file:" URLs decoded, "\" made "/").
QString LocalPagePath(const QString& text);

} // namespace vl
