#include "kit/designer/XFSetup.h"

#include "kit/core/KitUtils.h"
#include "kit/designer/XFBrowser.h"

#include <QPainter>

namespace kit {

TXFSetup::TXFSetup(TXFBrowser* owner, const QString& kitDir) : TXFFel(owner) {
    TargetFile = kitDir + QStringLiteral("/Build/Browser");
    Icon(kitDir + QStringLiteral("/data/Graphics/Fel.ico"));
}

void TXFSetup::Icon(const QString& path) {
    IconFile = path;
    IconPicture = MakeIconPicture(m_owner->Bitmaps.Add(path));
}

void TXFSetup::ReadProperty(const QString& line, int) {
    const QString key = GetKey(line);
    const QString value = GetValue(line);
    if (key == QLatin1String("TargetFile"))
        TargetFile = value;
    else if (key == QLatin1String("Method"))
        Method = value;
    else if (key == QLatin1String("Description"))
        Description = value;
    else if (key == QLatin1String("SetupName"))
        SetupName = value;
    else if (key == QLatin1String("ControlPanel"))
        ControlPanel = value;
    else if (key == QLatin1String("VistrelTitle"))
        VistrelTitle = value;
    else if (key == QLatin1String("Language"))
        Language = value;
    else if (key == QLatin1String("Licence"))
        Licence = value;
    else if (key == QLatin1String("Destination"))
        Destination = value;
    else if (key == QLatin1String("Folder"))
        Folder = value;
    else if (key == QLatin1String("ReadMe"))
        ReadMe = value;
    else if (key == QLatin1String("Icon"))
        Icon(value);
    else if (key == QLatin1String("Addfile"))
        AdditionalFiles << value;
    else if (key == QLatin1String("Encrypted"))
        Encrypted = XFIsSet(value);
    else if (key == QLatin1String("LaunchProg"))
        LaunchProg = XFIsSet(value);
    else if (key == QLatin1String("DesktopIcon"))
        DesktopIcon = XFIsSet(value);
    else if (key == QLatin1String("AlphaColor"))
        AlphaColor = XFStrToInt(value);
    else if (key == QLatin1String("TextBoxColor"))
        TextBoxColor = XFStrToInt(value);
    else
        Font.Read(key, value, false); // several "Fontstyle=" lines give the union of their styles
}

void TXFSetup::writeHead(QStringList& lines, const QString& target) const {
    lines << QStringLiteral("Object=Setup") << QStringLiteral("TargetFile=") + target
          << QStringLiteral("Method=") + Method << QStringLiteral("Description=") + Description
          << QStringLiteral("Encrypted=") + XFFlag(Encrypted) << QStringLiteral("Icon=") + IconFile
          << QStringLiteral("AlphaColor=") + QString::number(AlphaColor);
}

void TXFSetup::writeTail(QStringList& lines) const {
    lines << QStringLiteral("SetupName=") + SetupName << QStringLiteral("ControlPanel=") + ControlPanel
          << QStringLiteral("TextBoxColor=") + QString::number(TextBoxColor);
    Font.Write(lines);
    lines << QStringLiteral("VistrelTitle=") + VistrelTitle << QStringLiteral("Language=") + Language
          << QStringLiteral("Licence=") + Licence << QStringLiteral("Destination=") + Destination
          << QStringLiteral("Folder=") + Folder << QStringLiteral("ReadMe=") + ReadMe
          << QStringLiteral("LaunchProg=") + XFFlag(LaunchProg) << QStringLiteral("DesktopIcon=") + XFFlag(DesktopIcon)
          << QStringLiteral("end");
}

void TXFSetup::WriteStructure(QStringList& lines) const {
    writeHead(lines, TargetFile);
    for (const QString& file : AdditionalFiles)
        lines << QStringLiteral("Addfile=") + file;
    writeTail(lines);
}

void TXFSetup::WriteSetupIni(QStringList& lines, const QStringList& collected) const {
    const QString program = XFBareName(TargetFile);
    writeHead(lines, program);
    for (const QString& file : collected)
        lines << QStringLiteral("Addfile=") + file;
    lines << QStringLiteral("Addfile=") + program << QStringLiteral("Addfile=Config.FEL")
          << QStringLiteral("Addfile=Uninstall");
    if (!Licence.trimmed().isEmpty())
        lines << QStringLiteral("Addfile=") + XFBareName(Licence);
    if (!ReadMe.trimmed().isEmpty())
        lines << QStringLiteral("Addfile=") + XFBareName(ReadMe);
    writeTail(lines);
}

const QList<QRgb>& KitPalette() {
    static const QList<QRgb> table = [] {
        QList<QRgb> t;
        t << qRgb(0, 0, 0) << qRgb(128, 0, 0) << qRgb(0, 128, 0) << qRgb(128, 128, 0) << qRgb(0, 0, 128)
          << qRgb(128, 0, 128) << qRgb(0, 128, 128) << qRgb(192, 192, 192) << qRgb(192, 220, 192)
          << qRgb(166, 202, 240);
        for (int r = 0; r < 6; ++r)
            for (int g = 0; g < 6; ++g)
                for (int b = 0; b < 6; ++b)
                    t << qRgb(r * 51, g * 51, b * 51);
        for (int k = 1; k <= 20; ++k) {
            const int v = (255 * k + 10) / 21;
            t << qRgb(v, v, v);
        }
        t << qRgb(255, 251, 240) << qRgb(160, 160, 164) << qRgb(128, 128, 128) << qRgb(255, 0, 0) << qRgb(0, 255, 0)
          << qRgb(255, 255, 0) << qRgb(0, 0, 255) << qRgb(255, 0, 255) << qRgb(0, 255, 255) << qRgb(255, 255, 255);
        return t;
    }();
    return table;
}

int NearestPaletteIndex(QRgb colour) {
    const QList<QRgb>& table = KitPalette();
    int best = 0;
    int bestDistance = INT_MAX;
    for (int i = 0; i < table.size(); ++i) {
        const int dr = qRed(table[i]) - qRed(colour);
        const int dg = qGreen(table[i]) - qGreen(colour);
        const int db = qBlue(table[i]) - qBlue(colour);
        const int d = dr * dr + dg * dg + db * db;
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

QImage MakeIconPicture(const QImage& picture) {
    QImage scaled(32, 32, QImage::Format_RGB32);
    scaled.fill(Qt::black);
    {
        QPainter painter(&scaled);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(0, 0, 32, 32), picture);
    }
    QImage result(32, 32, QImage::Format_Indexed8);
    result.setColorTable(KitPalette());
    QHash<QRgb, int> known;
    for (int y = 0; y < 32; ++y) {
        const QRgb* from = reinterpret_cast<const QRgb*>(scaled.constScanLine(y));
        uchar* to = result.scanLine(y);
        for (int x = 0; x < 32; ++x) {
            auto it = known.constFind(from[x]);
            if (it == known.cend())
                it = known.insert(from[x], NearestPaletteIndex(from[x]));
            to[x] = uchar(*it);
        }
    }
    return result;
}

} // namespace kit
