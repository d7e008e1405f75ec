#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

class QIODevice;

namespace platform {
class Random;
}

// An Email as an Internet message: the header block, then a quoted-printable text body, or a
// "multipart/mixed" body with the text first and one Base64 part per attached file. Header texts outside
// ASCII go as UTF-8 encoded words; a text body outside ASCII is sent as UTF-8 and says so in its type;
// every line ends with CR LF. A draft's header text may hold the In-Reply-To and References fields of a
// reply, and the Message-ID the SMTP session gave it: they are sent with it. The same writer makes the message
// the SMTP
// session sends after DATA and the text file the user saves; they differ in the sender, the date, the
// signature and the hidden recipients (see MessageTarget).
namespace lumora {

struct Email;
struct EmailAttachment;
struct UserSettings;

enum class MessageTarget {
    // A message saved to a file: the Email's own sender and time, no signature, and hidden recipients
    // listed in a "Bcc: " field.
    File = 0,
    // The message as sent: the user as sender, the current time, the signature, and hidden recipients in
    // no field at all (they travel as RCPT TO only).
    Send = 1,
};

// The header block and, for a multipart message, the preamble. Names, addresses, the subject and file
// names lose their CR, LF and NUL characters, so that none can end a header line early.
void Message_WriteHeaders(QIODevice& out, MessageTarget target, const Email& email, const UserSettings& user,
                          const QString& boundary, platform::Random& random);
// The body. An attachment whose file cannot be read (or not to its end) gets an empty part; the paths of
// those files are returned, in the email's order. Nothing is shown.
QStringList Message_WriteBody(QIODevice& out, MessageTarget target, const Email& email, const UserSettings& user,
                              const QString& boundary);
// The text of the box about an attachment's file that cannot be read: "Couldn't find the file:" and its path.
QString Message_MissingFileText(const QString& path);
// True when a header text cannot go out as it stands: it has a character outside ASCII, or reads as an
// encoded word.
bool Header_NeedsEncodedWords(const QString& text);
// The text as UTF-8 "B" encoded words of at most 75 characters, each holding whole characters: the first
// fits after `used` characters of its line, the others follow on continuation lines that begin with
// `indent`, so that no line passes 76 characters.
QByteArray Header_EncodeText(const QString& text, qsizetype used, QByteArrayView indent);
// Quoted-printable with soft line breaks after 73 characters and dots doubled at a line's start. Every line break
// of the text (CR LF, a lone LF, a lone CR) goes as CR LF.
void Message_WriteQuotedPrintable(QIODevice& out, const QByteArray& text);
// The file in Base64 lines of 60 characters; false when it cannot be opened or read to its end.
bool Message_WriteAttachmentBase64(QIODevice& out, const EmailAttachment& attachment);

// The Message-ID ("<...>") an email written here was given before it first went out, kept in its header text;
// empty when it has none yet, and for a received email.
QString Message_StoredId(const Email& email);
// A new Message-ID: the time, pseudo-random numbers and, after the "@", the mail domain of `address` (the host's
// name when the address has none that may stand there).
QString Message_NewId(const QString& address, platform::Random& random);

// The first address that may not be sent: the user's own address or a recipient's holding "<", ">", a
// blank or a control character, or lacking a local part, an "@" or a domain. Empty when every address may be sent. The
// SMTP session asks before MAIL FROM.
QString Message_RefusedAddress(const Email& email, const UserSettings& user);
// The message the SMTP session sends after DATA, with a boundary of its own, up to (not including) the
// final "." line. Every line is safe to send as it stands: dots at a line's start are doubled. False, and
// nothing written, when an address is refused. False too when an attachment's file cannot be read (its path
// then in `unreadableFile`): what was written is no message and must not go out, so that an email is never
// sent without the files it names. The caller makes the whole message before its transaction begins.
bool Message_WriteForSending(QIODevice& out, const Email& email, const UserSettings& user, platform::Random& random,
                             QString* unreadableFile = nullptr);

// Writes the message into the file at `path` (replacing it as a whole, or leaving it as it was when the
// file cannot be written). False when nothing was written. An attachment whose file cannot be read leaves an
// empty part, and a box names the file.
bool Email_SaveAsTextFile(const Email& email, const UserSettings& user, const QString& path, platform::Random& random);

} // namespace lumora
