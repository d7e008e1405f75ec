// The profile editor's URL list and its online tools.
#include "vl/projects/frmProfile.h"

namespace vl {

void frmProfile::SetUpURLControls() {}
void frmProfile::PopulateURLList() {}
void frmProfile::UpdateURLButtonsUI() {}
void frmProfile::CollectURLs() {}
void frmProfile::UnloadHttp() {}
void frmProfile::ClearURLs() {}
void frmProfile::AddNewURL() {}
void frmProfile::RefreachURL() {}

} // namespace vl
