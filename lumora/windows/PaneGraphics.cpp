#include "lumora/windows/PaneGraphics.h"

#include <QPainter>
#include <QWidget>

namespace lumora {

QFont Fonts_CreateFont(int, int, bool, const QString&) {
    return QFont();
}
void Fonts_CreateFixed(PaneFonts&) {}
void Fonts_Create(PaneFonts&, int) {}
std::array<int, 256> Fonts_CharWidths(const QFont&) {
    return {};
}
QString Graphics_BitmapFile(int) {
    return {};
}
QSize Graphics_BitmapSize(int) {
    return {};
}
std::unique_ptr<PaneGraphics> PaneGraphics_Create(QWidget*) {
    return std::make_unique<PaneGraphics>();
}
void PaneGraphics_Destroy(std::unique_ptr<PaneGraphics>& holder) {
    holder.reset();
}
void PaneGraphics_CreateBuffers(PaneGraphics&, int, int, int) {}
int Graphics_CreatePalette(QWidget*, std::vector<QRgb>&) {
    return 1;
}
int Graphics_LoadBitmap(int, QImage&) {
    return 0;
}
void Graphics_DrawMasked(QPainter&, const QRect&, const QImage&, const QRect&, int) {}

} // namespace lumora
