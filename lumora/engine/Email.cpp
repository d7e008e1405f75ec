#include "lumora/engine/Email.h"

#include "lumora/engine/Countries.h"
#include "lumora/engine/Folders.h"
#include "lumora/engine/MessageSink.h"
#include "lumora/engine/StoreIO.h"

#include "platform/Cp1252.h"

#include <QFile>
#include <QIODevice>
#include <QtEndian>

#include <limits>

namespace lumora {

namespace {

// Reads a record's fields from a device; every length and count is checked against what is left of the
// device before anything is allocated from it.
class DeviceReader {
public:
    explicit DeviceReader(QIODevice& device) : m_device(device) {}

    bool ok() const { return m_ok; }
    qint64 remaining() const { return m_device.size() - m_device.pos(); }

    std::int32_t int32() {
        char b[4];
        if (!m_ok || m_device.read(b, 4) != 4) {
            m_ok = false;
            return 0;
        }
        return qFromLittleEndian<std::int32_t>(b);
    }
    std::int64_t int64() {
        const auto low = std::uint32_t(int32());
        const auto high = std::uint32_t(int32());
        return std::int64_t(std::uint64_t(high) << 32 | low);
    }
    QString text() {
        const std::int32_t n = int32();
        if (!m_ok || n < 0 || n > kMaxEmailTextBytes || qint64(n) + 1 > remaining()) {
            m_ok = false;
            return {};
        }
        const QByteArray raw = m_device.read(qint64(n) + 1);
        if (raw.size() != qsizetype(n) + 1) {
            m_ok = false;
            return {};
        }
        return platform::cp1252::decode(QByteArrayView(raw).first(n));
    }
    // A count of entries that take at least `minBytes` each.
    std::int32_t count(qint64 minBytes) {
        const std::int32_t n = int32();
        if (!m_ok || n < 0 || qint64(n) * minBytes > remaining()) {
            m_ok = false;
            return 0;
        }
        return n;
    }

private:
    QIODevice& m_device;
    bool m_ok = true;
};

// An empty text is its length and the zero byte.
constexpr qint64 kEmptyTextBytes = 5;

void resizeLayout(std::vector<CharLayout>& layout, qsizetype n) {
    layout.assign(std::size_t(n), CharLayout{});
}

} // namespace

std::unique_ptr<Email> Email_Create() {
    auto email = std::make_unique<Email>();
    Email_Clear(*email);
    return email;
}

void Email_Destroy(std::unique_ptr<Email>& holder) {
    holder.reset();
}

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
    email.bodyCapacity = std::int32_t(text.size() + 1);
    resizeLayout(email.bodyLayout, email.bodyCapacity);
}

void Email_SetSubject(Email& email, const QString& text, int kind) {
    QString subject;
    if (kind == kSubjectReply) {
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
    if (email.version != kEmailOldVersion)
        w.int32(email.hideRecipients);
    return w.data();
}

bool Email_ReadRecord(QIODevice& device, Email& email) {
    Email_Clear(email);
    DeviceReader r(device);
    const std::int32_t version = r.int32();
    if (!r.ok() || (version != kEmailVersion && version != kEmailOldVersion))
        return false;
    email.version = version;
    Email_SetText(email, r.text());
    Email_SetSubject(email, r.text(), kSubjectAsIs);
    email.suspicions = r.int32();
    email.received = r.int32();
    email.state = r.int32();
    email.reserved = r.int32();
    email.date = r.int64();
    email.receivedTime = r.int64();
    email.createdTime = r.int64();
    email.utcOffset = r.int32();
    email.senderName = r.text();
    email.senderAddress = r.text();
    email.replyToName = r.text();
    email.replyToAddress = r.text();
    const std::int32_t recipients = r.count(2 * kEmptyTextBytes);
    for (std::int32_t i = 0; i < recipients && r.ok(); ++i) {
        EmailRecipient rec;
        rec.name = r.text();
        rec.address = r.text();
        email.recipients.append(rec);
    }
    const std::int32_t attachments = r.count(2 * kEmptyTextBytes + 4);
    for (std::int32_t i = 0; i < attachments && r.ok(); ++i) {
        EmailAttachment a;
        a.fileName = r.text();
        a.folder = r.text();
        a.size = r.int32();
        email.attachments.append(a);
    }
    email.mailer = r.text();
    email.headerText = r.text();
    if (version == kEmailVersion) {
        const std::int32_t hide = r.int32();
        email.hideRecipients = hide == 1 ? 1 : 0;
    }
    if (!r.ok()) {
        Email_Clear(email);
        return false;
    }
    return true;
}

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

bool Emails_Load(Email& email, const QString& programFolder, const QString& accountFolder, const QString& stem,
                 std::int64_t offset) {
    Email_FreeContents(email);
    Email_Clear(email);
    email.modified = 0;
    const QString path = Emails_BoxPath(programFolder, accountFolder, stem);
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        showMessage(QStringLiteral("Emails_Load() couldn't find:"), path, MessageIcon::Warning);
        return false;
    }
    if (offset < 0 || offset > file.size() || !file.seek(offset) || !Email_ReadRecord(file, email)) {
        Emails_ShowCorrupted();
        return false;
    }
    return true;
}

std::int32_t Emails_Save(Email& email, const QString& programFolder, const QString& accountFolder, const QString& stem,
                         std::int64_t offset) {
    const QString path = Emails_BoxPath(programFolder, accountFolder, stem);
    QFile file(path);
    const QByteArray bytes = Email_Serialize(email);
    // A record must stay addressable by the index's int32 offsets.
    const bool fits = offset >= 0 && offset + bytes.size() <= std::numeric_limits<std::int32_t>::max();
    if (path.isEmpty() || !fits || !file.open(QIODevice::ReadWrite) || !file.seek(offset) ||
        file.write(bytes) != bytes.size() || !file.flush()) {
        showMessage(QStringLiteral("Emails_Save() couldn't save:"), path, MessageIcon::Warning);
        return 0;
    }
    email.modified = 0;
    return std::int32_t(bytes.size());
}

} // namespace lumora
