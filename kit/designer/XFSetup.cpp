/*
 * Holds a design's build and setup settings, reads them back key by key and writes them in two
 * forms. The project text keeps the paths as stored; the "Setup.ini" block cuts the program,
 * licence and read-me to bare names. Both forms share the head and tail writers, so the lines
 * between them are where they differ.
 */
#include "kit/designer/XFSetup.h"

#include "kit/core/KitUtils.h"
#include "kit/designer/XFBrowser.h"

namespace kit {

TXFSetup::TXFSetup(TXFBrowser* owner, const QString& kitDir) : TXFFel(owner) {
    // A new design's settings; the setup program takes only what the file holds.
    Method = QStringLiteral("Raw");
    SetupName = QStringLiteral("Setup");
    TextBoxColor = 8421504;
    VistrelTitle = QStringLiteral("My Vistrel");
    Folder = QStringLiteral("Folder");
    Language = QStringLiteral("English");
    Destination = QStringLiteral("Destination");
    TargetFile = kitDir + QStringLiteral("/Build/Browser");
    Icon(kitDir + QStringLiteral("/data/Graphics/Fel.ico"));
}

void TXFSetup::Icon(const QString& path) {
    IconFile = path;
    m_owner->Bitmaps.Add(path);
    IconPicture = m_owner->Pictures().IconPicture(path);
}

void TXFSetup::ReadProperty(const QString& line, int) {
    // The shared record stores the value first, so IconFile already names the new file when Icon()
    // reloads it.
    if (ReadSetupKey(GetKey(line), GetValue(line)) == XFKey::Icon)
        Icon(IconFile); // the picture of the file just named
}

void TXFSetup::WriteStructure(QStringList& lines) const {
    WriteSetupHead(lines, TargetFile);
    for (const QString& file : AdditionalFiles)
        lines << QStringLiteral("Addfile=") + file;
    WriteSetupTail(lines);
}

// Entries of `collected` go out unchanged. A blank licence or read-me adds no line;
// "/docs/Licence.txt" would add "Addfile=Licence.txt".
void TXFSetup::WriteSetupIni(QStringList& lines, const QStringList& collected) const {
    const QString program = XFBareName(TargetFile);
    WriteSetupHead(lines, program);
    for (const QString& file : collected)
        lines << QStringLiteral("Addfile=") + file;
    lines << QStringLiteral("Addfile=") + program << QStringLiteral("Addfile=Config.FEL")
          << QStringLiteral("Addfile=Uninstall");
    if (!Licence.trimmed().isEmpty())
        lines << QStringLiteral("Addfile=") + XFBareName(Licence);
    if (!ReadMe.trimmed().isEmpty())
        lines << QStringLiteral("Addfile=") + XFBareName(ReadMe);
    WriteSetupTail(lines);
}

} // namespace kit
