#pragma once

#include "lumora/engine/AddressBook.h"

// The emails of a folder as the address book's count of emails per person reads them: every icon of the
// folder's index, deleted ones included, with the sender of a received email or the recipients of one
// written here.
namespace lumora {

class MailboxFileSource : public MailboxEmailSource {
public:
    // An index that is missing, damaged or another owner's gives no emails; a record that cannot be read
    // gives a written email no recipients.
    QList<EmailAddresses> emails(const QString& programFolder, const QString& accountFolder,
                                 const QString& folderStem) override;
};

} // namespace lumora
