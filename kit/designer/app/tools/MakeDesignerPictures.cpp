// Draws the designer's interface pictures that ship in data/kit/: the main window, its buttons, the
// File and View menus, the info window, the about picture, the pictures that follow the mouse while a
// new object is placed, the skin of a new design, the property editor's pages, check marks and push
// buttons, the hook editor, the selector and the Object menu, and the build dialog. Run it after changing a drawing and
// commit what it writes:
//   cmake --build build --target kit_make_designer_pictures
//   QT_QPA_PLATFORM=offscreen build/kit/designer/app/kit_make_designer_pictures data/kit
#include "kit/core/KitUtils.h"
#include "kit/designer/ResourceGraphics.h"
#include "kit/designer/ResourceModule.h"
#include "kit/pictures/ExGraphics.h"
#include "kit/pictures/ProgramIcon.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>

namespace {

// The transparent colour of skins whose bottom-left pixel is the key.
const QColor kKey(255, 0, 255);
// The key colour 255 (0x00BBGGRR) of the skins that name it: pure red.
const QColor kRed(255, 0, 0);

const QColor kNavy(20, 34, 70);
const QColor kBody(52, 82, 140);
const QColor kLight(150, 186, 240);
const QColor kInk(240, 246, 255);
// The face of the menus, which their items share.
const QColor kBar(62, 96, 154);

bool g_ok = true;

void save(const QImage& image, const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!image.convertToFormat(QImage::Format_RGB888).save(path, "BMP")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        g_ok = false;
    }
}

QFont font(int pixels, bool bold = true) {
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

// A rounded panel with a soft vertical gradient, on `key`, without antialiasing at the outline so that
// every pixel is either the key or part of the window.
QImage panel(int w, int h, const QColor& key, int radius, const QColor& top, const QColor& bottom) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(key);
    QPainter p(&image);
    QPainterPath outline;
    outline.addRoundedRect(QRectF(0, 0, w, h), radius, radius);
    p.setPen(Qt::NoPen);
    p.setBrush(kNavy);
    p.drawPath(outline);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 0, h);
    fill.setColorAt(0, top);
    fill.setColorAt(1, bottom);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(2, 2, w - 4, h - 4), radius - 2, radius - 2);
    return image;
}

enum class Look { Normal, Over, Pressed, Disabled };

// A labelled button of w x h; `face` is the strip it stands on.
QImage button(int w, int h, const QString& text, Look look, const QColor& face, int pixels = 11) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(face);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QColor top(112, 146, 204), bottom(56, 86, 142), rim(150, 180, 230), ink = kInk;
    switch (look) {
    case Look::Normal:
        break;
    case Look::Over:
        top = QColor(150, 196, 255), bottom = QColor(78, 124, 200), rim = QColor(230, 240, 255);
        break;
    case Look::Pressed:
        top = QColor(40, 64, 110), bottom = QColor(70, 104, 164);
        break;
    case Look::Disabled:
        top = QColor(96, 104, 120), bottom = QColor(70, 76, 90), rim = QColor(120, 126, 140),
        ink = QColor(160, 164, 172);
        break;
    }
    QLinearGradient fill(0, 0, 0, h);
    fill.setColorAt(0, top);
    fill.setColorAt(1, bottom);
    p.setPen(QPen(rim, 1));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), 5, 5);
    p.setFont(font(pixels));
    p.setPen(ink);
    const int shift = look == Look::Pressed ? 1 : 0;
    p.drawText(QRect(shift, shift, w, h), Qt::AlignCenter, text);
    return image;
}

// A menu item: text on the menu's face, highlighted under the pointer.
QImage menuItem(const QString& text, Look look, const QColor& face) {
    const int w = 75, h = 11;
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(face);
    QPainter p(&image);
    QColor ink = kInk;
    if (look == Look::Over || look == Look::Pressed) {
        p.fillRect(QRect(0, 0, w, h), look == Look::Over ? QColor(92, 132, 204) : QColor(30, 50, 96));
    } else if (look == Look::Disabled) {
        ink = QColor(140, 150, 170);
    }
    // As large as the 11-pixel rows of the menus allow: the capitals fill the row down to the baseline and
    // the descenders reach its last line.
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(font(11, look != Look::Disabled));
    p.setPen(ink);
    p.drawText(QPoint(6, 8), text);
    return image;
}

// A small glyph button of the window frames (23 x 21).
enum class Glyph { Lock, Min, Exit, Back, Forward, Plus, Minus };
QImage glyphButton(Glyph glyph, Look look, const QColor& face) {
    QImage image = button(23, 21, QString(), look, face);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink = look == Look::Disabled ? QColor(160, 164, 172) : kInk;
    p.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    switch (glyph) {
    case Glyph::Lock:
        p.drawRect(QRectF(7, 10, 9, 6));
        p.drawArc(QRectF(8.5, 4, 6, 9), 0, 180 * 16);
        break;
    case Glyph::Min:
        p.drawLine(QPointF(7, 14), QPointF(16, 14));
        break;
    case Glyph::Exit:
        p.drawLine(QPointF(7.5, 6.5), QPointF(15.5, 14.5));
        p.drawLine(QPointF(15.5, 6.5), QPointF(7.5, 14.5));
        break;
    case Glyph::Back:
        p.drawPolyline(QPolygonF({QPointF(13, 6), QPointF(8, 10.5), QPointF(13, 15)}));
        break;
    case Glyph::Forward:
        p.drawPolyline(QPolygonF({QPointF(10, 6), QPointF(15, 10.5), QPointF(10, 15)}));
        break;
    case Glyph::Plus:
        p.drawLine(QPointF(11.5, 6), QPointF(11.5, 15));
        p.drawLine(QPointF(7, 10.5), QPointF(16, 10.5));
        break;
    case Glyph::Minus:
        p.drawLine(QPointF(7, 10.5), QPointF(16, 10.5));
        break;
    }
    return image;
}

void title(QPainter& p, const QRect& where, const QString& text, int pixels) {
    p.setFont(font(pixels));
    p.setPen(kInk);
    p.drawText(where, Qt::AlignLeft | Qt::AlignVCenter, text);
}

// The main window: 276 x 150 (it stands 278 pixels from the screen's right edge at first), its controls' places drawn
// as recesses.
QImage mainDialog() {
    QImage image = panel(276, 150, kKey, 16, QColor(74, 110, 170), QColor(30, 48, 86));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    title(p, QRect(16, 3, 160, 20), QStringLiteral("Ostrafel"), 15);
    p.setFont(font(9, false));
    p.setPen(QColor(190, 210, 240));
    p.drawText(QRect(16, 21, 160, 12), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Construction Kit"));
    p.setPen(QPen(kLight, 1));
    p.drawLine(QPointF(12, 35.5), QPointF(264, 35.5));
    // The strip of the object buttons, and the light display where "Loading" and "Saving" show.
    p.setPen(QColor(96, 134, 196));
    p.setBrush(QColor(28, 44, 78));
    p.drawRoundedRect(QRectF(18.5, 79.5, 222, 31), 7, 7);
    p.setBrush(QColor(214, 224, 242));
    p.drawRoundedRect(QRectF(20.5, 115.5, 166, 26), 5, 5);
    return image;
}

QImage fileOver() {
    QImage image = panel(82, 134, kKey, 8, kBar, kBar);
    QPainter p(&image);
    title(p, QRect(8, 4, 70, 20), QStringLiteral("File"), 13);
    p.fillRect(QRect(4, 107, 74, 1), kLight);
    return image;
}

QImage viewOver() {
    QImage image = panel(82, 100, kRed, 8, kBar, kBar);
    QPainter p(&image);
    title(p, QRect(8, 4, 70, 20), QStringLiteral("View"), 13);
    return image;
}

// The info window's skin, stretched by nine slices (46, 50, 128, 164) to the window's size.
QImage info() {
    QImage image = panel(160, 200, kKey, 12, QColor(60, 92, 150), QColor(30, 48, 86));
    QPainter p(&image);
    p.fillRect(QRect(8, 25, 144, 146), QColor(12, 20, 38));
    return image;
}

QImage about() {
    QImage image(320, 200, QImage::Format_RGB32);
    image.fill(kRed);
    QPainter p(&image);
    QPainterPath outline;
    outline.addEllipse(QRectF(0, 0, 320, 200));
    p.setPen(Qt::NoPen);
    p.setBrush(kNavy);
    p.drawPath(outline);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 0, 200);
    fill.setColorAt(0, QColor(90, 130, 200));
    fill.setColorAt(1, QColor(30, 48, 86));
    p.setBrush(fill);
    p.drawEllipse(QRectF(3, 3, 314, 194));
    p.setFont(font(30));
    p.setPen(kInk);
    p.drawText(QRect(0, 50, 320, 44), Qt::AlignCenter, QStringLiteral("Ostrafel 2"));
    p.setFont(font(13, false));
    p.drawText(QRect(0, 98, 320, 20), Qt::AlignCenter, QStringLiteral("Construction Kit"));
    p.setFont(font(10, false));
    p.setPen(QColor(190, 210, 240));
    p.drawText(QRect(0, 130, 320, 16), Qt::AlignCenter, QStringLiteral("Move the mouse to File to begin"));
    return image;
}

// A page of the property editor: 280 x 420, its corners in the key colour; the main window page's is
// also the editor's skin.
QImage propertyPage(const QString& text) {
    QImage image = panel(280, 420, kKey, 16, QColor(62, 96, 154), QColor(26, 42, 76));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    title(p, QRect(16, 6, 250, 24), text, 15);
    p.setPen(QPen(kLight, 1));
    p.drawLine(QPointF(12, 34.5), QPointF(268, 34.5));
    return image;
}

// A check mark of the property pages (16 x 16) on the key colour.
QImage checkMark(bool checked, bool over) {
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(kKey);
    QPainter p(&image);
    p.setPen(over ? kLight : QColor(20, 34, 70));
    p.setBrush(over ? QColor(226, 236, 252) : QColor(240, 244, 250));
    p.drawRect(QRect(1, 1, 13, 13));
    if (checked) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0, 64, 128), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(4, 8), QPointF(7, 11), QPointF(12, 4)}));
    }
    return image;
}

// The face the property pages' buttons stand on: their corners show the page through it.
const QColor kPage(44, 70, 120);

// The small push buttons of the property pages (20 x 20): play, stop, open and pick colour.
enum class Tool { Play, Stop, Open, Pick };
QImage toolButton(Tool tool, Look look) {
    QImage image = button(20, 20, QString(), look, kPage);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kInk, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(kInk);
    switch (tool) {
    case Tool::Play:
        p.drawPolygon(QPolygonF({QPointF(7, 5), QPointF(14, 10), QPointF(7, 15)}));
        break;
    case Tool::Stop:
        p.drawRect(QRectF(6, 6, 8, 8));
        break;
    case Tool::Open:
        p.setBrush(Qt::NoBrush);
        p.drawPolygon(
            QPolygonF({QPointF(4, 6), QPointF(8, 6), QPointF(9, 8), QPointF(16, 8), QPointF(16, 15), QPointF(4, 15)}));
        break;
    case Tool::Pick:
        p.drawLine(QPointF(5, 15), QPointF(12, 8));
        p.drawEllipse(QRectF(11, 4, 5, 5));
        break;
    }
    return image;
}

// The skin of a new design: 480 x 360, its corners in the key colour red.
QImage newDesign() {
    QImage image = panel(480, 360, kRed, 24, QColor(96, 120, 160), QColor(40, 56, 88));
    QPainter p(&image);
    title(p, QRect(30, 16, 300, 30), QStringLiteral("My Vistrel"), 18);
    return image;
}

// The face of the editors' tool windows (hook editor, selector, Object menu) under their title bars.
const QColor kToolFace(44, 68, 116);
const QColor kToolTitle(62, 95, 154);

// A tool window's skin: a title bar over a plain face, so that stretching the middle keeps the look,
// and a grip of dots at the bottom right where a press sizes the window.
QImage toolWindow(int w, int h, const QString& text, bool grip) {
    QImage image = panel(w, h, kKey, 10, kToolTitle, kToolFace);
    QPainter p(&image);
    p.fillRect(QRect(3, 22, w - 6, h - 25), kToolFace);
    p.fillRect(QRect(4, 21, w - 8, 1), kLight);
    title(p, QRect(10, 1, w - 40, 20), text, 12);
    if (grip) {
        p.setPen(Qt::NoPen);
        p.setBrush(kLight);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j <= i; ++j)
                p.drawRect(w - 14 - 4 * j, h - 22 + 4 * i, 2, 2);
    }
    return image;
}

// The Object menu: docked under the Object button like the other menus, or free at the cursor.
QImage objectMenu(bool free) {
    QImage image = panel(82, 124, kKey, 8, free ? kToolTitle : kBar, kBar);
    QPainter p(&image);
    title(p, QRect(8, 4, 70, 20), QStringLiteral("Object"), 13);
    if (free) {
        p.setPen(QPen(kLight, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(2.5, 2.5, 77, 119), 6, 6);
    }
    return image;
}

// A picture that follows the mouse while an object of its kind is placed.
QImage dragPicture(int w, int h, const QString& text) {
    return button(w, h, text, Look::Over, kRed);
}

// The build dialog: 490 x 360 with its captions painted in, the setup settings' area lit in the setup
// mode's skin and dimmed in the raw mode's.
const QColor kBuildFace(50, 78, 132);
const QColor kSetupArea(40, 64, 112);
const QColor kRawArea(36, 46, 66);

QImage buildDialog(bool setup) {
    QImage image = panel(490, 360, kKey, 16, kBuildFace, kBuildFace);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    title(p, QRect(18, 4, 300, 22), QStringLiteral("Build"), 15);
    p.setPen(QPen(kLight, 1));
    p.drawLine(QPointF(12, 27.5), QPointF(478, 27.5));
    // The setup settings' area and the strip of the progress and the message.
    p.setPen(QColor(96, 134, 196));
    p.setBrush(setup ? kSetupArea : kRawArea);
    p.drawRoundedRect(QRectF(229.5, 80.5, 242, 212), 7, 7);
    p.setBrush(QColor(28, 44, 78));
    p.drawRoundedRect(QRectF(36.5, 312.5, 278, 34), 5, 5);
    auto caption = [&p](int left, int top, int width, const QString& text, bool lit) {
        p.setFont(font(10, false));
        p.setPen(lit ? QColor(200, 218, 246) : QColor(100, 110, 130));
        p.drawText(QRect(left, top, width, 13), Qt::AlignLeft | Qt::AlignVCenter, text);
    };
    caption(31, 35, 68, QStringLiteral("Target folder"), true);
    caption(100, 60, 95, QStringLiteral("File name"), true);
    caption(31, 60, 64, QStringLiteral("Icon"), true);
    caption(290, 69, 120, QStringLiteral("Build a setup set"), true);
    caption(101, 98, 120, QStringLiteral("Invisible color"), true);
    caption(31, 151, 70, QStringLiteral("Encrypt"), true);
    caption(31, 175, 146, QStringLiteral("Additional files"), true);
    caption(239, 83, 94, QStringLiteral("Setup name"), setup);
    caption(347, 83, 94, QStringLiteral("Title"), setup);
    caption(239, 119, 94, QStringLiteral("Control panel"), setup);
    caption(347, 119, 94, QStringLiteral("Language"), setup);
    caption(239, 155, 94, QStringLiteral("Text box color"), setup);
    caption(347, 155, 94, QStringLiteral("Licence"), setup);
    caption(239, 191, 94, QStringLiteral("Font"), setup);
    caption(347, 191, 94, QStringLiteral("Destination"), setup);
    caption(239, 227, 94, QStringLiteral("Read me"), setup);
    caption(347, 227, 94, QStringLiteral("Program folder"), setup);
    caption(239, 270, 80, QStringLiteral("Launch program"), setup);
    caption(360, 270, 72, QStringLiteral("Desktop icon"), setup);
    return image;
}

// The dialog's small open and pick buttons (23 x 21).
QImage buildTool(Tool tool, Look look) {
    QImage image = button(23, 21, QString(), look, kBuildFace);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kInk, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(kInk);
    if (tool == Tool::Open) {
        p.setBrush(Qt::NoBrush);
        p.drawPolygon(
            QPolygonF({QPointF(5, 6), QPointF(9, 6), QPointF(10, 8), QPointF(18, 8), QPointF(18, 15), QPointF(5, 15)}));
    } else {
        p.drawLine(QPointF(6, 15), QPointF(13, 8));
        p.drawEllipse(QRectF(12, 4, 5, 5));
    }
    return image;
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <data/kit folder>\n", argv[0]);
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    const QString interface = root + "/data/interface/";
    const QString buttons = interface + "buttons/";
    const QColor strip(28, 44, 78);
    const QColor bar = kBar;

    save(mainDialog(), interface + "MainDialog.BMP");
    const struct {
        const char* stem;
        const char* text;
        int width;
    } objects[] = {{"Button1", "Button", 46},
                   {"Label2", "Label", 46},
                   {"Panel", "Panel", 46},
                   {"Edit1", "Edit", 46},
                   {"Web", "Web", 46}};
    for (const auto& o : objects) {
        save(button(o.width, 22, o.text, Look::Normal, strip), buttons + o.stem + ".bmp");
        save(button(o.width, 22, o.text, Look::Over, strip), buttons + o.stem + "Over.bmp");
        save(button(o.width, 22, o.text, Look::Disabled, strip), buttons + o.stem + "dis.bmp");
    }
    const QColor face(58, 88, 144);
    // As wide as the menu buttons: it keeps clear of the window's rim like them.
    save(button(56, 24, "Check", Look::Normal, face, 12), buttons + "Check.bmp");
    save(button(56, 24, "Check", Look::Over, face, 12), buttons + "Check_o.bmp");
    save(button(56, 24, "Check", Look::Pressed, face, 12), buttons + "Check_p.bmp");
    save(button(56, 24, "Check", Look::Disabled, face, 12), buttons + "Check_dis.bmp");
    for (const char* menu : {"File", "Object", "View"})
        save(button(56, 26, menu, Look::Normal, face, 12), buttons + menu + ".bmp");
    const QString frame = buttons + "maindialogbuttons/";
    const struct {
        Glyph glyph;
        const char* stem;
    } glyphs[] = {{Glyph::Lock, "lock"}, {Glyph::Min, "min"}, {Glyph::Exit, "exit"}};
    const QColor top(80, 116, 176);
    for (const auto& g : glyphs) {
        save(glyphButton(g.glyph, Look::Normal, top), frame + g.stem + "_n.bmp");
        save(glyphButton(g.glyph, Look::Over, top), frame + g.stem + "_sel.bmp");
        save(glyphButton(g.glyph, Look::Pressed, top), frame + g.stem + "_press.bmp");
        save(glyphButton(g.glyph, Look::Disabled, top), frame + g.stem + "_dis.bmp");
    }

    save(fileOver(), interface + "FileOver.BMP");
    const struct {
        const char* stem;
        const char* text;
    } fileItems[] = {{"new", "New"},          {"Open", "Open..."},     {"Save", "Save"},      {"SaveAs", "Save as..."},
                     {"Import", "Import..."}, {"Export", "Export..."}, {"Build", "Build..."}, {"Exit", "Exit"}};
    for (const auto& item : fileItems) {
        const QString stem = interface + "filemenu/" + item.stem;
        save(menuItem(item.text, Look::Normal, bar), stem + ".bmp");
        save(menuItem(item.text, Look::Over, bar), stem + "_g.bmp");
        save(menuItem(item.text, Look::Pressed, bar), stem + "_h.bmp");
        save(menuItem(item.text, Look::Disabled, bar), stem + "_d.bmp");
    }
    save(viewOver(), interface + "ViewOver.BMP");
    const struct {
        const char* stem;
        const char* text;
    } viewItems[] = {{"Objects", "Objects"}, {"States", "States"},   {"Scanning", "Hooks"},
                     {"Fel", "Homepage"},    {"Options", "Options"}, {"Help", "Help"}};
    for (const auto& item : viewItems) {
        const QString stem = interface + "ViewMenu/" + item.stem;
        save(menuItem(item.text, Look::Normal, bar), stem + ".bmp");
        save(menuItem(item.text, Look::Over, bar), stem + "_g.bmp");
        save(menuItem(item.text, Look::Pressed, bar), stem + "_h.bmp");
        save(menuItem(item.text, Look::Disabled, bar), stem + "_d.bmp");
    }

    save(info(), interface + "Info.BMP");
    const QString small = root + "/data/buttons/";
    const QColor infoTop(62, 95, 154);
    save(glyphButton(Glyph::Back, Look::Normal, infoTop), small + "back.bmp");
    save(glyphButton(Glyph::Back, Look::Over, infoTop), small + "back_over.bmp");
    save(glyphButton(Glyph::Back, Look::Pressed, infoTop), small + "back_press.bmp");
    save(glyphButton(Glyph::Back, Look::Disabled, infoTop), small + "back_dis.bmp");
    save(glyphButton(Glyph::Forward, Look::Normal, infoTop), small + "Forward.bmp");
    save(glyphButton(Glyph::Forward, Look::Over, infoTop), small + "Forward_over.bmp");
    save(glyphButton(Glyph::Forward, Look::Pressed, infoTop), small + "Forward_press.bmp");
    save(glyphButton(Glyph::Forward, Look::Disabled, infoTop), small + "Forward_dis.bmp");
    save(glyphButton(Glyph::Exit, Look::Normal, infoTop), small + "miniexit.bmp");
    save(glyphButton(Glyph::Exit, Look::Over, infoTop), small + "miniexitOver.bmp");
    save(glyphButton(Glyph::Exit, Look::Pressed, infoTop), small + "miniexitPress.bmp");

    const struct {
        const char* file;
        const char* text;
    } pages[] = {{"BrowserDesign.BMP", "Main Window"}, {"MainWebDesign.BMP", "Main Web"},
                 {"WebDesign.BMP", "Tool Web"},        {"ButtonDesign.BMP", "Button"},
                 {"LabelDesign.BMP", "Label"},         {"AddressbarDesign.BMP", "Edit"},
                 {"PanelDesign.BMP", "Panel"},         {"OptionsDesign.BMP", "Options"}};
    for (const auto& page : pages)
        save(propertyPage(page.text), interface + page.file);
    save(checkMark(false, false), small + "Blank.bmp");
    save(checkMark(false, true), small + "Blank_Over.bmp");
    save(checkMark(true, false), small + "Haken.bmp");
    save(checkMark(true, true), small + "Haken_Over.bmp");
    const struct {
        Tool tool;
        const char* stem;
    } tools[] = {{Tool::Play, "play"}, {Tool::Stop, "stop"}, {Tool::Open, "open"}, {Tool::Pick, "pick"}};
    for (const auto& t : tools) {
        const QString stem = buttons + "property/" + t.stem;
        save(toolButton(t.tool, Look::Normal), stem + "_n.bmp");
        save(toolButton(t.tool, Look::Over), stem + "_o.bmp");
        save(toolButton(t.tool, Look::Pressed), stem + "_p.bmp");
    }
    const struct {
        const char* stem;
        const char* text;
    } purges[] = {{"bitmaps", "Purge pictures"}, {"sounds", "Purge sounds"}};
    for (const auto& purge : purges) {
        save(button(130, 24, purge.text, Look::Normal, kPage), buttons + purge.stem + "_n.bmp");
        save(button(130, 24, purge.text, Look::Over, kPage), buttons + purge.stem + "_sel.bmp");
        save(button(130, 24, purge.text, Look::Pressed, kPage), buttons + purge.stem + "_press.bmp");
        save(button(130, 24, purge.text, Look::Disabled, kPage), buttons + purge.stem + "_dis.bmp");
    }

    save(about(), interface + "MainAbout.BMP");
    save(newDesign(), interface + "MainDing.Bmp");

    save(dragPicture(64, 24, "Button"), root + "/Library/Button.BMP");
    save(button(64, 24, "Button", Look::Over, kRed), root + "/Library/ButtonOver.BMP");
    save(button(64, 24, "Button", Look::Pressed, kRed), root + "/Library/ButtonPress.BMP");
    save(button(64, 24, "Button", Look::Disabled, kRed), root + "/Library/ButtonDis.BMP");
    save(dragPicture(65, 16, "Label"), buttons + "BLabel.BMP");
    save(dragPicture(92, 21, "Edit"), buttons + "BEdit.BMP");
    save(dragPicture(120, 90, "Panel"), buttons + "BPanel.BMP");
    save(dragPicture(120, 90, "Web"), buttons + "BWeb.BMP");
    // The skin a placed panel starts with.
    save(panel(160, 120, kRed, 12, QColor(96, 120, 160), QColor(40, 56, 88)), buttons + "BPanel1.BMP");

    // The hook editor, the selector and the Object menu.
    save(toolWindow(168, 210, "Hooks", true), interface + "Hooking.BMP");
    save(toolWindow(160, 180, "Objects", true), interface + "Selectordesigner1.BMP");
    save(toolWindow(160, 180, "States", true), interface + "Selectordesigner.BMP");
    for (Glyph glyph : {Glyph::Plus, Glyph::Minus}) {
        const QString stem = small + (glyph == Glyph::Plus ? "Plus" : "Minus");
        save(glyphButton(glyph, Look::Normal, kToolFace), stem + ".bmp");
        save(glyphButton(glyph, Look::Over, kToolFace), stem + "_Over.bmp");
        save(glyphButton(glyph, Look::Pressed, kToolFace), stem + "_Press.bmp");
        save(glyphButton(glyph, Look::Disabled, kToolFace), stem + "_Dis.bmp");
    }
    save(button(60, 18, "Objects", Look::Normal, kToolTitle, 10), buttons + "Select/Objects1.bmp");
    save(button(60, 18, "States", Look::Normal, kToolTitle, 10), buttons + "Select/States1.bmp");
    save(objectMenu(false), interface + "ObjectOver.BMP");
    save(objectMenu(true), interface + "ObjectMenuFree.BMP");
    const struct {
        const char* stem;
        const char* text;
    } objectItems[] = {{"Cut", "Cut"},      {"Copy", "Copy"},   {"Paste", "Paste"},  {"Delete", "Delete"},
                       {"BTF", "To front"}, {"STB", "To back"}, {"Load", "Load..."}, {"Save", "Save..."}};
    for (const auto& item : objectItems) {
        const QString stem = interface + "ObjectMenu/" + item.stem;
        save(menuItem(item.text, Look::Normal, bar), stem + ".bmp");
        save(menuItem(item.text, Look::Over, bar), stem + "_g.bmp");
        save(menuItem(item.text, Look::Pressed, bar), stem + "_h.bmp");
        save(menuItem(item.text, Look::Disabled, bar), stem + "_d.bmp");
    }

    // The build dialog's skins and buttons.
    save(buildDialog(true), interface + "BuildDesign2.BMP");
    save(buildDialog(false), interface + "BuildDesign3.BMP");
    const struct {
        Tool tool;
        const char* stem;
    } buildTools[] = {{Tool::Open, "Open"}, {Tool::Pick, "Pick"}};
    for (const auto& t : buildTools) {
        // Drawn on the dialog's face; the bottom-left pixel is the buttons' transparent colour.
        save(buildTool(t.tool, Look::Normal), small + t.stem + ".bmp");
        save(buildTool(t.tool, Look::Over), small + t.stem + "_Over.bmp");
        save(buildTool(t.tool, Look::Pressed), small + t.stem + "_Press.bmp");
    }
    const struct {
        const char* stem;
        const char* text;
    } buildButtons[] = {{"BuiBuild", "Build"}, {"BuiClose", "Close"}};
    // The two buttons stand 69 pixels apart: each picture is 75 wide, its button 68 with the face colour
    // (transparent) at the right.
    auto buildButton = [](const char* text, Look look) {
        QImage image(75, 30, QImage::Format_RGB32);
        image.fill(kBuildFace);
        QPainter p(&image);
        p.drawImage(0, 0, button(68, 30, text, look, kBuildFace, 13));
        return image;
    };
    for (const auto& b : buildButtons) {
        save(buildButton(b.text, Look::Normal), small + b.stem + ".bmp");
        save(buildButton(b.text, Look::Over), small + b.stem + "Over.bmp");
        save(buildButton(b.text, Look::Pressed), small + b.stem + "Press.bmp");
        save(buildButton(b.text, Look::Disabled), small + b.stem + "Dis.bmp");
    }

    // The icon a new design's programs start with: the player's own default icon, as an icon file.
    try {
        for (const kit::TResEntry& entry : kit::ReadResFile(kit::DefaultProgramResources(), "default resources")) {
            if (entry.Type.IsNumber && entry.Type.Number == kit::TIconResource::kResourceType) {
                kit::TExIcon icon;
                icon.LoadFromBytes(entry.Data);
                QDir().mkpath(root + "/data/Graphics");
                icon.SaveToFile(root + "/data/Graphics/Fel.ico");
                break;
            }
        }
    } catch (const kit::KitError& error) {
        std::fprintf(stderr, "Fel.ico: %s\n", error.what());
        g_ok = false;
    }
    return g_ok ? 0 : 1;
}
