/*
 * Drives the yes, no and cancel message box with answers queued in the dialog seam, which takes
 * the place of a user. Each answer is queued before the Execute call that uses it, and the seam
 * then keeps a record of what was shown. The first two tests only build the box and inspect its
 * skin, pictures and sounds. The fixture empties the seam before and after each test, because
 * answers and records left behind would leak into the next one.
 */
#include "kit/skin/FelMessage.h"
#include "kit/core/KitDir.h"
#include "kit/skin/tests/SkinTestSupport.h"
#include "platform/ui/DialogSeam.h"
#include "platform/ui/Dialogs.h"
#include "tests/support/OrvelTest.h"

#include <QFileInfo>
#include <gtest/gtest.h>

using namespace kit;
using namespace kit::test;
using platform::ui::DialogKind;
using platform::ui::DialogSeam;

namespace {

class FelMessageTest : public SkinTest {
protected:
    void SetUp() override {
        SkinTest::SetUp();
        DialogSeam::reset();
    }
    // The seam is read before it is reset, because the reset also discards the record of
    // unexpected boxes.
    void TearDown() override {
        for (const QString& problem : DialogSeam::unexpected())
            ADD_FAILURE() << problem.toStdString();
        // An answer still queued here means that the test expected a box which never opened.
        EXPECT_EQ(DialogSeam::pendingAnswers(), 0);
        DialogSeam::reset();
        SkinTest::TearDown();
    }
};

TEST_F(FelMessageTest, TheBoxTakesItsShippedSkinAndIsCutToItsOpaquePixels) {
    TFelMessage box;
    EXPECT_EQ(box.KitDir(), KitDir());
    EXPECT_EQ(box.Skin()->FileName(), KitDir() + "/data/interface/Decisiondesign.BMP");
    EXPECT_EQ(box.size(), QSize(175, 199));
    EXPECT_EQ(box.Shape(), fsAlpha);
    EXPECT_EQ(box.AlphaThreshold(), 100);
    EXPECT_TRUE(box.windowFlags() & Qt::WindowStaysOnTopHint);
    // The corners are the key colour; the middle and the buttons are opaque.
    EXPECT_FALSE(box.mask().contains(QPoint(0, 198)));
    // The skin is 175 x 199, so x ends at 174 and y at 198: these are its outermost pixels.
    EXPECT_FALSE(box.mask().contains(QPoint(174, 0)));
    EXPECT_TRUE(box.mask().contains(QPoint(87, 100)));
    // Taking the mask away from a button's rectangle leaves the pixels that would be cut off, so
    // an empty rest means the whole button shows.
    for (TFelButton* button : {box.YesBut, box.NoBut, box.CancelBut})
        EXPECT_TRUE((QRegion(button->geometry()) - box.mask()).isEmpty()) << button->objectName().toStdString();
    // Wide enough to say their answer in words.
    EXPECT_EQ(box.YesBut->geometry(), QRect(15, 123, 46, 21));
    // The buttons stand 50 pixels apart and are 46 wide, which leaves a gap of 4 between
    // neighbours.
    EXPECT_EQ(box.NoBut->geometry(), QRect(65, 123, 46, 21));
    EXPECT_EQ(box.CancelBut->geometry(), QRect(115, 123, 46, 21));
    EXPECT_EQ(box.CancelBut->toolTip(), "Cancel");
}

TEST_F(FelMessageTest, EveryButtonPictureIsShipped) {
    TFelMessage box;
    for (TFelButton* button : {box.YesBut, box.NoBut, box.CancelBut}) {
        for (const QString& name :
             {button->ImageNormal(), button->ImageOver(), button->ImagePressed(), button->ImageDisabled()}) {
            // The cache gives a 100 x 100 fallback for a picture it can't read, so the size check
            // also catches a missing file.
            const QImage picture = MediaCache().GetBitmap(TFelButton::PictureFile(name));
            EXPECT_EQ(picture.size(), QSize(46, 21)) << name.toStdString();
        }
    }
    for (TPlayerWave* sound : {box.MessageSound, box.YesSound, box.NoSound, box.CancelSound})
        EXPECT_TRUE(TPlayerWave::IsWaveFile(sound->SoundFile())) << sound->SoundFile().toStdString();
    EXPECT_TRUE(box.MessageSound->Async());
    EXPECT_FALSE(box.YesSound->Async());
}

TEST_F(FelMessageTest, AnswersComeThroughTheDialogSeam) {
    TFelMessage box;
    const struct {
        bool close;
        int button;
        int expected;
    } cases[] = {
        {false, platform::vbYes, TFelMessage::Yes},
        {false, platform::vbNo, TFelMessage::No},
        {false, platform::vbCancel, TFelMessage::Cancel},
        {false, platform::vbYes, TFelMessage::Yes},
        {true, 0, TFelMessage::Cancel}, // closed without a button after a Yes: Cancel
    };
    for (const auto& c : cases) {
        if (c.close)
            DialogSeam::queueCancel(DialogKind::MessageBox);
        else
            DialogSeam::queueButton(c.button);
        // One box serves all rows, so their order matters: the last row shows that the Yes before
        // it is not kept as the answer.
        EXPECT_EQ(box.Execute(400, 300, "Save the project?"), c.expected);
    }
    EXPECT_EQ(DialogSeam::lastShown().text, "Save the project?");
    EXPECT_EQ(DialogSeam::lastShown().buttons, (QList<int>{platform::vbYes, platform::vbNo, platform::vbCancel}));
}

TEST_F(FelMessageTest, TheRealWindowIsCentredOnThePointAndAnsweredByItsButtons) {
    // In this mode the queued answer is given through the box's own widgets, so position and
    // visibility can be checked afterwards.
    DialogSeam::setMode(DialogSeam::Mode::DriveWidgets);
    TFelMessage box;
    DialogSeam::queueButton(platform::vbNo);
    EXPECT_EQ(box.Execute(300, 250, "Save?"), TFelMessage::No);
    // The halves are whole-number divisions, 87 and 99, which puts the top-left corner at (213,
    // 151).
    EXPECT_EQ(box.pos(), QPoint(300 - 175 / 2, 250 - 199 / 2));
    EXPECT_FALSE(box.isVisible());

    DialogSeam::queueButton(platform::vbYes);
    EXPECT_EQ(box.Execute(0, 0, "Save?"), TFelMessage::Yes);
    EXPECT_EQ(box.pos(), QPoint(-87, -99)) << "no clamping to the screen";

    DialogSeam::queueCancel(DialogKind::MessageBox);
    EXPECT_EQ(box.Execute(300, 250, "Save?"), TFelMessage::Cancel);
    EXPECT_EQ(DialogSeam::shown().size(), 3);
}

TEST_F(FelMessageTest, WithoutAQueuedAnswerTheBoxAnswersCancelAndTheTestIsTold) {
    TFelMessage box;
    EXPECT_EQ(box.Execute(10, 10, "Save?"), TFelMessage::Cancel);
    EXPECT_FALSE(DialogSeam::lastShown().answered);
    EXPECT_EQ(DialogSeam::unexpected().size(), 1);
    // Clears the unexpected box this test caused on purpose; otherwise TearDown would report it as
    // a failure.
    DialogSeam::reset();
}

} // namespace
