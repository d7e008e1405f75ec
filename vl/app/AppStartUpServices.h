#pragma once

#include "vl/projects/ProfileStartUpServices.h"

namespace vl {

// The services the program starts with: each window or subsystem above the foundation takes over its
// call here as it is built.
class AppStartUpServices : public ProfileStartUpServices {
public:
    QWidget* showMainWindow() override;
    void showUpdateEngines(const QString& titleText) override;
};

// Registers the windows that the main window opens by name. Called once before Main.
void RegisterAppForms();

} // namespace vl
