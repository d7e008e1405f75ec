/*
 * Checks the form helpers against fixed expected values: twip and pixel conversion, form centring,
 * the application's mouse pointer and a modal result dialog. The conversion and centring tables
 * need no window, while the other tests drive real Qt widgets and the override cursor that the
 * whole application shares. The dialog tests queue their user input before calling showModal, so
 * that it runs inside the modal loop, and then read the outcome and the fields from the hidden
 * dialog.
 */
#include "platform/ui/Forms.h"

#include "platform/EventLoop.h"

#include <QApplication>
#include <QCursor>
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

using namespace platform;
using namespace platform::ui;

namespace {

// Twips are divided by 15 and rounded to the nearest pixel, with exact halves going to the even
// one: 22.5 / 15 = 1.5 gives 2, and 37.5 / 15 = 2.5 also gives 2. Plain rounding up of halves
// would fail the last of these.
TEST(Twips, ConvertAtFifteenPerPixel) {
    const struct {
        double twips;
        int pixels;
    } cases[] = {
        {6630, 442}, {5895, 393}, {0, 0}, {7, 0}, {8, 1}, {22.5, 2}, {37.5, 2}, {-8, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(twipsToPixels(c.twips), c.pixels) << c.twips;
    // Whole pixels must survive the trip to twips and back, though the reverse does not hold: 7
    // twips become 0 pixels.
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

// Left is half the width difference; top is half of what 0.9 of the screen height leaves over the
// client height. The first row gives (12000 - 4000) / 2 = 4000 and (8100 - 3000) / 2 = 2550.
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
    // The 300 x 200 pixel window is 4500 x 3000 twips. The position is computed in twips relative
    // to the screen, so the screen's own top left is added after converting back to pixels.
    const QPoint twips = centerFormPosition(pixelsToTwips(screen.size()), QSize(4500, 3000));
    EXPECT_EQ(window.pos(), screen.topLeft() + QPoint(twipsToPixels(twips.x()), twipsToPixels(twips.y())));
    if (screen.size() == QSize(800, 600)) { // the offscreen platform's screen
        // In twips the screen is 12000 x 9000, so left is (12000 - 4500) / 2 = 3750, or 250
        // pixels, and top is (8100 - 3000) / 2 = 2550, or 170 pixels.
        EXPECT_EQ(window.pos(), QPoint(250, 170));
    }
}

class MousePointer : public ::testing::Test {
protected:
    // Override cursors outlive a test, so the stack is emptied here directly, even after a failed
    // assertion, and then the stored pointer value is reset for the next test.
    void TearDown() override {
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
        setMousePointer(vbDefault);
    }
};

TEST_F(MousePointer, DefaultClearsEveryHourglass) {
    // Repeated hourglasses must not need matching resets: the single vbDefault below has to undo
    // all three.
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

// A dialog in the shape of the input window: a text field, OK and Cancel.
class NameDialog : public ResultDialog {
public:
    // The widgets have the dialog as parent, so they are destroyed with it.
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
        // Becomes null if the dialog is destroyed, which lets the test detect that without
        // touching a dangling pointer.
        QPointer<NameDialog> alive = dialog;
        // A zero timer fires only once an event loop runs, here the one inside showModal, which
        // blocks until the dialog is dismissed.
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
                // The key goes to the text field, as if it had focus; the line edit leaves Escape
                // and Return unaccepted, so they travel on to the dialog.
                QApplication::sendEvent(dialog->txtName, &press);
                break;
            }
            }
        });
        EXPECT_EQ(dialog->showModal(), c.outcome) << "case " << c.how;
        // Pending events get a chance to run first, so that the checks below see the dialog as a
        // caller would some time after it closed.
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
        // Only this call ends the modal loop with Ok; returning early keeps the dialog open for
        // another try.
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
