#pragma once

#include "kit/designer/XFPictures.h"

#include <QImage>

// The designer's pictures: read through the program's picture cache, and the design's icon as a build
// stamps it.
namespace kit {

class TXFSetup;

// The one source the designer's projects read their pictures from.
TXFPictureSource& DesignerPictures();

// The design's icon of a project made with DesignerPictures(): 32 x 32, 8 bits a pixel over the kit's
// 256-colour table.
QImage& IconPictureOf(TXFSetup& setup);

} // namespace kit
