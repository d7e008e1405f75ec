#include "kit/player/QzPlacement.h"

#include <QStringList>
#include <cmath>

namespace kit {

QzAnchors AnchorsFromAlignment(const QString& alignment) {
    QzAnchors anchors;
    anchors.Left = alignment.contains(QLatin1String("left"));
    anchors.Top = alignment.contains(QLatin1String("top"));
    anchors.Right = alignment.contains(QLatin1String("right"));
    anchors.Bottom = alignment.contains(QLatin1String("bottom"));
    return anchors;
}

int RoundHalfEven(double value) {
    return static_cast<int>(std::nearbyint(value)); // the default rounding mode rounds halves to even
}

QzSpan PlaceSpan(int pos, int extent, bool nearAnchor, bool farAnchor, int window, int skin, int design) {
    if (nearAnchor)
        return {pos, farAnchor ? extent + window - skin : extent};
    if (farAnchor)
        return {pos + window - skin, extent};
    // A design without a size has nothing to scale by: the control stays where it was designed.
    if (design == 0)
        return {pos, extent};
    return {RoundHalfEven(double(pos) / design * window), extent};
}

namespace {

// One axis of FollowAnchors.
void followAxis(int& pos, int& extent, bool nearAnchor, bool farAnchor, int oldParent, int newParent) {
    const int delta = newParent - oldParent;
    if (nearAnchor && farAnchor) {
        extent = std::max(0, extent + delta);
    } else if (farAnchor) {
        pos += delta;
    } else if (!nearAnchor && oldParent > 0) {
        const double centre = pos + extent / 2.0;
        pos = RoundHalfEven(centre * newParent / oldParent - extent / 2.0);
    }
}

} // namespace

QRect FollowAnchors(const QRect& control, const QzAnchors& anchors, const QSize& oldParent, const QSize& newParent) {
    int x = control.x(), y = control.y(), w = control.width(), h = control.height();
    followAxis(x, w, anchors.Left, anchors.Right, oldParent.width(), newParent.width());
    followAxis(y, h, anchors.Top, anchors.Bottom, oldParent.height(), newParent.height());
    return QRect(x, y, w, h);
}

QzStateRequest ParseStateRequest(const QString& text) {
    QzStateRequest request;
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    if (comma < 0) {
        request.Name = text;
        return request;
    }
    request.Name = text.left(comma);
    request.HasSize = true;
    const QString rest = text.mid(comma + 1);
    const qsizetype second = rest.indexOf(QLatin1Char(','));
    // Without a second comma there is a width and no height: nothing to resize to.
    if (second < 0)
        return request;
    // Decimal integers as the design text writes them: no blanks, an optional sign.
    auto convert = [](const QString& part, int& out) {
        bool ok = false;
        out = part.toInt(&ok, 10);
        return ok && !part.isEmpty() && !part.front().isSpace() && !part.back().isSpace();
    };
    const bool widthOk = convert(rest.left(second), request.Width);
    const bool heightOk = convert(rest.mid(second + 1, 1000), request.Height);
    request.SizeValid = widthOk && heightOk;
    return request;
}

} // namespace kit
