#pragma once

#include <QString>

#include <cstdint>

namespace platform {
class Random;
}

// The attachments of the shown Email: opening one behind warnings for programs and for senders outside
// the address book, saving a copy, attaching a file; and saving a message as a text file. The dialogs
// that choose the files are the windows'; these take the chosen paths.
namespace lumora {

struct AddressBook;
struct Email;
struct EmailAttachment;

// The attachment's file on disk: folder + file name, the stored backslashes as slashes.
QString Attachments_FilePath(const EmailAttachment& attachment);

// Opens attachment `index` with the desktop's handler after the warnings and questions it calls for.
// True when it was handed to the desktop; when the desktop cannot open it, a box says so (Desktop_Open).
bool Attachments_Open(const Email& email, int index, const AddressBook* book, const QString& ownAddress);

// Copies the attachment's file to `target`, replacing a file there; a failure is silent (false).
bool Attachments_Save(const Email& email, int index, const QString& target);

// Attaches the file at `path` (the same file twice is attached once). False, after the "Couldn't attach
// that file" box, when it cannot be read.
bool Attachments_Add(Email& email, const QString& path);

// The name proposed for a message saved as a text file: from the subject, its first 32 letters, digits,
// blanks, apostrophes, hyphens, underscores and DEL characters; "email" when none.
QString Email_ProposedTextFileName(const QString& subject);

// "======Boundary=%04d=%04d=%04d======" with three numbers below 10,000.
QString Email_MakeBoundary(platform::Random& random);

} // namespace lumora
