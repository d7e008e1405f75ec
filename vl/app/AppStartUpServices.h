#pragma once

#include "vl/projects/ProfileStartUpServices.h"

namespace vl {

// The services the program starts with: each window or subsystem above the foundation takes over its
// call here as it is built.
class AppStartUpServices : public ProfileStartUpServices {
public:
    QWidget* showMainWindow() override;
};

} // namespace vl
