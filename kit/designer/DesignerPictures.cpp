/*
 * Serves picture sizes and the design's icon from the shared picture cache. The icon is wrapped in
 * a TDesignerIcon, which IconPictureOf later opens to reach the image inside.
 */
#include "kit/designer/DesignerPictures.h"

#include "kit/designer/XFSetup.h"
#include "kit/pictures/IconPicture.h"
#include "kit/skin/KGraphic.h"

namespace kit {

namespace {

struct TDesignerIcon : TXFPicture {
    QImage Image;
};

class TDesignerPictureSource : public TXFPictureSource {
public:
    QSize PictureSize(const QString& file) override { return MediaCache().GetBitmap(file).size(); }
    std::unique_ptr<TXFPicture> IconPicture(const QString& file) override {
        auto icon = std::make_unique<TDesignerIcon>();
        icon->Image = MakeIconPicture(MediaCache().GetBitmap(file));
        return icon;
    }
};

} // namespace

TXFPictureSource& DesignerPictures() {
    static TDesignerPictureSource source;
    return source;
}

QImage& IconPictureOf(TXFSetup& setup) {
    // The cast is unchecked: IconPicture must be set and must come from TDesignerPictureSource.
    return static_cast<TDesignerIcon&>(*setup.IconPicture).Image;
}

} // namespace kit
