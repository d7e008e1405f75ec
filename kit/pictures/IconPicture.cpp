#include "kit/pictures/IconPicture.h"

#include <QHash>
#include <QPainter>

#include <climits>

namespace kit {

const QList<QRgb>& KitPalette() {
    static const QList<QRgb> table = [] {
        QList<QRgb> t;
        t << qRgb(0, 0, 0) << qRgb(128, 0, 0) << qRgb(0, 128, 0) << qRgb(128, 128, 0) << qRgb(0, 0, 128)
          << qRgb(128, 0, 128) << qRgb(0, 128, 128) << qRgb(192, 192, 192) << qRgb(192, 220, 192)
          << qRgb(166, 202, 240);
        for (int r = 0; r < 6; ++r)
            for (int g = 0; g < 6; ++g)
                for (int b = 0; b < 6; ++b)
                    t << qRgb(r * 51, g * 51, b * 51);
        for (int k = 1; k <= 20; ++k) {
            const int v = (255 * k + 10) / 21;
            t << qRgb(v, v, v);
        }
        t << qRgb(255, 251, 240) << qRgb(160, 160, 164) << qRgb(128, 128, 128) << qRgb(255, 0, 0) << qRgb(0, 255, 0)
          << qRgb(255, 255, 0) << qRgb(0, 0, 255) << qRgb(255, 0, 255) << qRgb(0, 255, 255) << qRgb(255, 255, 255);
        return t;
    }();
    return table;
}

int NearestPaletteIndex(QRgb colour) {
    const QList<QRgb>& table = KitPalette();
    int best = 0;
    int bestDistance = INT_MAX;
    for (int i = 0; i < table.size(); ++i) {
        const int dr = qRed(table[i]) - qRed(colour);
        const int dg = qGreen(table[i]) - qGreen(colour);
        const int db = qBlue(table[i]) - qBlue(colour);
        const int d = dr * dr + dg * dg + db * db;
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

QImage MakeIconPicture(const QImage& picture) {
    QImage scaled(32, 32, QImage::Format_RGB32);
    scaled.fill(Qt::black);
    {
        QPainter painter(&scaled);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(0, 0, 32, 32), picture);
    }
    QImage result(32, 32, QImage::Format_Indexed8);
    result.setColorTable(KitPalette());
    QHash<QRgb, int> known;
    for (int y = 0; y < 32; ++y) {
        const QRgb* from = reinterpret_cast<const QRgb*>(scaled.constScanLine(y));
        uchar* to = result.scanLine(y);
        for (int x = 0; x < 32; ++x) {
            auto it = known.constFind(from[x]);
            if (it == known.cend())
                it = known.insert(from[x], NearestPaletteIndex(from[x]));
            to[x] = uchar(*it);
        }
    }
    return result;
}

} // namespace kit
