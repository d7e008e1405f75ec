#include "lumora/engine/DownloadFiling.h"

namespace lumora {

FilingMailFiler::FilingMailFiler(FilingStores& stores, const ServerPair& pair, int origin)
    : m_stores(stores), m_pair(pair), m_origin(origin) {}

bool FilingMailFiler::fileDownloadedEmail(Email& email, MimePart& root) {
    m_stores.origin = m_origin;
    // A child's junk that was dropped on purpose counts as dealt with, or it would come again next time.
    return Filing_FileDownloadedEmail(m_stores, m_pair, email, &root).handled();
}

} // namespace lumora
