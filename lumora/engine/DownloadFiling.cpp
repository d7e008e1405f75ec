#include "lumora/engine/DownloadFiling.h"

#include "lumora/engine/MessageSink.h"

namespace lumora {

FilingMailFiler::FilingMailFiler(FilingStores& stores, const ServerPair& pair, int origin)
    : m_stores(stores), m_pair(pair), m_origin(origin) {}

bool FilingMailFiler::fileDownloadedEmail(Email& email, MimePart& root) {
    m_stores.origin = m_origin;
    // The stores' failures are reported once, by the session, after its socket callback.
    StoreFailureScope failures;
    // A child's junk that was dropped on purpose counts as dealt with, or it would come again next time.
    const bool handled = Filing_FileDownloadedEmail(m_stores, m_pair, email, &root).handled();
    m_failure = failures.failed() ? Pop3_StoreFailureText(failures.path(), failures.noRoom()) : QString();
    return handled;
}

} // namespace lumora
