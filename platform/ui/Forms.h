#pragma once

#include "platform/MousePointer.h"

#include <QDialog>
#include <QPoint>
#include <QSize>

class QAbstractButton;
class QWidget;

// Helpers every window of the suite shares: twips, placing a window and dialogs that hand a
// result back to their caller. The mouse pointer (platform/MousePointer.h) is shown from here; letting
// events run is in platform/EventLoop.h.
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
// Shows a value of platform/MousePointer.h as the application's cursor (installWindowDisplays() in
// Dialogs.h makes setMousePointer() call it).
void showMousePointer(int pointer);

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
