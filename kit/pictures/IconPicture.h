#pragma once

#include <QImage>
#include <QList>

// Icons as the kit stores them: 32 x 32, 8 bits a pixel over one fixed table of 256 colours.
namespace kit {

// The kit's 256-colour table: the ten low system colours, the 6 x 6 x 6 cube over the levels
// 0, 51, 102, 153, 204 and 255 (red changing slowest), twenty greys and the ten high system colours.
const QList<QRgb>& KitPalette();
// The table entry nearest to `colour`: least squared distance over red, green and blue, the lowest
// index on a tie.
int NearestPaletteIndex(QRgb colour);
// `picture` scaled smoothly to 32 x 32 and reduced to the kit's table.
QImage MakeIconPicture(const QImage& picture);

} // namespace kit
