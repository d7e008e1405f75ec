#pragma once

#include <QString>
#include <memory>

namespace vl {

// The least of the engine record that a profile's manual-engine accounts need: its name. The
// submission module owns the whole record and extends it.
class clsEngines {
public:
    QString Name;
};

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
