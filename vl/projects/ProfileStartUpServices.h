#pragma once

#include "vl/foundation/StartUpServices.h"

namespace vl {

// Start-up services with the real profile conversion: the previous version's profile file becomes a
// saved profile under "Projects". The other services stay those of DefaultStartUpServices.
class ProfileStartUpServices : public DefaultStartUpServices {
public:
    // `previousFile` is a path of this file system (the previous list's reader has turned the stored one
    // into it). Names that are not valid item names save nothing. A save that fails is thrown, naming the
    // profile, the file and the reason.
    void convertPreviousProfile(const QString& project, const QString& webSite, const QString& previousFile) override;
    // Each web-site folder under "Projects" (clsProfile::SettleEngineSelection).
    QStringList settleProfileSaves(const QString& programFolder) override;
};

} // namespace vl
