/*
 * Builds a mail folder file directly in memory and writes it out in one go. The file is a 4-byte
 * little-endian offset of the index, then the serialized emails one after another, then the index,
 * whose icons give the place and size of each email. LargeInAccount prepares the root, the account
 * and the folder list before it calls the writer, so its ok() must be checked before the folder is
 * used. NoWindowHooks stands in where a mailbox wants a window to report to.
 */
#pragma once

// The In folder of the mail client's benchmarks: `count` received emails of a few hundred bytes each, one
// an hour, every tenth unread, the last one selected and marked, written straight into the folder's ".box".
#include "lumora/engine/Email.h"
#include "lumora/engine/Folders.h"
#include "lumora/engine/Mailbox.h"
#include "lumora/engine/MailboxView.h"
#include "lumora/engine/Settings.h"

#include "platform/Folders.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QtEndian>

#include <cstdint>

namespace bench {

// Gives false when the file cannot be opened or a write falls short. The folder must exist
// already, since QFile makes no directories.
inline bool WriteLargeInFolder(const QString& programFolder, const QString& accountFolder, std::int32_t ownerId,
                               int count, int bodyRepeats) {
    // An hour is 36,000,000,000 units, so one unit is 100 ns.
    constexpr std::int64_t kFirstDate = 133000000000000000LL;
    constexpr std::int64_t kHour = 36000000000LL;
    QByteArray records;
    lumora::Mailbox index;
    index.ownerId = ownerId;
    for (int i = 0; i < count; ++i) {
        lumora::Email e;
        e.received = 1;
        e.state = i % 10 ? lumora::kStateRead : lumora::kStateUnread;
        e.date = e.receivedTime = kFirstDate + i * kHour;
        // Subjects repeat after 977 emails and sender names after 500, but addresses only after
        // 3,500: email 500 is again "Sender 0", now at example3.org.
        lumora::Email_SetSubject(e, QStringLiteral("Re: Quarterly report number %1").arg(i % 977), 0);
        lumora::Email_SetText(
            e, QStringLiteral("Hello,\r\n\r\nthe figures for this quarter are attached. ").repeated(bodyRepeats));
        e.senderName = QStringLiteral("Sender %1").arg(i % 500);
        e.senderAddress = QStringLiteral("sender%1@example%2.org").arg(i % 500).arg(i % 7);
        const QByteArray record = lumora::Email_Serialize(e);
        lumora::MailboxIcon icon;
        icon.id = i + 1;
        icon.received = 1;
        icon.state = e.state;
        icon.date = e.date;
        // Taken before the record is appended, so it is where this record starts: 4 for the first
        // email, 4 plus the first record's size for the second. Offsets are 32-bit, which limits
        // count times bodyRepeats.
        icon.recordOffset = std::int32_t(4 + records.size());
        icon.recordSize = std::int32_t(record.size());
        icon.setName(e.senderName);
        icon.setAddress(e.senderAddress);
        icon.setSubject(e.subject);
        index.icons.push_back(icon);
        records += record;
    }
    // With no emails, back() would be undefined; the index then keeps its default selection.
    if (count > 0) {
        index.selected = count - 1;
        index.markedCount = 1;
        index.icons.back().marked = 1;
    }
    char head[4];
    // The index begins right after the header and the records; with no emails the header holds 4.
    qToLittleEndian<std::int32_t>(std::int32_t(4 + records.size()), head);
    QFile file(lumora::Emails_BoxPath(programFolder, accountFolder, QStringLiteral("In")));
    return file.open(QIODevice::WriteOnly) && file.write(head, 4) == 4 && file.write(records) == records.size() &&
           file.write(lumora::Mailbox_SerializeIndex(index)) > 0;
}

// The main window's part in showing a folder, which the benchmarks leave out.
class NoWindowHooks : public lumora::MailboxHooks {
public:
    void repaint(int, int) override {}
    void pushUndo(const lumora::IconUndo&) override {}
    void learnJunk(const lumora::Email&, bool) override {}
    void emailShown(lumora::Email&, bool) override {}
    void newMailSeen() override {}
};

// The account "Main" in a per-user root of its own, whose In folder holds `count` emails (WriteLargeInFolder).
class LargeInAccount {
public:
    LargeInAccount(int count, int bodyRepeats) {
        // Set before the program folder is asked for, so that it falls inside the temporary
        // directory. The variable belongs to the whole process: a second account moves the root
        // for the first one too.
        qputenv("ORVEL_ROOT", m_dir.path().toUtf8());
        program = platform::programFolder(QStringLiteral("lumora"));
        user.ownerId = 123456789;
        user.accountFolder = QStringLiteral("Main");
        QDir().mkpath(program + QStringLiteral("/Accounts/Main"));
        lumora::Folders_Load(folders, program, user.accountFolder);
        m_ok = WriteLargeInFolder(program, user.accountFolder, user.ownerId, count, bodyRepeats);
    }
    bool ok() const { return m_ok; }
    QString inPath() const { return lumora::Emails_BoxPath(program, user.accountFolder, QStringLiteral("In")); }

    QString program;
    lumora::UserSettings user;
    lumora::GeneralSettings general;
    lumora::FolderList folders;

protected:
    bool m_ok = false;

private:
    // Deletes the whole root when the account is destroyed, so a path from inPath() must not
    // outlive it.
    QTemporaryDir m_dir;
};

} // namespace bench
