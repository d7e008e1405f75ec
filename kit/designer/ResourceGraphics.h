#pragma once

#include "kit/designer/ResourceModule.h"
#include "kit/pictures/ExGraphics.h"

#include <QImage>

// The picture resources of a module: icons, cursors, bitmaps and the groups (directories) that list
// icon and cursor images.
namespace kit {

// A resource holding a picture; its export is an image file: a file header, then the data.
class TGraphicsResource : public TWriteableResource {
public:
    using TWriteableResource::TWriteableResource;

    // The header that turns the data into an image file; nothing here.
    virtual void WriteFileHeader(QIODevice& stream, qint64 dataSize) const;
    void ExportToStream(QIODevice& stream) const override;
};

// One icon image as a program stores it: a 40-byte bitmap information header (height doubled), the
// colour table (4 bytes an entry; none above 8 bits per pixel), the colour bits, the 1-bit mask bits;
// rows bottom-up, each padded to 32 bits.
class TIconResource : public TGraphicsResource {
public:
    static constexpr quint16 kResourceType = 3;
    using TGraphicsResource::TGraphicsResource;

    QString TypeName() const override { return QStringLiteral("Icon"); }
    quint16 ResourceType() const override { return kResourceType; }
    QString FileFilter() const override { return QStringLiteral("Icon Files (*.ico)|*.ico|"); }
    // Gives the data of a blank image of the remembered size and format (all colour bits 0, all
    // mask bits 1), then adds itself to the module.
    void InitNew() override;
    // The 6-byte icon-file header and one 16-byte directory entry (image at offset 22).
    void WriteFileHeader(QIODevice& stream, qint64 dataSize) const override;

    // From the header when there are data, else the values remembered for a new image (32, 32, 4-bit).
    int Width() const;
    int Height() const;
    TPixelFormat PixelFormat() const;
    // 1, 4, 8 or 16; another format raises "Invalid pixel format in TIconResource".
    int BitsPerPixel() const;
    int ColorCount() const { return 1 << BitsPerPixel(); }
    // Only while there are no data, else "Can't change icon pixel format" / "... width" / "... height".
    void SetPixelFormat(TPixelFormat format);
    void SetWidth(int width);
    void SetHeight(int height);

    // The picture gets an icon loaded from the data (empty when there are none).
    void GetPicture(TExIcon& picture) const;
    // The data become exactly what the picture saves; the resource is marked modified. The group entry
    // that lists this image stays as it is.
    void SetPicture(const TExIcon& picture);

private:
    TPixelFormat m_pixelFormat = TPixelFormat::pf4bit;
    int m_width = kSystemIconSize;
    int m_height = kSystemIconSize;
};

// One cursor image: a 4-byte hot spot, then an image laid out as an icon's.
class TCursorResource : public TGraphicsResource {
public:
    static constexpr quint16 kResourceType = 1;
    using TGraphicsResource::TGraphicsResource;

    QString TypeName() const override { return QStringLiteral("Cursor"); }
    quint16 ResourceType() const override { return kResourceType; }
    QString FileFilter() const override { return QStringLiteral("Cursor Files (*.cur)|*.cur|"); }
    // 308 bytes: hot spot 0,0, a 32 x 64 1-bit header, black and white, 128 zero bytes, 128 bytes 255.
    void InitNew() override;
    void WriteFileHeader(QIODevice& stream, qint64 dataSize) const override;

    void GetPicture(TExCursor& picture) const;
    void SetPicture(const TExCursor& picture);
};

// A device-independent bitmap without its file header.
class TBitmapResource : public TGraphicsResource {
public:
    static constexpr quint16 kResourceType = 2;
    using TGraphicsResource::TGraphicsResource;

    QString TypeName() const override { return QStringLiteral("Bitmap"); }
    quint16 ResourceType() const override { return kResourceType; }
    QString FileFilter() const override {
        return QStringLiteral("Bitmap Files (*.bmp)|*.bmp|JPEG Files (*.jpg)|*.jpg|");
    }
    void InitNew() override {}
    // The 14-byte bitmap-file header, so that the export is a bitmap file.
    void WriteFileHeader(QIODevice& stream, qint64 dataSize) const override;

    // The bitmap the data describe (a null image when they describe none).
    QImage GetPicture() const;
};

// A directory of images: a 6-byte header (0, type 1 icons / 2 cursors, count), then 14-byte entries.
class TGroupResource : public TWriteableResource {
public:
    using TWriteableResource::TWriteableResource;

    // The count of the header, bounded by the entries the data really hold.
    int EntryCount() const;
    // The image ID of entry `index`.
    int EntryImageId(int index) const;
    // The module's image (icon 3, cursor 1) whose numeric name is entry `index`'s image ID; nullptr when
    // the module has none.
    TResource* ImageResource(int index) const;
    void ExportToStream(QIODevice& stream) const override; // "Not yet implemented"
};

class TCursorGroupResource : public TGroupResource {
public:
    static constexpr quint16 kResourceType = 12;
    using TGroupResource::TGroupResource;
    QString TypeName() const override { return QStringLiteral("Cursors"); }
    quint16 ResourceType() const override { return kResourceType; }
    // Header (0, 2, 0), adds itself, makes one new cursor and lists it; raises OnChangeResource.
    void InitNew() override;
};

class TIconGroupResource : public TGroupResource {
public:
    static constexpr quint16 kResourceType = 14;
    using TGroupResource::TGroupResource;
    QString TypeName() const override { return QStringLiteral("Icons"); }
    quint16 ResourceType() const override { return kResourceType; }
    // Header (0, 1, 0), adds itself, makes one new icon of the remembered format and size and lists it;
    // raises OnChangeResource.
    void InitNew() override;

    TPixelFormat PixelFormat = TPixelFormat::pf4bit;
    int Width = kSystemIconSize;
    int Height = kSystemIconSize;
};

} // namespace kit
