/*
 * Walks a folder's index once and gives one address entry per icon, in the index's order. A
 * received entry is filled from the icon alone, so records are read just for the messages written
 * here.
 */
#include "lumora/engine/MailboxSource.h"

#include "lumora/engine/Email.h"
#include "lumora/engine/Mailbox.h"
#include "lumora/engine/Settings.h"

#include <QFile>

namespace lumora {

QList<EmailAddresses> MailboxFileSource::emails(const QString& programFolder, const QString& accountFolder,
                                                const QString& folderStem) {
    // Loaded for the owner id alone, which the index read below takes.
    UserSettings user;
    UserSettings_Load(user, programFolder, accountFolder);
    const QString path = Emails_BoxPath(programFolder, accountFolder, folderStem);
    Mailbox index;
    if (Mailbox_ReadIndex(index, path, user.ownerId) != IndexRead::Read)
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<EmailAddresses> out;
    out.reserve(index.count());
    for (const MailboxIcon& icon : index.icons) {
        EmailAddresses e;
        e.received = icon.received == 1;
        e.address = icon.address();
        Email email;
        // The received test comes first to spare a seek, and a failed read still leaves the entry
        // in the list.
        if (!e.received && file.seek(icon.recordOffset) && Email_ReadRecord(file, email))
            for (const EmailRecipient& r : email.recipients)
                e.recipients.append(r.address);
        out.append(e);
    }
    return out;
}

} // namespace lumora
