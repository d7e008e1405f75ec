#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class QIODevice;

// One message in memory and as a record of a folder's ".box" file. A ".box" is an int32 index offset,
// the records back to back from byte 4 in the order they were appended, then the folder's index
// (Mailbox.h). A record is: version, body, subject, suspicions, received, state, reserved, date,
// receivedTime, createdTime, utcOffset, the sender and reply-to names and addresses, the recipients,
// the attachments, the mailer, the header text and (version 2000 only) hideRecipients.
namespace lumora {

inline constexpr std::int32_t kEmailVersion = 2000;
inline constexpr std::int32_t kEmailOldVersion = 1000;

// Email states, shared by an Email and its icon.
enum EmailState : std::int32_t {
    kStateNone = -1,
    kStateUnread = 100,
    kStateRead = 101,
    kStateReplied = 102,
    kStateForwarded = 104,
    kStateWriting = 200,
    kStateQueued = 201,
    kStateSending = 203,
    kStateSent = 204,
};

struct EmailRecipient {
    QString name;
    QString address;
};

// The file is folder + fileName; the folder ends in a backslash.
struct EmailAttachment {
    QString fileName;
    QString folder;
    std::int32_t size = 0;
};

// A mark of the text layout: positions into the text, end = start + length; `text` holds a copy of a
// link or an address (empty for spelling marks and search hits).
struct TextMark {
    std::int32_t start = 0;
    std::int32_t end = 0;
    QString text;
};

// One entry of a text's per-character layout, filled by the editor.
using CharLayout = std::array<std::int32_t, 4>;

struct Email {
    std::int32_t version = kEmailVersion;
    std::int32_t suspicions = 0;
    std::int32_t received = 0;
    std::int32_t state = kStateNone;
    std::int32_t reserved = -1;
    std::int64_t date = 0;
    std::int64_t receivedTime = 0;
    std::int64_t createdTime = 0;
    std::int32_t utcOffset = -1;
    QString senderName;
    QString senderAddress;
    QString replyToName;
    QString replyToAddress;
    QList<EmailRecipient> recipients;
    QList<EmailAttachment> attachments;
    QString subject;
    std::vector<CharLayout> subjectLayout; // subject length + 1 entries
    QString body;
    std::int32_t bodyCapacity = 0;
    std::vector<CharLayout> bodyLayout; // bodyCapacity entries
    QString mailer;
    QString headerText;
    std::int32_t hideRecipients = 0;
    std::int32_t modified = 0;
    float mimeVersion = 0; // not stored

    // Filled by the text layout; not stored.
    std::int32_t wordCount = 0;
    QList<TextMark> subjectLinks;
    QList<TextMark> bodyLinks;
    QList<TextMark> bodyAddresses;
    QList<TextMark> misspeltWords;
    QList<TextMark> searchHits;
};

// The bytes of an empty record: 100 at version 2000, 96 at version 1000.
inline constexpr qsizetype kEmptyEmailRecordBytes = 100;

// A text field of a record longer than this is damage, not a message.
inline constexpr qsizetype kMaxEmailTextBytes = 64 * 1024 * 1024;

std::unique_ptr<Email> Email_Create();
void Email_Destroy(std::unique_ptr<Email>& holder);
// The cleared state: version 2000, state -1, reserved -1, utcOffset -1, everything else 0 or empty.
// `modified` is left as it is.
void Email_Clear(Email& email);
// Frees every text, list and mark; the numbers stay.
void Email_FreeContents(Email& email);

void Email_SetSenderName(Email& email, const QString& text);
void Email_SetSenderAddress(Email& email, const QString& text);
void Email_SetReplyToName(Email& email, const QString& text);
void Email_SetReplyToAddress(Email& email, const QString& text);
void Email_SetMailer(Email& email, const QString& text);
void Email_SetHeaderText(Email& email, const QString& text);
// The body with capacity length + 1 and a new layout array.
void Email_SetText(Email& email, const QString& text);

enum SubjectKind { kSubjectAsIs = 0, kSubjectReply = 1, kSubjectForward = 2 };
// Kind 1 prefixes "Re: " unless the text begins with "re:" in any case; kind 2 always prefixes "Fwd: ".
void Email_SetSubject(Email& email, const QString& text, int kind);

// The record's bytes as they are written into a ".box".
QByteArray Email_Serialize(const Email& email);
// Reads one record from the device's current position into the cleared Email. False (the Email then
// cleared) when the version is not 1000 or 2000, or a length or count does not fit in what is left of
// the device or past the field cap: a damaged record never makes the reader allocate from it.
bool Email_ReadRecord(QIODevice& device, Email& email);

// The folder's ".box"; "" when the account folder or the stem is not one plain name, so that a damaged
// store never points a read or a write outside the account's folder.
QString Emails_BoxPath(const QString& programFolder, const QString& accountFolder, const QString& stem);

// Reads the record at byte `offset` of the folder's ".box"; `modified` becomes 0. A file that cannot be
// opened gives the "Emails_Load() couldn't find:" box, a damaged record the corruption box; both leave
// the Email cleared and return false.
bool Emails_Load(Email& email, const QString& programFolder, const QString& accountFolder, const QString& stem,
                 std::int64_t offset);

// Writes the record at byte `offset` (the file is created when missing and never shortened) and returns
// the bytes written; `modified` becomes 0. 0 and the "Emails_Save() couldn't save:" box when the file
// cannot be opened or the record cannot be written whole (then `modified` stays).
std::int32_t Emails_Save(Email& email, const QString& programFolder, const QString& accountFolder, const QString& stem,
                         std::int64_t offset);

// The box of a damaged ".box": "Sorry, but the email database file has become corrupted. ..."
void Emails_ShowCorrupted();

} // namespace lumora
