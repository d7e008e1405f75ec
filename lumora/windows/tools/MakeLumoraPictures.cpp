// Draws the mail client's pictures that ship in data/lumora/bitmaps/: the people pictures (faces, flags
// and the other pages of the icon picker), the folder tabs, the email pane's buttons and strip icons, the
// icon marks, the transfer indicators, the scroll-bar arrows, the time-zone maps, the brain, the small
// dialog pictures, the palette, the window and tray icons and the two cursors. Run it after changing a
// drawing and commit what it writes:
//   cmake --build build --target lumora_make_pictures
//   QT_QPA_PLATFORM=offscreen build/lumora/windows/lumora_make_pictures data/lumora/bitmaps
//
// Every sheet keeps the cell geometry the painters rely on. Where a piece is drawn through a mask, the
// sheet holds both: the image rows carry alpha (fully opaque or fully transparent black, so that either
// alpha blending or AND-with-the-mask then OR-with-the-image gives the same picture) and the mask rows
// are black where the piece is and white elsewhere. The cursors carry their hot spot as the PNG texts
// "HotspotX" and "HotspotY".
#include <QColor>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>
#include <QRadialGradient>
#include <QRectF>
#include <QString>
#include <QTransform>
#include <QVector>
#include <cmath>
#include <cstdio>
#include <functional>
#include <random>

namespace {

// Cleared by save when a file cannot be written and never set again. The remaining pictures are
// still attempted, and main turns the flag into its exit code at the end.
bool g_ok = true;
// Set once by main before the first save, without needing a trailing slash because save adds the
// separator.
QString g_folder;

// Writes one picture as a PNG into g_folder. A negative hotX means no hot spot, and hotY is looked
// at only when hotX is given. The texts go into a copy, so the caller's picture stays as it was;
// the hand, for instance, is saved with the texts "10" and "1".
void save(const QImage& image, const char* name, int hotX = -1, int hotY = -1) {
    QImage out = image;
    if (hotX >= 0) {
        out.setText(QStringLiteral("HotspotX"), QString::number(hotX));
        out.setText(QStringLiteral("HotspotY"), QString::number(hotY));
    }
    const QString path = g_folder + '/' + QLatin1String(name);
    if (!out.save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        g_ok = false;
    }
}

// The fill is needed because a new QImage holds uninitialised memory. The format keeps colour and
// alpha unmultiplied, which lets the pixel loops further on read a pixel's own colour whatever its
// alpha.
QImage transparentImage(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

// For sheets and cells without transparency. The 32-bit RGB format has no usable alpha, so
// something drawn half transparent onto it is mixed with the fill at once.
QImage opaqueImage(int w, int h, const QColor& fill) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(fill);
    return image;
}

// A piece drawn with antialiasing becomes all-or-nothing: a pixel at least half covered is opaque in its
// own colour, every other one transparent black. That is what a one-bit mask can express.
QImage hardEdges(const QImage& piece) {
    QImage out = piece.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        // Each row is edited as an array of 32-bit pixels. That is right only for a four-byte
        // format, which the conversion above guarantees.
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QRgb c = line[x];
            // The colour is stored unmultiplied, so a red pixel with alpha 128 becomes full red
            // and not a darkened one. Alpha 127 falls to transparent. Zeroing the colour as well
            // matters, because a painter that ORs the image over the mask would otherwise add
            // stray bits outside the piece.
            line[x] = qAlpha(c) >= 128 ? qRgba(qRed(c), qGreen(c), qBlue(c), 255) : qRgba(0, 0, 0, 0);
        }
    }
    return out;
}

// Expects a picture that has been through hardEdges or was drawn with full or no alpha, because
// any alpha above zero counts as covered. The mask itself is opaque everywhere: black on the
// piece, white around it.
QImage maskOf(const QImage& hard) {
    QImage mask(hard.size(), QImage::Format_ARGB32);
    for (int y = 0; y < hard.height(); ++y)
        for (int x = 0; x < hard.width(); ++x)
            mask.setPixel(x, y, qAlpha(hard.pixel(x, y)) ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    return mask;
}

// Copies `piece` into the sheet unblended (its transparent pixels stay transparent).
void blit(QImage& sheet, int x, int y, const QImage& piece) {
    // With the source mode the sheet's pixels are replaced, alpha included. The usual mode would
    // blend, and a transparent part of the piece would let through whatever the sheet held before.
    QPainter p(&sheet);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(x, y, piece);
}

// A masked piece: the image at (x, imageY), its mask at (x, maskY).
void blitMasked(QImage& sheet, int x, int imageY, int maskY, const QImage& piece) {
    // Image and mask come from the same hardened picture, so they agree pixel for pixel. Masking
    // the antialiased original instead would count faint edge pixels as covered while the image
    // had lost them.
    const QImage hard = hardEdges(piece);
    blit(sheet, x, imageY, hard);
    blit(sheet, x, maskY, maskOf(hard));
}

// Draws into a fresh transparent w x h picture.
QImage drawn(int w, int h, const std::function<void(QPainter&)>& paint) {
    QImage image = transparentImage(w, h);
    QPainter p(&image);
    // Antialiasing is the default for all these pictures; a callback that needs whole pixels
    // switches it off itself, as the text cursor does.
    p.setRenderHint(QPainter::Antialiasing);
    paint(p);
    return image;
}

// The size is in pixels, not points, so the screen's resolution does not alter the sheet. If this
// family is not installed Qt substitutes another one, and the glyph drawn with it changes shape.
QFont font(int pixels, bool bold) {
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

// Returns 2 * points corners that alternate between the outer and the inner radius, beginning with
// an outer tip. Angles are in degrees and y grows downwards, so the default turn of -90 puts the
// first tip straight up. With centre (16, 17) and outer radius 13 that tip is at (16, 4), and five
// points place a corner every 36 degrees.
QPolygonF star(QPointF centre, double outer, double inner, int points = 5, double turn = -90) {
    QPolygonF polygon;
    for (int i = 0; i < 2 * points; ++i) {
        const double angle = (turn + i * 180.0 / points) * M_PI / 180.0;
        const double r = i % 2 ? inner : outer;
        polygon << QPointF(centre.x() + r * std::cos(angle), centre.y() + r * std::sin(angle));
    }
    return polygon;
}

// ---------------------------------------------------------------------------------------------------------
// People pictures: 12 columns x 36 rows of 32 x 32 at a pitch of 33, normal from x 1, marked from x 397.

constexpr int kCell = 32;
// One pixel more than the cell, which leaves a gutter between neighbours. The marked half then
// starts at 1 + 12 * 33 = 397.
constexpr int kPitch = 33;

// The traits of one face, chosen by personFor and read by drawPerson. Two colours do double duty:
// the beard uses the hair colour, and the hats are derived from the shirt or the background. A
// number outside the listed ranges mostly draws nothing for that trait.
struct Person {
    QColor background, skin, hair, shirt;
    int hairStyle = 0; // 0 bald, 1 short, 2 long, 3 bun, 4 curly, 5 spiky, 6 parted, 7 ponytail
    int glasses = 0;   // 0 none, 1 round, 2 square, 3 sunglasses
    int beard = 0;     // 0 none, 1 moustache, 2 full
    int hat = 0;       // 0 none, 1 cap, 2 beanie
    int collar = 0;    // 0 round, 1 tie, 2 v-neck
    bool smile = true;
};

// Paints one face into a 32 x 32 cell at the painter's origin, strictly from back to front:
// background, hair behind the shoulders, body, head, top hair, face, beard, glasses, hat. Each
// layer hides part of the one before, so moving a step changes what covers what.
void drawPerson(QPainter& p, const Person& d) {
    QLinearGradient back(0, 0, 0, 32);
    back.setColorAt(0, d.background.lighter(115));
    back.setColorAt(1, d.background);
    p.fillRect(QRectF(0, 0, 32, 32), back);
    const QPen outline(QColor(60, 50, 50, 150), 0.8);
    if (d.hairStyle == 2 || d.hairStyle == 7) { // hair that falls behind the shoulders
        p.setPen(Qt::NoPen);
        p.setBrush(d.hair);
        if (d.hairStyle == 2)
            p.drawRoundedRect(QRectF(7.5, 5, 17, 20), 6, 6);
        else
            p.drawEllipse(QRectF(21, 10, 6, 10));
    }
    // Shoulders and neck.
    p.setPen(outline);
    p.setBrush(d.shirt);
    // The ellipse reaches down to y 43, and only its top from 23 to 32 falls inside the cell,
    // which is what makes it look like shoulders.
    p.drawEllipse(QRectF(3, 23, 26, 20));
    p.setPen(Qt::NoPen);
    p.setBrush(d.skin.darker(112));
    p.drawRect(QRectF(13.5, 18, 5, 6));
    // Drawn after the neck because both collars lie over it. The round collar, 0, has no shape of
    // its own and is simply the edge of the shoulders.
    if (d.collar == 1) {
        p.setBrush(d.shirt.lighter(170));
        p.drawPolygon(QPolygonF({QPointF(12.5, 23.5), QPointF(16, 27), QPointF(19.5, 23.5), QPointF(16, 24)}));
        p.setBrush(QColor(170, 30, 40));
        p.drawPolygon(QPolygonF({QPointF(15, 25), QPointF(17, 25), QPointF(18, 31), QPointF(16, 32), QPointF(14, 31)}));
    } else if (d.collar == 2) {
        p.setBrush(d.skin.darker(112));
        p.drawPolygon(QPolygonF({QPointF(13, 23.5), QPointF(19, 23.5), QPointF(16, 28)}));
    }
    // Head.
    p.setPen(outline);
    p.setBrush(d.skin);
    p.drawEllipse(QRectF(9.5, 5.5, 13, 16));
    p.drawEllipse(QRectF(8.3, 12, 2.4, 4)); // ears
    p.drawEllipse(QRectF(21.3, 12, 2.4, 4));
    // Hair on top.
    p.setPen(Qt::NoPen);
    p.setBrush(d.hair);
    // QPainter takes angles in sixteenths of a degree, anticlockwise from three o'clock. A chord
    // from 0 over 180 * 16 is therefore the upper half of its ellipse, which most of these styles
    // use as the cap of hair.
    switch (d.hairStyle) {
    case 1:
        p.drawChord(QRectF(9, 4.5, 14, 11), 0, 180 * 16);
        break;
    case 2:
    case 7:
        p.drawChord(QRectF(8.5, 4, 15, 12), 0, 180 * 16);
        // Two strands at the sides of the face, joined to the cap above. The part behind the
        // shoulders was painted at the start of drawPerson.
        p.drawRect(QRectF(8.6, 9.5, 2.2, 8));
        p.drawRect(QRectF(21.2, 9.5, 2.2, 8));
        break;
    case 3:
        p.drawChord(QRectF(9, 4.5, 14, 11), 0, 180 * 16);
        p.drawEllipse(QRectF(12.5, 1, 7, 6));
        break;
    case 4:
        // Seven overlapping curls from x 9.8 to 22.4. Odd ones sit 0.8 lower, and the two at the
        // ends hang 3 lower so that the row follows the head: the first is at y 9.8, the second at
        // 7.6.
        for (int i = 0; i < 7; ++i)
            p.drawEllipse(QPointF(9.8 + i * 2.1, 6.8 + (i % 2) * 0.8 + (i == 0 || i == 6 ? 3 : 0)), 2.6, 2.6);
        break;
    case 5:
        p.drawChord(QRectF(9.5, 6, 13, 8), 0, 180 * 16);
        // Five spikes, each 2.8 wide at the base, cover x 10 to 24. The tips alternate between y
        // 2.5 and 3.5, which keeps the row from looking like a saw.
        for (int i = 0; i < 5; ++i)
            p.drawPolygon(QPolygonF(
                {QPointF(10 + i * 2.8, 8), QPointF(11.4 + i * 2.8, 2.5 + (i % 2)), QPointF(12.8 + i * 2.8, 8)}));
        break;
    case 6:
        p.drawChord(QRectF(9, 4.5, 14, 11), 0, 180 * 16);
        p.drawPolygon(QPolygonF({QPointF(14, 6), QPointF(22.5, 7.5), QPointF(22.8, 12), QPointF(17, 9)}));
        break;
    default:
        break;
    }
    // Face.
    p.setBrush(QColor(40, 30, 30));
    p.drawEllipse(QPointF(13.6, 13.4), 0.95, 1.1);
    p.drawEllipse(QPointF(18.4, 13.4), 0.95, 1.1);
    p.setPen(QPen(d.skin.darker(150), 0.9));
    p.setBrush(Qt::NoBrush);
    // The arc runs from 200 to 340 degrees, the lower part of its ellipse with 270 at the bottom,
    // and so curves as a smile. The same two angles make the smiling mouths in the other pictures.
    if (d.smile)
        p.drawArc(QRectF(13.5, 14.5, 5, 4), 200 * 16, 140 * 16);
    else
        p.drawLine(QPointF(14.3, 18), QPointF(17.7, 18));
    if (d.beard == 1) {
        p.setPen(QPen(d.hair, 1.4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(13.8, 16.4), QPointF(18.2, 16.4));
    } else if (d.beard == 2) {
        p.setPen(Qt::NoPen);
        p.setBrush(d.hair);
        // The full beard is an ellipse from y 10 to 21.5 with everything above y 16 cut off and a
        // hole left around the mouth. The mouth was drawn earlier, and without the hole the beard
        // would cover it.
        QPainterPath beard;
        beard.addEllipse(QRectF(10, 10, 12, 11.5));
        QPainterPath top;
        top.addRect(QRectF(8, 0, 16, 16));
        QPainterPath mouth;
        mouth.addEllipse(QRectF(14, 16.3, 4, 2.2));
        p.drawPath(beard.subtracted(top).subtracted(mouth));
    }
    // Style 1 is the only round one; 2 and 3 share the square frame and differ in the fill. Clear
    // lenses have an alpha of 60, so the eyes painted before remain visible, while the dark ones
    // hide them.
    if (d.glasses) {
        p.setPen(QPen(QColor(30, 30, 40), 0.9));
        p.setBrush(d.glasses == 3 ? QColor(20, 20, 30) : QColor(255, 255, 255, 60));
        if (d.glasses == 1) {
            p.drawEllipse(QPointF(13.5, 13.4), 2.4, 2.4);
            p.drawEllipse(QPointF(18.5, 13.4), 2.4, 2.4);
        } else {
            p.drawRect(QRectF(10.8, 11.6, 5, 3.6));
            p.drawRect(QRectF(16.2, 11.6, 5, 3.6));
        }
        p.drawLine(QPointF(15.8, 13), QPointF(16.2, 13));
    }
    // Hats come last and cover the top of whatever hair was chosen. The cap takes a darker shirt
    // colour and the beanie a darker background colour.
    if (d.hat == 1) {
        p.setPen(outline);
        p.setBrush(d.shirt.darker(130));
        p.drawChord(QRectF(9, 3.5, 14, 10), 0, 180 * 16);
        p.drawRoundedRect(QRectF(8, 7.7, 12, 1.8), 0.8, 0.8);
    } else if (d.hat == 2) {
        p.setPen(outline);
        p.setBrush(d.background.darker(160));
        p.drawChord(QRectF(9, 2.5, 14, 12), 0, 180 * 16);
        p.setBrush(d.background.darker(130));
        p.drawRect(QRectF(9.2, 7.2, 13.6, 2.4));
        p.drawEllipse(QPointF(16, 2.8), 1.6, 1.6);
    }
}

// The default picture: a plain grey figure, the person nothing is known about.
void drawDefaultPerson(QPainter& p) {
    // Uses fixed colours and no traits, so this figure does not change when the random faces do.
    // peopleCell puts it in the first cell of the first page.
    QLinearGradient back(0, 0, 0, 32);
    back.setColorAt(0, QColor(226, 232, 244));
    back.setColorAt(1, QColor(196, 206, 226));
    p.fillRect(QRectF(0, 0, 32, 32), back);
    p.setPen(QPen(QColor(110, 118, 140), 0.8));
    p.setBrush(QColor(150, 158, 180));
    p.drawEllipse(QRectF(4, 21, 24, 22));
    p.drawEllipse(QRectF(10, 5, 12, 14));
}

Person personFor(int index) {
    // The seed depends on the index alone, so a person keeps the same traits on a rerun, whichever
    // other cells are drawn. Index 1, for example, starts from 7919 + 17 = 7936.
    std::mt19937 random(unsigned(index) * 7919u + 17u);
    // All traits draw from one stream. Adding, dropping or moving a pick therefore changes the
    // traits chosen after it in the same person, and with them the look of most of the page.
    auto pick = [&](int n) { return int(random() % unsigned(n)); };
    static const QColor skins[] = {{255, 224, 196}, {241, 194, 160}, {224, 172, 125},
                                   {198, 134, 88},  {141, 85, 54},   {96, 60, 40}};
    static const QColor hairs[] = {{30, 24, 20},  {90, 56, 30},    {150, 100, 50},  {222, 188, 110},
                                   {180, 70, 30}, {160, 160, 165}, {235, 235, 235}, {60, 60, 150}};
    static const QColor shirts[] = {{60, 90, 170}, {170, 50, 50},   {50, 140, 80},  {230, 170, 40},  {120, 60, 150},
                                    {70, 70, 80},  {240, 240, 240}, {30, 150, 160}, {220, 110, 150}, {140, 100, 60}};
    Person d;
    // Steps of 47 around the colour circle keep neighbours apart: index 7 has hue 329, index 8
    // wraps to 16. As 47 and 360 share no factor, no hue comes twice among the 72 cells of the
    // page.
    d.background = QColor::fromHsv((index * 47) % 360, 60 + pick(40), 230 + pick(20));
    d.skin = skins[pick(6)];
    d.hairStyle = pick(8);
    // A bald head takes the first colour without a pick, so its later traits come one place
    // earlier in the stream. The colour still counts, because the beard is painted with it.
    d.hair = hairs[d.hairStyle == 0 ? 0 : pick(8)];
    d.shirt = shirts[pick(10)];
    // Two outcomes in six give glasses, and a second pick then chooses among the three kinds.
    d.glasses = pick(6) < 2 ? 1 + pick(3) : 0;
    // Long hair, a bun and a ponytail rule out a beard and use up no pick. For the other styles
    // one outcome in five gives a moustache or a full beard.
    d.beard = (d.hairStyle == 2 || d.hairStyle == 3 || d.hairStyle == 7) ? 0 : (pick(5) == 0 ? 1 + pick(2) : 0);
    d.hat = pick(8) == 0 ? 1 + pick(2) : 0;
    // One outcome in four is a tie. The others are split by a second pick between a v-neck and the
    // round collar.
    d.collar = pick(4) == 0 ? 1 : (pick(2) ? 2 : 0);
    d.smile = pick(5) != 0;
    return d;
}

// Flags, in the order of the country table's flag list: column by column over rows 6 to 11.
struct FlagPainter {
    // Belongs to the caller. The helpers that use a brush leave it and the pen changed, so code
    // that strokes something by hand has to set both after calling them.
    QPainter& p;
    // The cloth on which the helpers work. Positions and sizes are fractions of it, from 0 to 1
    // rightwards and downwards, while the radii of discs, stars and crescents are in pixels,
    // because the cloth is not square and they must stay round.
    QRectF f;

    // Fills the cloth with level stripes from the top. Without weights the stripes are equal; with
    // them each gets its share of the sum. Weights 2, 1, 1 on a cloth 18 high give 9, 4.5 and 4.5.
    // A list of weights has to be at least as long as the list of colours, since it is read by the
    // same index.
    void h(std::initializer_list<QColor> colours, std::initializer_list<double> weights = {}) const {
        double total = 0;
        std::vector<double> w(weights);
        if (w.empty())
            w.assign(colours.size(), 1.0);
        for (double v : w)
            total += v;
        double y = f.top();
        int i = 0;
        for (const QColor& c : colours) {
            const double height = f.height() * w[size_t(i++)] / total;
            p.fillRect(QRectF(f.left(), y, f.width(), height), c);
            y += height;
        }
    }
    // The same division across the width, from the left. Weights 1, 2, 1 on a cloth 27 wide give
    // 6.75, 13.5 and 6.75.
    void v(std::initializer_list<QColor> colours, std::initializer_list<double> weights = {}) const {
        double total = 0;
        std::vector<double> w(weights);
        if (w.empty())
            w.assign(colours.size(), 1.0);
        for (double value : w)
            total += value;
        double x = f.left();
        int i = 0;
        for (const QColor& c : colours) {
            const double width = f.width() * w[size_t(i++)] / total;
            p.fillRect(QRectF(x, f.top(), width, f.height()), c);
            x += width;
        }
    }
    // Turns fractions into a point of the cell. On the cloth at (3.5, 5.5), 27 x 18, the middle
    // (0.5, 0.5) is (17, 14.5).
    QPointF at(double fx, double fy) const { return {f.left() + f.width() * fx, f.top() + f.height() * fy}; }
    void disc(double fx, double fy, double r, const QColor& c) const {
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawEllipse(at(fx, fy), r, r);
    }
    // The inner radius is always 0.42 of the outer one, so a star keeps its proportions at any
    // size.
    void starAt(double fx, double fy, double r, const QColor& c) const {
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawPolygon(star(at(fx, fy), r, r * 0.42));
    }
    // A disc with a smaller one, 0.8 of its radius, cut out of it. The cut is moved sideways by r
    // * shift, so a positive shift opens the crescent to the right and a negative one to the left.
    // With r 5 and the default shift a disc of radius 4 is removed 1.75 to the right of the
    // centre.
    void crescent(double fx, double fy, double r, const QColor& c, double shift = 0.35) const {
        QPainterPath outer;
        outer.addEllipse(at(fx, fy), r, r);
        QPainterPath inner;
        inner.addEllipse(at(fx, fy) + QPointF(r * shift, 0), r * 0.8, r * 0.8);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawPath(outer.subtracted(inner));
    }
    void poly(std::initializer_list<QPointF> fractions, const QColor& c) const {
        QPolygonF polygon;
        for (const QPointF& q : fractions)
            polygon << at(q.x(), q.y());
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawPolygon(polygon);
    }
    void rect(double fx, double fy, double fw, double fh, const QColor& c) const {
        p.fillRect(QRectF(at(fx, fy), QSizeF(f.width() * fw, f.height() * fh)), c);
    }
    // A cross whose upright stands at fx; bars of thickness t (fractions of the height).
    void nordic(double fx, double t, const QColor& c) const {
        // The thickness is given against the height, so it is converted for the upright by height
        // / width. With t 0.16 on 27 x 18 both bars are 2.88 pixels thick; without the conversion
        // the upright would be 4.32.
        rect(fx - t * f.height() / f.width() / 2, 0, t * f.height() / f.width(), 1, c);
        rect(0, 0.5 - t / 2, 1, t, c);
    }
    // Takes its own rectangle, so it can fill the whole cloth or only a corner of it. The clip is
    // needed because the thick diagonals run past the corners of the rectangle, and the restore
    // brings back the clip drawFlag had set. White goes under red, and the upright cross goes over
    // the diagonal one.
    void unionJack(QRectF r) const {
        p.save();
        p.setClipRect(r);
        p.fillRect(r, QColor(1, 33, 105));
        p.setPen(QPen(Qt::white, r.height() * 0.2));
        p.drawLine(r.topLeft(), r.bottomRight());
        p.drawLine(r.bottomLeft(), r.topRight());
        p.setPen(QPen(QColor(200, 16, 46), r.height() * 0.07));
        p.drawLine(r.topLeft(), r.bottomRight());
        p.drawLine(r.bottomLeft(), r.topRight());
        const QPointF c = r.center();
        p.fillRect(QRectF(c.x() - r.height() * 0.17, r.top(), r.height() * 0.34, r.height()), Qt::white);
        p.fillRect(QRectF(r.left(), c.y() - r.height() * 0.17, r.width(), r.height() * 0.34), Qt::white);
        p.fillRect(QRectF(c.x() - r.height() * 0.1, r.top(), r.height() * 0.2, r.height()), QColor(200, 16, 46));
        p.fillRect(QRectF(r.left(), c.y() - r.height() * 0.1, r.width(), r.height() * 0.2), QColor(200, 16, 46));
        p.restore();
    }
};

// Draws the flag whose place in the list is index. peopleCell counts down the columns, so column 2
// in row 9 asks for 2 * 6 + 3 = 15. Its 72 cells match the cases 0 to 71; inserting a case would
// shift each flag after it against the list.
void drawFlag(QPainter& p, int index) {
    p.fillRect(QRectF(0, 0, 32, 32), QColor(236, 240, 246));
    // The flag on a short pole: cloth 27 x 18.
    const QRectF cloth(3.5, 5.5, 27, 18);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(130, 110, 90));
    p.drawRect(QRectF(1, 3, 1.6, 27));
    p.setBrush(QColor(200, 170, 60));
    p.drawEllipse(QPointF(1.8, 3), 1.4, 1.4);
    p.save();
    // Keeps everything in the switch on the cloth. Several patterns draw on purpose beyond it,
    // such as the diagonal bands, whose square ends would otherwise stick out.
    p.setClipRect(cloth);
    const FlagPainter g{p, cloth};
    const QColor red(206, 17, 38), white(255, 255, 255), green(0, 135, 70), blue(0, 56, 168), yellow(252, 209, 22),
        black(0, 0, 0), navy(0, 36, 125), sky(116, 172, 223), orange(255, 136, 0);
    switch (index) {
    case 0: // .af
        g.v({black, red, green});
        g.disc(0.5, 0.5, 3.2, white);
        g.disc(0.5, 0.5, 2.2, red);
        break;
    case 1: // .al
        g.h({red});
        g.poly(
            {{0.5, 0.2}, {0.68, 0.35}, {0.6, 0.5}, {0.68, 0.68}, {0.5, 0.85}, {0.32, 0.68}, {0.4, 0.5}, {0.32, 0.35}},
            black);
        break;
    case 2: // .dz
        g.v({QColor(0, 98, 51), white});
        g.crescent(0.5, 0.5, 5, red, -0.35);
        g.starAt(0.52, 0.5, 2.2, red);
        break;
    case 3: // .ad
        g.v({blue, yellow, red});
        g.disc(0.5, 0.5, 2.6, QColor(200, 140, 30));
        break;
    case 4: // .ao
        g.h({red, black});
        g.starAt(0.55, 0.5, 2.8, yellow);
        g.p.setPen(QPen(yellow, 1.2));
        g.p.setBrush(Qt::NoBrush);
        g.p.drawArc(QRectF(g.at(0.35, 0.25), QSizeF(10, 10)), 200 * 16, 160 * 16);
        break;
    case 5: // .ar
        g.h({sky, white, sky});
        g.disc(0.5, 0.5, 2.4, QColor(246, 180, 14));
        break;
    case 6: // .am
        g.h({red, blue, QColor(242, 168, 0)});
        break;
    case 7: // .au
        g.h({navy});
        // Half the width and half the height of the cloth, 13.5 x 9, which is the top-left
        // quarter.
        g.unionJack(QRectF(cloth.topLeft(), QSizeF(13.5, 9)));
        g.starAt(0.25, 0.75, 2.6, white);
        g.starAt(0.78, 0.25, 1.5, white);
        g.starAt(0.68, 0.55, 1.5, white);
        g.starAt(0.88, 0.5, 1.5, white);
        g.starAt(0.78, 0.85, 1.5, white);
        break;
    case 8: // .at
        g.h({QColor(237, 41, 57), white, QColor(237, 41, 57)});
        break;
    case 9: // .az
        g.h({QColor(0, 181, 226), QColor(239, 51, 64), QColor(80, 158, 47)});
        g.crescent(0.46, 0.5, 2.8, white);
        g.starAt(0.6, 0.5, 1.3, white);
        break;
    case 10: // .bd
        g.h({QColor(0, 106, 78)});
        g.disc(0.45, 0.5, 5, QColor(244, 42, 65));
        break;
    case 11: // .bb
        g.v({QColor(0, 38, 127), QColor(255, 199, 38), QColor(0, 38, 127)});
        g.poly({{0.42, 0.3}, {0.5, 0.2}, {0.58, 0.3}, {0.53, 0.3}, {0.53, 0.8}, {0.47, 0.8}, {0.47, 0.3}}, black);
        break;
    case 12: // .be
        g.v({black, QColor(253, 218, 36), QColor(239, 51, 64)});
        break;
    case 13: // .by
        g.h({QColor(200, 49, 62), QColor(77, 153, 89)}, {2, 1});
        g.rect(0, 0, 0.16, 1, white);
        // Six small squares down the white strip, 0.16 of the height apart, the last one ending at
        // 0.05 + 0.8 + 0.08 = 0.93.
        for (int i = 0; i < 6; ++i)
            g.rect(0.04, 0.05 + i * 0.16, 0.08, 0.08, QColor(200, 49, 62));
        break;
    case 14: // .bo
        g.h({QColor(218, 41, 28), QColor(244, 228, 0), QColor(0, 122, 51)});
        break;
    case 15: // .ba
        g.h({QColor(0, 35, 149)});
        g.poly({{0.28, 0}, {0.78, 0}, {0.78, 1}}, QColor(254, 203, 0));
        for (int i = 0; i < 5; ++i)
            g.starAt(0.2 + i * 0.12, 0.08 + i * 0.2, 1.2, white);
        break;
    case 16: // .br
        g.h({QColor(0, 156, 59)});
        g.poly({{0.5, 0.1}, {0.92, 0.5}, {0.5, 0.9}, {0.08, 0.5}}, QColor(255, 223, 0));
        g.disc(0.5, 0.5, 4.6, QColor(0, 39, 118));
        break;
    case 17: // .bg
        g.h({white, QColor(0, 150, 110), QColor(214, 38, 18)});
        break;
    case 18: // .kh
        g.h({QColor(3, 46, 161), QColor(224, 0, 37), QColor(3, 46, 161)}, {1, 2, 1});
        g.poly({{0.3, 0.68}, {0.35, 0.45}, {0.42, 0.5}, {0.5, 0.3}, {0.58, 0.5}, {0.65, 0.45}, {0.7, 0.68}}, white);
        break;
    case 19: // .cm
        g.v({QColor(0, 122, 94), QColor(206, 17, 38), QColor(252, 209, 22)});
        g.starAt(0.5, 0.5, 3.2, QColor(252, 209, 22));
        break;
    case 20: { // .ca
        g.v({QColor(216, 6, 33), white, QColor(216, 6, 33)}, {1, 2, 1});
        const QColor leaf(216, 6, 33);
        g.poly({{0.5, 0.15},
                {0.56, 0.3},
                {0.64, 0.26},
                {0.61, 0.5},
                {0.7, 0.42},
                {0.68, 0.56},
                {0.58, 0.68},
                {0.52, 0.68},
                {0.52, 0.86},
                {0.48, 0.86},
                {0.48, 0.68},
                {0.42, 0.68},
                {0.32, 0.56},
                {0.3, 0.42},
                {0.39, 0.5},
                {0.36, 0.26},
                {0.44, 0.3}},
               leaf);
        break;
    }
    case 21: // .cl
        g.h({white, QColor(213, 43, 30)});
        // One third of the width by the upper half, so its bottom edge meets the border between
        // the two stripes. The star stands at the middle of this field, (1/6, 1/4).
        g.rect(0, 0, 1.0 / 3, 0.5, QColor(0, 57, 166));
        g.starAt(1.0 / 6, 0.25, 2.3, white);
        break;
    case 22: // .cn
        g.h({QColor(238, 28, 37)});
        g.starAt(0.17, 0.27, 3.2, QColor(255, 255, 0));
        g.starAt(0.34, 0.1, 1.0, QColor(255, 255, 0));
        g.starAt(0.4, 0.22, 1.0, QColor(255, 255, 0));
        g.starAt(0.4, 0.38, 1.0, QColor(255, 255, 0));
        g.starAt(0.34, 0.5, 1.0, QColor(255, 255, 0));
        break;
    case 23: // .co
        g.h({QColor(252, 209, 22), QColor(0, 56, 147), QColor(206, 17, 38)}, {2, 1, 1});
        break;
    case 24: // .cu
        g.h({QColor(0, 42, 143), white, QColor(0, 42, 143), white, QColor(0, 42, 143)});
        g.poly({{0, 0}, {0.45, 0.5}, {0, 1}}, QColor(207, 20, 43));
        g.starAt(0.15, 0.5, 2.4, white);
        break;
    case 25: // .cz
        g.h({white, QColor(215, 20, 26)});
        g.poly({{0, 0}, {0.5, 0.5}, {0, 1}}, QColor(17, 69, 126));
        break;
    case 26: // .dk
        g.h({QColor(198, 12, 48)});
        g.nordic(0.37, 0.16, white);
        break;
    case 27: // .eg
        g.h({QColor(206, 17, 38), white, black});
        g.disc(0.5, 0.5, 1.8, QColor(192, 147, 0));
        break;
    case 28: // .ee
        g.h({QColor(0, 114, 206), black, white});
        break;
    case 29: // .fi
        g.h({white});
        g.nordic(0.37, 0.24, QColor(0, 47, 108));
        break;
    case 30: // .fr
        g.v({QColor(0, 85, 164), white, QColor(239, 65, 53)});
        break;
    case 31: // .de
        g.h({black, QColor(221, 0, 0), QColor(255, 206, 0)});
        break;
    case 32: { // .gr
        const QColor b(13, 94, 175);
        g.h({b, white, b, white, b, white, b, white, b});
        // The corner field is as high as five of the nine stripes. The level arm of its cross
        // fills the third of them, from 2/9 to 3/9, so its edges fall on stripe borders.
        g.rect(0, 0, 0.37, 5.0 / 9, b);
        g.rect(0.155, 0, 0.06, 5.0 / 9, white);
        g.rect(0, 2.0 / 9, 0.37, 1.0 / 9, white);
        break;
    }
    case 33: // .hu
        g.h({QColor(205, 42, 62), white, QColor(67, 111, 77)});
        break;
    case 34: // .in
        g.h({QColor(255, 153, 51), white, QColor(19, 136, 8)});
        // The ring is stroked here because disc only fills. The hub comes after it, since disc
        // leaves the painter without a pen.
        g.p.setPen(QPen(QColor(0, 0, 128), 0.9));
        g.p.setBrush(Qt::NoBrush);
        g.p.drawEllipse(g.at(0.5, 0.5), 2.6, 2.6);
        g.disc(0.5, 0.5, 0.8, QColor(0, 0, 128));
        break;
    case 35: // .ie
        g.v({QColor(22, 155, 98), white, QColor(255, 136, 62)});
        break;
    case 36: // .il
        g.h({white});
        g.rect(0, 0.1, 1, 0.14, QColor(0, 56, 184));
        g.rect(0, 0.76, 1, 0.14, QColor(0, 56, 184));
        g.p.setPen(QPen(QColor(0, 56, 184), 1));
        g.p.setBrush(Qt::NoBrush);
        // The second triangle is the first one turned by half a circle. Corners are 120 degrees
        // apart at 3.6 pixels from the middle, so with a turn of -90 the first corner points up.
        for (const double turn : {-90.0, 90.0}) {
            QPolygonF triangle;
            for (int i = 0; i < 3; ++i) {
                const double a = (turn + i * 120) * M_PI / 180;
                triangle << g.at(0.5, 0.5) + QPointF(3.6 * std::cos(a), 3.6 * std::sin(a));
            }
            g.p.drawPolygon(triangle);
        }
        break;
    case 37: // .it
        g.v({QColor(0, 146, 70), white, QColor(206, 43, 55)});
        break;
    case 38: // .jm
        g.h({QColor(0, 155, 58)});
        g.poly({{0, 0.1}, {0.42, 0.5}, {0, 0.9}}, black);
        g.poly({{1, 0.1}, {0.58, 0.5}, {1, 0.9}}, black);
        // The diagonals go over the inner tips of the two triangles and separate them from the
        // green. The clip cuts the lines off at the corners.
        g.p.setPen(QPen(QColor(254, 209, 0), 2.6));
        g.p.drawLine(cloth.topLeft(), cloth.bottomRight());
        g.p.drawLine(cloth.bottomLeft(), cloth.topRight());
        break;
    case 39: // .jp
        g.h({white});
        g.disc(0.5, 0.5, 5.2, QColor(188, 0, 45));
        break;
    case 40: // .ke
        g.h({black, white, QColor(187, 0, 0), white, QColor(0, 102, 0)}, {6, 1, 6, 1, 6});
        g.p.setPen(Qt::NoPen);
        g.p.setBrush(QColor(187, 0, 0));
        g.p.drawEllipse(g.at(0.5, 0.5), 3, 6.5);
        g.p.setBrush(black);
        g.p.drawEllipse(g.at(0.5, 0.5), 1, 3.5);
        break;
    case 41: // .my
        g.h({QColor(204, 0, 1), white, QColor(204, 0, 1), white, QColor(204, 0, 1), white, QColor(204, 0, 1)});
        g.rect(0, 0, 0.5, 4.0 / 7, QColor(1, 0, 102));
        g.crescent(0.18, 0.29, 3.2, QColor(255, 204, 0));
        g.starAt(0.34, 0.29, 2.0, QColor(255, 204, 0));
        break;
    case 42: // .mx
        g.v({QColor(0, 104, 71), white, QColor(206, 17, 38)});
        g.disc(0.5, 0.5, 2.6, QColor(140, 90, 40));
        break;
    case 43: // .nl
        g.h({QColor(174, 28, 40), white, QColor(33, 70, 139)});
        break;
    case 44: // .nz
        g.h({navy});
        g.unionJack(QRectF(cloth.topLeft(), QSizeF(13.5, 9)));
        // Each star is drawn twice, white with radius 1.9 and then red with 1.2, which leaves a
        // thin white border around the red.
        for (const QPointF& s : {QPointF(0.78, 0.22), QPointF(0.68, 0.5), QPointF(0.88, 0.45), QPointF(0.78, 0.82)}) {
            g.starAt(s.x(), s.y(), 1.9, white);
            g.starAt(s.x(), s.y(), 1.2, QColor(204, 20, 43));
        }
        break;
    case 45: // .ng
        g.v({QColor(0, 135, 81), white, QColor(0, 135, 81)});
        break;
    case 46: // .no
        g.h({QColor(186, 12, 47)});
        // The white cross is wider than the blue one drawn over it at the same place. Of 0.28 of
        // the height, (0.28 - 0.13) / 2 remains white on either side.
        g.nordic(0.37, 0.28, white);
        g.nordic(0.37, 0.13, QColor(0, 32, 91));
        break;
    case 47: // .pk
        g.v({white, QColor(1, 65, 28)}, {1, 3});
        g.crescent(0.62, 0.5, 5, white, 0.3);
        g.starAt(0.72, 0.4, 1.7, white);
        break;
    case 48: // .pe
        g.v({QColor(217, 16, 35), white, QColor(217, 16, 35)});
        break;
    case 49: // .pl
        g.h({white, QColor(220, 20, 60)});
        break;
    case 50: // .pt
        g.v({QColor(0, 102, 0), QColor(255, 0, 0)}, {2, 3});
        g.disc(0.4, 0.5, 3.6, QColor(255, 204, 0));
        g.disc(0.4, 0.5, 2.2, white);
        g.rect(0.36, 0.38, 0.08, 0.24, QColor(255, 0, 0));
        break;
    case 51: // .ro
        g.v({QColor(0, 43, 127), QColor(252, 209, 22), QColor(206, 17, 38)});
        break;
    case 52: // .ru
        g.h({white, QColor(0, 57, 166), QColor(213, 43, 30)});
        break;
    case 53: // .sa
        g.h({QColor(0, 108, 53)});
        g.p.setPen(QPen(white, 1.2));
        for (int i = 0; i < 4; ++i)
            g.p.drawLine(g.at(0.22 + i * 0.15, 0.25), g.at(0.22 + i * 0.15, 0.45));
        g.p.drawLine(g.at(0.2, 0.45), g.at(0.8, 0.45));
        g.p.drawLine(g.at(0.2, 0.7), g.at(0.8, 0.7));
        g.p.drawLine(g.at(0.2, 0.7), g.at(0.25, 0.64));
        break;
    case 54: // .sk
        g.h({white, QColor(11, 78, 162), QColor(238, 28, 37)});
        g.p.setPen(QPen(white, 0.8));
        g.p.setBrush(QColor(238, 28, 37));
        g.p.drawRoundedRect(QRectF(g.at(0.22, 0.22), QSizeF(7, 10)), 2.5, 2.5);
        g.p.fillRect(QRectF(g.at(0.33, 0.3), QSizeF(1.2, 6)), white);
        g.p.fillRect(QRectF(g.at(0.27, 0.4), QSizeF(4.2, 1.1)), white);
        break;
    case 55: // .za
        g.h({QColor(224, 60, 49), white, QColor(0, 35, 149)}, {2, 1, 2});
        // Four layers, each smaller than the last: white, green, yellow, black. What stays visible
        // of the lower ones forms the borders, so the order cannot be changed.
        g.poly({{0, 0}, {0.38, 0.4}, {1, 0.4}, {1, 0.6}, {0.38, 0.6}, {0, 1}}, white);
        g.poly({{0, 0.08}, {0.34, 0.44}, {1, 0.44}, {1, 0.56}, {0.34, 0.56}, {0, 0.92}}, QColor(0, 122, 77));
        g.poly({{0, 0.2}, {0.27, 0.5}, {0, 0.8}}, QColor(255, 182, 18));
        g.poly({{0, 0.27}, {0.22, 0.5}, {0, 0.73}}, black);
        break;
    case 56: // .kr
        g.h({white});
        g.p.setPen(Qt::NoPen);
        g.p.setBrush(QColor(0, 71, 160));
        g.p.drawEllipse(g.at(0.5, 0.5), 4.5, 4.5);
        g.p.setBrush(QColor(205, 46, 58));
        // The blue circle was drawn whole; this red chord covers its upper half with the same
        // radius of 4.5.
        g.p.drawChord(QRectF(g.at(0.5, 0.5) - QPointF(4.5, 4.5), QSizeF(9, 9)), 0, 180 * 16);
        g.p.setPen(QPen(black, 0.9));
        g.p.drawLine(g.at(0.12, 0.22), g.at(0.22, 0.08));
        g.p.drawLine(g.at(0.78, 0.08), g.at(0.88, 0.22));
        g.p.drawLine(g.at(0.12, 0.78), g.at(0.22, 0.92));
        g.p.drawLine(g.at(0.78, 0.92), g.at(0.88, 0.78));
        break;
    case 57: // .es
        g.h({QColor(170, 21, 27), QColor(241, 191, 0), QColor(170, 21, 27)}, {1, 2, 1});
        g.rect(0.22, 0.38, 0.1, 0.24, QColor(170, 21, 27));
        break;
    case 58: // .sd
        g.h({QColor(210, 16, 52), white, black});
        g.poly({{0, 0}, {0.35, 0.5}, {0, 1}}, QColor(0, 114, 41));
        break;
    case 59: // .se
        g.h({QColor(0, 106, 167)});
        g.nordic(0.37, 0.2, QColor(254, 204, 0));
        break;
    case 60: // .ch
        g.h({QColor(218, 41, 28)});
        g.rect(0.43, 0.2, 0.14, 0.6, white);
        g.rect(0.29, 0.4, 0.42, 0.2, white);
        break;
    case 61: // .th
        g.h({QColor(165, 25, 49), white, QColor(45, 42, 74), white, QColor(165, 25, 49)}, {1, 1, 2, 1, 1});
        break;
    case 62: // .tw
        g.h({QColor(254, 0, 0)});
        g.rect(0, 0, 0.5, 0.5, QColor(0, 0, 149));
        g.starAt(0.25, 0.25, 3.2, white);
        g.disc(0.25, 0.25, 1.6, QColor(0, 0, 149));
        g.disc(0.25, 0.25, 1.2, white);
        break;
    case 63: // .tt
        g.h({QColor(218, 26, 53)});
        // A white band 6.5 wide under a black one 4.2 wide leaves 1.15 of white along each side.
        g.p.setPen(QPen(white, 6.5));
        g.p.drawLine(g.at(0, 0), g.at(1, 1));
        g.p.setPen(QPen(black, 4.2));
        g.p.drawLine(g.at(0, 0), g.at(1, 1));
        break;
    case 64: // .tr
        g.h({QColor(227, 10, 23)});
        g.crescent(0.38, 0.5, 4.6, white, 0.3);
        g.starAt(0.6, 0.5, 2.2, white);
        break;
    case 65: // .ua
        g.h({QColor(0, 87, 183), QColor(255, 215, 0)});
        break;
    case 66: // .ae
        g.h({QColor(0, 115, 47), white, black});
        g.rect(0, 0, 0.25, 1, QColor(255, 0, 0));
        break;
    case 67: // .uk
        g.unionJack(cloth);
        break;
    case 68: // .us
        // Thirteen stripes with the even ones red, so the first and the last are red. Each is a
        // thousandth too high, so that rounding leaves no light seam between neighbours.
        for (int i = 0; i < 13; ++i)
            g.rect(0, i / 13.0, 1, 1.0 / 13 + 0.001, i % 2 ? white : QColor(178, 34, 52));
        g.rect(0, 0, 0.4, 7.0 / 13, QColor(60, 59, 110));
        // At this size sixteen dots stand for the stars. Odd rows are moved right by about half a
        // step to give the staggered pattern.
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                g.disc(0.06 + c * 0.095 + (r % 2) * 0.045, 0.08 + r * 0.12, 0.45, white);
        break;
    case 69: // .ve
        g.h({QColor(255, 204, 0), QColor(0, 36, 125), QColor(207, 20, 43)});
        for (int i = 0; i < 8; ++i) {
            // Eight dots at angles from 200 to 340 degrees. The sine is negative there and y grows
            // downwards, so they form an arch above (0.5, 0.62).
            const double a = (200 + i * 20) * M_PI / 180;
            g.disc(0.5 + 0.17 * std::cos(a), 0.62 + 0.3 * std::sin(a), 0.6, white);
        }
        break;
    case 70: // .vn
        g.h({QColor(218, 37, 29)});
        g.starAt(0.5, 0.52, 5, QColor(255, 255, 0));
        break;
    case 71: // .zw
        g.h({QColor(0, 150, 57), QColor(255, 210, 0), QColor(210, 16, 52), black, QColor(210, 16, 52),
             QColor(255, 210, 0), QColor(0, 150, 57)});
        g.poly({{0, 0}, {0.45, 0.5}, {0, 1}}, white);
        g.starAt(0.14, 0.5, 2.2, QColor(210, 16, 52));
        break;
    // peopleCell does not get here, as its indexes end at 71. Any other index draws a blank white
    // cloth.
    default:
        g.h({white});
        break;
    }
    // Lifts the clip before the frame is drawn. The frame lies 0.4 outside the cloth and its
    // shadow further out, so the clip would cut into both.
    p.restore();
    // A thin frame and a soft shadow give white flags their edge.
    p.setPen(QPen(QColor(90, 90, 100), 0.8));
    p.setBrush(Qt::NoBrush);
    p.drawRect(cloth.adjusted(-0.4, -0.4, 0.4, 0.4));
    p.setPen(QPen(QColor(0, 0, 0, 50), 1));
    p.drawLine(QPointF(cloth.left() + 1, cloth.bottom() + 1.2), QPointF(cloth.right() + 1.2, cloth.bottom() + 1.2));
    p.drawLine(QPointF(cloth.right() + 1.2, cloth.top() + 1), QPointF(cloth.right() + 1.2, cloth.bottom() + 1.2));
}

// The four pages of things: twelve motifs a page, one a column; each of the six rows of a page draws its
// column's motif in its own colours.
struct Scheme {
    // Three colours that give one motif a different look in each row. background fills the cell,
    // main is the chief colour of the thing, and accent is for details.
    QColor background, main, accent;
};

// One scheme for each of the six rows of a page, picked by row % 6. drawNature compares main with
// the red of the first entry, and drawWork computes chart heights from main, so a new colour here
// can change shapes as well.
const Scheme kSchemes[6] = {
    {{250, 236, 200}, {214, 60, 50}, {250, 200, 40}}, {{210, 232, 250}, {40, 90, 190}, {120, 200, 250}},
    {{214, 240, 214}, {40, 140, 70}, {180, 220, 90}}, {{238, 220, 246}, {130, 60, 170}, {240, 140, 200}},
    {{252, 226, 214}, {230, 120, 30}, {120, 70, 40}}, {{226, 226, 232}, {60, 60, 80}, {0, 170, 170}},
};

void background(QPainter& p, const Scheme& s) {
    // The light spot sits up and to the left of the middle and fades towards the plain colour at a
    // radius of 30, which gives the motifs on these pages a common direction of light.
    QRadialGradient back(QPointF(12, 10), 30);
    back.setColorAt(0, s.background.lighter(110));
    back.setColorAt(1, s.background);
    p.fillRect(QRectF(0, 0, 32, 32), back);
}

// Round caps and joins suit these small shapes: lines one pixel wide end softly, and sharp corners
// get no long spikes.
QPen ink(const QColor& c, double w = 1.0) {
    return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Draws the motif of one column, 0 to 11, over a background already in place; 11 is the default
// branch. The pen and brush carry over from step to step within a case, so a line added in the
// middle has to leave them as the next one expects.
void drawArt(QPainter& p, int motif, const Scheme& s) {
    const QPen edge = ink(s.main.darker(160), 0.9);
    switch (motif) {
    case 0: // palette
        p.setPen(edge);
        p.setBrush(QColor(222, 184, 135));
        {
            QPainterPath palette;
            palette.addEllipse(QRectF(3, 6, 26, 20));
            QPainterPath hole;
            hole.addEllipse(QRectF(8, 17, 5, 4));
            // Subtracting one path from the other leaves a real hole, through which the cell's
            // background shows whatever the scheme. Painting a spot over the palette could only
            // imitate that.
            p.drawPath(palette.subtracted(hole));
        }
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 5; ++i) {
            static const QColor paints[] = {
                {220, 30, 30}, {250, 200, 0}, {30, 160, 60}, {30, 80, 220}, {255, 255, 255}};
            p.setBrush(i == 4 ? s.main : paints[i]);
            // Five dabs of paint 4 pixels apart, from x 9 to 25, in a zigzag between y 11 and 13.
            // The last one takes the scheme's main colour.
            p.drawEllipse(QPointF(9 + i * 4, 11 + (i % 2) * 2), 2, 2);
        }
        break;
    case 1: // brush with a stroke
        p.setPen(ink(s.main, 4));
        p.drawArc(QRectF(3, 14, 20, 16), 20 * 16, 140 * 16);
        p.setPen(edge);
        p.setBrush(QColor(160, 110, 60));
        p.drawPolygon(QPolygonF({QPointF(27, 3), QPointF(29, 5), QPointF(18, 17), QPointF(16, 15)}));
        p.setBrush(QColor(190, 190, 200));
        p.drawPolygon(QPolygonF({QPointF(16, 15), QPointF(18, 17), QPointF(16, 19), QPointF(14, 17)}));
        p.setBrush(s.main);
        p.drawPolygon(QPolygonF({QPointF(14, 17), QPointF(16, 19), QPointF(11, 22), QPointF(12, 19)}));
        break;
    case 2: // grid of coloured blocks
        p.fillRect(QRectF(3, 3, 26, 26), Qt::white);
        p.fillRect(QRectF(3, 3, 12, 14), s.main);
        p.fillRect(QRectF(19, 21, 10, 8), s.accent);
        p.fillRect(QRectF(3, 21, 6, 8), QColor(30, 60, 170));
        p.setPen(ink(Qt::black, 2));
        p.drawLine(QPointF(16, 3), QPointF(16, 29));
        p.drawLine(QPointF(3, 18.5), QPointF(29, 18.5));
        p.drawLine(QPointF(10, 18.5), QPointF(10, 29));
        p.drawLine(QPointF(16, 10), QPointF(29, 10));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(3, 3, 26, 26));
        break;
    case 3: // target
        // Drawn from the largest ring to the smallest, each covering the middle of the one before.
        // The radii are 13, 10.3, 7.6, 4.9 and 2.2; the colours alternate between main and white,
        // and the innermost is the accent.
        for (int i = 0; i < 5; ++i) {
            p.setPen(Qt::NoPen);
            p.setBrush(i % 2 ? QColor(255, 255, 255) : (i == 4 ? s.accent : s.main));
            p.drawEllipse(QPointF(16, 16), 13 - i * 2.7, 13 - i * 2.7);
        }
        break;
    case 4: // star
        p.setPen(edge);
        p.setBrush(s.accent);
        p.drawPolygon(star(QPointF(16, 17), 13, 5.5));
        p.setBrush(s.main);
        p.drawPolygon(star(QPointF(16, 17), 6, 2.6));
        break;
    case 5: // heart
    {
        QPainterPath heart(QPointF(16, 28));
        // The left half climbs from the tip at (16, 28) to the notch at (16, 10), and the second
        // curve comes back down on the right with nearly mirrored control points.
        heart.cubicTo(QPointF(2, 18), QPointF(3, 4), QPointF(16, 10));
        heart.cubicTo(QPointF(29, 4), QPointF(30, 18), QPointF(16, 28));
        p.setPen(edge);
        p.setBrush(s.main);
        p.drawPath(heart);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 150));
        p.drawEllipse(QPointF(10.5, 11.5), 2.2, 1.6);
    } break;
    case 6: // spiral
    {
        QPainterPath spiral;
        for (int i = 0; i <= 120; ++i) {
            // Angle and radius grow together. The last point has an angle of 19.2 radians, about
            // three turns, and a radius of 14.2, which still fits in the cell with the pen's
            // width.
            const double a = i * 0.16, r = 1 + i * 0.11;
            const QPointF q(16 + r * std::cos(a), 16 + r * std::sin(a));
            if (i == 0)
                spiral.moveTo(q);
            else
                spiral.lineTo(q);
        }
        p.setPen(ink(s.main, 2.2));
        p.setBrush(Qt::NoBrush);
        p.drawPath(spiral);
    } break;
    case 7: // two notes
        p.setPen(Qt::NoPen);
        p.setBrush(s.main);
        p.drawEllipse(QPointF(9, 24), 4, 3);
        p.drawEllipse(QPointF(23, 21), 4, 3);
        p.fillRect(QRectF(12, 6, 1.8, 18), s.main);
        p.fillRect(QRectF(26, 3, 1.8, 18), s.main);
        p.drawPolygon(QPolygonF({QPointF(12, 6), QPointF(27.8, 3), QPointF(27.8, 8), QPointF(12, 11)}));
        break;
    case 8: // theatre mask
        p.setPen(edge);
        p.setBrush(s.accent);
        p.drawRoundedRect(QRectF(5, 4, 22, 24), 10, 11);
        p.setBrush(s.main.darker(140));
        p.drawEllipse(QRectF(9, 11, 5, 3.5));
        p.drawEllipse(QRectF(18, 11, 5, 3.5));
        p.setPen(ink(s.main.darker(160), 1.6));
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(10, 14, 12, 8), 200 * 16, 140 * 16);
        break;
    case 9: // gem
        p.setPen(edge);
        p.setBrush(s.main);
        p.drawPolygon(QPolygonF({QPointF(4, 12), QPointF(10, 5), QPointF(22, 5), QPointF(28, 12), QPointF(16, 28)}));
        p.setBrush(s.main.lighter(140));
        p.drawPolygon(QPolygonF({QPointF(10, 12), QPointF(16, 5), QPointF(22, 12), QPointF(16, 28)}));
        p.drawLine(QPointF(4, 12), QPointF(28, 12));
        break;
    case 10: // sunburst
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 12; ++i) {
            p.setBrush(i % 2 ? s.accent : s.main);
            // Twelve wedges of 30 degrees in a circle of radius 22 around the middle. That is
            // larger than the cell, whose corners are 22.6 away, so the rays run out to the edges.
            p.drawPie(QRectF(-6, -6, 44, 44), i * 30 * 16, 30 * 16);
        }
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(16, 16), 5, 5);
        break;
    default: // dots
        p.setPen(Qt::NoPen);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 5; ++x) {
                p.setBrush((x + y) % 2 ? s.main : s.accent);
                p.drawEllipse(QPointF(5 + x * 5.5, 5 + y * 5.5), 1.2 + ((x * 3 + y) % 3) * 0.6,
                              1.2 + ((x * 3 + y) % 3) * 0.6);
            }
        break;
    }
}

// Two white eyes with dark pupils half their size, shifted a little right and down. Passing the
// same point twice gives a single eye, which the monster, the fish and the bird use. It leaves no
// pen and a dark brush behind, so a caller has to set both again.
void eyes(QPainter& p, QPointF left, QPointF right, double r) {
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(left, r, r);
    p.drawEllipse(right, r, r);
    p.setBrush(QColor(20, 20, 30));
    p.drawEllipse(left + QPointF(0.4, 0.3), r * 0.5, r * 0.5);
    p.drawEllipse(right + QPointF(0.4, 0.3), r * 0.5, r * 0.5);
}

// The same contract as drawArt: one motif for each column over a ready background. Much of the
// drawing uses fixed dark tones for outlines and features, so faces stay readable in all six
// schemes.
void drawFun(QPainter& p, int motif, const Scheme& s) {
    const QPen edge = ink(QColor(40, 30, 30), 0.9);
    const QColor face = s.accent;
    switch (motif) {
    case 0: // smiley
    case 1: // winking smiley
        p.setPen(edge);
        // The two smileys share everything but the colour and the right eye: the first is always
        // yellow with a round eye, the second takes the scheme's accent and has a line for a wink.
        p.setBrush(motif == 0 ? QColor(255, 214, 40) : face.lighter(115));
        p.drawEllipse(QPointF(16, 16), 13, 13);
        p.setBrush(QColor(40, 30, 30));
        p.drawEllipse(QPointF(11.5, 12), 1.6, 2.4);
        if (motif == 0)
            p.drawEllipse(QPointF(20.5, 12), 1.6, 2.4);
        else
            p.drawLine(QPointF(18.5, 12.5), QPointF(22.5, 12));
        p.setPen(ink(QColor(40, 30, 30), 1.6));
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(9, 10, 14, 12), 200 * 16, 140 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(s.main.red(), s.main.green(), s.main.blue(), 110));
        p.drawEllipse(QPointF(8, 18), 2.4, 1.6);
        p.drawEllipse(QPointF(24, 18), 2.4, 1.6);
        break;
    case 2: // cat
        p.setPen(edge);
        p.setBrush(s.main);
        p.drawPolygon(QPolygonF({QPointF(5, 14), QPointF(6, 3), QPointF(13, 9)}));
        p.drawPolygon(QPolygonF({QPointF(27, 14), QPointF(26, 3), QPointF(19, 9)}));
        p.drawEllipse(QRectF(4, 7, 24, 22));
        eyes(p, QPointF(11.5, 16), QPointF(20.5, 16), 2.4);
        p.setBrush(QColor(240, 120, 140));
        p.drawPolygon(QPolygonF({QPointF(14.5, 20), QPointF(17.5, 20), QPointF(16, 22)}));
        p.setPen(ink(QColor(40, 30, 30), 0.6));
        // Three whiskers on each side. They start one pixel apart, at y 21, 22 and 23, and end two
        // apart, at 19, 21 and 23, which makes them fan out.
        for (int i = -1; i <= 1; ++i) {
            p.drawLine(QPointF(12, 22 + i), QPointF(5, 21 + 2 * i));
            p.drawLine(QPointF(20, 22 + i), QPointF(27, 21 + 2 * i));
        }
        break;
    case 3: // dog
        p.setPen(edge);
        p.setBrush(s.main.lighter(130));
        p.drawEllipse(QRectF(7, 5, 18, 22));
        p.setBrush(s.main.darker(130));
        p.drawEllipse(QRectF(2, 6, 8, 16));
        p.drawEllipse(QRectF(22, 6, 8, 16));
        eyes(p, QPointF(12.5, 13), QPointF(19.5, 13), 2);
        p.setBrush(QColor(30, 20, 20));
        p.drawEllipse(QPointF(16, 20), 2.6, 2);
        p.setBrush(QColor(240, 100, 110));
        p.drawEllipse(QRectF(14.5, 23, 3, 4));
        break;
    case 4: // robot
        p.setPen(edge);
        p.setBrush(QColor(180, 186, 196));
        p.drawRoundedRect(QRectF(6, 8, 20, 18), 3, 3);
        p.drawLine(QPointF(16, 8), QPointF(16, 3));
        p.setBrush(s.main);
        p.drawEllipse(QPointF(16, 3), 2, 2);
        p.drawRect(QRectF(3, 13, 3, 7));
        p.drawRect(QRectF(26, 13, 3, 7));
        p.setBrush(face);
        p.drawRect(QRectF(9, 12, 5, 5));
        p.drawRect(QRectF(18, 12, 5, 5));
        p.setBrush(QColor(60, 60, 70));
        p.drawRect(QRectF(10, 20, 12, 3));
        break;
    case 5: // alien
        p.setPen(edge);
        p.setBrush(face);
        {
            QPainterPath head(QPointF(16, 29));
            head.cubicTo(QPointF(4, 22), QPointF(2, 4), QPointF(16, 4));
            head.cubicTo(QPointF(30, 4), QPointF(28, 22), QPointF(16, 29));
            p.drawPath(head);
        }
        p.setBrush(QColor(20, 20, 30));
        // The eye is drawn around the origin and moved into place, so that it tilts about its own
        // centre. Without the restore the second eye and the mouth would be placed relative to the
        // first eye.
        p.save();
        p.translate(10.5, 15);
        p.rotate(30);
        p.drawEllipse(QPointF(0, 0), 4, 2.2);
        p.restore();
        p.save();
        p.translate(21.5, 15);
        p.rotate(-30);
        p.drawEllipse(QPointF(0, 0), 4, 2.2);
        p.restore();
        p.setPen(ink(s.main, 1.2));
        p.drawLine(QPointF(14, 24), QPointF(18, 24));
        break;
    case 6: // ghost
    {
        QPainterPath ghost(QPointF(5, 28));
        ghost.lineTo(5, 14);
        ghost.cubicTo(QPointF(5, 1), QPointF(27, 1), QPointF(27, 14));
        ghost.lineTo(27, 28);
        // The hem goes back from x 27 to 5 in four waves of 5.5. Each curve's control point at y
        // 24 lies above its ends at 28 and pulls the edge up between them.
        for (int i = 0; i < 4; ++i)
            ghost.quadTo(QPointF(27 - i * 5.5 - 2.75, 24), QPointF(27 - (i + 1) * 5.5, 28));
        p.setPen(edge);
        p.setBrush(Qt::white);
        p.drawPath(ghost);
        p.setPen(Qt::NoPen);
        p.setBrush(s.main.darker(150));
        p.drawEllipse(QPointF(12, 13), 2, 2.8);
        p.drawEllipse(QPointF(20, 13), 2, 2.8);
        p.drawEllipse(QPointF(16, 20), 2, 2.5);
    } break;
    case 7: // pumpkin face
        p.setPen(edge);
        p.setBrush(s.main);
        p.drawEllipse(QRectF(3, 8, 14, 20));
        p.drawEllipse(QRectF(15, 8, 14, 20));
        p.drawEllipse(QRectF(9, 7, 14, 21));
        p.setBrush(QColor(60, 120, 40));
        p.drawRect(QRectF(15, 3, 3, 5));
        p.setBrush(QColor(250, 230, 90));
        p.drawPolygon(QPolygonF({QPointF(9, 16), QPointF(12, 12), QPointF(14, 16)}));
        p.drawPolygon(QPolygonF({QPointF(18, 16), QPointF(21, 12), QPointF(23, 16)}));
        p.drawPolygon(QPolygonF({QPointF(8, 20), QPointF(24, 20), QPointF(21, 25), QPointF(11, 25)}));
        break;
    case 8: // monster
        p.setPen(edge);
        p.setBrush(s.main);
        p.drawRoundedRect(QRectF(4, 6, 24, 23), 8, 8);
        p.setBrush(Qt::white);
        p.drawPolygon(QPolygonF({QPointF(7, 8), QPointF(9, 1), QPointF(11, 7)}));
        p.drawPolygon(QPolygonF({QPointF(21, 7), QPointF(23, 1), QPointF(25, 8)}));
        eyes(p, QPointF(16, 14), QPointF(16, 14), 4.2);
        // The pen is set again because eyes has switched it off; the mouth and the teeth would
        // otherwise lose their outline.
        p.setPen(edge);
        p.setBrush(QColor(60, 20, 30));
        // A chord from 180 over another 180 degrees is the lower half, so the mouth is flat on
        // top.
        p.drawChord(QRectF(8, 16, 16, 10), 180 * 16, 180 * 16);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(11, 21, 2.4, 2.4));
        p.drawRect(QRectF(18.6, 21, 2.4, 2.4));
        break;
    case 9: // pirate
        p.setPen(edge);
        p.setBrush(QColor(241, 194, 160));
        p.drawEllipse(QRectF(7, 8, 18, 20));
        p.setBrush(s.main);
        p.drawChord(QRectF(5, 2, 22, 16), 0, 180 * 16);
        p.setBrush(QColor(40, 30, 30));
        p.drawEllipse(QPointF(20, 16), 3, 2.6);
        p.drawLine(QPointF(8, 11), QPointF(25, 19));
        p.drawEllipse(QPointF(12, 16), 1.2, 1.4);
        p.setPen(ink(QColor(40, 30, 30), 1.2));
        p.drawArc(QRectF(11, 19, 10, 5), 200 * 16, 140 * 16);
        p.setBrush(Qt::white);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(16, 6), 1.6, 1.6);
        break;
    case 10: // clown
        p.setPen(edge);
        p.setBrush(s.main);
        p.drawEllipse(QRectF(2, 7, 10, 12));
        p.drawEllipse(QRectF(20, 7, 10, 12));
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(7, 6, 18, 22));
        eyes(p, QPointF(12.5, 14), QPointF(19.5, 14), 1.8);
        p.setPen(edge);
        p.setBrush(QColor(230, 30, 40));
        p.drawEllipse(QPointF(16, 18.5), 2.6, 2.6);
        p.setPen(ink(QColor(230, 30, 40), 1.6));
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(10, 17, 12, 8), 200 * 16, 140 * 16);
        break;
    default: // frog
        p.setPen(edge);
        p.setBrush(QColor(90, 190, 80));
        p.drawEllipse(QRectF(3, 10, 26, 18));
        p.drawEllipse(QRectF(5, 5, 9, 9));
        p.drawEllipse(QRectF(18, 5, 9, 9));
        eyes(p, QPointF(9.5, 9.5), QPointF(22.5, 9.5), 2.8);
        p.setPen(ink(QColor(30, 80, 30), 1.2));
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(8, 14, 16, 8), 200 * 16, 140 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(s.main);
        p.drawEllipse(QPointF(9, 20), 1.8, 1.2);
        p.drawEllipse(QPointF(23, 20), 1.8, 1.2);
        break;
    }
}

// Same arrangement as the other motif pages. Two of the scenes repaint the whole cell first,
// because their sky is not the shaded background that peopleCell has put there.
void drawNature(QPainter& p, int motif, const Scheme& s) {
    const QPen edge = ink(QColor(40, 40, 30), 0.8);
    const QColor leaf(60, 150, 60);
    switch (motif) {
    case 0: // tree
        p.fillRect(QRectF(14, 18, 4, 11), QColor(120, 80, 40));
        p.setPen(edge);
        // The first scheme is recognised by its exact main colour and gets an autumn crown. The
        // others darken the leaf green by a factor from 100, which leaves it alone, to 130,
        // depending on the hue. Editing that red in kSchemes without editing it here would lose
        // the autumn tree.
        p.setBrush(s.main == QColor(214, 60, 50) ? QColor(220, 110, 40) : leaf.darker(100 + 10 * (s.main.hue() % 4)));
        p.drawEllipse(QPointF(16, 12), 10, 9);
        p.drawEllipse(QPointF(10, 16), 6, 5);
        p.drawEllipse(QPointF(22, 16), 6, 5);
        p.setPen(Qt::NoPen);
        p.setBrush(s.accent);
        p.drawEllipse(QPointF(12, 10), 1.3, 1.3);
        p.drawEllipse(QPointF(20, 13), 1.3, 1.3);
        break;
    case 1: // flower
        p.setPen(ink(leaf, 1.6));
        p.drawLine(QPointF(16, 16), QPointF(16, 30));
        p.setPen(edge);
        p.setBrush(s.main);
        // Six petals, 60 degrees apart at a distance of 6 from the middle. Their radius of 3.6
        // makes neighbours overlap, and the yellow centre afterwards covers where they meet.
        for (int i = 0; i < 6; ++i)
            p.drawEllipse(QPointF(16 + 6 * std::cos(i * M_PI / 3), 12 + 6 * std::sin(i * M_PI / 3)), 3.6, 3.6);
        p.setBrush(QColor(250, 210, 40));
        p.drawEllipse(QPointF(16, 12), 3.2, 3.2);
        break;
    case 2: // sun
        p.setPen(ink(s.main, 1.6));
        for (int i = 0; i < 12; ++i) {
            const double a = i * M_PI / 6;
            // Rays run from radius 10 to 14 while the disc ends at 8, so a gap stays between them.
            p.drawLine(QPointF(16 + 10 * std::cos(a), 16 + 10 * std::sin(a)),
                       QPointF(16 + 14 * std::cos(a), 16 + 14 * std::sin(a)));
        }
        p.setPen(edge);
        p.setBrush(QColor(255, 214, 40));
        p.drawEllipse(QPointF(16, 16), 8, 8);
        break;
    case 3: // moon and stars on the night sky
        p.fillRect(QRectF(0, 0, 32, 32), s.main.darker(300));
        {
            QPainterPath moon;
            moon.addEllipse(QPointF(14, 16), 9, 9);
            QPainterPath bite;
            bite.addEllipse(QPointF(19, 12), 8, 8);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(250, 236, 160));
            // The bite is a smaller circle up and to the right of the moon, which leaves the
            // crescent at the lower left.
            p.drawPath(moon.subtracted(bite));
        }
        p.setBrush(s.accent.lighter(130));
        p.drawPolygon(star(QPointF(24, 22), 3, 1.2));
        p.drawPolygon(star(QPointF(26, 7), 2, 0.8));
        break;
    case 4: // mountains
        p.fillRect(QRectF(0, 0, 32, 32), s.background);
        p.setPen(edge);
        p.setBrush(s.main.darker(120));
        p.drawPolygon(QPolygonF({QPointF(0, 29), QPointF(11, 9), QPointF(22, 29)}));
        p.setBrush(s.main);
        p.drawPolygon(QPolygonF({QPointF(10, 29), QPointF(21, 6), QPointF(32, 29)}));
        p.setBrush(Qt::white);
        // The snow follows the slopes of the right mountain. Its left side runs from (21, 6) to
        // (10, 29) and passes x 18.1 at y 12, and the right side passes 23.9 at the same height;
        // the raised point between them makes the lower edge jagged.
        p.drawPolygon(QPolygonF({QPointF(18.1, 12), QPointF(21, 6), QPointF(23.9, 12), QPointF(21, 11)}));
        p.fillRect(QRectF(0, 29, 32, 3), leaf);
        break;
    case 5: // wave
    {
        // The path starts in the bottom-left corner and returns to the bottom-right one, so the
        // fill takes in all the water under the crest and not just the curl.
        QPainterPath wave(QPointF(0, 32));
        wave.lineTo(0, 18);
        wave.cubicTo(QPointF(6, 8), QPointF(18, 6), QPointF(22, 14));
        wave.cubicTo(QPointF(18, 12), QPointF(15, 16), QPointF(20, 20));
        wave.cubicTo(QPointF(25, 22), QPointF(29, 18), QPointF(32, 16));
        wave.lineTo(32, 32);
        p.setPen(edge);
        p.setBrush(s.main);
        p.drawPath(wave);
        p.setPen(ink(Qt::white, 1.4));
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(6, 10, 14, 10), 30 * 16, 120 * 16);
    } break;
    case 6: // leaf
    {
        QPainterPath shape(QPointF(5, 27));
        shape.cubicTo(QPointF(3, 10), QPointF(16, 3), QPointF(28, 4));
        shape.cubicTo(QPointF(28, 18), QPointF(20, 29), QPointF(5, 27));
        p.setPen(edge);
        p.setBrush(s.main);
        p.drawPath(shape);
        p.setPen(ink(s.main.darker(160), 1));
        p.drawLine(QPointF(3, 29), QPointF(24, 8));
        for (int i = 0; i < 4; ++i) {
            // The veins branch off points on the midrib, where x + y is 32: (8, 24), (12, 20),
            // (16, 16) and (20, 12). Each point sends one vein up and one to the right.
            const QPointF a(8 + i * 4, 24 - i * 4);
            p.drawLine(a, a + QPointF(0, -5));
            p.drawLine(a, a + QPointF(5, 0));
        }
    } break;
    case 7: // mushroom
        p.setPen(edge);
        p.setBrush(QColor(245, 235, 215));
        p.drawRoundedRect(QRectF(12, 14, 8, 15), 3, 3);
        p.setBrush(s.main);
        p.drawChord(QRectF(3, 3, 26, 22), 0, 180 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(10, 10), 2, 2);
        p.drawEllipse(QPointF(18, 7), 2.4, 2.4);
        p.drawEllipse(QPointF(23, 11), 1.6, 1.6);
        break;
    case 8: // cactus in a pot
        p.setPen(edge);
        p.setBrush(QColor(70, 160, 80));
        p.drawRoundedRect(QRectF(13, 4, 7, 22), 3.5, 3.5);
        p.drawRoundedRect(QRectF(6, 10, 5, 10), 2.5, 2.5);
        p.drawRoundedRect(QRectF(22, 8, 5, 10), 2.5, 2.5);
        // Short bars that join the two free-standing arms to the trunk. They are drawn after both,
        // and so lie over the outlines where they meet.
        p.drawRect(QRectF(9, 17, 5, 3));
        p.drawRect(QRectF(19, 15, 5, 3));
        p.setBrush(s.main);
        p.drawPolygon(QPolygonF({QPointF(8, 24), QPointF(25, 24), QPointF(23, 31), QPointF(10, 31)}));
        p.setBrush(s.accent);
        p.drawEllipse(QPointF(16.5, 4), 2, 2);
        break;
    case 9: // fish
        p.setPen(edge);
        p.setBrush(s.main);
        p.drawEllipse(QRectF(4, 8, 20, 16));
        p.drawPolygon(QPolygonF({QPointF(22, 16), QPointF(30, 8), QPointF(30, 24)}));
        p.setBrush(s.accent);
        p.drawPolygon(QPolygonF({QPointF(12, 9), QPointF(16, 3), QPointF(19, 10)}));
        eyes(p, QPointF(10, 14), QPointF(10, 14), 2.2);
        p.setPen(ink(s.main.darker(150), 0.8));
        p.drawArc(QRectF(12, 10, 8, 12), -60 * 16, 120 * 16);
        break;
    case 10: // bird
        p.setPen(edge);
        p.setBrush(s.main);
        p.drawEllipse(QRectF(6, 10, 18, 15));
        p.drawEllipse(QRectF(17, 5, 11, 11));
        p.setBrush(s.main.darker(130));
        p.drawPolygon(QPolygonF({QPointF(8, 16), QPointF(18, 16), QPointF(12, 23)}));
        p.drawPolygon(QPolygonF({QPointF(7, 15), QPointF(1, 11), QPointF(2, 19)}));
        p.setBrush(QColor(250, 170, 20));
        p.drawPolygon(QPolygonF({QPointF(27, 9), QPointF(31, 11), QPointF(27, 12.5)}));
        eyes(p, QPointF(23, 9.5), QPointF(23, 9.5), 1.6);
        p.setPen(ink(QColor(200, 120, 20), 1));
        p.drawLine(QPointF(13, 25), QPointF(12, 29));
        p.drawLine(QPointF(17, 25), QPointF(18, 29));
        break;
    default: // butterfly
        p.setPen(edge);
        p.setBrush(s.main);
        p.drawEllipse(QRectF(3, 5, 13, 12));
        p.drawEllipse(QRectF(16, 5, 13, 12));
        p.setBrush(s.accent);
        p.drawEllipse(QRectF(5, 16, 10, 10));
        p.drawEllipse(QRectF(17, 16, 10, 10));
        p.setBrush(QColor(50, 40, 40));
        p.drawRoundedRect(QRectF(14.8, 7, 2.4, 19), 1.2, 1.2);
        p.drawLine(QPointF(15.5, 7), QPointF(12, 2));
        p.drawLine(QPointF(16.5, 7), QPointF(20, 2));
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(9, 11), 2, 2);
        p.drawEllipse(QPointF(23, 11), 2, 2);
        break;
    }
}

// The last of the motif pages, with the same rules. Paper, keys and metal keep fixed colours,
// while the body of each thing generally takes the scheme's main colour.
void drawWork(QPainter& p, int motif, const Scheme& s) {
    const QPen edge = ink(QColor(40, 40, 50), 0.9);
    switch (motif) {
    case 0: // briefcase
        p.setPen(edge);
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(11, 5, 10, 6), 2, 2);
        p.setBrush(s.main);
        p.drawRoundedRect(QRectF(3, 9, 26, 18), 2.5, 2.5);
        p.drawLine(QPointF(3, 17), QPointF(29, 17));
        p.setBrush(s.accent);
        p.drawRect(QRectF(14, 15, 4, 4));
        break;
    case 1: // computer
        p.setPen(edge);
        p.setBrush(QColor(200, 200, 208));
        p.drawRoundedRect(QRectF(3, 4, 26, 18), 2, 2);
        p.setBrush(s.main);
        p.drawRect(QRectF(5.5, 6.5, 21, 13));
        p.setBrush(QColor(200, 200, 208));
        p.drawPolygon(QPolygonF({QPointF(13, 22), QPointF(19, 22), QPointF(21, 27), QPointF(11, 27)}));
        p.setPen(ink(s.accent, 1.2));
        // Three lines of text that get shorter: they start at x 8 and end at 20, 17 and 14.
        for (int i = 0; i < 3; ++i)
            p.drawLine(QPointF(8, 9.5 + i * 3.2), QPointF(8 + 12 - i * 3, 9.5 + i * 3.2));
        break;
    case 2: // telephone
        p.setPen(edge);
        p.setBrush(s.main);
        p.drawRoundedRect(QRectF(5, 12, 22, 16), 4, 4);
        p.drawRoundedRect(QRectF(3, 5, 26, 6), 3, 3);
        p.setBrush(Qt::white);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                p.drawRect(QRectF(10 + c * 4.4, 14.5 + r * 4, 2.6, 2.4));
        break;
    case 3: // envelope
        p.setPen(edge);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(3, 8, 26, 17));
        p.setBrush(s.accent.lighter(130));
        p.drawPolygon(QPolygonF({QPointF(3, 8), QPointF(16, 18), QPointF(29, 8)}));
        p.setBrush(s.main);
        p.drawRect(QRectF(22, 10, 5, 5));
        break;
    case 4: // calculator
        p.setPen(edge);
        p.setBrush(s.main);
        p.drawRoundedRect(QRectF(6, 3, 20, 26), 2.5, 2.5);
        p.setBrush(QColor(190, 220, 180));
        p.drawRect(QRectF(9, 6, 14, 6));
        p.setBrush(Qt::white);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                p.drawRect(QRectF(9 + c * 5, 15 + r * 4.6, 3.5, 3));
        break;
    case 5: // pencil
        p.setPen(edge);
        p.setBrush(s.main);
        p.drawPolygon(QPolygonF({QPointF(24, 3), QPointF(29, 8), QPointF(11, 26), QPointF(6, 21)}));
        p.setBrush(QColor(240, 200, 150));
        p.drawPolygon(QPolygonF({QPointF(6, 21), QPointF(11, 26), QPointF(3, 29)}));
        p.setBrush(QColor(240, 140, 160));
        p.drawPolygon(QPolygonF({QPointF(24, 3), QPointF(29, 8), QPointF(30.5, 6.5), QPointF(25.5, 1.5)}));
        break;
    case 6: // office building
        p.fillRect(QRectF(0, 0, 32, 32), s.background);
        p.setPen(edge);
        p.setBrush(s.main);
        p.drawRect(QRectF(7, 3, 18, 27));
        p.setBrush(s.accent.lighter(150));
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 3; ++c)
                p.drawRect(QRectF(9.5 + c * 5, 5.5 + r * 4.5, 3, 2.6));
        p.setBrush(QColor(90, 60, 40));
        p.drawRect(QRectF(14, 26, 4, 4));
        break;
    case 7: // bar chart
        p.fillRect(QRectF(3, 3, 26, 26), Qt::white);
        p.setPen(ink(QColor(40, 40, 50), 1.2));
        p.drawLine(QPointF(5, 4), QPointF(5, 27));
        p.drawLine(QPointF(5, 27), QPointF(28, 27));
        p.setPen(edge);
        for (int i = 0; i < 4; ++i) {
            p.setBrush(i % 2 ? s.accent : s.main);
            // Mixes the scheme's red value into the heights, so the chart differs between schemes
            // without random numbers. With a red of 214 the four bars are 14, 11.5, 9 and 22.5
            // high. No bar can exceed 22.5, which keeps the tops below the end of the axis at y 4.
            const double h = 6 + ((i * 7 + s.main.red()) % 4) * 4 + i * 1.5;
            p.drawRect(QRectF(8 + i * 5, 27 - h, 4, h));
        }
        break;
    case 8: // clock
        p.setPen(ink(s.main, 2.2));
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(16, 16), 12, 12);
        p.setPen(ink(QColor(40, 40, 50), 1));
        // Twelve hour marks between the radii 9 and 10.5. The hands drawn after them show four
        // o'clock: one points straight up and the other about 30 degrees below the horizontal.
        for (int i = 0; i < 12; ++i) {
            const double a = i * M_PI / 6;
            p.drawLine(QPointF(16 + 9 * std::cos(a), 16 + 9 * std::sin(a)),
                       QPointF(16 + 10.5 * std::cos(a), 16 + 10.5 * std::sin(a)));
        }
        p.setPen(ink(QColor(40, 40, 50), 1.6));
        p.drawLine(QPointF(16, 16), QPointF(16, 8));
        p.drawLine(QPointF(16, 16), QPointF(21, 19));
        break;
    case 9: // wrench
        p.setPen(edge);
        p.setBrush(QColor(170, 176, 190));
        {
            QPainterPath wrench;
            wrench.addEllipse(QPointF(9, 9), 6.5, 6.5);
            QPainterPath handle;
            // Handle and jaw are laid out upright around the origin and then turned by -45 degrees
            // about the head at (9, 9). The transform applies the rotation first and the shift
            // second. The handle thus points down and to the right, and the jaw opens up and to
            // the left.
            handle.addRoundedRect(QRectF(-2.2, 0, 4.4, 19), 2, 2);
            handle = QTransform().translate(9, 9).rotate(-45).map(handle);
            QPainterPath jaw;
            jaw.addRect(QRectF(-2.4, -8, 4.8, 8));
            jaw = QTransform().translate(9, 9).rotate(-45).map(jaw);
            // The jaw is subtracted after the union, so the slot goes through everything and the
            // outline runs around the finished shape without inner lines.
            p.drawPath(wrench.united(handle).subtracted(jaw));
        }
        p.setBrush(s.main);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(24, 24), 2, 2);
        break;
    case 10: // light bulb
        p.setPen(edge);
        p.setBrush(s.accent.lighter(120));
        p.drawEllipse(QPointF(16, 12), 9, 9);
        p.drawRect(QRectF(12, 19, 8, 3));
        p.setBrush(QColor(160, 160, 170));
        p.drawRect(QRectF(12, 22, 8, 6));
        p.setPen(ink(s.main, 1));
        p.drawLine(QPointF(12, 24), QPointF(20, 24));
        p.drawLine(QPointF(12, 26), QPointF(20, 26));
        p.drawPolyline(
            QPolygonF({QPointF(13.5, 19), QPointF(14.5, 12), QPointF(16, 15), QPointF(17.5, 12), QPointF(18.5, 19)}));
        break;
    default: // mug
        p.setPen(edge);
        p.setBrush(s.main);
        p.drawRoundedRect(QRectF(6, 9, 16, 19), 2, 2);
        p.setBrush(Qt::NoBrush);
        p.setPen(ink(s.main.darker(130), 2.4));
        // From -90 over 180 degrees is the right half of the ellipse, which forms the handle. The
        // steam below uses 90 over 180 and gets the left halves.
        p.drawArc(QRectF(18, 13, 9, 10), -90 * 16, 180 * 16);
        p.setPen(ink(QColor(160, 160, 170), 1.2));
        p.drawArc(QRectF(9, 1, 5, 7), 90 * 16, 180 * 16);
        p.drawArc(QRectF(14, 1, 5, 7), 90 * 16, 180 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(s.accent);
        p.drawEllipse(QPointF(14, 18), 3, 3);
        break;
    }
}

// Chooses what stands in one cell. Six rows make a page: people, flags, then the four motif pages,
// and row % 6 selects the scheme. Row 27, column 3, for example, is on page 4 with scheme 3 and
// shows the moon of drawNature.
QImage peopleCell(int column, int row) {
    QImage cell = opaqueImage(kCell, kCell, Qt::white);
    QPainter p(&cell);
    p.setRenderHint(QPainter::Antialiasing);
    const int page = row / 6;
    const Scheme& scheme = kSchemes[row % 6];
    if (page == 0) {
        if (column == 0 && row == 0)
            drawDefaultPerson(p);
        else
            drawPerson(p, personFor(row * 12 + column));
    } else if (page == 1) {
        // Flags run down the columns while faces run along the rows, hence the different index
        // formulas.
        drawFlag(p, column * 6 + (row - 6));
    } else {
        background(p, scheme);
        if (page == 2)
            drawArt(p, column, scheme);
        else if (page == 3)
            drawFun(p, column, scheme);
        else if (page == 4)
            drawNature(p, column, scheme);
        else
            drawWork(p, column, scheme);
    }
    return cell;
}

// The marked variant: the picture seen through the navy of a selection.
QImage markedCell(const QImage& cell) {
    QImage out = cell.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QRgb c = line[x];
            // Keeps 55 percent of each channel and adds 45 percent of navy, with 20 more of blue.
            // White becomes (140, 140, 217) and black (0, 0, 77). Blue can reach at most 217, so
            // no channel runs over.
            line[x] = qRgb(qRed(c) * 55 / 100, qGreen(c) * 55 / 100, qBlue(c) * 55 / 100 + 128 * 45 / 100 + 20);
        }
    }
    QPainter p(&out);
    p.setPen(QColor(0, 0, 128));
    // A pen one pixel wide draws a rectangle one larger than its size, so kCell - 1 puts the frame
    // on the outermost pixels of the cell.
    p.drawRect(0, 0, kCell - 1, kCell - 1);
    return out;
}

QImage peopleSheet() {
    // 793 x 1189 pixels: twice twelve columns and 36 rows at the pitch of 33, plus the first
    // pixel. The last unmarked column starts at x 364 and ends at 395, just before the marked half
    // at 397.
    QImage sheet = opaqueImage(1 + 24 * kPitch, 1 + 36 * kPitch, QColor(255, 255, 255));
    for (int row = 0; row < 36; ++row)
        for (int column = 0; column < 12; ++column) {
            // Drawn once and used for both halves, so that a face and its marked variant cannot
            // differ in anything but the tint.
            const QImage cell = peopleCell(column, row);
            blit(sheet, 1 + kPitch * column, 1 + kPitch * row, cell);
            blit(sheet, 397 + kPitch * column, 1 + kPitch * row, markedCell(cell));
        }
    return sheet;
}

// ---------------------------------------------------------------------------------------------------------
// Folder tabs, 120 x 49: pieces 23 high, images at y 1, masks at y 25. The selected tab (left end x 1,
// middle x 7, right end x 55) is white like the icon field and stands one pixel higher than a normal
// tab (left end x 62, middle x 68, right end x 113).

QImage tabPicture(int width, bool selected) {
    // Draws one whole tab, which tabSheet then cuts up. The outline starts and ends at the bottom
    // and is left open: the fill closes by itself, but no line is stroked along the lower edge.
    // The half-pixel coordinates put the straight one-pixel lines exactly on pixels.
    return drawn(width, 23, [&](QPainter& p) {
        const double top = selected ? 0.5 : 2.5;
        QPainterPath outline;
        outline.moveTo(0.5, 23);
        outline.lineTo(0.5, top + 4);
        outline.quadTo(0.5, top, 4.5, top);
        outline.lineTo(width - 4.5, top);
        outline.quadTo(width - 0.5, top, width - 0.5, top + 4);
        outline.lineTo(width - 0.5, 23);
        QLinearGradient face(0, top, 0, 23);
        // Both ends of the gradient are white for the selected tab, which keeps its face flat; the
        // normal one darkens towards the bottom.
        if (selected) {
            face.setColorAt(0, Qt::white);
            face.setColorAt(1, Qt::white);
        } else {
            face.setColorAt(0, QColor(236, 236, 252));
            face.setColorAt(1, QColor(196, 196, 232));
        }
        p.setPen(QPen(selected ? QColor(0, 0, 0) : QColor(100, 100, 160), 1));
        p.setBrush(face);
        p.drawPath(outline);
    });
}

QImage tabSheet() {
    QImage sheet = transparentImage(120, 49);
    // The width of 57 is the sum of the three pieces, 6 + 45 + 6. A change here needs new numbers
    // in the cuts below.
    const QImage selected = tabPicture(57, true), normal = tabPicture(57, false);
    // Each tab is cut into its left end, the middle that is stretched, and its right end.
    auto cut = [&](const QImage& tab, int left, int middle, int right) {
        // The rounded corners take up less than 5 pixels, so they lie entirely in the two end
        // pieces of 6. The middle has only straight edges and can be stretched without distorting
        // anything.
        blitMasked(sheet, left, 1, 25, tab.copy(0, 0, 6, 23));
        blitMasked(sheet, middle, 1, 25, tab.copy(6, 0, 45, 23));
        blitMasked(sheet, right, 1, 25, tab.copy(51, 0, 6, 23));
    };
    cut(selected, 1, 7, 55);
    cut(normal, 62, 68, 113);
    return sheet;
}

// ---------------------------------------------------------------------------------------------------------
// The email pane's buttons, 511 x 105: 15 images of 34 x 35 at x 34k; rows raised (y 0), pressed (35),
// greyed (70). The glyphs are drawn on a 24 x 24 grid centred in the button.

void envelope(QPainter& p, QRectF r, const QColor& body, const QColor& flap) {
    // The flap is a triangle from the two top corners to a point 60 percent down. For the
    // rectangle (1.5, 7.5, 19, 13) that point is (11, 15.3).
    p.setPen(ink(QColor(50, 50, 80), 1));
    p.setBrush(body);
    p.drawRect(r);
    p.setBrush(flap);
    p.drawPolygon(QPolygonF({r.topLeft(), QPointF(r.center().x(), r.top() + r.height() * 0.6), r.topRight()}));
}

// Draws the shaft twice, 5 wide in a dark tone and 3 wide in the colour, which leaves a rim of one
// pixel. The right-hand version mirrors the left one about x 12, so 22 becomes 2 and 8 becomes 16.
// dy moves the whole arrow, which lets reply to all stack two of them.
void curvedArrow(QPainter& p, bool left, const QColor& c, double dy = 0) {
    QPainterPath arrow;
    if (left) {
        arrow.moveTo(22, 20 + dy);
        arrow.cubicTo(QPointF(22, 10 + dy), QPointF(16, 8 + dy), QPointF(8, 9 + dy));
    } else {
        arrow.moveTo(2, 20 + dy);
        arrow.cubicTo(QPointF(2, 10 + dy), QPointF(8, 8 + dy), QPointF(16, 9 + dy));
    }
    p.setPen(ink(c.darker(150), 5));
    p.setBrush(Qt::NoBrush);
    p.drawPath(arrow);
    p.setPen(ink(c, 3));
    p.drawPath(arrow);
    p.setPen(ink(c.darker(150), 1));
    p.setBrush(c);
    if (left)
        p.drawPolygon(QPolygonF({QPointF(1, 9 + dy), QPointF(9, 2 + dy), QPointF(9, 16 + dy)}));
    else
        p.drawPolygon(QPolygonF({QPointF(23, 9 + dy), QPointF(15, 2 + dy), QPointF(15, 16 + dy)}));
}

// at is the point where the shoulders begin, not the middle of the figure. The head's centre is 4
// * scale above it and the flat base 6 * scale below. At (12, 11.5) with scale 0.75 the head is
// centred on y 8.5 and the base is at 16.
void personGlyph(QPainter& p, QPointF at, double scale, const QColor& c) {
    p.setPen(ink(c.darker(160), 0.8));
    p.setBrush(c);
    p.drawEllipse(QPointF(at.x(), at.y() - 4 * scale), 3 * scale, 3.3 * scale);
    p.drawChord(QRectF(at.x() - 6 * scale, at.y(), 12 * scale, 12 * scale), 0, 180 * 16);
}

// Draws the glyph of button k in the 24 x 24 grid. k is also the column on the sheet, so the cases
// cannot be reordered without moving the pictures that a painter picks by position; the default
// branch is the last button, 14.
void buttonGlyph(QPainter& p, int k) {
    const QColor blue(40, 90, 190), green(40, 150, 70), red(200, 40, 40), yellow(250, 200, 40);
    switch (k) {
    case 0: // new email
        envelope(p, QRectF(1.5, 7.5, 19, 13), Qt::white, QColor(210, 225, 250));
        p.setPen(ink(QColor(200, 140, 0), 0.8));
        p.setBrush(yellow);
        p.drawPolygon(star(QPointF(19, 6), 5.5, 2.2));
        break;
    case 1: // go to
        p.setPen(ink(QColor(60, 60, 90), 1));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(11.5, 3.5, 11, 17));
        p.setPen(ink(QColor(150, 150, 170), 1));
        for (int i = 0; i < 4; ++i)
            p.drawLine(QPointF(14, 7.5 + i * 3.5), QPointF(20, 7.5 + i * 3.5));
        p.setPen(ink(green.darker(150), 1));
        p.setBrush(green);
        p.drawPolygon(QPolygonF({QPointF(1, 9), QPointF(9, 9), QPointF(9, 5), QPointF(16, 12), QPointF(9, 19),
                                 QPointF(9, 15), QPointF(1, 15)}));
        break;
    case 2: // reply
        curvedArrow(p, true, blue, 2);
        break;
    case 3: // reply to all
        // The lighter arrow goes first and 5 pixels higher, so the full-coloured one lies in front
        // of it.
        curvedArrow(p, true, blue.lighter(140), -1);
        curvedArrow(p, true, blue, 4);
        break;
    case 4: // forward
        curvedArrow(p, false, green, 2);
        break;
    case 5: // junk
        envelope(p, QRectF(3.5, 6.5, 17, 12), QColor(240, 240, 230), QColor(220, 220, 200));
        p.setPen(ink(red, 2.6));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(12, 12), 10, 10);
        p.drawLine(QPointF(5, 5), QPointF(19, 19));
        break;
    case 6: // dismiss to a folder
        p.setPen(ink(QColor(150, 110, 20), 1));
        p.setBrush(QColor(250, 210, 100));
        p.drawPolygon(QPolygonF({QPointF(1.5, 6.5), QPointF(8.5, 6.5), QPointF(10.5, 8.5), QPointF(21.5, 8.5),
                                 QPointF(21.5, 21.5), QPointF(1.5, 21.5)}));
        p.setPen(ink(green.darker(130), 3));
        p.drawPolyline(QPolygonF({QPointF(6, 14), QPointF(10, 18), QPointF(20, 4)}));
        break;
    case 7: // type in an address
        p.setPen(ink(QColor(50, 50, 80), 1));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(0.5, 12.5, 23, 9));
        p.setFont(font(15, true));
        p.setPen(blue);
        p.drawText(QRectF(0, -2, 18, 16), Qt::AlignCenter, QStringLiteral("@"));
        p.setPen(ink(Qt::black, 1));
        p.drawLine(QPointF(4, 15), QPointF(4, 19));
        p.setPen(ink(QColor(150, 150, 170), 1));
        p.drawLine(QPointF(6, 17), QPointF(18, 17));
        break;
    case 8: // address book
        p.setPen(ink(QColor(60, 40, 20), 1));
        p.setBrush(QColor(160, 90, 40));
        p.drawRoundedRect(QRectF(3.5, 1.5, 17, 21), 1.5, 1.5);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(6.5, 4.5, 11, 15));
        personGlyph(p, QPointF(12, 11.5), 0.75, blue);
        p.setPen(ink(QColor(220, 220, 220), 2));
        p.drawLine(QPointF(3, 6), QPointF(5, 6));
        p.drawLine(QPointF(3, 12), QPointF(5, 12));
        p.drawLine(QPointF(3, 18), QPointF(5, 18));
        break;
    case 9: // group
        personGlyph(p, QPointF(6, 12), 0.75, green);
        personGlyph(p, QPointF(18, 12), 0.75, red);
        personGlyph(p, QPointF(12, 14), 0.9, blue);
        break;
    case 10: // attachment
        p.setPen(ink(QColor(90, 90, 110), 2));
        p.setBrush(Qt::NoBrush);
        {
            QPainterPath clip(QPointF(9, 18));
            clip.lineTo(9, 6);
            // Path arcs take plain degrees, unlike the sixteenths of QPainter. Starting at 180
            // with a sweep of -180 goes clockwise over the top from (9, 6) to (17, 6). The second
            // arc runs from (17, 19) under the bottom to (5, 19).
            clip.arcTo(QRectF(9, 2, 8, 8), 180, -180);
            clip.lineTo(17, 19);
            clip.arcTo(QRectF(5, 15, 12, 8), 0, -180);
            clip.lineTo(5, 8);
            p.drawPath(clip);
        }
        break;
    case 11: // delete
        p.setPen(ink(QColor(60, 60, 70), 1));
        p.setBrush(QColor(180, 186, 196));
        p.drawPolygon(QPolygonF({QPointF(5, 7), QPointF(19, 7), QPointF(17.5, 22), QPointF(6.5, 22)}));
        p.drawRect(QRectF(3.5, 4.5, 17, 2.5));
        p.drawRect(QRectF(9.5, 2.5, 5, 2));
        p.setPen(ink(QColor(110, 116, 126), 1));
        for (int i = 0; i < 3; ++i)
            p.drawLine(QPointF(9 + i * 3, 10), QPointF(9 + i * 3, 19));
        p.setPen(ink(red, 2.4));
        p.drawLine(QPointF(14, 12), QPointF(22, 20));
        p.drawLine(QPointF(22, 12), QPointF(14, 20));
        break;
    case 12: // send
        envelope(p, QRectF(0.5, 8.5, 16, 12), Qt::white, QColor(210, 225, 250));
        p.setPen(ink(QColor(170, 90, 0), 1));
        p.setBrush(QColor(250, 150, 30));
        p.drawPolygon(QPolygonF({QPointF(12, 4), QPointF(18, 4), QPointF(18, 0.5), QPointF(23.5, 6), QPointF(18, 11.5),
                                 QPointF(18, 8), QPointF(12, 8)}));
        break;
    case 13: // edit
        p.setPen(ink(QColor(60, 60, 90), 1));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(2.5, 3.5, 14, 18));
        p.setPen(ink(QColor(150, 150, 170), 1));
        for (int i = 0; i < 4; ++i)
            p.drawLine(QPointF(5, 7.5 + i * 3.5), QPointF(13, 7.5 + i * 3.5));
        p.setPen(ink(QColor(60, 40, 20), 0.8));
        p.setBrush(yellow);
        p.drawPolygon(QPolygonF({QPointF(19, 3), QPointF(23, 7), QPointF(12, 18), QPointF(8, 14)}));
        p.setBrush(QColor(240, 200, 150));
        p.drawPolygon(QPolygonF({QPointF(8, 14), QPointF(12, 18), QPointF(6.5, 19.5)}));
        break;
    default: // send again
        envelope(p, QRectF(0.5, 10.5, 15, 11), Qt::white, QColor(210, 225, 250));
        p.setPen(ink(green, 2.4));
        p.setBrush(Qt::NoBrush);
        // Three quarters of a circle, from the top anticlockwise round to the right. The small
        // head drawn after it sits at the top end.
        p.drawArc(QRectF(11, 1, 11, 11), 90 * 16, 270 * 16);
        p.setPen(ink(green.darker(140), 0.8));
        p.setBrush(green);
        p.drawPolygon(QPolygonF({QPointF(14, 0), QPointF(18.5, 1.5), QPointF(14, 4.5)}));
        break;
    }
}

QImage buttonSheet() {
    const QColor pane(220, 220, 255), face(238, 238, 252), pressedFace(204, 204, 238);
    // 15 columns of 34 and one spare pixel make 511; three rows of 35 make 105.
    QImage sheet = opaqueImage(511, 105, pane);
    for (int k = 0; k < 15; ++k) {
        // Drawn once for each button and shared by the three looks, so that the glyph does not
        // change shape when a button is pressed or greyed.
        const QImage glyph = drawn(24, 24, [&](QPainter& p) { buttonGlyph(p, k); });
        // A greyed glyph: its shape in grey over a white relief.
        QImage grey = glyph;
        for (int y = 0; y < grey.height(); ++y)
            for (int x = 0; x < grey.width(); ++x) {
                const QRgb c = grey.pixel(x, y);
                // Squeezes the brightness into the narrow band from 150 to 192, so the glyph looks
                // faded but keeps a trace of its shading. The alpha is carried over, which
                // preserves the smooth edges.
                const int level = 150 + qGray(c) / 6;
                grey.setPixel(x, y, qRgba(level, level, level + 8, qAlpha(c)));
            }
        for (int look = 0; look < 3; ++look) {
            QImage button = opaqueImage(34, 35, pane);
            QPainter p(&button);
            // Pressed swaps the light and dark edges, so that the button looks sunken, and darkens
            // the face. The glyph follows with a shift of one pixel right and down.
            const bool pressed = look == 1;
            p.fillRect(QRect(1, 1, 32, 33), pressed ? pressedFace : face);
            const QColor light = pressed ? QColor(100, 100, 160) : Qt::white;
            const QColor dark = pressed ? Qt::white : QColor(100, 100, 160);
            p.setPen(light);
            p.drawLine(1, 1, 32, 1);
            p.drawLine(1, 1, 1, 33);
            p.setPen(dark);
            p.drawLine(1, 33, 32, 33);
            p.drawLine(32, 1, 32, 33);
            p.setPen(QColor(60, 60, 110));
            p.drawRect(0, 0, 33, 34);
            if (look == 2) {
                // The relief has the glyph's alpha in pure white. It is drawn one pixel right and
                // down of the grey glyph and before it, so only a bright edge shows.
                QImage relief = grey;
                for (int y = 0; y < relief.height(); ++y)
                    for (int x = 0; x < relief.width(); ++x)
                        relief.setPixel(x, y, qRgba(255, 255, 255, qAlpha(relief.pixel(x, y))));
                p.drawImage(6, 7, relief);
                p.drawImage(5, 6, grey);
            } else {
                p.drawImage(pressed ? 6 : 5, pressed ? 7 : 6, glyph);
            }
            // Ends painting on the button before it is copied into the sheet, since the next step
            // reads the picture this painter was writing to.
            p.end();
            blit(sheet, 34 * k, 35 * look, button);
        }
    }
    return sheet;
}

// ---------------------------------------------------------------------------------------------------------
// Strip icons, 133 x 67: 32 x 32 cells at x 1, 34, 67, 100; images at y 1, masks at y 34. The line beside
// them starts 15 pixels to the right, so each glyph stays in the cell's top-left 13 x 13.

QImage stripIcon(int which) {
    // Returns a full 32 x 32 cell although the drawing keeps to its corner. The persons at (6.5,
    // 6) with scale 0.95 span about x 0.8 to 12.2, and their base is at y 11.7.
    return drawn(32, 32, [&](QPainter& p) {
        switch (which) {
        case 0: // a person not in the address book
            personGlyph(p, QPointF(6.5, 6), 0.95, QColor(190, 190, 200));
            break;
        case 1: // a person in the address book
            personGlyph(p, QPointF(6.5, 6), 0.95, QColor(60, 110, 210));
            break;
        case 2: // an attachment
            p.setPen(ink(QColor(60, 60, 80), 1));
            p.setBrush(Qt::white);
            p.drawPolygon(QPolygonF(
                {QPointF(2.5, 0.5), QPointF(8.5, 0.5), QPointF(11.5, 3.5), QPointF(11.5, 12.5), QPointF(2.5, 12.5)}));
            p.setPen(ink(QColor(120, 140, 200), 1));
            for (int i = 0; i < 3; ++i)
                p.drawLine(QPointF(4.5, 5.5 + i * 2.3), QPointF(9.5, 5.5 + i * 2.3));
            break;
        default: // an executable attachment
            p.setPen(ink(QColor(40, 40, 60), 1));
            p.setBrush(QColor(230, 230, 236));
            p.drawRect(QRectF(0.5, 1.5, 12, 10));
            p.fillRect(QRectF(1, 2, 11.5, 3), QColor(200, 40, 40));
            p.setPen(ink(QColor(200, 40, 40), 1.6));
            p.drawLine(QPointF(4, 7.5), QPointF(9, 7.5));
            break;
        }
    });
}

QImage stripSheet() {
    QImage sheet = transparentImage(133, 67);
    for (int i = 0; i < 4; ++i)
        blitMasked(sheet, 1 + 33 * i, 1, 34, stripIcon(i));
    return sheet;
}

// The loudspeaker of the sound choices, 32 x 32, on no background of its own.
QImage soundPicture() {
    return drawn(32, 32, [](QPainter& p) {
        p.setPen(ink(QColor(40, 40, 60), 1));
        p.setBrush(QColor(90, 96, 120));
        p.drawRect(QRectF(4.5, 11.5, 6, 9));
        p.setBrush(QColor(150, 156, 180));
        p.drawPolygon(QPolygonF({QPointF(10.5, 11.5), QPointF(18.5, 4.5), QPointF(18.5, 27.5), QPointF(10.5, 20.5)}));
        p.setPen(ink(QColor(40, 90, 190), 2));
        p.setBrush(Qt::NoBrush);
        // Two sound waves, each an arc of 100 degrees centred on three o'clock. The outer ellipse
        // starts at the same x but is larger, so the arcs spread out.
        p.drawArc(QRectF(14, 10, 10, 12), -50 * 16, 100 * 16);
        p.drawArc(QRectF(14, 5, 16, 22), -50 * 16, 100 * 16);
    });
}

// The misspelling wave, 20 x 7: a red zigzag two pixels high with a period of 4, image at y 1, mask at y 4.
QImage waveSheet() {
    QImage sheet = transparentImage(20, 7);
    QImage wave = transparentImage(20, 2);
    // Columns 1 and 2 of each group of four are in the upper row, 0 and 3 in the lower. The width
    // of 20 holds five whole groups, so copies placed side by side join without a break.
    for (int x = 0; x < 20; ++x)
        wave.setPixel(x, (x % 4 == 1 || x % 4 == 2) ? 0 : 1, qRgba(255, 0, 0, 255));
    // Plain blit is enough here, because the pixels are set with full alpha and there are no soft
    // edges to harden.
    blit(sheet, 0, 1, wave);
    blit(sheet, 0, 4, maskOf(wave));
    return sheet;
}

// ---------------------------------------------------------------------------------------------------------
// Icon marks, 381 x 67: cells at x 1 + 33k, images at y 1, masks at y 34. Each is drawn over a picture
// whose place in the cell is noted, so the mark stands where it reads best.

void outlinedPath(QPainter& p, const QPainterPath& path, const QColor& fill, double outline = 2.4) {
    p.setPen(ink(Qt::white, outline));
    p.setBrush(Qt::white);
    p.drawPath(path);
    p.setPen(ink(fill.darker(150), 0.9));
    p.setBrush(fill);
    p.drawPath(path);
}

// Builds an arrow along the x axis with its tip at the distance between the points, then turns and
// moves it into place. The head spreads 0.7 * head to either side. From (20, 30.5) to (29.5, 21)
// the length is 13.4, and with a head of 5.5 the shaft ends at 7.9. The head has to be shorter
// than the whole, or the shaft would run backwards.
QPainterPath arrowPath(QPointF from, QPointF to, double shaft, double head) {
    const QLineF line(from, to);
    const double length = line.length();
    QPainterPath path;
    path.moveTo(0, -shaft / 2);
    path.lineTo(length - head, -shaft / 2);
    path.lineTo(length - head, -head * 0.7);
    path.lineTo(length, 0);
    path.lineTo(length - head, head * 0.7);
    path.lineTo(length - head, shaft / 2);
    path.lineTo(0, shaft / 2);
    path.closeSubpath();
    // QLineF measures angles anticlockwise, while the transform turns clockwise when y points
    // down, hence the minus sign. The rotation applies first, around the arrow's own start.
    return QTransform().translate(from.x(), from.y()).rotate(-line.angle()).map(path);
}

// Returns the cell for mark k. Cells 1 and 9 fall to the default and stay transparent, which gives
// them an all-white mask: drawn through it, they leave the picture beneath unchanged.
QImage markCell(int k) {
    return drawn(32, 32, [&](QPainter& p) {
        switch (k) {
        case 0: // own email: a small outgoing arrow in the picture's bottom-right corner (picture at y 3)
            outlinedPath(p, arrowPath(QPointF(20, 30.5), QPointF(29.5, 21), 3.2, 5.5), QColor(40, 160, 70));
            break;
        case 2:   // replied: a curved arrow back, over the picture's top-right
        case 3: { // forwarded: a curved arrow on
            QPainterPath arrow;
            const bool back = k == 2;
            // Each arrow is one closed path around its outside edge, not a stroked line, because
            // outlinedPath needs an area it can fill and surround with white.
            if (back) {
                arrow.moveTo(18, 15);
                arrow.cubicTo(QPointF(18, 8), QPointF(14, 6), QPointF(8, 6.5));
                arrow.lineTo(8, 3);
                arrow.lineTo(2.5, 8);
                arrow.lineTo(8, 13);
                arrow.lineTo(8, 9.5);
                arrow.cubicTo(QPointF(12, 9.5), QPointF(14.5, 11), QPointF(14.5, 15));
            } else {
                arrow.moveTo(3, 15);
                arrow.cubicTo(QPointF(3, 8), QPointF(7, 6), QPointF(13, 6.5));
                arrow.lineTo(13, 3);
                arrow.lineTo(18.5, 8);
                arrow.lineTo(13, 13);
                arrow.lineTo(13, 9.5);
                arrow.cubicTo(QPointF(9, 9.5), QPointF(6.5, 11), QPointF(6.5, 15));
            }
            arrow.closeSubpath();
            outlinedPath(p, arrow, back ? QColor(60, 90, 210) : QColor(30, 150, 70));
            break;
        }
        case 4: { // paperclip, over the picture's top-left
            QPainterPath clip(QPointF(7, 15));
            clip.lineTo(7, 5);
            clip.arcTo(QRectF(7, 1.5, 6, 6), 180, -180);
            clip.lineTo(13, 16);
            clip.arcTo(QRectF(3, 12.5, 10, 7), 0, -180);
            clip.lineTo(3, 6);
            // The clip is a line, so outlinedPath does not suit it. Stroking the same path first
            // 3.6 wide in white and then 1.6 wide in grey gives the equivalent rim.
            p.setPen(ink(Qt::white, 3.6));
            p.setBrush(Qt::NoBrush);
            p.drawPath(clip);
            p.setPen(ink(QColor(90, 96, 120), 1.6));
            p.drawPath(clip);
            break;
        }
        case 5:
        case 6:
        case 7:
        case 8: { // send arrow, four frames; the first also stands alone for a queued email (24 x 19)
            // Frame 0 to 3. The arrow moves right by 1.5 and its tail up by 1 a frame, so its tip
            // goes from (16, 5.5) to (20.5, 4) while the colour brightens and falls back.
            const int f = k - 5;
            const QColor colours[] = {{250, 140, 20}, {250, 170, 30}, {250, 200, 40}, {250, 170, 30}};
            outlinedPath(p, arrowPath(QPointF(2 + f * 1.5, 14 - f), QPointF(16 + f * 1.5, 5.5 - f * 0.5), 4, 6.5),
                         colours[f]);
            break;
        }
        case 10: { // junk: a red "no" sign over the whole picture
            QPainterPath sign;
            sign.addEllipse(QPointF(16, 16), 14, 14);
            QPainterPath hole;
            hole.addEllipse(QPointF(16, 16), 10.5, 10.5);
            QPainterPath ring = sign.subtracted(hole);
            QPainterPath bar;
            // The bar is 24 long and centred on the origin, so each end is 12 from the middle,
            // between the ring's radii of 10.5 and 14. It therefore joins the ring without
            // sticking out. Uniting the two before outlining avoids lines across the joints.
            bar.addRect(QRectF(-12, -1.9, 24, 3.8));
            ring = ring.united(QTransform().translate(16, 16).rotate(45).map(bar));
            outlinedPath(p, ring, QColor(220, 20, 20), 2);
            break;
        }
        default:
            break;
        }
    });
}

QImage markSheet() {
    QImage sheet = transparentImage(381, 67);
    // Eleven cells, of which the last starts at x 331 and ends at 362. The sheet is wider than
    // that, and the rest of it stays transparent.
    for (int k = 0; k <= 10; ++k)
        blitMasked(sheet, 1 + 33 * k, 1, 34, markCell(k));
    return sheet;
}

// ---------------------------------------------------------------------------------------------------------
// Transfer indicators, 67 x 265: receiving (x 1, pointing down) and sending (x 34, pointing up), 8 frames
// 33 apart. Every frame has the one outline of its mask (indicator mask, 67 x 34, cells (1, 1) and
// (34, 1)); the frames move light along the arrow. Outside the outline the frames are black, as an OR
// over the mask needs.

QPainterPath indicatorShape(bool down) {
    // The arrow pointing down, on whole coordinates. The upward one maps y to 32 - y, which takes
    // the tip from (16, 30) to (16, 2). Frames and mask both get their shape from here and so
    // cannot drift apart.
    QPainterPath shape;
    shape.moveTo(10, 2);
    shape.lineTo(22, 2);
    shape.lineTo(22, 15);
    shape.lineTo(30, 15);
    shape.lineTo(16, 30);
    shape.lineTo(2, 15);
    shape.lineTo(10, 15);
    shape.closeSubpath();
    return down ? shape : QTransform(1, 0, 0, -1, 0, 32).map(shape);
}

// Paints one step of the moving light: the shape in black, the base colour and light bands clipped
// to it, then a smooth dark outline. The pixels at the edge are put right afterwards by
// indicatorSheet.
QImage indicatorFrame(bool down, int frame) {
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    const QPainterPath shape = indicatorShape(down);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawPath(shape); // unantialiased: the same pixels as the mask
    const QColor base = down ? QColor(30, 150, 60) : QColor(220, 110, 20);
    p.setClipPath(shape);
    p.fillRect(QRect(0, 0, 32, 32), base);
    // Bands are 4 high and 8 apart, and each frame moves them by one pixel. After eight frames a
    // band stands where its neighbour began, so the loop has no jump. Band -1 is needed to fill in
    // behind the others: at frame 7 it starts at -1 and already shows.
    for (int band = -1; band < 5; ++band) {
        const int along = band * 8 + frame; // light moves one pixel a frame, in the arrow's direction
        // For the upward arrow the position is measured from the bottom, so the same count makes
        // the light climb: band 0 starts at y 28 in frame 0 and at 27 in frame 1.
        const int y = down ? along : 32 - along - 4;
        p.fillRect(QRect(0, y, 32, 4), base.lighter(150));
    }
    p.setClipping(false);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(base.darker(170), 1.2));
    p.setBrush(Qt::NoBrush);
    // Shrinks the shape to 93 percent around the middle of the cell, so that most of the outline's
    // stroke falls inside the mask. The tip at y 30 moves to about 29.
    p.drawPath(QTransform().translate(16, 16).scale(0.93, 0.93).translate(-16, -16).map(shape));
    return image;
}

QImage indicatorShapeMask(bool down) {
    QImage mask(32, 32, QImage::Format_ARGB32);
    mask.fill(Qt::white);
    QPainter p(&mask);
    // No antialiasing is switched on here, so the mask has only black and white pixels. A grey
    // edge would be neither covered nor free when the mask is combined bit by bit.
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawPath(indicatorShape(down));
    return mask;
}

QImage indicatorSheet() {
    // Eight frames at a pitch of 33 plus one pixel give the height of 265; two columns give the
    // width of 67.
    QImage sheet = transparentImage(67, 265);
    for (int f = 0; f < 8; ++f) {
        for (const bool down : {true, false}) {
            QImage frame = indicatorFrame(down, f);
            // The mask decides which pixels count. Where it is white the frame is cleared, which
            // removes soft outline pixels that spilled over, and where it is black the alpha is
            // forced to full. Each frame then fits the single shared mask exactly.
            const QImage mask = indicatorShapeMask(down);
            // Only the mask's pixels may show; the rest is transparent black.
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 32; ++x)
                    frame.setPixel(x, y,
                                   qRed(mask.pixel(x, y)) ? qRgba(0, 0, 0, 0) : (frame.pixel(x, y) | 0xff000000u));
            blit(sheet, down ? 1 : 34, 1 + 33 * f, frame);
        }
    }
    return sheet;
}

QImage indicatorMaskSheet() {
    // White around the cells as well, so the gutters count as uncovered like the rest of the
    // background.
    QImage sheet = opaqueImage(67, 34, Qt::white);
    blit(sheet, 1, 1, indicatorShapeMask(true));
    blit(sheet, 34, 1, indicatorShapeMask(false));
    return sheet;
}

// ---------------------------------------------------------------------------------------------------------
// Scroll-bar arrows, 69 x 52: 16 x 16 at x 1 (up), 18 (down), 35 (left), 52 (right); y 1 normal, 18 held,
// 35 greyed.

QImage arrowButton(int direction, int look) {
    QImage image = opaqueImage(16, 16, look == 1 ? QColor(190, 190, 190) : QColor(224, 224, 224));
    QPainter p(&image);
    if (look == 1) {
        p.setPen(QColor(128, 128, 128));
        p.drawRect(0, 0, 15, 15);
    } else {
        p.setPen(Qt::white);
        p.drawLine(1, 1, 14, 1);
        p.drawLine(1, 1, 1, 14);
        p.setPen(QColor(128, 128, 128));
        p.drawLine(1, 14, 14, 14);
        p.drawLine(14, 1, 14, 14);
        p.setPen(QColor(64, 64, 64));
        p.drawLine(0, 15, 15, 15);
        p.drawLine(15, 0, 15, 15);
        p.setPen(QColor(235, 235, 235));
        p.drawLine(0, 0, 14, 0);
        p.drawLine(0, 0, 0, 14);
    }
    QPolygon triangle; // pointing up, on whole pixels
    triangle << QPoint(8, 5) << QPoint(12, 9) << QPoint(4, 9);
    QTransform turn;
    // Turns about (8, 7.5), the middle of the area the arrow occupies. Two quarter turns take the
    // corners (8, 5), (12, 9) and (4, 9) to (8, 10), (4, 6) and (12, 6), a triangle pointing down.
    // The result is rounded to whole pixels.
    turn.translate(8, 7.5).rotate(direction * 90.0).translate(-8, -7.5);
    const QPolygon shape = turn.map(triangle);
    p.setPen(Qt::NoPen);
    if (look == 2) {
        // The greyed arrow stands on a white copy set off by one pixel, the same relief as on the
        // greyed email buttons.
        p.setBrush(Qt::white);
        p.drawPolygon(shape.translated(1, 1));
        p.setBrush(QColor(160, 160, 160));
    } else {
        p.setBrush(Qt::black);
    }
    p.drawPolygon(look == 1 ? shape.translated(1, 1) : shape);
    return image;
}

QImage arrowSheet() {
    QImage sheet = opaqueImage(69, 52, QColor(235, 235, 235));
    // Quarter turns in the order of the sheet, which is not the order of rotation; sorting this
    // list would swap the pictures.
    const int turns[4] = {0, 2, 3, 1}; // up, down, left, right
    for (int i = 0; i < 4; ++i)
        for (int look = 0; look < 3; ++look)
            blit(sheet, 1 + 17 * i, 1 + 17 * look, arrowButton(turns[i], look));
    return sheet;
}

// ---------------------------------------------------------------------------------------------------------
// Time-zone maps, 277 x 253: map h (UTC+h for h up to 11, UTC-(24-h) from 12) at (69 (h / 6) + 1,
// 36 (h mod 6) + 1), 68 x 35 each, its zone's band of 15 degrees lit; the plain map at (1, 217).

// Rough outlines of the land: longitude and latitude in degrees, pair after pair.
const std::vector<std::vector<double>>& continents() {
    // Built on the first call and then shared by reference, as both versions of the map read it.
    // Each outline needs an even number of values, longitude before latitude, and closes by
    // itself. No outline crosses the 180th meridian, because a polygon that did would be drawn
    // right across the map.
    static const std::vector<std::vector<double>> land = {
        // North America
        {-165, 65, -160, 71, -130, 70, -95,  72, -80,  73, -62,  66, -55,  52, -66,  45, -75,  35, -81,  25, -83,  29,
         -90,  29, -97,  26, -97,  20, -92,  18, -87,  21, -83,  10, -78,  8,  -85,  11, -92,  14, -105, 20, -110, 23,
         -115, 30, -118, 34, -124, 40, -124, 48, -130, 54, -140, 60, -152, 58, -165, 55, -160, 60},
        // Greenland
        {-73, 78, -60, 82, -30, 83, -20, 75, -22, 70, -42, 60, -52, 64, -58, 75},
        // Iceland
        {-24, 64, -14, 64, -14, 66.5, -22, 66.5},
        // South America
        {-80, 8,   -75, 11,  -62, 10,  -50, 0,   -35, -5,  -39, -15, -48, -26, -58, -35,
         -65, -42, -68, -52, -74, -52, -73, -40, -71, -20, -76, -14, -81, -5,  -80, 1},
        // Europe and Asia
        {-10, 36, -9,  43, -2,  44, -4,  48,  2,   51,  8,   54,  8,   57,  12,  56,  5,   61,  14,  68,  25,
         71,  40, 67,  60, 70,  80, 73,  100, 77,  140, 72,  180, 68,  180, 65,  165, 60,  162, 56,  155, 59,
         142, 59, 140, 53, 135, 43, 129, 35,  122, 40,  121, 31,  117, 24,  108, 21,  106, 10,  100, 13,  103,
         1,   98, 8,   97, 16,  92, 21,  88,  22,  80,  15,  77,  8,   73,  20,  67,  25,  57,  25,  59,  22,
         52,  16, 43,  12, 39,  21, 34,  28,  35,  33,  36,  36,  27,  37,  26,  40,  23,  40,  22,  37,  19,
         40,  13, 45,  16, 41,  18, 40,  12,  38,  8,   44,  3,   43,  -1,  37,  -6,  36},
        // Africa
        {-17, 21, -10, 30, -6,  36, 10,  37, 20,  31, 32,  31, 35, 28, 43, 12, 51, 12,  40,
         -3,  40, -15, 35, -24, 27, -34, 18, -34, 12, -17, 13, -5, 9,  4,  -8, 4,  -17, 14},
        // Madagascar
        {44, -13, 50, -15, 47, -25, 43, -22},
        // Britain
        {-5, 50, 1, 51, 0, 54, -2, 57, -5, 58, -6, 55, -3, 54},
        // Japan
        {130, 31, 135, 34, 141, 37, 142, 45, 140, 40, 136, 36, 131, 34},
        // Sumatra
        {95, 5, 100, 2, 106, -6, 102, -4},
        // Borneo
        {109, 2, 117, 7, 119, 1, 116, -4, 110, -3},
        // New Guinea
        {131, -1, 141, -3, 150, -10, 141, -9, 135, -4},
        // Australia
        {114, -22, 122, -18, 130, -12, 137, -12, 142, -11, 146, -19,
         153, -27, 150, -37, 141, -38, 135, -35, 131, -31, 115, -34},
        // New Zealand
        {172, -35, 178, -38, 174, -41, 167, -46, 171, -44, 174, -41},
        // Antarctica
        {-180, -70, 180, -70, 180, -90, -180, -90},
    };
    return land;
}

// The map at four times the size, drawn lit (the zone's daylight) or dark.
QImage worldMapLarge(bool lit) {
    // Four times the final size in both directions, 272 x 140. worldMap scales it down smoothly,
    // and the coasts get cleaner edges than if they were drawn at 68 x 35.
    const int w = 68 * 4, h = 35 * 4;
    QImage map = opaqueImage(w, h, lit ? QColor(120, 180, 255) : QColor(40, 72, 140));
    QPainter p(&map);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(lit ? QColor(60, 120, 40) : QColor(30, 70, 40), 2));
    for (const auto& outline : continents()) {
        QPolygonF polygon;
        // Takes the values two at a time; a leftover single value at the end would be ignored.
        // Degrees map linearly to pixels, with north at the top: longitude 0, latitude 0 falls on
        // (136, 70), the middle, and longitude -180 on the left edge.
        for (size_t i = 0; i + 1 < outline.size(); i += 2)
            polygon << QPointF((outline[i] + 180) / 360 * w, (90 - outline[i + 1]) / 180 * h);
        // Judged by the first latitude of an outline alone, so only the one that begins at -70 is
        // painted as ice. An outline added later must not begin that far south unless it is ice
        // too.
        const bool ice = outline[1] <= -70;
        p.setBrush(ice ? (lit ? QColor(250, 250, 255) : QColor(170, 180, 200))
                       : (lit ? QColor(150, 220, 100) : QColor(64, 120, 64)));
        p.drawPolygon(polygon);
    }
    return map;
}

// Returns the small map with the band of one zone lit, or wholly dark for a negative hour. The
// whole world is drawn in both versions and the band copied from the lit one, so coasts continue
// unbroken across its edges.
QImage worldMap(int hours) {
    QImage map = worldMapLarge(false);
    if (hours >= 0) {
        const QImage lit = worldMapLarge(true);
        // The middle of the zone in degrees: 15 for each hour east, and for 12 and above the hours
        // counted back from 24. Hour 11 gives 165, hour 12 gives -180 and hour 18 gives -90.
        const double centre = hours <= 11 ? 15.0 * hours : 15.0 * (hours - 24);
        QPainter p(&map);
        // The band is drawn three times, one whole turn apart, because a zone may cross the edge
        // of the map. For hour 12 it covers x -5.7 to 5.7 at the left, and the copy shifted by 360
        // covers 266.3 to 277.7 at the right. Copies that lie wholly outside draw nothing.
        for (const double shift : {-360.0, 0.0, 360.0}) {
            const double left = (centre - 7.5 + shift + 180) / 360 * map.width();
            const double right = (centre + 7.5 + shift + 180) / 360 * map.width();
            const QRectF band(left, 0, right - left, map.height());
            // Source and target are the same rectangle, so the lit land lies exactly over its dark
            // counterpart.
            p.drawImage(band, lit, band);
        }
    }
    return map.scaled(68, 35, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage worldMapSheet() {
    QImage sheet = opaqueImage(277, 253, QColor(220, 220, 255));
    // Hours go down the columns, six in each: hour 13 is in column 2, row 1, at (139, 37). The
    // plain map stands in a seventh row of its own.
    for (int h = 0; h < 24; ++h)
        blit(sheet, 69 * (h / 6) + 1, 36 * (h % 6) + 1, worldMap(h));
    blit(sheet, 1, 217, worldMap(-1));
    return sheet;
}

// ---------------------------------------------------------------------------------------------------------
// Small dialog pictures.

// The marker before the active row of the account and server lists: 12 x 48, image at y 0, mask at y 24.
QImage pointerSheet() {
    QImage sheet = transparentImage(12, 48);
    const QImage pointer = drawn(12, 24, [](QPainter& p) {
        p.setPen(ink(QColor(0, 0, 80), 1));
        p.setBrush(QColor(0, 0, 128));
        // A triangle pointing right, with its tip at y 12, the middle of the 24 pixels, so it is
        // centred on the row it marks.
        p.drawPolygon(QPolygonF({QPointF(1.5, 5.5), QPointF(10.5, 12), QPointF(1.5, 18.5)}));
    });
    blitMasked(sheet, 0, 0, 24, pointer);
    return sheet;
}

// The arrow between the stops of an email's route: 23 x 40, image at y 0 (23 x 20), mask at y 20.
QImage downArrowSheet() {
    QImage sheet = transparentImage(23, 40);
    const QImage arrow = drawn(23, 20, [](QPainter& p) {
        p.setPen(ink(QColor(50, 50, 110), 1));
        p.setBrush(QColor(110, 110, 190));
        p.drawPolygon(QPolygonF({QPointF(8.5, 0.5), QPointF(14.5, 0.5), QPointF(14.5, 9.5), QPointF(20.5, 9.5),
                                 QPointF(11.5, 19.3), QPointF(2.5, 9.5), QPointF(8.5, 9.5)}));
    });
    // Image and mask lie directly under each other without a gap. The mask therefore starts at 20,
    // exactly the height of the picture.
    blitMasked(sheet, 0, 0, 20, arrow);
    return sheet;
}

// The brain of the junk filter, 180 x 211, on white: the dialogs combine it with their background by AND.
QImage brainPicture() {
    // Opaque white around the brain matters for the AND: white has all bits set and leaves the
    // background as it is.
    QImage image = opaqueImage(180, 211, Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor tissue(244, 178, 190), fold(196, 100, 124), rim(150, 64, 90);
    // Brain stem and cerebellum first, the cerebrum over them.
    QPainterPath stem(QPointF(92, 130));
    stem.cubicTo(QPointF(96, 160), QPointF(98, 185), QPointF(94, 206));
    stem.lineTo(112, 206);
    stem.cubicTo(QPointF(114, 180), QPointF(116, 155), QPointF(122, 130));
    stem.closeSubpath();
    p.setPen(QPen(rim, 2));
    p.setBrush(tissue.darker(108));
    p.drawPath(stem);
    p.drawEllipse(QRectF(104, 118, 62, 46));
    // Saves the state because a clip follows. It keeps the fold lines inside the cerebellum, one
    // pixel within its outline, and must be gone before the cerebrum is drawn.
    p.save();
    QPainterPath cerebellum;
    cerebellum.addEllipse(QRectF(105, 119, 60, 44));
    p.setClipPath(cerebellum);
    p.setPen(QPen(fold, 1.6));
    // The same arc six times, 8 pixels lower each time, which gives the parallel folds; the parts
    // that leave the ellipse are clipped.
    for (int i = 0; i < 6; ++i)
        p.drawArc(QRectF(96, 100 + i * 8, 78, 40), 200 * 16, 140 * 16);
    p.restore();
    // Five curves, each starting where the last one ended, and the final one returns to (20, 112).
    // The path serves three times: as the shape, as the clip for the folds and as the area of the
    // highlight.
    QPainterPath cerebrum(QPointF(20, 112));
    cerebrum.cubicTo(QPointF(0, 80), QPointF(8, 30), QPointF(50, 18));
    cerebrum.cubicTo(QPointF(90, 4), QPointF(150, 14), QPointF(170, 52));
    cerebrum.cubicTo(QPointF(184, 84), QPointF(170, 118), QPointF(140, 126));
    cerebrum.cubicTo(QPointF(118, 132), QPointF(104, 124), QPointF(90, 132));
    cerebrum.cubicTo(QPointF(66, 144), QPointF(34, 138), QPointF(20, 112));
    p.setPen(QPen(rim, 2.5));
    p.setBrush(tissue);
    p.drawPath(cerebrum);
    // The folds: wavy rings inside the outline, broken into pieces, then the two great grooves.
    p.save();
    p.setClipPath(cerebrum);
    p.setPen(QPen(fold, 2.2, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Four wavy rings at 1, 0.79, 0.58 and 0.37 of full size. The inner ones have more waves, 11,
    // 13, 15 and 17, and a shifted phase, so that the folds do not run parallel.
    for (int ring = 0; ring < 4; ++ring) {
        const double scale = 1.0 - ring * 0.21, waves = 11 + ring * 2;
        QPainterPath piece;
        bool drawing = false;
        for (int i = 0; i <= 360; ++i) {
            const double a = i * M_PI / 180;
            const double r = 1 + 0.09 * std::sin(a * waves + ring);
            const QPointF q(92 + 84 * scale * r * std::cos(a), 72 + 62 * scale * r * std::sin(a));
            // Leaves out 9 degrees in every 60, six gaps to a ring. The offset of 37 for each ring
            // keeps the gaps from lining up: the first ring breaks at 0 to 8 degrees, the second
            // at 23 to 31.
            const bool gap = (i + ring * 37) % 60 < 9;
            if (gap) {
                drawing = false;
            } else if (!drawing) {
                // The first point after a gap starts a new piece. Using lineTo here would draw a
                // straight line across the gap.
                piece.moveTo(q);
                drawing = true;
            } else {
                piece.lineTo(q);
            }
        }
        p.drawPath(piece);
    }
    p.setPen(QPen(rim, 3, Qt::SolidLine, Qt::RoundCap));
    QPainterPath lateral(QPointF(40, 104));
    lateral.cubicTo(QPointF(70, 84), QPointF(96, 80), QPointF(122, 70));
    p.drawPath(lateral);
    QPainterPath central(QPointF(98, 12));
    central.cubicTo(QPointF(92, 34), QPointF(104, 52), QPointF(96, 76));
    p.drawPath(central);
    p.restore();
    // A highlight gives the picture its roundness.
    QRadialGradient shine(QPointF(70, 44), 60);
    shine.setColorAt(0, QColor(255, 255, 255, 110));
    shine.setColorAt(1, QColor(255, 255, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(shine);
    p.drawPath(cerebrum);
    return image;
}

// Check boxes, 13 x 52: unchecked (y 0), checked (13), greyed unchecked (26), greyed checked (39).
QImage checkBoxSheet() {
    QImage sheet = opaqueImage(13, 52, QColor(220, 220, 255));
    for (int i = 0; i < 4; ++i) {
        // The four boxes are numbered in two bits: odd ones are checked, and the last two are
        // greyed.
        const bool checked = i % 2, greyed = i >= 2;
        QImage box = opaqueImage(13, 13, greyed ? QColor(212, 212, 220) : Qt::white);
        QPainter p(&box);
        // Darker lines at the top and left and lighter ones at the bottom and right make the box
        // look sunken. The inner pair uses the other shades, one pixel further in.
        p.setPen(QColor(128, 128, 128));
        p.drawLine(0, 0, 11, 0);
        p.drawLine(0, 0, 0, 11);
        p.setPen(QColor(64, 64, 64));
        p.drawLine(1, 1, 10, 1);
        p.drawLine(1, 1, 1, 10);
        p.setPen(Qt::white);
        p.drawLine(0, 12, 12, 12);
        p.drawLine(12, 0, 12, 12);
        p.setPen(QColor(212, 208, 200));
        p.drawLine(1, 11, 11, 11);
        p.drawLine(11, 1, 11, 11);
        if (checked) {
            p.setPen(greyed ? QColor(128, 128, 128) : Qt::black);
            // The stroke goes from (3, 5) down to (5, 7) and up to (9, 3), and is repeated one and
            // two pixels lower. Its lowest point is y 9, so it stays clear of the inner edge at
            // 11.
            for (int d = 0; d < 3; ++d) { // the classic tick, three pixels thick
                p.drawLine(3, 5 + d, 5, 7 + d);
                p.drawLine(5, 7 + d, 9, 3 + d);
            }
        }
        p.end();
        blit(sheet, 0, 13 * i, box);
    }
    return sheet;
}

// The palette source, 48 x 48 with 8 bits a pixel: its colour table's entries 10 to 245 are the
// program's colours; 0 to 9 and 246 to 255 hold the static colours. Pixel n (row by row) is entry
// n mod 256, so a reader that lost the colour table finds the same palette in the first 256 pixels.
QImage paletteSheet() {
    // The four groups have to add up to the whole table: 10 static colours, 216 of the cube, 20
    // own shades and 10 more static ones make 256.
    QVector<QRgb> table(256);
    const QRgb statics[20] = {qRgb(0, 0, 0),       qRgb(128, 0, 0),     qRgb(0, 128, 0),     qRgb(128, 128, 0),
                              qRgb(0, 0, 128),     qRgb(128, 0, 128),   qRgb(0, 128, 128),   qRgb(192, 192, 192),
                              qRgb(192, 220, 192), qRgb(166, 202, 240), qRgb(255, 251, 240), qRgb(160, 160, 164),
                              qRgb(128, 128, 128), qRgb(255, 0, 0),     qRgb(0, 255, 0),     qRgb(255, 255, 0),
                              qRgb(0, 0, 255),     qRgb(255, 0, 255),   qRgb(0, 255, 255),   qRgb(255, 255, 255)};
    // Splits the static colours: the first ten go to entries 0 to 9 and the other ten to 246 to
    // 255.
    for (int i = 0; i < 10; ++i) {
        table[i] = statics[i];
        table[246 + i] = statics[10 + i];
    }
    // A 6 x 6 x 6 colour cube, then the program's own shades.
    int next = 10;
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                table[next++] = qRgb(r * 51, g * 51, b * 51);
    // These fill 226 to 245. There is room for exactly twenty: a longer list would overwrite the
    // static colours from 246 on. Several repeat colours used in the sheets above, such as (220,
    // 220, 255) of the email pane.
    const QRgb own[20] = {qRgb(220, 220, 255), qRgb(240, 240, 240), qRgb(200, 200, 200), qRgb(248, 248, 248),
                          qRgb(100, 100, 160), qRgb(160, 160, 220), qRgb(64, 64, 64),    qRgb(235, 235, 235),
                          qRgb(210, 210, 210), qRgb(238, 238, 252), qRgb(204, 204, 238), qRgb(96, 96, 96),
                          qRgb(224, 224, 224), qRgb(190, 190, 190), qRgb(244, 178, 190), qRgb(196, 100, 124),
                          qRgb(40, 72, 140),   qRgb(120, 180, 255), qRgb(64, 120, 64),   qRgb(150, 220, 100)};
    for (const QRgb c : own)
        table[next++] = c;
    QImage image(48, 48, QImage::Format_Indexed8);
    // Set before the pixels, because on a picture with a colour table setPixel takes an entry
    // number and rejects one that the table does not have.
    image.setColorTable(table);
    // The first 256 pixels end at column 15 of row 5, and column 16 starts again with entry 0. The
    // picture has 2304 pixels, exactly nine rounds of the table.
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x)
            image.setPixel(x, y, uint((y * 48 + x) % 256));
    return image;
}

// ---------------------------------------------------------------------------------------------------------
// Window and tray icons (32 x 32): the closed envelope, and with new mail a bright star over it.

QImage windowIcon(bool newMail) {
    // Both states come from the same drawing, so the envelope does not jump when the icon changes.
    // The flap is drawn over the body, and the two lower seams meet it from the corners.
    return drawn(32, 32, [&](QPainter& p) {
        QLinearGradient body(0, 8, 0, 28);
        body.setColorAt(0, QColor(250, 252, 255));
        body.setColorAt(1, QColor(214, 222, 244));
        p.setPen(ink(QColor(40, 50, 110), 1.4));
        p.setBrush(body);
        p.drawRoundedRect(QRectF(2, 8, 28, 20), 2, 2);
        p.setBrush(QColor(150, 170, 230));
        p.drawPolygon(QPolygonF({QPointF(2.5, 9), QPointF(16, 20), QPointF(29.5, 9)}));
        p.drawLine(QPointF(3, 27), QPointF(12.5, 18));
        p.drawLine(QPointF(29, 27), QPointF(19.5, 18));
        if (newMail) {
            p.setPen(ink(QColor(180, 90, 0), 1));
            p.setBrush(QColor(255, 200, 30));
            // Drawn last, over the top right of the envelope. With its centre at y 7.5 and a
            // radius of 7.5 the tip just touches the upper edge of the icon.
            p.drawPolygon(star(QPointF(24.5, 7.5), 7.5, 3.2));
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(230, 30, 30));
            p.drawEllipse(QPointF(24.5, 7.8), 2.4, 2.4);
        }
    });
}

// The hand over anything clickable, hot spot at the tip of the finger.
QImage handCursor() {
    return drawn(32, 32, [](QPainter& p) {
        // The hand is put together from overlapping rounded shapes: four fingers, a thumb turned
        // by -40 degrees and the palm. The index finger is centred on x 10 and begins at y 1.5,
        // which is where the hot spot (10, 1) passed by main comes from; moving the finger means
        // changing that too.
        QPainterPath hand;
        hand.addRoundedRect(QRectF(7.5, 1.5, 5, 16), 2.5, 2.5);    // index finger
        hand.addRoundedRect(QRectF(11.5, 9.5, 5, 10), 2.5, 2.5);   // middle
        hand.addRoundedRect(QRectF(15.5, 10.5, 5, 10), 2.5, 2.5);  // ring
        hand.addRoundedRect(QRectF(19.5, 11.5, 4.5, 9), 2.2, 2.2); // little
        QPainterPath thumb;
        thumb.addRoundedRect(QRectF(-2.5, 0, 5, 11), 2.5, 2.5);
        hand.addPath(QTransform().translate(5, 13).rotate(-40).map(thumb));
        hand.addRoundedRect(QRectF(7.5, 13.5, 16.5, 12), 4, 4); // palm
        // With the winding rule the overlaps between fingers and palm count as inside. The default
        // rule would turn them into holes. Simplifying then merges everything into one outline, so
        // that no inner edges are stroked.
        hand.setFillRule(Qt::WindingFill);
        const QPainterPath outline = hand.simplified();
        p.setPen(QPen(Qt::black, 1.2));
        p.setBrush(Qt::white);
        p.drawPath(outline);
        p.setPen(QPen(QColor(90, 90, 90), 0.8));
        p.drawLine(QPointF(12, 14), QPointF(12, 18));
        p.drawLine(QPointF(16, 14), QPointF(16, 18));
        p.drawLine(QPointF(20, 14), QPointF(20, 18));
    });
}

// Dragging text: the arrow with a dotted box under it, hot spot at the arrow's tip.
QImage textDragCursor() {
    return drawn(32, 32, [](QPainter& p) {
        // Without antialiasing the arrow and the dotted line keep hard one-pixel edges. The other
        // pictures made by drawn have it on.
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(Qt::black);
        p.setBrush(Qt::white);
        p.drawPolygon(QPolygon({QPoint(1, 1), QPoint(1, 17), QPoint(5, 13), QPoint(8, 20), QPoint(10, 19),
                                QPoint(7, 12), QPoint(12, 12)}));
        // Mostly opaque white, with an alpha of 200, so a little of the text under the pointer
        // remains visible in the box.
        p.fillRect(QRect(9, 20, 14, 9), QColor(255, 255, 255, 200));
        p.setPen(QPen(Qt::black, 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRect(9, 20, 14, 9));
        p.setPen(Qt::black);
        // Three lines of text at y 22, 24 and 26. The first and last end at x 20 and the middle
        // one at 17, which suggests words of uneven length.
        for (int i = 0; i < 3; ++i)
            p.drawLine(11, 22 + 2 * i, 20 - 3 * (i % 2), 22 + 2 * i);
    });
}

} // namespace

// Draws and saves the pictures one after another. It returns 2 for a wrong call, 1 if the folder
// cannot be made or any file could not be written, and 0 otherwise.
int main(int argc, char** argv) {
    // Created before anything is drawn, since Qt needs the application object for fonts and text.
    // It also removes the options it understands from argc and argv, so a -platform option does
    // not upset the count below.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <data/lumora/bitmaps folder>\n", argv[0]);
        return 2;
    }
    g_folder = QString::fromLocal8Bit(argv[1]);
    // Creates missing parent folders too and succeeds if the folder already exists, so a rerun
    // simply replaces the files.
    if (!QDir().mkpath(g_folder)) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }
    save(peopleSheet(), "people.png");
    save(tabSheet(), "tabs.png");
    save(buttonSheet(), "buttons.png");
    save(stripSheet(), "stripicons.png");
    save(soundPicture(), "sound.png");
    save(waveSheet(), "wave.png");
    save(markSheet(), "marks.png");
    save(indicatorSheet(), "indicators.png");
    save(indicatorMaskSheet(), "indicatormask.png");
    save(arrowSheet(), "arrows.png");
    save(worldMapSheet(), "worldmaps.png");
    save(pointerSheet(), "pointer.png");
    save(downArrowSheet(), "downarrow.png");
    save(brainPicture(), "brain.png");
    save(checkBoxSheet(), "checkboxes.png");
    save(paletteSheet(), "palette.png");
    save(windowIcon(true), "newmail.png");
    save(windowIcon(false), "normal.png");
    // The cursors are the two pictures with a hot spot. The numbers have to match the drawings:
    // the fingertip here and the arrow's tip at (1, 1) in the next one.
    save(handCursor(), "hand.png", 10, 1);
    save(textDragCursor(), "textdrag.png", 1, 1);
    return g_ok ? 0 : 1;
}
