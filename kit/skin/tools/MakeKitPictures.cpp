// Draws the kit's interface pictures and sounds that ship in data/kit/. Run it after changing a
// drawing and commit what it writes:
//   cmake --build build --target kit_make_pictures
//   QT_QPA_PLATFORM=offscreen build/kit/skin/kit_make_pictures data/kit
#include "platform/WaveFile.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>
#include <cstdio>

namespace {

// The question box's transparent colour: the skin's bottom-left pixel.
const QColor kKey(255, 0, 255);
// The strip behind the three buttons; the button pictures paint their corners with it.
const QColor kStrip(28, 44, 78);

// The picture is written as 24-bit RGB, so no alpha reaches the file. The result of mkpath is not
// looked at: a folder that could not be made shows up as a failed save, which is reported on
// stderr and returned as false.
bool save(const QImage& image, const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!image.convertToFormat(QImage::Format_RGB888).save(path, "BMP")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

// Paints from back to front, each layer covering part of the one before: key colour, dark outline,
// body, badge, texts and button strip. The coordinates are tied to the 175 by 199 size and to each
// other, so moving one part means checking its neighbours.
QImage questionSkin() {
    const int w = 175, h = 199;
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(kKey);
    QPainter p(&image);

    // The outline without antialiasing: every pixel is either the key or fully part of the box.
    QPainterPath outline;
    outline.addRoundedRect(QRectF(2, 14, w - 4, h - 16), 16, 16);
    // The circle reaches from y 4 to y 64, so the badge stands 10 pixels above the box, whose top
    // is at y 14.
    outline.addEllipse(QPointF(w / 2.0, 34), 30, 30);
    // The default odd-even rule would leave a hole where the circle and the box overlap.
    outline.setFillRule(Qt::WindingFill);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(12, 20, 38));
    p.drawPath(outline);

    // Smoothing is safe to turn on only from here: what follows lies inside the dark outline, so
    // soft edges blend with the box and never with the key colour, which would leave pixels that
    // no longer match it.
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath inner;
    inner.addRoundedRect(QRectF(4, 16, w - 8, h - 20), 14, 14);
    QLinearGradient body(0, 16, 0, h);
    body.setColorAt(0.0, QColor(74, 110, 170));
    body.setColorAt(0.55, QColor(46, 72, 122));
    body.setColorAt(1.0, QColor(30, 48, 86));
    p.setBrush(body);
    p.drawPath(inner);

    // The badge with its question mark.
    QRadialGradient badge(QPointF(w / 2.0 - 8, 26), 34);
    badge.setColorAt(0.0, QColor(255, 214, 102));
    badge.setColorAt(1.0, QColor(214, 140, 20));
    p.setBrush(QColor(12, 20, 38));
    // The dark disc is 2 pixels larger in radius than the badge drawn over it, which leaves a rim
    // around the badge.
    p.drawEllipse(QPointF(w / 2.0, 34), 28, 28);
    p.setBrush(badge);
    p.drawEllipse(QPointF(w / 2.0, 34), 26, 26);
    QFont mark(QStringLiteral("Liberation Sans"));
    mark.setPixelSize(38);
    mark.setBold(true);
    p.setFont(mark);
    p.setPen(QColor(60, 36, 4));
    p.drawText(QRectF(w / 2.0 - 26, 8, 52, 52), Qt::AlignCenter, QStringLiteral("?"));

    // The question itself.
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(12);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    // The text area ends at y 116, just above the strip's edge at 118.5; a longer question or a
    // larger font has to fit these 46 pixels.
    p.drawText(QRectF(12, 70, w - 24, 46), Qt::AlignCenter | Qt::TextWordWrap,
               QStringLiteral("Do you want to save the changes to the current project?"));

    // The strip the three buttons sit on (they stand at x 15 to 160, y 123 to 144).
    p.setPen(QColor(96, 134, 196));
    p.setBrush(kStrip);
    // The half-pixel offsets put the one-pixel pen on whole pixels, so the straight edges stay
    // sharp.
    p.drawRoundedRect(QRectF(10.5, 118.5, 154, 31), 7, 7);

    QFont small(QStringLiteral("Liberation Sans"));
    small.setPixelSize(10);
    p.setFont(small);
    p.setPen(QColor(120, 146, 196));
    p.drawText(QRectF(8, 162, w - 16, 14), Qt::AlignCenter, QStringLiteral("Ostrafel"));
    p.end();
    return image;
}

enum class Glyph { Yes, No, Cancel };
enum class Look { Normal, Over, Pressed };

// Draws one 46 by 21 button face. Filling with the strip's colour first lets the rounded corners
// blend into the skin without a transparent colour.
QImage decisionButton(Glyph glyph, Look look) {
    const int w = 46, h = 21;
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(kStrip);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QColor top, bottom, rim;
    switch (look) {
    case Look::Normal:
        top = QColor(112, 146, 204), bottom = QColor(56, 86, 142), rim = QColor(150, 180, 230);
        break;
    case Look::Over:
        top = QColor(150, 196, 255), bottom = QColor(78, 124, 200), rim = QColor(230, 240, 255);
        break;
    case Look::Pressed:
        // The gradient is turned round here, darker at the top than at the bottom, so that the
        // button looks pushed in.
        top = QColor(40, 64, 110), bottom = QColor(70, 104, 164), rim = QColor(120, 150, 210);
        break;
    }
    QLinearGradient fill(0, 0, 0, h);
    fill.setColorAt(0, top);
    fill.setColorAt(1, bottom);
    p.setPen(QPen(rim, 1));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), 5, 5);

    // The answer in words, in the colour of its kind.
    const int shift = look == Look::Pressed ? 1 : 0;
    QColor ink;
    QString word;
    switch (glyph) {
    case Glyph::Yes:
        ink = QColor(150, 255, 165), word = QStringLiteral("Yes");
        break;
    case Glyph::No:
        ink = QColor(255, 160, 150), word = QStringLiteral("No");
        break;
    case Glyph::Cancel:
        ink = QColor(255, 235, 150), word = QStringLiteral("Cancel");
        break;
    }
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(12);
    font.setBold(true);
    p.setFont(font);
    p.setPen(ink);
    // The area keeps its size and moves by shift, so the centred word of a pressed button sits one
    // pixel further right and down.
    p.drawText(QRect(shift, shift, w, h), Qt::AlignCenter, word);
    p.end();
    return image;
}

// A mono 16-bit 22050 Hz wave of `samples`.
QByteArray wave(const QList<qint16>& samples) {
    return platform::monoPcm16Wave(samples, 22050);
}

// Makes a sweep from startHz to endHz that fades out. decay applies over the whole length, not per
// second: with 5 the envelope ends near exp(-5) = 0.0067, a peak of about 61 out of 9000. The
// sample count is cut to a whole number, so 0.35 s gives 7717 samples.
QList<qint16> tone(double seconds, double startHz, double endHz, double decay) {
    const int count = int(seconds * 22050);
    QList<qint16> samples;
    double phase = 0;
    for (int i = 0; i < count; ++i) {
        const double t = double(i) / count;
        const double hz = startHz + (endHz - startHz) * t;
        // The phase is summed step by step because the pitch changes: computing it from the
        // current pitch and the elapsed time would bend the sweep.
        phase += 2 * M_PI * hz / 22050;
        // The first 60 samples, about 2.7 ms, rise from zero so that the sound does not start with
        // a click.
        const double attack = qMin(1.0, i / 60.0);
        const double envelope = attack * std::exp(-decay * t);
        samples.append(qint16(9000 * envelope * std::sin(phase)));
    }
    return samples;
}

// Replaces a file already there. Failure to open it or a short write gives false with no message,
// so only the exit code tells of it.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    // Checked after the application object is built, because Qt takes its own options, such as
    // -platform, out of argc and argv.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <data/kit folder>\n", argv[0]);
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    bool ok = save(questionSkin(), root + "/data/interface/Decisiondesign.BMP");
    const QString buttons = root + "/data/interface/buttons/decisiondialogbuttons/";
    const struct {
        Glyph glyph;
        const char* stem;
    } kinds[] = {{Glyph::Yes, "yes"}, {Glyph::No, "no"}, {Glyph::Cancel, "Cancel"}};
    for (const auto& kind : kinds) {
        // `&=` still calls save when an earlier write has failed, so one run writes all it can and
        // reports each picture that failed.
        ok &= save(decisionButton(kind.glyph, Look::Normal), buttons + kind.stem + "_n.bmp");
        ok &= save(decisionButton(kind.glyph, Look::Over), buttons + kind.stem + "_sel.bmp");
        ok &= save(decisionButton(kind.glyph, Look::Pressed), buttons + kind.stem + "_press.bmp");
    }
    ok &= writeFile(root + "/data/sounds/NewBoing.wav", wave(tone(0.35, 660, 220, 5)));
    ok &= writeFile(root + "/data/sounds/NewButton.wav", wave(tone(0.05, 1400, 900, 8)));
    // 1 means that at least one file was not written; a wrong call has already ended with 2.
    return ok ? 0 : 1;
}
