#include "kit/designer/XFSetup.h"

#include "kit/core/KitUtils.h"
#include "kit/designer/XFBrowser.h"
#include "kit/pictures/IconPicture.h"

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

} // namespace kit
