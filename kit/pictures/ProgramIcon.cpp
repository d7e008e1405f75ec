#include "kit/pictures/ProgramIcon.h"

#include "kit/core/KitUtils.h"
#include "kit/core/ResourceFile.h"
#include "kit/pictures/ExGraphics.h"
#include "kit/pictures/IconPicture.h"

#include <QPainter>
#include <QPainterPath>
#include <QtEndian>

namespace kit {

namespace {

// The colour that stays transparent around the drawn icon.
const QRgb kTransparent = qRgb(255, 0, 255);

// A browser window: a frame with a title bar and a globe in the page.
QImage drawDefaultIcon() {
    QImage picture(32, 32, QImage::Format_RGB32);
    picture.fill(kTransparent);
    QPainter painter(&picture);
    painter.setPen(QPen(QColor(0, 0, 128), 1));
    painter.setBrush(QColor(255, 255, 255));
    painter.drawRect(1, 3, 29, 26);
    painter.fillRect(2, 4, 28, 5, QColor(0, 0, 128));
    painter.fillRect(25, 5, 3, 3, QColor(255, 255, 255));
    painter.setBrush(QColor(0, 128, 192));
    painter.setPen(QPen(QColor(0, 64, 128), 1));
    painter.drawEllipse(8, 11, 16, 16);
    painter.setPen(QPen(QColor(0, 160, 0), 2));
    painter.drawLine(11, 16, 16, 15);
    painter.drawLine(16, 15, 18, 20);
    painter.drawLine(14, 23, 19, 24);
    painter.end();
    return MakeIconPicture(picture);
}

QByteArray iconGroup(const QByteArray& image, quint16 imageId) {
    QByteArray group(6 + 14, '\0');
    char* p = group.data();
    qToLittleEndian<quint16>(0, p);
    qToLittleEndian<quint16>(1, p + 2); // icons
    qToLittleEndian<quint16>(1, p + 4); // one image
    p[6] = 32;
    p[7] = 32;
    p[8] = 0; // 256 colours
    p[9] = 0;
    qToLittleEndian<quint16>(1, p + 10);
    qToLittleEndian<quint16>(8, p + 12);
    qToLittleEndian<quint32>(quint32(image.size()), p + 14);
    qToLittleEndian<quint16>(imageId, p + 18);
    return group;
}

} // namespace

QByteArray DefaultProgramResources() {
    TExIcon icon;
    icon.AssignFromBitmap(drawDefaultIcon(), kTransparent);
    const QByteArray image = icon.SaveToBytes();

    TResEntry iconEntry;
    iconEntry.Type = TResourceId(3);
    iconEntry.Name = TResourceId(1);
    iconEntry.Data = image;
    iconEntry.MemoryFlags = 0x1010; // moveable, discardable
    TResEntry groupEntry;
    groupEntry.Type = TResourceId(14);
    groupEntry.Name = TResourceId::fromText(QString::fromLatin1(kDefaultIconGroupName));
    groupEntry.Data = iconGroup(image, 1);
    groupEntry.MemoryFlags = 0x1030;
    return WriteResFile({iconEntry, groupEntry});
}

QImage ProgramIconPicture(const QString& programPath) {
    try {
        const QByteArray block = ReadProgramResourceBlock(programPath);
        if (block.isEmpty())
            return {};
        for (const TResEntry& entry : ReadResFile(block, programPath)) {
            if (!(entry.Type == TResourceId(3)))
                continue;
            TExIcon icon;
            icon.LoadFromBytes(entry.Data);
            return icon.Handle();
        }
    } catch (const KitError&) {
        // A damaged block leaves the program with the desktop's default icon.
    }
    return {};
}

} // namespace kit
