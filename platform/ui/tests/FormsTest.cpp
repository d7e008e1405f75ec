#include "platform/ui/Forms.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

using namespace platform::ui;

namespace {

TEST(Twips, ConvertAtFifteenPerPixel) {
    const struct {
        double twips;
        int pixels;
    } cases[] = {
        {6630, 442}, {5895, 393}, {0, 0}, {7, 0}, {8, 1}, {22.5, 2}, {37.5, 2}, {-8, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(twipsToPixels(c.twips), c.pixels) << c.twips;
    for (int pixels : {0, 1, 2, 393, 442, 1920})
        EXPECT_EQ(twipsToPixels(pixelsToTwips(pixels)), pixels);
}

TEST(Twips, WindowSizedInTwips) {
    QWidget window;
    window.resize(twipsToPixels(QSize(6630, 5895)));
    window.show();
    EXPECT_EQ(window.size(), QSize(442, 393));
    EXPECT_EQ(pixelsToTwips(window.size()), QSize(6630, 5895));
}

TEST(CenterForm, Position) {
    const struct {
        QSize screen, client;
        QPoint leftTop;
    } cases[] = {
        {{12000, 9000}, {4000, 3000}, {4000, 2550}},
        // 0.9 x 9005 = 8104.5 rounds to the even 8104; 0.9 x 9015 = 8113.5 to 8114.
        {{12000, 9005}, {0, 0}, {6000, 4052}},
        {{12000, 9015}, {0, 0}, {6000, 4057}},
        // Halving drops the remainder toward zero, also below zero.
        {{12001, 9000}, {12000, 8103}, {0, -1}},
        {{12000, 9000}, {12001, 10000}, {0, -950}},
        {{12000, 9000}, {12003, 10000}, {-1, -950}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(centerFormPosition(c.screen, c.client), c.leftTop)
            << c.screen.width() << "x" << c.screen.height() << " " << c.client.width() << "x" << c.client.height();
}

TEST(CenterForm, MovesTheWindowOnItsScreen) {
    QWidget window;
    window.resize(300, 200);
    window.show();
    centerForm(&window);
    const QRect screen = window.screen()->geometry();
    const QPoint twips = centerFormPosition(pixelsToTwips(screen.size()), QSize(4500, 3000));
    EXPECT_EQ(window.pos(), screen.topLeft() + QPoint(twipsToPixels(twips.x()), twipsToPixels(twips.y())));
    if (screen.size() == QSize(800, 600)) { // the offscreen platform's screen
        EXPECT_EQ(window.pos(), QPoint(250, 170));
    }
}

class MousePointer : public ::testing::Test {
protected:
    void TearDown() override {
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
        setMousePointer(vbDefault);
    }
};

TEST_F(MousePointer, DefaultClearsEveryHourglass) {
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(setMousePointer(vbHourglass));
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    EXPECT_EQ(mousePointer(), vbHourglass);

    EXPECT_TRUE(setMousePointer(vbDefault));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(mousePointer(), vbDefault);
}

TEST_F(MousePointer, OneValueNotAStack) {
    setMousePointer(vbHourglass);
    setMousePointer(vbArrow);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::ArrowCursor);
    // One restore by anybody leaves no pointer of ours behind.
    QGuiApplication::restoreOverrideCursor();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    // Default also clears an override that someone else set.
    QGuiApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
    setMousePointer(vbDefault);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(MousePointer, UnknownValueChangesNothing) {
    setMousePointer(vbHourglass);
    EXPECT_FALSE(setMousePointer(99));
    EXPECT_FALSE(setMousePointer(-1));
    EXPECT_EQ(mousePointer(), vbHourglass);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
}

TEST(Events, DoEventsRunsWhatIsPending) {
    bool ran = false;
    QTimer::singleShot(0, [&] { ran = true; });
    doEvents();
    EXPECT_TRUE(ran);
}

TEST(Events, WaitUntilConditionOrDeadline) {
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(5);
    EXPECT_TRUE(waitUntil([&] { return ticks >= 3; }, 10000));
    EXPECT_GE(ticks, 3);
    timer.stop();

    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(waitUntil([] { return false; }, 50));
    EXPECT_GE(clock.elapsed(), 50);

    // A condition that already holds returns without waiting for the deadline.
    EXPECT_TRUE(waitUntil([] { return true; }, 0));
}

TEST(Events, WaitUntilWithReenteringHandlers) {
    // Two timers share one guarded handler that waits itself, letting events run; the other timer's
    // ticks then arrive inside it and are skipped. (Qt does not re-fire a timer inside its own
    // handler, but any other timer, signal or posted call does re-enter.) The outer wait ends on its
    // own condition while handlers run nested inside it.
    bool busy = false;
    int depth = 0, maxDepth = 0, handled = 0, skipped = 0, innerWaits = 0;
    auto tick = [&] {
        ReentrancyGuard guard(busy);
        if (!guard) {
            ++skipped;
            return;
        }
        ++depth;
        maxDepth = std::max(maxDepth, depth);
        const int before = skipped;
        if (waitUntil([&] { return skipped >= before + 2; }, 10000))
            ++innerWaits;
        doEvents();
        --depth;
        ++handled;
    };
    QTimer first, second;
    QObject::connect(&first, &QTimer::timeout, tick);
    QObject::connect(&second, &QTimer::timeout, tick);
    first.start(2);
    second.start(3);
    EXPECT_TRUE(waitUntil([&] { return handled >= 3; }, 10000));
    first.stop();
    second.stop();
    EXPECT_EQ(maxDepth, 1);
    EXPECT_GE(skipped, 6);
    EXPECT_EQ(innerWaits, handled);
    EXPECT_FALSE(busy);
}

TEST(Events, ReentrancyGuard) {
    bool busy = false;
    {
        ReentrancyGuard outer(busy);
        EXPECT_TRUE(outer.entered());
        EXPECT_TRUE(busy);
        {
            ReentrancyGuard inner(busy);
            EXPECT_FALSE(inner);
        }
        EXPECT_TRUE(busy); // the skipped inner guard must not free the outer one
    }
    EXPECT_FALSE(busy);
    ReentrancyGuard again(busy);
    EXPECT_TRUE(again);
}

// A dialog in the shape of the input window: a text field, OK and Cancel.
class NameDialog : public ResultDialog {
public:
    NameDialog() {
        auto* layout = new QVBoxLayout(this);
        txtName = new QLineEdit(this);
        cmdOK = new QPushButton(QStringLiteral("OK"), this);
        cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
        layout->addWidget(txtName);
        layout->addWidget(cmdOK);
        layout->addWidget(cmdCancel);
        setOkButton(cmdOK);
        setCancelButton(cmdCancel);
    }
    QLineEdit* txtName = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
};

TEST(ResultDialog, HidesAndIsReadByItsCaller) {
    enum How { OkButton, CancelButton, CloseBox, EscapeKey, EnterKey };
    const struct {
        How how;
        ResultDialog::Outcome outcome;
    } cases[] = {
        {OkButton, ResultDialog::Outcome::Ok},     {CancelButton, ResultDialog::Outcome::Cancel},
        {CloseBox, ResultDialog::Outcome::Cancel}, {EscapeKey, ResultDialog::Outcome::Cancel},
        {EnterKey, ResultDialog::Outcome::Ok},
    };
    for (const auto& c : cases) {
        auto* dialog = new NameDialog;
        QPointer<NameDialog> alive = dialog;
        QTimer::singleShot(0, dialog, [dialog, how = c.how] {
            dialog->txtName->setText(QStringLiteral("typed"));
            switch (how) {
            case OkButton:
                dialog->cmdOK->click();
                break;
            case CancelButton:
                dialog->cmdCancel->click();
                break;
            case CloseBox:
                dialog->close();
                break;
            case EscapeKey:
            case EnterKey: {
                QKeyEvent press(QEvent::KeyPress, how == EscapeKey ? Qt::Key_Escape : Qt::Key_Return, Qt::NoModifier);
                QApplication::sendEvent(dialog->txtName, &press);
                break;
            }
            }
        });
        EXPECT_EQ(dialog->showModal(), c.outcome) << "case " << c.how;
        doEvents();
        ASSERT_FALSE(alive.isNull()) << "case " << c.how;
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(dialog->okPressed(), c.outcome == ResultDialog::Outcome::Ok);
        EXPECT_EQ(dialog->txtName->text(), "typed");
        delete dialog;
    }
}

TEST(ResultDialog, HandlerMayRefuseToHide) {
    NameDialog dialog;
    // A window that checks its fields first connects its own OK handler.
    QObject::disconnect(dialog.cmdOK, nullptr, &dialog, nullptr);
    int refusals = 0;
    QObject::connect(dialog.cmdOK, &QPushButton::clicked, &dialog, [&] {
        if (dialog.txtName->text().isEmpty()) {
            ++refusals;
            return;
        }
        dialog.hideWithOk();
    });
    QTimer::singleShot(0, &dialog, [&] {
        dialog.cmdOK->click(); // refused: nothing typed yet
        EXPECT_TRUE(dialog.isVisible());
        dialog.txtName->setText(QStringLiteral("name"));
        dialog.cmdOK->click();
    });
    EXPECT_EQ(dialog.showModal(), ResultDialog::Outcome::Ok);
    EXPECT_EQ(refusals, 1);
}

} // namespace
