#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;

namespace platform {
class Random;
}

// An Email as an Internet message written to a file: the header block, then a quoted-printable text
// body, or a "multipart/mixed" body with the text first and one Base64 part per attached file. Texts
// are written through the Windows-1252 table; every line ends with CR LF.
namespace lumora {

struct Email;
struct EmailAttachment;
struct UserSettings;

// The header block as a message saved to a file has it: the Email's own sender and time.
void Message_WriteHeaders(QIODevice& out, const Email& email, const QString& boundary, platform::Random& random);
// The body; an attachment whose file cannot be read gets an empty part after the "Couldn't find the
// file:" box.
void Message_WriteBody(QIODevice& out, const Email& email, const UserSettings& user, const QString& boundary);
// Quoted-printable with soft line breaks after 73 characters and dots doubled at a line's start.
void Message_WriteQuotedPrintable(QIODevice& out, const QByteArray& text);
// The file in Base64 lines of 60 characters; false when it cannot be opened.
bool Message_WriteAttachmentBase64(QIODevice& out, const EmailAttachment& attachment);

// Writes the message into the file at `path` (replacing it as a whole, or leaving it as it was when the
// file cannot be written). False when nothing was written.
bool Email_SaveAsTextFile(const Email& email, const UserSettings& user, const QString& path, platform::Random& random);

} // namespace lumora
