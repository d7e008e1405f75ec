#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>

// The decoders and encoders applied to message text: encoded words of header values (ISO 8859 sets
// only), Base64 both ways, quoted-printable lines, and the step that appends one decoded body line to an
// Email's text, turning HTML into plain text on the way. Everything works on the message's bytes; no
// character set is converted. A byte becomes a character of the Email's texts through Windows-1252.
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
bool Bytes_StartsWithNoCase(QByteArrayView text, QByteArrayView prefix);
// Where `pattern` first occurs in `text` from `from` on; -1 when it does not.
qsizetype Bytes_FindNoCase(QByteArrayView text, QByteArrayView pattern, qsizetype from = 0);

// Base64 (standard alphabet, "=" padding, no line breaks). The encoding of n bytes is 4 * ((n + 2) / 3)
// characters; empty for no bytes.
QByteArray Base64_Encode(QByteArrayView bytes);
// Reads groups of four characters; a short last group is completed with zero values, characters outside
// the alphabet count 0 (no error), and each "=" of a group drops one byte from its end.
QByteArray Base64_Decode(QByteArrayView text);
// The same, appended to `out`; returns the bytes appended.
std::int32_t Base64_DecodeAppend(QByteArray& out, QByteArrayView text);

// One quoted-printable line appended to `out`: "=XY" becomes that byte, a "=" at the very end is a soft
// line break (no line end), every other line gets CR LF. Returns the bytes appended.
std::int32_t Message_DecodeQuotedPrintableLine(QByteArray& out, QByteArrayView line);

// Decodes the encoded words ("=?iso-8859-N?Q?...?=" and "?B?") of a header value in place. Words in any
// other character set stay as they are.
void Header_DecodeWords(QByteArray& text);
QString Header_DecodeWords(const QString& text);

// A decoded name, address or subject without the CR, LF and NUL characters that could end a header line
// or an SMTP command early.
QString Header_CleanText(const QString& text);

// True when an address may stand in a header line or an SMTP command: no "<", ">", no control character
// (below 32, 127 to 159). An empty address passes; whether one is needed is the caller's matter.
bool Address_IsAcceptable(const QString& address);

// The HTML-to-text state, kept from one line to the next within one message.
struct HtmlState {
    bool inTag = false;
    QByteArray tagText; // at most 255
    bool inEntity = false;
    QByteArray entityText; // at most 47
};

// The program-wide HTML state, reset at the start of every received message.
HtmlState& Html_State();
void Html_Reset(HtmlState& state);

// A received text stops growing here (a line past it is dropped): a layout entry per character makes a
// longer text cost more memory than a message is worth.
inline constexpr qsizetype kMaxBodyTextChars = 8 * 1024 * 1024;

// Decodes one line by its transfer encoding and appends it to the Email's body: plain text as it is,
// HTML converted to text. A line taken unchanged gets CR LF when plain, nothing when HTML. The text's room
// (bodyCapacity) grows by at least 200 characters at a time; the layout is not touched (Email_SetText
// sizes it for a text that is shown).
void Message_AddBodyLine(Email& email, QByteArrayView line, std::int32_t encoding, std::int32_t kind);
void Message_AddBodyLine(Email& email, QByteArrayView line, std::int32_t encoding, std::int32_t kind, HtmlState& state);

// Decodes one line of a MIME part into `out` as a part line is written to its file: as the body line,
// except that a line taken unchanged always gets CR LF. Returns the bytes appended.
std::int32_t Message_DecodePartLine(QByteArray& out, QByteArrayView line, std::int32_t encoding);

} // namespace lumora
