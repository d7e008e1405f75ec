/*
 * Converts between twips and pixels, centres windows, shows pointer values as the application's
 * cursor and records how a modal dialog ended. centerForm() turns pixel sizes into twips, has
 * centerFormPosition() do the arithmetic in whole numbers, and turns the answer back into pixels
 * for the move. In a ResultDialog the wired buttons end in accept() or reject(), both of which
 * reach done(); the outcome stored there is what showModal() returns.
 */
#include "platform/ui/Forms.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QWidget>
#include <QtGlobal>
#include <cmath>

namespace platform::ui {

namespace {

// Rounds a whole number of tenths to the nearest whole number, halves to even.
qint64 roundTenthsHalfEven(qint64 tenths) {
    qint64 whole = tenths / 10;
    qint64 rest = tenths % 10; // same sign as tenths
    // Division truncates towards zero, so a negative rest is shifted into 0 to 9: -25 gives -2 and
    // -5, then -3 and 5.
    if (rest < 0) {
        rest += 10;
        whole -= 1;
    }
    // A half moves only an odd whole upwards: 25 stays 2, 35 becomes 4, and -25 (now -3 and 5)
    // becomes -2.
    if (rest > 5 || (rest == 5 && (whole % 2 != 0)))
        whole += 1;
    return whole;
}

// Gives false and leaves `shape` untouched for a value with no case here.
bool cursorShape(int pointer, Qt::CursorShape* shape) {
    switch (pointer) {
    case vbArrow:
        *shape = Qt::ArrowCursor;
        return true;
    case vbCrosshair:
        *shape = Qt::CrossCursor;
        return true;
    case vbIbeam:
        *shape = Qt::IBeamCursor;
        return true;
    case vbSizePointer:
    case vbSizeAll:
        *shape = Qt::SizeAllCursor;
        return true;
    case vbSizeNESW:
        *shape = Qt::SizeBDiagCursor;
        return true;
    case vbSizeNS:
        *shape = Qt::SizeVerCursor;
        return true;
    case vbSizeNWSE:
        *shape = Qt::SizeFDiagCursor;
        return true;
    case vbSizeWE:
        *shape = Qt::SizeHorCursor;
        return true;
    case vbUpArrow:
        *shape = Qt::UpArrowCursor;
        return true;
    case vbHourglass:
        *shape = Qt::WaitCursor;
        return true;
    case vbNoDrop:
        *shape = Qt::ForbiddenCursor;
        return true;
    case vbArrowHourglass:
        *shape = Qt::BusyCursor;
        return true;
    case vbArrowQuestion:
        *shape = Qt::WhatsThisCursor;
        return true;
    }
    return false;
}

} // namespace

// At most one override cursor of ours is ever in place, so that one restore undoes it; vbDefault
// clears every override, whoever set it.
void showMousePointer(int pointer) {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    if (pointer == vbDefault) {
        // Overrides form a stack and each restore pops one, hence the loop.
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
        return;
    }
    Qt::CursorShape shape = Qt::ArrowCursor;
    if (!cursorShape(pointer, &shape))
        return;
    // Changing the top entry instead of pushing another keeps the stack from growing with repeated
    // calls.
    if (QGuiApplication::overrideCursor())
        QGuiApplication::changeOverrideCursor(QCursor(shape));
    else
        QGuiApplication::setOverrideCursor(QCursor(shape));
}

int twipsToPixels(double twips) {
    // nearbyint follows the current rounding mode, by default halves to even: 37.5 twips are 2.5
    // pixels and give 2.
    return int(std::nearbyint(twips / kTwipsPerPixel));
}

QSize twipsToPixels(const QSize& twips) {
    return {twipsToPixels(twips.width()), twipsToPixels(twips.height())};
}

QSize pixelsToTwips(const QSize& pixels) {
    return {pixelsToTwips(pixels.width()), pixelsToTwips(pixels.height())};
}

QPoint centerFormPosition(const QSize& screenTwips, const QSize& clientTwips) {
    // In tenths of a twip, so that 0.9 x the height is exact and its halves round as written.
    const qint64 topTenths = 9 * qint64(screenTwips.height()) - 10 * qint64(clientTwips.height());
    // A screen 16200 high and a client 6000 high give 85800 tenths, so 8580 and a top of 4290
    // twips. A window taller than 90 % of the screen gets a negative top.
    const qint64 top = roundTenthsHalfEven(topTenths) / 2;
    const qint64 left = (qint64(screenTwips.width()) - clientTwips.width()) / 2;
    return {int(left), int(top)};
}

void centerForm(QWidget* window) {
    if (!window)
        return;
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    const QPoint twips = centerFormPosition(pixelsToTwips(area.size()), pixelsToTwips(window->size()));
    // The screen's own corner is added because a second screen need not start at (0, 0).
    window->move(area.topLeft() + QPoint(twipsToPixels(twips.x()), twipsToPixels(twips.y())));
}

ResultDialog::ResultDialog(QWidget* parent, Qt::WindowFlags flags) : QDialog(parent, flags) {
    // The caller reads the dialog after it hides, so closing must never delete it.
    setAttribute(Qt::WA_DeleteOnClose, false);
}

ResultDialog::Outcome ResultDialog::showModal() {
    // Clears the outcome of an earlier showing; exec() then blocks until done() has set a new one.
    m_outcome = Outcome::None;
    exec();
    return m_outcome;
}

void ResultDialog::setOkButton(QAbstractButton* button) {
    // Only push buttons can be a dialog's default; other button kinds are just connected.
    if (auto* push = qobject_cast<QPushButton*>(button)) {
        push->setDefault(true);
        push->setAutoDefault(true);
    }
    connect(button, &QAbstractButton::clicked, this, &ResultDialog::hideWithOk);
}

void ResultDialog::setCancelButton(QAbstractButton* button) {
    connect(button, &QAbstractButton::clicked, this, &ResultDialog::hideWithCancel);
}

void ResultDialog::done(int result) {
    // Stored before the base class hides the dialog and emits its signals, so handlers of those
    // already see the outcome.
    m_outcome = result == QDialog::Accepted ? Outcome::Ok : Outcome::Cancel;
    QDialog::done(result);
}

} // namespace platform::ui
