#pragma once

#include "kit/designer/XFFel.h"

#include <QImage>

// The build and setup settings of a design: its block of the project text and of "Setup.ini".
namespace kit {

class TXFSetup : public TXFFel {
public:
    // The kit folder gives the default program path and icon.
    TXFSetup(TXFBrowser* owner, const QString& kitDir);
    XFKind Kind() const override { return XFKind::Setup; }

    QString Method = QStringLiteral("Raw");
    QString TargetFile;
    QStringList AdditionalFiles;
    QString Description;
    QString IconFile;
    bool Encrypted = false;
    int AlphaColor = 0;
    QString SetupName = QStringLiteral("Setup");
    QString ControlPanel;
    int TextBoxColor = 8421504;
    XFFont Font;
    QString VistrelTitle = QStringLiteral("My Vistrel");
    QString Licence;
    QString Folder = QStringLiteral("Folder");
    QString Language = QStringLiteral("English");
    QString Destination = QStringLiteral("Destination");
    QString ReadMe;
    bool LaunchProg = false;
    bool DesktopIcon = false;
    // 32 x 32, 8 bits a pixel over the kit's 256-colour table.
    QImage IconPicture;

    // Stores the path, adds it to the design's pictures and remakes IconPicture.
    void Icon(const QString& path);

    void ReadProperty(const QString& line, int mode) override;
    void WriteStructure(QStringList& lines) const override;
    // The Setup block of "Setup.ini"; `collected` are the source paths the build ships.
    void WriteSetupIni(QStringList& lines, const QStringList& collected) const;

private:
    void writeHead(QStringList& lines, const QString& target) const;
    void writeTail(QStringList& lines) const;
};

} // namespace kit
