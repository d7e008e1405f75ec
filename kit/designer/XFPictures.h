#pragma once

#include <QSize>
#include <QString>

#include <memory>

// What the design model needs of picture files. The window library reads them, through its picture cache,
// and makes the icon's picture; the model keeps what it is given and reads no picture itself.
namespace kit {

// A picture that the window library made and that the model keeps for it.
class TXFPicture {
public:
    virtual ~TXFPicture() = default;
};

class TXFPictureSource {
public:
    virtual ~TXFPictureSource() = default;
    // Reads `file`'s picture unless read before and gives its size (the placeholder's when the file cannot
    // be loaded).
    virtual QSize PictureSize(const QString& file) = 0;
    // The design's icon made of `file`'s picture.
    virtual std::unique_ptr<TXFPicture> IconPicture(const QString& file) = 0;
};

} // namespace kit
