#include "platform/ui/Forms.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QCursor>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QtGlobal>
#include <algorithm>
#include <cmath>

namespace platform::ui {

namespace {

// Rounds a whole number of tenths to the nearest whole number, halves to even.
qint64 roundTenthsHalfEven(qint64 tenths) {
    qint64 whole = tenths / 10;
    qint64 rest = tenths % 10; // same sign as tenths
    if (rest < 0) {
        rest += 10;
        whole -= 1;
    }
    if (rest > 5 || (rest == 5 && (whole % 2 != 0)))
        whole += 1;
    return whole;
}

int g_mousePointer = vbDefault;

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

int twipsToPixels(double twips) {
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
    window->move(area.topLeft() + QPoint(twipsToPixels(twips.x()), twipsToPixels(twips.y())));
}

bool setMousePointer(int pointer) {
    if (pointer == vbDefault) {
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
        g_mousePointer = vbDefault;
        return true;
    }
    Qt::CursorShape shape = Qt::ArrowCursor;
    if (!cursorShape(pointer, &shape)) {
        qWarning("mouse pointer %d is not supported; the pointer stays as it is", pointer);
        return false;
    }
    // At most one override of ours is ever in place, so that one restore undoes it.
    if (QGuiApplication::overrideCursor())
        QGuiApplication::changeOverrideCursor(QCursor(shape));
    else
        QGuiApplication::setOverrideCursor(QCursor(shape));
    g_mousePointer = pointer;
    return true;
}

int mousePointer() {
    return g_mousePointer;
}

void doEvents() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

bool waitUntil(const std::function<bool()>& condition, int timeoutMs) {
    const QDeadlineTimer deadline(std::max(timeoutMs, 0));
    for (;;) {
        if (condition())
            return true;
        if (deadline.hasExpired())
            return false;
        // Sleep in the event dispatcher until an event arrives, waking at least every 10 ms so
        // that the condition and the deadline are looked at again.
        QTimer wake;
        wake.setSingleShot(true);
        wake.start(int(std::clamp<qint64>(deadline.remainingTime(), 1, 10)));
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}

ResultDialog::ResultDialog(QWidget* parent, Qt::WindowFlags flags) : QDialog(parent, flags) {
    // The caller reads the dialog after it hides, so closing must never delete it.
    setAttribute(Qt::WA_DeleteOnClose, false);
}

ResultDialog::Outcome ResultDialog::showModal() {
    m_outcome = Outcome::None;
    exec();
    return m_outcome;
}

void ResultDialog::setOkButton(QAbstractButton* button) {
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
    m_outcome = result == QDialog::Accepted ? Outcome::Ok : Outcome::Cancel;
    QDialog::done(result);
}

} // namespace platform::ui
