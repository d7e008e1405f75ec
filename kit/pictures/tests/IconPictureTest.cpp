/*
 * Checks the end colours of the kit's palette and that the nearest-colour search finds the closest
 * entry.
 */
#include "kit/pictures/IconPicture.h"

#include <gtest/gtest.h>

TEST(IconPictureTest, PaletteAndNearestColour) {
    const QList<QRgb>& table = kit::KitPalette();
    ASSERT_EQ(table.size(), 256);
    EXPECT_EQ(table.first(), qRgb(0, 0, 0));
    EXPECT_EQ(table.last(), qRgb(255, 255, 255));
    EXPECT_EQ(table[kit::NearestPaletteIndex(qRgb(250, 2, 3))], qRgb(255, 0, 0));
    // The nearest entry moves each channel by 2, 3 and 4.
    EXPECT_EQ(table[kit::NearestPaletteIndex(qRgb(100, 150, 200))], qRgb(102, 153, 204));
    EXPECT_EQ(kit::NearestPaletteIndex(qRgb(0, 0, 0)), 0); // black also in the cube: the lowest index wins
}
