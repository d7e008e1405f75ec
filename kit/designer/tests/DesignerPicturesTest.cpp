/*
 * Checks what a new project gets from the designer's picture source: an indexed 32 x 32 icon, and
 * the placeholder's size where a bitmap cannot be loaded.
 */
#include "kit/designer/DesignerPictures.h"

#include "kit/designer/XFBrowser.h"
#include "kit/skin/KGraphic.h"
#include "tests/support/OrvelTest.h"

#include <QImage>

namespace {

using kit::DesignerPictures;
using kit::TXFBrowser;

class DesignerPicturesTest : public orvel::test::OrvelTest {};

TEST_F(DesignerPicturesTest, ANewProjectsIconIsMadeForTheBuildsToStamp) {
    TXFBrowser p(DesignerPictures());
    EXPECT_EQ(kit::IconPictureOf(p.Setup()).size(), QSize(32, 32));
    EXPECT_EQ(kit::IconPictureOf(p.Setup()).format(), QImage::Format_Indexed8);
}

TEST_F(DesignerPicturesTest, APictureThatCannotBeLoadedMeasuresAsThePlaceholder) {
    TXFBrowser p(DesignerPictures());
    p.MainDialog()->SetBitmap(QString());
    EXPECT_EQ(p.MainDialog()->SurfaceWidth, kit::NoImage().width());
    EXPECT_EQ(p.MainDialog()->SurfaceHeight, kit::NoImage().height());
    // Without this, the two comparisons above would also pass for a placeholder of size 0.
    EXPECT_GT(p.MainDialog()->SurfaceWidth, 0);
}

} // namespace
