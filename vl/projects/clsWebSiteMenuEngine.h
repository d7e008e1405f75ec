#pragma once

#include "vl/foundation/clsEngines.h"

#include <QString>
#include <memory>

namespace vl {

// A profile's account at one manual engine, as kept in that engine's section of "Profile.dat".
class clsWebSiteMenuEngine {
public:
    std::shared_ptr<clsEngines> EngineObject = std::make_shared<clsEngines>();
    QString ExpireDate;
    QString LoginName;
    QString Password;
    QString RenewalStatus;
    QString Cost;
    QString LastUpdate;
};

} // namespace vl
