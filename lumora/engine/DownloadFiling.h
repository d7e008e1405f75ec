#pragma once

#include "lumora/engine/Filing.h"
#include "lumora/engine/Pop3Session.h"
#include "lumora/engine/Servers.h"

// The filer a receive pass gives the session of one server pair while the program runs: each message
// is scored, flagged and filed into In or Junk of the account it is for, and the Brain learns it.
namespace lumora {

class FilingMailFiler : public DownloadedMailFiler {
public:
    // The stores stay the caller's and must outlive the session.
    FilingMailFiler(FilingStores& stores, const ServerPair& pair, int origin);
    bool fileDownloadedEmail(Email& email, MimePart& root) override;
    QString storeFailure() const override { return m_failure; }

private:
    FilingStores& m_stores;
    ServerPair m_pair;
    int m_origin = 0;
    QString m_failure;
};

} // namespace lumora
