/*
 * Builds the designer's picture buttons and gives windows their skins. A button's four pictures
 * come from one folder prefix joined directly to each file name, so `folder` must end in its
 * separator.
 */
#include "kit/designer/app/DesignerSkins.h"

namespace kit {

TFelButton* MakePictureButton(QWidget* parent, const char* name, int left, int top, const QString& folder,
                              const QString& normal, const QString& over, const QString& pressed,
                              const QString& disabled) {
    auto* button = new TFelButton(parent);
    button->setObjectName(QLatin1String(name));
    button->move(left, top);
    button->SetImageNormal(folder + normal);
    button->SetImageOver(folder + over);
    button->SetImagePressed(folder + pressed);
    button->SetImageDisabled(folder + disabled);
    button->ShowState(0);
    return button;
}

void TakeSkin(TFelForm* form, const QString& file, int kind, KColor invisible, int threshold) {
    form->Skin()->SetFileName(file);
    form->Skin()->SetKind(kind);
    form->Skin()->SetInvisibleColor(invisible);
    form->SetAlphaThreshold(threshold);
    form->SetShape(fsAlpha);
    // The size comes from the skin's bitmap, so the file has to be set before this step. The
    // colour, threshold and shape mode are set first too, because the forced rendering below uses
    // them.
    form->resize(form->Skin()->GetBitmap().size());
    // A window not shown yet gets its resize event only when shown; its shape must fit now.
    if (form->testAttribute(Qt::WA_PendingResizeEvent)) {
        form->RenderSkin();
        form->ApplyShape();
    }
}

} // namespace kit
