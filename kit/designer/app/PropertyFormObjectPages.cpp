#include "kit/designer/app/PropertyForm.h"

// The button, label, edit and panel pages of the property editor.
namespace kit {

void TPropertyForm::buildButtonPage() {}
void TPropertyForm::buildLabelPage() {}
void TPropertyForm::buildEditPage() {}
void TPropertyForm::buildPanelPage() {}

void TPropertyForm::ShowButton() {}
void TPropertyForm::ShowLabel() {}
void TPropertyForm::ShowEdit() {}
void TPropertyForm::ShowPanel() {}
void TPropertyForm::SelectLook(int) {}
bool TPropertyForm::IsParameterCommand(const QString&) {
    return false;
}

void TPropertyForm::ButtonEditExit() {}
void TPropertyForm::ButtonTargetComboChange() {}
void TPropertyForm::ButtonActionComboChange() {}
void TPropertyForm::ButtonParamEditChange() {}
void TPropertyForm::ButtonHintEditChange() {}
void TPropertyForm::ButtonMaskImageClick() {}
void TPropertyForm::ButtonTouchedImageClick() {}
void TPropertyForm::ButtonPressedImageClick() {}
void TPropertyForm::ButtonDisabledImageClick() {}
void TPropertyForm::ButtonMaskComboChange() {}
void TPropertyForm::ButtonIColorShapeMouseDown(Qt::MouseButton) {}
void TPropertyForm::ButtonSoundPlayButClick() {}
void TPropertyForm::SoundButClick() {}
void TPropertyForm::ButtonAlignClick(TFelTrigger*) {}
void TPropertyForm::ButtonTriggerClick(TFelTrigger*) {}

void TPropertyForm::LabelEditExit() {}
void TPropertyForm::LabelTextEditChange() {}
void TPropertyForm::LabelColorShapeMouseUp(Qt::MouseButton) {}
void TPropertyForm::LabelFontLabelClick() {}
void TPropertyForm::LabelTriggerClick(TFelTrigger*) {}
void TPropertyForm::LabelAlignClick(TFelTrigger*) {}

void TPropertyForm::EditEditExit() {}
void TPropertyForm::EditStyleComboChange() {}
void TPropertyForm::EditColorShapeMouseDown(Qt::MouseButton) {}
void TPropertyForm::EditFontLabelClick() {}
void TPropertyForm::EditVisibleTriggerClick(TFelTrigger*) {}
void TPropertyForm::EditAlignClick(TFelTrigger*) {}

void TPropertyForm::PanelEditExit() {}
void TPropertyForm::PanelFilenameComboChange() {}
void TPropertyForm::PanelImageClick() {}
void TPropertyForm::PanelIColorShapeMouseDown(Qt::MouseButton) {}
void TPropertyForm::PanelVisibleTriggerClick() {}
void TPropertyForm::PanelVisibleDesignTriggerClick() {}
void TPropertyForm::PanelAlignClick(TFelTrigger*) {}

} // namespace kit
