#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include "lumora/engine/ReceivedCharsets.h"

#include <cstdint>

// The decoders applied to message text: encoded words of header values, quoted-printable lines (Base64 is
// platform/Base64.h), and the step that appends one decoded body line to an Email's text, turning
// HTML into plain text on the way. Text is read in the character set its message declares and kept in
// the stores' code page (ReceivedCharsets.h).
namespace lumora {

struct Email;

// The transfer encodings a body or part line is decoded by; any other value takes the line unchanged.
enum TransferEncoding : std::int32_t {
    kEncodingOther = -1,
    kEncodingQuotedPrintable = 0,
    kEncodingBase64 = 1,
    kEncoding7bit = 2,
};

// What a body line is appended as.
enum BodyLineKind : std::int32_t {
    kBodyPlain = 20,
    kBodyHtml = 21,
};

// Letters of the ASCII range compared without case.
// The value of a hexadecimal digit; -1 for any other character.
int Bytes_HexValue(char c);
bool Bytes_StartsWithNoCase(QByteArrayView text, QByteArrayView prefix);
// Where `pattern` first occurs in `text` from `from` on; -1 when it does not.
qsizetype Bytes_FindNoCase(QByteArrayView text, QByteArrayView pattern, qsizetype from = 0);

// One quoted-printable line appended to `out`: "=XY" becomes that byte, a "=" at the very end is a soft
// line break (no line end), every other line gets CR LF. Returns the bytes appended.
std::int32_t Message_DecodeQuotedPrintableLine(QByteArray& out, QByteArrayView line);

// Decodes the encoded words ("=?charset?Q?...?=" and "?B?") of a header value: each in its character set,
// and adjacent words (only blanks between them) joined without those blanks. Text outside the words stays.
QString Header_DecodeWords(const QString& text);
// The same on stored bytes (UTF-8, platform/Text.h), in place.
void Header_DecodeWords(QByteArray& text);
// A received header value's bytes as text: undeclared 8-bit text as UTF-8 when it is valid UTF-8,
// otherwise as Windows-1252; the encoded words are left for Header_DecodeWords.
QString Header_ReadValue(QByteArrayView value);

// A decoded name, address or subject without the CR, LF and NUL characters that could end a header line
// or an SMTP command early.
QString Header_CleanText(const QString& text);

// True when an address may stand in a header line or an SMTP command: no "<", ">", no control character
// (below 32, 127 to 159). An empty address passes; whether one is needed is the caller's matter.
bool Address_IsAcceptable(const QString& address);

// A tag's text is kept up to this length: enough for a long link after a long style attribute.
inline constexpr qsizetype kMaxHtmlTagText = 4096;

// The body-text state, kept from one line to the next within one message: the HTML conversion's and the
// character set's.
struct HtmlState {
    bool inTag = false;
    QByteArray tagText; // at most kMaxHtmlTagText
    bool inEntity = false;
    QByteArray entityText; // at most 47
    // A blank seen and not yet written: it is written before the next text, never at the end of a line.
    bool pendingBlank = false;
    // The element whose content is not shown ("title", "style", "script"); empty when none. Only its end
    // tag is looked for, of which `hiddenMatched` characters of "</name" have been seen.
    QByteArray hiddenElement;
    qsizetype hiddenMatched = 0;
    // The element whose style hides it ("display:none", as a newsletter's preview text) and how many of its
    // kind are open inside it; its content, tags included, is not shown. Empty when none.
    QByteArray styleHiddenElement;
    int styleHiddenDepth = 0;
    // The body's declared character set.
    ReceivedTextDecoder text;
};

// The program-wide HTML state, reset at the start of every received message.
HtmlState& Html_State();
void Html_Reset(HtmlState& state);

// A received text stops growing here (a line past it is dropped): a layout entry per character makes a
// longer text cost more memory than a message is worth.
inline constexpr qsizetype kMaxBodyTextChars = 8 * 1024 * 1024;

// Every LF from `from` on that no CR comes before becomes CR LF, the line end the text's layout breaks at.
void Message_EndLinesWithCrLf(QString& text, qsizetype from = 0);

// Decodes one line by its transfer encoding and appends it to the Email's body: plain text as it is,
// HTML converted to text, both in the state's character set. A line taken unchanged gets CR LF, which HTML
// reads as a blank between the words of two lines. The text's room
// (bodyCapacity) grows by at least 200 characters at a time; the layout is not touched (Email_SetText
// sizes it for a text that is shown).
void Message_AddBodyLine(Email& email, QByteArrayView line, std::int32_t encoding, std::int32_t kind);
void Message_AddBodyLine(Email& email, QByteArrayView line, std::int32_t encoding, std::int32_t kind, HtmlState& state);
// Converts HTML bytes as they are (no transfer encoding, no line end added) into the Email's body.
void Message_AddHtmlText(Email& email, QByteArrayView bytes, HtmlState& state);
// The end of a body: what the character set's decoder still holds is appended.
void Message_EndBody(Email& email, HtmlState& state);

// Decodes one line of a MIME part into `out` as a part line is written to its file: as the body line,
// except that a line taken unchanged always gets CR LF. Returns the bytes appended.
std::int32_t Message_DecodePartLine(QByteArray& out, QByteArrayView line, std::int32_t encoding);

} // namespace lumora
