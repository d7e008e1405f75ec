/*
 * Checks the skin windows from outside: a test sets size, picture, scale mode or colour, then
 * reads back the buffer size, the mapping, the shown pixels or the signals sent. The back buffer
 * is fitted during a paint, which grab() forces, so its size and pixels are read only after that
 * call. Spies attach before the steps they count, and their counts add up through the test. Each
 * test builds its own window, so none relies on another having run.
 */
#include "kit/skin/ZForm.h"
#include "kit/skin/tests/SkinTestSupport.h"
#include "tests/support/OrvelTest.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace kit;
using namespace kit::test;

namespace {

class ZFormTest : public orvel::test::OrvelTest {};

TEST_F(ZFormTest, TheBackBufferGrowsWithSlackAndShrinksOnlyPastIt) {
    TZForm form;
    form.resize(100, 100);
    // The steps share one form, so their order matters. Growth adds 40: 100 gives 140, which still
    // holds 130, while 150 gives 190. Going back to 100 leaves 90 spare, more than the slack, so
    // the width becomes exactly 100. The height has just 40 spare and stays at 140.
    const struct {
        int width;
        int expected;
    } steps[] = {{100, 140}, {130, 140}, {150, 190}, {160, 190}, {100, 100}};
    for (const auto& step : steps) {
        form.resize(step.width, 100);
        form.grab(); // a paint fits the buffer
        EXPECT_EQ(form.BufferSize(), QSize(step.expected, 140)) << "width " << step.width;
    }
}

TEST_F(ZFormTest, TheScaleModePlacesThePictureAtTheTopLeft) {
    // smResize keeps the proportions by taking the smaller ratio: 300/200 = 1.5 against 300/100 =
    // 3 gives 300 by 150. Half of 5 by 3 is 2.5 by 1.5, and both round to 2.
    const struct {
        TScaleMode mode;
        float scale;
        QSize bitmap;
        QSize expected;
    } cases[] = {
        {smNormal, 1, {200, 100}, {200, 100}},  {smStretch, 1, {200, 100}, {300, 300}},
        {smScale, 1.5, {200, 100}, {300, 150}}, {smScale, 0.5, {5, 3}, {2, 2}}, // halves to even
        {smResize, 1, {200, 100}, {300, 150}},  {smResize, 1, {100, 200}, {150, 300}},
    };
    for (const auto& c : cases) {
        TZForm form;
        form.resize(300, 300);
        form.SetBitmap(filled(c.bitmap.width(), c.bitmap.height(), 0xFF0000FFu));
        form.SetScaleMode(c.mode);
        form.SetScale(c.scale);
        EXPECT_EQ(form.ScaledBitmapSize(), c.expected) << int(c.mode);
    }
}

TEST_F(ZFormTest, AResizedPictureLeavesItsBandInTheWindowColour) {
    TZForm form;
    form.resize(300, 300);
    form.SetColor(QColor(10, 200, 30));
    form.SetBitmap(filled(200, 100, 0xFF0000FFu));
    form.SetScaleMode(smResize);
    const QImage shown = form.grab().toImage();
    EXPECT_EQ(form.BitmapArea(), (KRect{0, 0, 300, 150}));
    // Row 149 is the picture's last and row 150 the band's first, so a height wrong by one row
    // fails here.
    EXPECT_EQ(shown.pixel(299, 149), 0xFF0000FFu);
    EXPECT_EQ(shown.pixel(0, 150), qRgb(10, 200, 30));
    EXPECT_EQ(shown.pixel(299, 299), qRgb(10, 200, 30));
    // The factors are 16.16 fixed point: 1.5 * 65536 = 98304, and the inverse, 65536 / 1.5 =
    // 43690.67, rounds to 43691.
    const ZMapping expected{98304, 98304, 0, 0, 43691, 43691};
    EXPECT_EQ(form.Mapping(), expected);
}

TEST_F(ZFormTest, AnEmptyPictureShowsTheWindowColour) {
    TZFrame frame;
    frame.resize(20, 10);
    frame.SetColor(QColor(1, 2, 3));
    const QImage shown = frame.grab().toImage();
    EXPECT_EQ(shown.pixel(0, 0), qRgb(1, 2, 3));
    EXPECT_EQ(shown.pixel(19, 9), qRgb(1, 2, 3));
    EXPECT_EQ(frame.Mapping(), ZMapping());
}

TEST_F(ZFormTest, ScaleIsKeptAboveZeroAndTheSameValueIsNoChange) {
    TZForm form;
    QSignalSpy changes(&form, &TZLayered::OnChange);
    form.SetScale(0);
    EXPECT_FLOAT_EQ(form.Scale(), 0.001f);
    form.SetScale(-3);
    // -3 is held at the same 0.001 as 0 was, so only the first call counts as a change.
    EXPECT_EQ(changes.count(), 1);
    form.SetScaleMode(smStretch);
    form.SetScaleMode(smStretch);
    EXPECT_EQ(changes.count(), 2);
}

TEST_F(ZFormTest, AnOpenChangeSilencesNotifications) {
    TZForm form;
    form.resize(10, 10);
    QSignalSpy changes(&form, &TZLayered::OnChange);
    form.BeginChange();
    form.SetBitmap(filled(4, 4, 0xFFFF0000u));
    form.SetScaleMode(smStretch);
    EXPECT_EQ(changes.count(), 0);
    form.EndChange();
    // The two silenced changes are not replayed one by one: closing the change and notifying by
    // hand give one signal together.
    form.NotifyChange();
    EXPECT_EQ(changes.count(), 1);
}

TEST_F(ZFormTest, AnOffsetRepaintsButLeavesThePictureWhereItWas) {
    TZForm form;
    form.resize(40, 40);
    form.SetBitmap(filled(10, 10, 0xFFFF0000u));
    QSignalSpy changes(&form, &TZLayered::OnChange);
    // This grab also paints the buffer, so that BufferReady() below can show the offset making it
    // stale.
    const QImage before = form.grab().toImage();
    form.SetOffsetHorz(15);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_FALSE(form.BufferReady());
    EXPECT_EQ(form.grab().toImage(), before);
}

TEST_F(ZFormTest, AutoSizeGivesTheWindowThePicturesSize) {
    TZForm form;
    form.resize(50, 50);
    form.SetAutoSize(true);
    form.SetScaleMode(smScale);
    form.SetScale(2);
    form.SetBitmap(filled(30, 20, 0xFF00FF00u));
    // The scaled size counts, not the bitmap's own: 30 by 20 at scale 2 replaces the 50 by 50 set
    // at first.
    EXPECT_EQ(form.size(), QSize(60, 40));
}

TEST_F(ZFormTest, MouseEventsCarryTheClientPointAndAPressAndReleaseInsideIsAClick) {
    TZForm form;
    form.resize(50, 40);
    form.show();
    QSignalSpy downs(&form, &TZLayered::OnMouseDown);
    QSignalSpy ups(&form, &TZLayered::OnMouseUp);
    QSignalSpy clicks(&form, &TZLayered::OnClick);
    QTest::mousePress(&form, Qt::LeftButton, Qt::ShiftModifier, QPoint(7, 9));
    QTest::mouseRelease(&form, Qt::LeftButton, Qt::NoModifier, QPoint(8, 10));
    ASSERT_EQ(downs.count(), 1);
    EXPECT_EQ(downs[0][0].value<Qt::MouseButton>(), Qt::LeftButton);
    EXPECT_EQ(downs[0][1].value<Qt::KeyboardModifiers>(), Qt::ShiftModifier);
    EXPECT_EQ(downs[0][2].toInt(), 7);
    EXPECT_EQ(downs[0][3].toInt(), 9);
    ASSERT_EQ(ups.count(), 1);
    EXPECT_EQ(ups[0][2].toInt(), 8);
    EXPECT_EQ(clicks.count(), 1);

    QTest::mousePress(&form, Qt::LeftButton, Qt::NoModifier, QPoint(7, 9));
    // x 70 lies beyond the width of 50, so the release completes no click although the press was
    // inside.
    QTest::mouseRelease(&form, Qt::LeftButton, Qt::NoModifier, QPoint(70, 9));
    EXPECT_EQ(clicks.count(), 1) << "released outside";
    QTest::mousePress(&form, Qt::RightButton, Qt::NoModifier, QPoint(7, 9));
    QTest::mouseRelease(&form, Qt::RightButton, Qt::NoModifier, QPoint(7, 9));
    EXPECT_EQ(clicks.count(), 1) << "right button";
    EXPECT_EQ(downs.count(), 3);
}

TEST_F(ZFormTest, ACustomStageDrawsIntoTheBackBuffer) {
    TZFrame frame;
    frame.resize(10, 10);
    frame.SetBitmap(filled(10, 10, 0xFFFF0000u));
    frame.PaintStages().append({false, true, PST_CUSTOM, 0});
    QList<quint32> stages;
    QObject::connect(&frame, &TZLayered::OnPaintStage, [&](QImage* buffer, quint32 index) {
        stages.append(index);
        buffer->setPixel(3, 3, 0xFF00FF00u);
    });
    const QImage shown = frame.grab().toImage();
    // The index is the stage's place in the list: 5 means that five stages stood before the
    // appended one. It ran once, and after the picture was drawn, as its green pixel survives.
    EXPECT_EQ(stages, QList<quint32>{5});
    EXPECT_EQ(shown.pixel(3, 3), 0xFF00FF00u);
    EXPECT_EQ(shown.pixel(4, 4), 0xFFFF0000u);
}

} // namespace
