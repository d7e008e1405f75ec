// The profile editor's category tree and engine lists.
#include "vl/projects/frmProfile.h"

namespace vl {

void frmProfile::SetUpCategoryControls() {}
void frmProfile::SetUpEngineControls() {}
void frmProfile::LoadCategoryTree() {}
void frmProfile::PopulateAutoEngine() {}
void frmProfile::PopulateMenuEngine() {}
void frmProfile::CheckedSelectCategoryX() {}
void frmProfile::ResetEngineListView() {}
void frmProfile::CheckedSelectAutoEngine() {}
void frmProfile::CheckedSelectMenuEngine() {}
void frmProfile::CollectCategory() {}
void frmProfile::CollectAutoEngines() {}
void frmProfile::CollectMenuEngines() {}
void frmProfile::SelectAutoEngine() {}
void frmProfile::ResizeCategoryTab() {}
void frmProfile::ResizeAutoEngineTab() {}
void frmProfile::ResizeMenuEngineTab() {}
void frmProfile::EngineMenuItemClick(int) {}
void frmProfile::EngineItemsSortingClick(int) {}

} // namespace vl
