#pragma once

#include <QRect>
#include <QSize>
#include <QString>

// Where the player puts its controls: the anchors an "Alignment" text gives, the placement of a
// control when a state is applied, how anchors carry a control through later size changes of its
// parent, and the state request of "Set State" and "Change State".
namespace kit {

struct QzAnchors {
    bool Left = false;
    bool Top = false;
    bool Right = false;
    bool Bottom = false;
    friend bool operator==(const QzAnchors&, const QzAnchors&) = default;
};

// Anchored on each side whose word ("left", "top", "right", "bottom", with case) the text contains.
QzAnchors AnchorsFromAlignment(const QString& alignment);

// The sizes placement works with: the window's current size, the skin picture's and the design's.
struct QzSizes {
    int W = 0, H = 0;   // the player window now
    int SW = 0, SH = 0; // the skin picture
    int DW = 0, DH = 0; // the design ("Width", "Height" of the main window object)
};

// One axis of a control whose parent is the player window, as position and extent. Anchored at the
// near side: the position stays and the extent grows with the window when also anchored at the far
// side. Anchored at the far side alone: the position moves with the window's far edge. Anchored on
// neither side: the position is scaled by window / design extent (halves to even; a design extent of 0
// leaves the position as designed).
struct QzSpan {
    int Pos = 0;
    int Extent = 0;
    friend bool operator==(const QzSpan&, const QzSpan&) = default;
};
QzSpan PlaceSpan(int pos, int extent, bool nearAnchor, bool farAnchor, int window, int skin, int design);

// Halves to the even neighbour.
int RoundHalfEven(double value);

// The new geometry of a control when its parent goes from `oldParent` to `newParent`: an anchored side
// keeps its distance to the same side of the parent; anchored on both sides of an axis the control
// stretches; on neither side the centre keeps its relative position.
QRect FollowAnchors(const QRect& control, const QzAnchors& anchors, const QSize& oldParent, const QSize& newParent);

// "Name" or "Name,width,height": the state's name (before the first comma) and, when there is a size
// part, width and height. `SizeValid` is false when either number does not convert; the size is to be
// applied only when valid and both are above 0.
struct QzStateRequest {
    QString Name;
    bool HasSize = false;
    bool SizeValid = false;
    int Width = 0;
    int Height = 0;
    bool ShouldResize() const { return HasSize && SizeValid && Width > 0 && Height > 0; }
};
QzStateRequest ParseStateRequest(const QString& text);

} // namespace kit
