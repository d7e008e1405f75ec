/*
 * Checks skinned windows, panels and buttons by giving them small generated pictures and reading
 * back the resulting bitmap, mask, geometry or grabbed pixels. The window tests compare each pixel
 * or region with one computed independently from the skin. The button tests share a fixture that
 * writes one picture per state, each with its own colour, and then drive a button by events sent
 * straight to it, so the file name, size and colour together tell which state is shown.
 */
#include "kit/skin/FelForm.h"
#include "kit/core/KitDir.h"
#include "kit/skin/tests/SkinTestSupport.h"
#include "tests/support/OrvelTest.h"

#include <QDir>
#include <QEnterEvent>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace kit;
using namespace kit::test;

namespace {

constexpr QRgb kKey = 0xFFFF00FFu;

class FelFormTest : public SkinTest {
protected:
    // A skin with a key-coloured hole pattern: the bottom-left pixel is the key.
    QImage keyedSkin() {
        // Row 11 is all key, the left edge slants (row 10 loses columns 0 to 4) and diagonals
        // recur every seven pixels (row 0 loses 0, 7 and 14). Such an uneven pattern makes a
        // shifted, mirrored or wrongly scaled region differ from the expected one.
        QImage skin = filled(20, 12, 0xFF3060A0u);
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 20; ++x)
                if (y == 11 || x < y / 2 || (x + y) % 7 == 0)
                    skin.setPixel(x, y, kKey);
        return skin;
    }
};

// Which of the nine slices of a 10 x 10 skin with insets (2, 2, 8, 8) a skin pixel belongs to.
int sliceOf(int x, int y, int l, int t, int r, int b) {
    // `r` and `b` are the first column and row past the centre. Slices count row by row from 0 at
    // the top left to 8 at the bottom right: (5, 1) is slice 1 and (8, 8) is slice 8.
    const int column = x < l ? 0 : (x < r ? 1 : 2);
    const int row = y < t ? 0 : (y < b ? 1 : 2);
    return row * 3 + column;
}

TEST_F(FelFormTest, NineSlicesStretchEdgesAndCentreAndKeepTheCorners) {
    const QRgb colours[9] = {0xFF100000u, 0xFF200000u, 0xFF300000u, 0xFF400000u, 0xFF500000u,
                             0xFF600000u, 0xFF700000u, 0xFF800000u, 0xFF900000u};
    QImage skin(10, 10, QImage::Format_ARGB32);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            skin.setPixel(x, y, colours[sliceOf(x, y, 2, 2, 8, 8)]);
    const QString file = savePicture(tempPath("nine.bmp"), skin);

    TFelForm form;
    form.resize(30, 20);
    // The insets are the edges of the centre in skin coordinates, not margin widths: 8 leaves two
    // columns on the right of a skin 10 wide.
    form.Skin()->SetInsets({2, 2, 8, 8});
    form.Skin()->SetUseInsets(true);
    form.Skin()->SetFileName(file);
    EXPECT_EQ(form.ScaleMode(), smNormal);
    const QImage& bitmap = form.Bitmap();
    // Stops the test on a wrong size, before the loops read pixels that may not exist.
    ASSERT_EQ(bitmap.size(), QSize(30, 20));
    // dx = 20, dy = 10: the centre fills (2, 2, 28, 18), the bottom-right corner lands at (28, 18).
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
            ASSERT_EQ(bitmap.pixel(x, y), colours[sliceOf(x, y, 2, 2, 28, 18)]) << x << "," << y;
    // Grabbing runs the paint event, so this checks what reaches the window and not just the
    // stored bitmap.
    EXPECT_EQ(form.grab().toImage().pixel(29, 19), colours[8]);
}

TEST_F(FelFormTest, WithoutSlicesAWindowShowsTheSkinStretchedAndAPanelOwnsAStretchedCopy) {
    const QString file = savePicture(tempPath("half.bmp"), [] {
        QImage image = filled(2, 1, 0xFFFF0000u);
        image.setPixel(1, 0, 0xFF0000FFu);
        return image;
    }());
    TFelForm form;
    form.resize(40, 10);
    form.Skin()->SetFileName(file);
    EXPECT_EQ(form.Bitmap().size(), QSize(2, 1)) << "a window keeps the skin's size";
    EXPECT_EQ(form.ScaleMode(), smStretch);
    const QImage shown = form.grab().toImage();
    // Two skin pixels over 40 columns give 20 each, so columns 19 and 20 are the last red and the
    // first blue. Exact colours on both sides show that the stretch does not blend neighbours.
    EXPECT_EQ(shown.pixel(19, 5), 0xFFFF0000u);
    EXPECT_EQ(shown.pixel(20, 5), 0xFF0000FFu);

    TFelFrame frame;
    frame.resize(40, 10);
    frame.Skin()->SetFileName(file);
    // Unlike the window above, the panel's own bitmap already has the stretched size.
    EXPECT_EQ(frame.Bitmap().size(), QSize(40, 10));
    EXPECT_EQ(frame.Bitmap().pixel(20, 9), 0xFF0000FFu);
}

TEST_F(FelFormTest, EachShapeGivesItsRegion) {
    TFelForm form;
    form.resize(40, 30);
    form.SetShape(fsRectangle);
    EXPECT_EQ(form.mask(), QRegion(0, 0, 40, 30));
    form.SetShape(fsEllipse);
    EXPECT_EQ(form.mask(), QRegion(QRect(0, 0, 40, 30), QRegion::Ellipse));
    form.SetShape(fsRoundRect);
    // The points fence in the rounding: the extreme corners are cut, while (5, 0) on the top edge
    // and (2, 2) on the diagonal remain.
    EXPECT_FALSE(form.mask().contains(QPoint(0, 0)));
    EXPECT_FALSE(form.mask().contains(QPoint(39, 29)));
    EXPECT_TRUE(form.mask().contains(QPoint(5, 0)));
    EXPECT_TRUE(form.mask().contains(QPoint(2, 2)));
    EXPECT_TRUE(form.mask().contains(QPoint(20, 15)));
    form.SetShape(fsNone);
    EXPECT_TRUE(form.ShapeIsWhole());
    // In Qt an empty mask() means that no mask is set, so the whole window shows.
    EXPECT_TRUE(form.mask().isEmpty());
    form.SetShape(fsAlpha);
    EXPECT_EQ(form.mask(), QRegion(0, 0, 40, 30)) << "no picture yet: a rectangle";
}

TEST_F(FelFormTest, AlphaShapeCutsTheWindowToTheStretchedSkinAlsoAfterAResize) {
    const QImage skin = keyedSkin();
    const QString file = savePicture(tempPath("keyed.bmp"), skin);
    TFelForm form;
    form.resize(50, 36);
    form.Skin()->SetFileName(file);
    form.Skin()->SetKind(3);
    form.SetAlphaThreshold(100);
    form.SetShape(fsAlpha);
    EXPECT_TRUE(SameRegion(form.mask(), StretchedOpaque(skin, {50, 36}, kKey)));
    form.show();
    // One side grows and the other shrinks, neither by a whole factor, so a region merely kept or
    // scaled from the old mask would not match one taken from the skin.
    form.resize(73, 29);
    QCoreApplication::processEvents();
    EXPECT_EQ(form.Bitmap().size(), QSize(73, 29));
    EXPECT_TRUE(SameRegion(form.mask(), StretchedOpaque(skin, {73, 29}, kKey)));
    // The threshold matters only where the region comes from the picture.
    form.SetAlphaThreshold(255);
    // This point lies near skin column 9.9 (36 x 20 / 73) and row 2.1 (5 x 12 / 29), where the
    // pattern has no key pixel. It belonged to the region before, so its loss comes from the
    // threshold.
    EXPECT_FALSE(form.mask().contains(QPoint(36, 5)));
    EXPECT_TRUE(form.ShapeRegion().isEmpty());
}

TEST_F(FelFormTest, TheThresholdIsNotAppliedToFixedShapes) {
    const QString file = savePicture(tempPath("keyed.bmp"), keyedSkin());
    TFelFrame frame;
    frame.resize(20, 12);
    frame.Skin()->SetFileName(file);
    frame.Skin()->SetKind(3);
    frame.SetShape(fsAlpha);
    const QRegion cut = frame.mask();
    frame.SetShape(fsEllipse);
    frame.SetShape(fsAlpha);
    // Passing through a fixed shape must not disturb the region taken from the picture.
    EXPECT_EQ(frame.mask(), cut);
    frame.SetShape(fsRectangle);
    frame.SetAlphaThreshold(255);
    EXPECT_EQ(frame.mask(), QRegion(0, 0, 20, 12));
}

// ---- Buttons -------------------------------------------------------------------------------------

class FelButtonTest : public FelFormTest {
protected:
    // Sizes differ as well as colours, except that Normal and Disabled are both 20 x 10. A failed
    // assertion here keeps the test body from running.
    void SetUp() override {
        FelFormTest::SetUp();
        const QString folder = KitDir() + "/data/buttons/";
        savePicture(folder + "Normal.bmp", filled(20, 10, 0xFF0000A0u));
        savePicture(folder + "Over.bmp", filled(30, 12, 0xFF00A000u));
        savePicture(folder + "Pressed.bmp", filled(18, 9, 0xFFA00000u));
        savePicture(folder + "Disabled.bmp", filled(20, 10, 0xFF808080u));
        savePicture(folder + "PressedOver.bmp", filled(22, 11, 0xFFA0A000u));
        m_window.resize(200, 100);
        // The window is the parent and deletes the button.
        m_button = new TFelButton(&m_window);
        m_button->move(10, 10);
        m_button->SetImageNormal("data\\buttons\\Normal.bmp");
        m_button->SetImageOver("data\\buttons\\Over.bmp");
        m_button->SetImagePressed("data\\buttons\\Pressed.bmp");
        m_button->SetImageDisabled("data\\buttons\\Disabled.bmp");
        m_button->ShowState(0);
        m_window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_window));
    }
    // Sends the event directly, so the result does not depend on where the real pointer is. The
    // three positions are the same point in widget, window and screen coordinates.
    void enter(QWidget* widget) {
        QEnterEvent event(QPointF(1, 1), widget->mapTo(&m_window, QPointF(1, 1)), widget->mapToGlobal(QPointF(1, 1)));
        QCoreApplication::sendEvent(widget, &event);
    }
    void leave(QWidget* widget) {
        QEvent event(QEvent::Leave);
        QCoreApplication::sendEvent(widget, &event);
    }
    // The name of the picture the button shows, and its colour.
    QString shown() const { return QFileInfo(m_button->Skin()->FileName()).baseName(); }
    // Reads a painted pixel; (1, 1) lies inside even the smallest picture.
    QRgb colour() { return m_button->grab().toImage().pixel(1, 1); }

    QWidget m_window;
    TFelButton* m_button = nullptr;
};

TEST_F(FelButtonTest, MouseEventsWalkThroughTheStatesAndTheButtonTakesEachPicturesSize) {
    EXPECT_EQ(shown(), "Normal");
    EXPECT_EQ(m_button->geometry(), QRect(10, 10, 20, 10));
    EXPECT_EQ(colour(), 0xFF0000A0u);

    QSignalSpy clicks(m_button, &TZLayered::OnClick);
    enter(m_button);
    EXPECT_EQ(shown(), "Over");
    EXPECT_EQ(m_button->geometry(), QRect(10, 10, 30, 12));
    EXPECT_EQ(colour(), 0xFF00A000u);
    // The point (5, 5) lies inside all the pictures, so it stays over the button when the press
    // shrinks it from 30 x 12 to 18 x 9.
    QTest::mousePress(m_button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(shown(), "Pressed");
    EXPECT_EQ(m_button->size(), QSize(18, 9));
    QTest::mouseRelease(m_button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(shown(), "Over");
    EXPECT_EQ(clicks.count(), 1);
    leave(m_button);
    EXPECT_EQ(shown(), "Normal");

    // Pressed, dragged out while held, released outside.
    enter(m_button);
    QTest::mousePress(m_button, Qt::LeftButton, {}, QPoint(5, 5));
    leave(m_button);
    // Leaving while the mouse is held does not release the button. The release at x = 60 is
    // outside its 18 columns, so it returns to Normal and the click count stays at 1.
    EXPECT_EQ(shown(), "Pressed");
    QTest::mouseRelease(m_button, Qt::LeftButton, {}, QPoint(60, 5));
    EXPECT_EQ(shown(), "Normal");
    EXPECT_EQ(clicks.count(), 1);

    // Any mouse button presses it.
    QTest::mousePress(m_button, Qt::RightButton, {}, QPoint(2, 2));
    EXPECT_EQ(shown(), "Pressed");
    QTest::mouseRelease(m_button, Qt::RightButton, {}, QPoint(2, 2));
    // No enter() was sent since the last leave(), yet a release inside the button ends on Over.
    EXPECT_EQ(shown(), "Over");
}

TEST_F(FelButtonTest, ADisabledButtonShowsItsDisabledPictureAndIgnoresTheMouse) {
    m_button->setEnabled(false);
    EXPECT_EQ(shown(), "Disabled");
    // Qt withholds mouse presses from a disabled widget but still delivers enter and leave, so the
    // button itself has to keep its picture on those.
    enter(m_button);
    QTest::mousePress(m_button, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(m_button, Qt::LeftButton, {}, QPoint(5, 5));
    leave(m_button);
    EXPECT_EQ(shown(), "Disabled");
    m_button->setEnabled(true);
    EXPECT_EQ(shown(), "Normal");
}

TEST_F(FelButtonTest, AnEmptyPictureNameKeepsThePictureShown) {
    m_button->SetImageOver({});
    enter(m_button);
    // The state still advances to 1; only the picture stays behind.
    EXPECT_EQ(m_button->State(), 1);
    EXPECT_EQ(shown(), "Normal");
}

TEST_F(FelButtonTest, RelativeNamesResolveAgainstTheKitFolderWhateverTheCurrentFolder) {
    const QString elsewhere = tempPath("elsewhere");
    QDir().mkpath(elsewhere);
    // A decoy of the same relative name in the current folder: resolving against that folder would
    // find this white picture.
    savePicture(elsewhere + "/data/buttons/Normal.bmp", filled(5, 5, 0xFFFFFFFFu));
    const QString previous = QDir::currentPath();
    QDir::setCurrent(elsewhere);
    EXPECT_EQ(TFelButton::PictureFile("data\\buttons\\Normal.bmp"), KitDir() + "/data/buttons/Normal.bmp");
    // A leading backslash also means the kit folder, while a leading slash or a drive letter
    // leaves the name unchanged.
    EXPECT_EQ(TFelButton::PictureFile("\\data\\x.bmp"), KitDir() + "/data/x.bmp");
    EXPECT_EQ(TFelButton::PictureFile("/opt/pics/x.bmp"), "/opt/pics/x.bmp");
    EXPECT_EQ(TFelButton::PictureFile("C:\\pics\\x.bmp"), "C:\\pics\\x.bmp");
    // The current folder belongs to the whole process and has to be restored for later tests. The
    // checks above use EXPECT, so a failing one still gets here.
    QDir::setCurrent(previous);
    EXPECT_EQ(colour(), 0xFF0000A0u);
}

TEST_F(FelButtonTest, AHiddenButtonAlreadyFitsItsPicture) {
    auto* hidden = new TFelButton(&m_window);
    // The name differs in case from the file written as Over.bmp and must still find it. A child
    // created after its parent was shown stays hidden, so the size below is set without any paint.
    hidden->SetImageNormal("data\\buttons\\over.BMP");
    hidden->ShowState(0);
    EXPECT_EQ(hidden->size(), QSize(30, 12));
    EXPECT_EQ(hidden->Bitmap().size(), QSize(30, 12));
    EXPECT_EQ(hidden->Bitmap().pixel(29, 11), 0xFF00A000u);
}

TEST_F(FelButtonTest, ATriggerChoosesItsPictureByStateAndCheck) {
    auto* trigger = new TFelTrigger(&m_window);
    trigger->SetImageNormal("data\\buttons\\Normal.bmp");
    trigger->SetImageOver("data\\buttons\\Over.bmp");
    trigger->SetImagePressed("data\\buttons\\Pressed.bmp");
    trigger->SetImageDisabled("data\\buttons\\Disabled.bmp");
    trigger->SetImagePressedOver("data\\buttons\\PressedOver.bmp");
    const struct {
        int state;
        bool checked;
        const char* picture;
    } cases[] = {
        {0, false, "Normal"}, {1, false, "Over"},       {2, false, "PressedOver"}, {3, false, "Over"},
        {0, true, "Pressed"}, {1, true, "PressedOver"}, {2, true, "Over"},         {3, true, "PressedOver"},
    };
    for (const auto& c : cases) {
        // The check is set before the state, because SetChecked() changes the picture by itself.
        trigger->SetChecked(c.checked);
        trigger->ShowState(c.state);
        EXPECT_EQ(QFileInfo(trigger->Skin()->FileName()).baseName(), c.picture) << c.state << " " << c.checked;
    }
    trigger->ShowState(1);
    // The last case left the trigger checked, so ShowState(1) shows PressedOver. SetChecked(true)
    // then brings up the resting picture, Pressed, although the value is unchanged.
    trigger->SetChecked(true);
    EXPECT_EQ(QFileInfo(trigger->Skin()->FileName()).baseName(), "Pressed");
    EXPECT_TRUE(trigger->Checked());
}

} // namespace
