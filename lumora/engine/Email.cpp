/*
 * Holds the in-memory email's life cycle and its record format in a mailbox file. The setters fill
 * an Email, Email_Serialize turns it into bytes, and Emails_Save writes those at an offset the
 * caller chooses. Emails_Load goes the other way: it opens the mailbox, seeks to the offset and
 * lets Email_ReadRecord parse one record there. The fields have no tags and the record has no
 * total length, so writer and reader must keep exactly the same field order. Loading and saving
 * report failure both by a message box and by their return value.
 */
#include "lumora/engine/Email.h"

#include "lumora/engine/Countries.h"
#include "lumora/engine/Folders.h"
#include "lumora/engine/MessageSink.h"
#include "lumora/engine/StoreIO.h"

#include "platform/Cp1252.h"

#include <QFile>
#include <QIODevice>

#include <algorithm>
#include <limits>

namespace lumora {

namespace {

// An empty text is its length and the zero byte.
constexpr qint64 kEmptyTextBytes = 5;

// Old entries are not kept: each slot starts again from a default CharLayout, so layout worked out
// for a former text cannot be applied to the new one.
void resizeLayout(std::vector<CharLayout>& layout, qsizetype n) {
    layout.assign(std::size_t(n), CharLayout{});
}

} // namespace

std::unique_ptr<Email> Email_Create() {
    auto email = std::make_unique<Email>();
    // Several fields have a cleared value other than zero, such as the version and the -1 in
    // reserved and utcOffset.
    Email_Clear(*email);
    return email;
}

void Email_Destroy(std::unique_ptr<Email>& holder) {
    holder.reset();
}

// Drops the texts, lists and layouts but leaves the version, state and dates alone; Email_Clear
// resets those on top. The body's capacity goes to 0 together with its text so that the two stay
// in step.
void Email_FreeContents(Email& email) {
    email.senderName.clear();
    email.senderAddress.clear();
    email.replyToName.clear();
    email.replyToAddress.clear();
    email.recipients.clear();
    email.attachments.clear();
    email.subject.clear();
    email.subjectLayout.clear();
    email.body.clear();
    email.bodyCapacity = 0;
    email.bodyLayout.clear();
    email.mailer.clear();
    email.headerText.clear();
    email.wordCount = 0;
    email.subjectLinks.clear();
    email.bodyLinks.clear();
    email.bodyAddresses.clear();
    email.misspeltWords.clear();
    email.searchHits.clear();
}

// The modified mark is not touched here, which is why Emails_Load resets it separately.
void Email_Clear(Email& email) {
    Email_FreeContents(email);
    email.version = kEmailVersion;
    email.state = kStateNone;
    email.reserved = -1;
    email.utcOffset = -1;
    email.suspicions = 0;
    email.received = 0;
    email.hideRecipients = 0;
    email.date = 0;
    email.receivedTime = 0;
    email.createdTime = 0;
    email.mimeVersion = 0;
}

void Email_SetSenderName(Email& email, const QString& text) {
    email.senderName = text;
}

void Email_SetSenderAddress(Email& email, const QString& text) {
    email.senderAddress = text;
}

void Email_SetReplyToName(Email& email, const QString& text) {
    email.replyToName = text;
}

void Email_SetReplyToAddress(Email& email, const QString& text) {
    email.replyToAddress = text;
}

void Email_SetMailer(Email& email, const QString& text) {
    email.mailer = text;
}

void Email_SetHeaderText(Email& email, const QString& text) {
    email.headerText = text;
}

void Email_SetText(Email& email, const QString& text) {
    email.body = text;
    // One more than the text's length: "abc" gives a capacity of 4 and a body layout of 4 entries,
    // and an empty body still has one.
    email.bodyCapacity = std::int32_t(text.size() + 1);
    resizeLayout(email.bodyLayout, email.bodyCapacity);
}

// A reply gets its prefix once, while a forward gets another each time: "RE: Hi" stays as it is
// for a reply, but "Fwd: Hi" forwarded again becomes "Fwd: Fwd: Hi". Any other kind takes the text
// unchanged.
void Email_SetSubject(Email& email, const QString& text, int kind) {
    QString subject;
    if (kind == kSubjectReply) {
        // The length test comes first because the three characters are then indexed directly. The
        // colon must follow at once, so "Re : Hi" still gets a prefix.
        const bool hasRe =
            text.size() >= 3 && text[0].toLower() == u'r' && text[1].toLower() == u'e' && text[2] == u':';
        subject = hasRe ? text : QStringLiteral("Re: ") + text;
    } else if (kind == kSubjectForward) {
        subject = QStringLiteral("Fwd: ") + text;
    } else {
        subject = text;
    }
    email.subject = subject;
    resizeLayout(email.subjectLayout, subject.size() + 1);
}

QByteArray Email_Serialize(const Email& email) {
    StoreWriter w;
    // Writes the low half first, then the high half: 0x0000000100000002 goes out as 2, then 1.
    // Going through unsigned types keeps the shift from spreading the sign of a negative value.
    const auto int64 = [&w](std::int64_t v) {
        w.int32(std::int32_t(std::uint32_t(std::uint64_t(v))));
        w.int32(std::int32_t(std::uint32_t(std::uint64_t(v) >> 32)));
    };
    w.int32(email.version);
    w.text(email.body);
    w.text(email.subject);
    w.int32(email.suspicions);
    w.int32(email.received);
    w.int32(email.state);
    w.int32(email.reserved);
    int64(email.date);
    int64(email.receivedTime);
    int64(email.createdTime);
    w.int32(email.utcOffset);
    w.text(email.senderName);
    w.text(email.senderAddress);
    w.text(email.replyToName);
    w.text(email.replyToAddress);
    // The count goes before the items, since the reader has no other way to tell where the list
    // ends.
    w.int32(std::int32_t(email.recipients.size()));
    for (const EmailRecipient& r : email.recipients) {
        w.text(r.name);
        w.text(r.address);
    }
    w.int32(std::int32_t(email.attachments.size()));
    for (const EmailAttachment& a : email.attachments) {
        w.text(a.fileName);
        w.text(a.folder);
        w.int32(a.size);
    }
    w.text(email.mailer);
    w.text(email.headerText);
    // A record that was read in the old version is written back in that version, without this last
    // field; readRecord expects it only after the current version number.
    if (email.version != kEmailOldVersion)
        w.int32(email.hideRecipients);
    return w.data();
}

namespace {

// Reads a record from its bytes (the rest of the file from the record on: its length is not stored). Every
// length and count is checked against those bytes before anything is allocated from it.
bool readRecord(StoreReader& r, Email& email) {
    // Clearing first gives an old-version record, which lacks the last field, hideRecipients 0
    // instead of a value left from the previous email.
    Email_Clear(email);
    const auto text = [&r] { return r.text(kMaxEmailTextBytes); };
    const std::int32_t version = r.int32();
    if (!r.ok() || (version != kEmailVersion && version != kEmailOldVersion))
        return false;
    email.version = version;
    Email_SetText(email, text());
    // The stored subject already carries its prefix, so it is taken as it is; going through the
    // setter also sizes the layout.
    Email_SetSubject(email, text(), kSubjectAsIs);
    email.suspicions = r.int32();
    email.received = r.int32();
    email.state = r.int32();
    email.reserved = r.int32();
    email.date = r.int64();
    email.receivedTime = r.int64();
    email.createdTime = r.int64();
    email.utcOffset = r.int32();
    email.senderName = text();
    email.senderAddress = text();
    email.replyToName = text();
    email.replyToAddress = text();
    // The argument is the least one recipient can take: two empty texts of 5 bytes, so 10 bytes.
    // An attachment has a 4-byte size as well, which makes 14.
    const std::int32_t recipients = r.count(2 * kEmptyTextBytes);
    for (std::int32_t i = 0; i < recipients && r.ok(); ++i) {
        EmailRecipient rec;
        rec.name = text();
        rec.address = text();
        email.recipients.append(rec);
    }
    const std::int32_t attachments = r.count(2 * kEmptyTextBytes + 4);
    for (std::int32_t i = 0; i < attachments && r.ok(); ++i) {
        EmailAttachment a;
        a.fileName = text();
        a.folder = text();
        a.size = r.int32();
        email.attachments.append(a);
    }
    email.mailer = text();
    email.headerText = text();
    if (version == kEmailVersion) {
        const std::int32_t hide = r.int32();
        // Anything but 1 in the file counts as 0.
        email.hideRecipients = hide == 1 ? 1 : 0;
    }
    // The fields above are read without a check after each one; a failure anywhere shows here, and
    // the email is cleared so that no half-read record is left.
    if (!r.ok()) {
        Email_Clear(email);
        return false;
    }
    return true;
}

} // namespace

bool Email_ReadRecord(QIODevice& device, Email& email) {
    const qint64 start = device.pos();
    const qint64 rest = device.size() - start;
    // A file's rest is read in place, mapped, so that reading one record of a large folder file costs what the
    // record takes; any other device (or a file that cannot be mapped) is read into memory.
    auto* file = qobject_cast<QFileDevice*>(&device);
    uchar* mapped = file && rest > 0 ? file->map(start, rest) : nullptr;
    StoreReader r(mapped ? QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), qsizetype(rest))
                         : device.read(std::max<qint64>(rest, 0)));
    // Parsing must end before the unmapping below, because the reader's bytes are the mapping
    // itself and not a copy. Afterwards only its position is used.
    const bool read = readRecord(r, email);
    if (mapped)
        file->unmap(mapped);
    // The device stands after the record, as if it had been read field by field.
    if (!device.isSequential())
        device.seek(start + r.position());
    return read;
}

// Gives an empty path for a stem that is not a plain file name, such as "..", "a/b" or "a\b".
// Callers test for the empty path before opening anything.
QString Emails_BoxPath(const QString& programFolder, const QString& accountFolder, const QString& stem) {
    if (stem.isEmpty() || stem == QLatin1String(".") || stem == QLatin1String("..") || stem.contains(u'/') ||
        stem.contains(u'\\') || stem.contains(QChar(0)))
        return {};
    return Folders_MailboxPath(programFolder, accountFolder, stem);
}

void Emails_ShowCorrupted() {
    showMessage(QStringLiteral("Lumora Email"),
                QStringLiteral("Sorry, but the email database file has become corrupted.\nThis is a serious problem. "
                               "Please contact:\n\n") +
                    QLatin1String(kSupportAddress),
                MessageIcon::Warning);
}

// On each failure the email is left cleared and a box is shown: one with the path when the file
// cannot be opened, another when the offset or the record is bad.
bool Emails_Load(Email& email, const QString& programFolder, const QString& accountFolder, const QString& stem,
                 std::int64_t offset) {
    Email_Clear(email);
    email.modified = 0;
    const QString path = Emails_BoxPath(programFolder, accountFolder, stem);
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        showMessage(QStringLiteral("Emails_Load() couldn't find:"), path, MessageIcon::Warning);
        return false;
    }
    // An offset equal to the file's size passes the range test, but then no bytes are left and the
    // record read fails.
    if (offset < 0 || offset > file.size() || !file.seek(offset) || !Email_ReadRecord(file, email)) {
        Emails_ShowCorrupted();
        return false;
    }
    return true;
}

// Tests each text against the limit that readRecord gives its reader. A size equal to the limit
// passes; a single text above it makes Emails_Save refuse the whole email.
bool Email_FitsRecord(const Email& email) {
    QList<const QString*> texts{&email.body,        &email.subject,        &email.senderName, &email.senderAddress,
                                &email.replyToName, &email.replyToAddress, &email.mailer,     &email.headerText};
    for (const EmailRecipient& r : email.recipients)
        texts << &r.name << &r.address;
    for (const EmailAttachment& a : email.attachments)
        texts << &a.fileName << &a.folder;
    return std::all_of(texts.begin(), texts.end(), [](const QString* t) { return t->size() <= kMaxEmailTextBytes; });
}

// Returns the record's length in bytes, or 0 on failure. The bytes at the offset are overwritten
// in place, so the caller must pick a place where the new record does not run into one still
// needed.
std::int32_t Emails_Save(Email& email, const QString& programFolder, const QString& accountFolder, const QString& stem,
                         std::int64_t offset) {
    const QString path = Emails_BoxPath(programFolder, accountFolder, stem);
    QFile file(path);
    const QByteArray bytes = Email_FitsRecord(email) ? Email_Serialize(email) : QByteArray();
    // A record must stay addressable by the index's int32 offsets, and readable again.
    const bool fits =
        !bytes.isEmpty() && offset >= 0 && offset + bytes.size() <= std::numeric_limits<std::int32_t>::max();
    // The tests run in order, so an email that does not fit leaves the file unopened. ReadWrite
    // keeps the file's other contents, and the flush brings out errors that buffered writing would
    // hide.
    if (path.isEmpty() || !fits || !file.open(QIODevice::ReadWrite) || !file.seek(offset) ||
        file.write(bytes) != bytes.size() || !file.flush()) {
        showMessage(QStringLiteral("Emails_Save() couldn't save:"), path, MessageIcon::Warning);
        return 0;
    }
    // Cleared only after the write succeeded, so an email that could not be saved keeps its mark.
    email.modified = 0;
    return std::int32_t(bytes.size());
}

} // namespace lumora
