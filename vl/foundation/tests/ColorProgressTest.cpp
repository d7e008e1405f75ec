#include "vl/foundation/ColorProgress.h"

#include "platform/RuntimeError.h"
#include "platform/ui/Forms.h"

#include <QFrame>
#include <QImage>
#include <QPixmap>
#include <functional>
#include <gtest/gtest.h>

using platform::RuntimeError;
using vl::ColorProgress;

namespace {

// A shown control whose background has an inner width of `innerPixels` (3D frame: 2 pixels a side).
struct ShownBar {
    explicit ShownBar(int innerPixels, int heightPixels = 20) {
        bar.resize(innerPixels + 4, heightPixels);
        bar.show();
    }
    ColorProgress bar;
};

// Runs `call` and gives the error it raised; fails the test when it raised none.
template <typename F> RuntimeError raised(F call) {
    try {
        call();
    } catch (const RuntimeError& e) {
        return e;
    }
    ADD_FAILURE() << "no error raised";
    return RuntimeError(0, {}, {});
}

// Columns of red (the default bar colour) on the middle row of the control's picture.
int redColumns(QWidget& widget) {
    const QImage image = widget.grab().toImage();
    const int y = image.height() / 2;
    int count = 0;
    for (int x = 0; x < image.width(); ++x)
        if (image.pixelColor(x, y) == QColor(255, 0, 0))
            ++count;
    return count;
}

} // namespace

TEST(ColorProgress, NewControlStartsAtZeroOfHundred) {
    ColorProgress bar;
    EXPECT_EQ(bar.Max(), 100);
    EXPECT_EQ(bar.Min(), 0);
    EXPECT_EQ(bar.Value(), 0);
    EXPECT_EQ(bar.BorderStyle(), 1);
    EXPECT_EQ(bar.Appearance(), 1);
    EXPECT_EQ(bar.BackColor(), 0x8000000Bu);
    EXPECT_EQ(bar.ForeColor(), 255u);
    EXPECT_EQ(bar.barWidthTwips(), 0);
}

TEST(ColorProgress, ValueOutsideTheRangeRaisesAndChangesNothing) {
    ShownBar shown(150);
    ColorProgress& bar = shown.bar;
    bar.setValue(40);
    const double width = bar.barWidthTwips();

    const RuntimeError over = raised([&] { bar.setValue(101); });
    EXPECT_EQ(over.number(), -2147220504);
    EXPECT_EQ(over.description(), "The value of Color Progress is over Max Limit");
    EXPECT_EQ(over.source(), "ColorProgress");
    EXPECT_EQ(bar.Value(), 40);
    EXPECT_EQ(bar.barWidthTwips(), width);

    const RuntimeError under = raised([&] { bar.setValue(-1); });
    EXPECT_EQ(under.number(), -2147219504);
    EXPECT_EQ(under.description(), "The value of Color Progress is small than the Min limit.");
    EXPECT_EQ(under.source(), "ColorProgress");
    EXPECT_EQ(bar.Value(), 40);
    EXPECT_EQ(bar.barWidthTwips(), width);

    bar.setValue(100); // Max itself is inside the range
    EXPECT_EQ(bar.Value(), 100);
}

TEST(ColorProgress, BarWidthFollowsValueMaxAndMin) {
    ShownBar shown(200); // W = 3000 twips
    ColorProgress& bar = shown.bar;
    const struct {
        const char* step;
        std::function<void()> change;
        int value;
        double widthTwips;
    } steps[] = {
        {"Value 50", [&] { bar.setValue(50); }, 50, 1500},
        {"Value at Max fills", [&] { bar.setValue(100); }, 100, 3000},
        {"Value at Min empties", [&] { bar.setValue(0); }, 0, 0},
        {"Max with Value at Min", [&] { bar.setMax(200); }, 0, 0},
        {"Value 150 of 200", [&] { bar.setValue(150); }, 150, 2250},
        {"Max below Value pulls it down", [&] { bar.setMax(120); }, 120, 3010},
        {"Max above Value keeps it", [&] { bar.setMax(240); }, 120, 1510},
        {"Min below Value", [&] { bar.setMin(40); }, 120, 3000.0 / 200 * 80 + 10},
        {"Min at Value takes it and empties", [&] { bar.setMin(120); }, 120, 0},
        {"Min above Value takes it", [&] { bar.setMin(130); }, 130, 0},
    };
    for (const auto& s : steps) {
        s.change();
        EXPECT_EQ(bar.Value(), s.value) << s.step;
        EXPECT_DOUBLE_EQ(bar.barWidthTwips(), s.widthTwips) << s.step;
    }
}

TEST(ColorProgress, RenderedBarShowsTheShareOfTheInnerWidth) {
    ShownBar shown(200, 30);
    ColorProgress& bar = shown.bar;
    const struct {
        int value;
        int visiblePixels; // (share - 10 twips) / 15, rounded
    } cases[] = {{0, 0}, {25, 49}, {50, 99}, {100, 199}};
    for (const auto& c : cases) {
        bar.setValue(c.value);
        EXPECT_EQ(redColumns(bar), c.visiblePixels) << c.value;
    }

    // After a resize the bar is the exact share of the new inner width.
    bar.setValue(50);
    bar.resize(304, 30);
    EXPECT_EQ(redColumns(bar), 150);

    // The bar is drawn in the chosen colour, 20 twips less high than the inner area, from its top.
    bar.setForeColor(0x00FF0000); // blue in the system's BGR form
    const QImage image = bar.grab().toImage();
    EXPECT_EQ(image.pixelColor(10, 2), QColor(0, 0, 255));
    EXPECT_EQ(image.pixelColor(10, 2 + 25 - 1), QColor(0, 0, 255)); // inner 26 px = 390 twips -> 370 -> 25 px
    EXPECT_NE(image.pixelColor(10, 2 + 25), QColor(0, 0, 255));
}

TEST(ColorProgress, BackgroundColourAndFrame) {
    ColorProgress bar;
    bar.resize(100, 20);
    bar.setBackColor(0x0000FF00);
    bar.show();
    EXPECT_EQ(bar.grab().toImage().pixelColor(80, 10), QColor(0, 255, 0));

    auto* back = bar.findChild<QFrame*>("picBack");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->frameWidth(), 2); // three-dimensional
    bar.setAppearance(0);
    EXPECT_EQ(back->frameWidth(), 1);
    bar.setBorderStyle(0);
    EXPECT_EQ(back->frameWidth(), 0);
    EXPECT_EQ(bar.grab().toImage().pixelColor(0, 0), QColor(0, 255, 0));
}

TEST(ColorProgress, NeverSmallerThanHundredTwips) {
    ColorProgress bar;
    bar.resize(3, 2);
    EXPECT_GE(platform::ui::pixelsToTwips(bar.height()), 100);
    EXPECT_GE(platform::ui::pixelsToTwips(bar.width()), 100);
}

TEST(ColorProgress, EmptyRangeShowsAFullBarAboveMin) {
    ShownBar shown(100);
    ColorProgress& bar = shown.bar;
    bar.setMax(20);
    bar.setValue(10);
    bar.setMin(30); // takes Value with it, past Max
    EXPECT_EQ(bar.Value(), 30);
    EXPECT_EQ(bar.barWidthTwips(), 0);
    bar.setMin(20); // Min = Max < Value: no share to divide
    EXPECT_EQ(bar.Value(), 30);
    EXPECT_EQ(redColumns(bar), 100);
}
