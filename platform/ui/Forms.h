#pragma once

#include <QDialog>
#include <QPoint>
#include <QSize>
#include <functional>

class QAbstractButton;
class QWidget;

// Helpers every window of the suite shares: twips, placing a window, the mouse pointer, letting
// events run, re-entrancy of timer handlers, and dialogs that hand a result back to their caller.
namespace platform::ui {

// ---- Twips ---------------------------------------------------------------------------------------
// The original programs measure windows in twips, 15 to a pixel. Twips become pixels rounded to the
// nearest pixel, halves to even; pixels become twips exactly, so a pixel value survives both ways.
inline constexpr int kTwipsPerPixel = 15;

int twipsToPixels(double twips);
inline int pixelsToTwips(int pixels) {
    return pixels * kTwipsPerPixel;
}
QSize twipsToPixels(const QSize& twips);
QSize pixelsToTwips(const QSize& pixels);

// ---- Placing a window ----------------------------------------------------------------------------
// Where a window of `clientTwips` client-area size goes on a screen of `screenTwips`, as (Left, Top)
// in twips: Top = round(0.9 x screen height - client height) \ 2 and Left = round(screen width -
// client width) \ 2, rounding halves to even and "\" dropping the remainder. The vertical centre is
// that of the upper 90 % of the screen.
QPoint centerFormPosition(const QSize& screenTwips, const QSize& clientTwips);

// Moves `window` to centerFormPosition() on its screen (the primary screen when it has none yet).
void centerForm(QWidget* window);

// ---- Mouse pointer -------------------------------------------------------------------------------
// One global value, as the original's screen pointer: not a stack. Setting vbDefault restores the
// normal cursor however many other values were set before.
enum MousePointer : int {
    vbDefault = 0,
    vbArrow = 1,
    vbCrosshair = 2,
    vbIbeam = 3,
    vbSizePointer = 5,
    vbSizeNESW = 6,
    vbSizeNS = 7,
    vbSizeNWSE = 8,
    vbSizeWE = 9,
    vbUpArrow = 10,
    vbHourglass = 11,
    vbNoDrop = 12,
    vbArrowHourglass = 13,
    vbArrowQuestion = 14,
    vbSizeAll = 15,
};

// False (and nothing changes) for a value that names no pointer.
bool setMousePointer(int pointer);
int mousePointer();

// ---- Letting events run --------------------------------------------------------------------------
// Runs the events that are pending now, then returns.
void doEvents();

// Runs events until `condition` holds (true) or `timeoutMs` has passed (false). The condition is
// checked first and after every batch of events. Handlers may call doEvents() or waitUntil()
// themselves while this runs; the outer wait still ends by its condition or deadline once they return.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs);

// ---- Re-entrancy ---------------------------------------------------------------------------------
// A timer handler that lets events run can be entered again before it returns: Qt does not re-fire
// the same timer inside its own handler, but another timer, a signal or a posted call that runs the
// same routine does. Guarding the routine with a busy flag skips such a nested call:
//     ReentrancyGuard guard(m_tickBusy);
//     if (!guard)
//         return;
class ReentrancyGuard {
public:
    explicit ReentrancyGuard(bool& busy) : m_busy(busy), m_entered(!busy) { m_busy = true; }
    ~ReentrancyGuard() {
        if (m_entered)
            m_busy = false;
    }
    ReentrancyGuard(const ReentrancyGuard&) = delete;
    ReentrancyGuard& operator=(const ReentrancyGuard&) = delete;

    bool entered() const { return m_entered; }
    explicit operator bool() const { return m_entered; }

private:
    bool& m_busy;
    bool m_entered;
};

// ---- Dialogs that hand back a result -------------------------------------------------------------
// A modal dialog that OK, Cancel and the close box (and Esc) only hide: the caller reads its fields
// after showModal() returns and then deletes it. The close box and Esc count as Cancel.
class ResultDialog : public QDialog {
public:
    enum class Outcome { None, Ok, Cancel };

    explicit ResultDialog(QWidget* parent = nullptr, Qt::WindowFlags flags = {});

    // Shows the dialog modally until it is hidden; gives how.
    Outcome showModal();
    Outcome outcome() const { return m_outcome; }
    bool okPressed() const { return m_outcome == Outcome::Ok; }

    // For OK and Cancel handlers that check or store something first.
    void hideWithOk() { accept(); }
    void hideWithCancel() { reject(); }

    // Wires a button to hideWithOk (it becomes the default button) or to hideWithCancel.
    void setOkButton(QAbstractButton* button);
    void setCancelButton(QAbstractButton* button);

protected:
    void done(int result) override;

private:
    Outcome m_outcome = Outcome::None;
};

} // namespace platform::ui
