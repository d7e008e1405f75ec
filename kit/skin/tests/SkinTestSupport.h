#pragma once

#include "kit/skin/KGraphic.h"
#include "tests/support/OrvelTest.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QRegion>
#include <gtest/gtest.h>

// Helpers the skin tests share.
namespace kit::test {

// A w x h picture of one colour.
inline QImage filled(int w, int h, QRgb colour) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// Regions are compared as sets of pixels: the same pixels may be held as different rectangles.
inline ::testing::AssertionResult SameRegion(const QRegion& actual, const QRegion& expected) {
    const QRegion difference = actual.xored(expected);
    if (difference.isEmpty())
        return ::testing::AssertionSuccess();
    const QRect box = difference.boundingRect();
    return ::testing::AssertionFailure() << difference.rectCount() << " rectangles differ, within (" << box.x() << ", "
                                         << box.y() << ", " << box.width() << " x " << box.height() << ")";
}

// The pixels of `skin` that are not `key`, stretched to `size` by nearest pixel sampled at pixel
// centres: worked out here independently of the kit's own stretching.
inline QRegion StretchedOpaque(const QImage& skin, const QSize& size, QRgb key) {
    QRegion region;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            if (skin.pixel(int((x + 0.5) * skin.width() / size.width()),
                           int((y + 0.5) * skin.height() / size.height())) != key)
                region += QRect(x, y, 1, 1);
    return region;
}

// A test with its own empty picture cache: the cache lives as long as the program.
class SkinTest : public orvel::test::OrvelTest {
protected:
    void SetUp() override {
        OrvelTest::SetUp();
        MediaCache().Clear();
    }
    void TearDown() override {
        MediaCache().Clear();
        OrvelTest::TearDown();
    }
    // Saves `image` at `path` (folders are created) in the format its extension names; a ".bmp" is
    // written with 24 bits per pixel, as the kit's pictures are. Returns the path.
    static QString savePicture(const QString& path, const QImage& image) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        const QImage stored =
            path.endsWith(".bmp", Qt::CaseInsensitive) ? image.convertToFormat(QImage::Format_RGB888) : image;
        EXPECT_TRUE(stored.save(path)) << path.toStdString();
        return path;
    }
};

} // namespace kit::test
