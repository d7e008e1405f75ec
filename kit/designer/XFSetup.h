#pragma once

#include "kit/designer/XFFel.h"

#include <memory>

// The build and setup settings of a design: its block of the project text and of "Setup.ini".
namespace kit {

// The keys and their lines are the shared record's (kit/core/DesignText.h); the designer adds the icon's
// picture and a new design's settings.
class TXFSetup : public TXFFel, public XFSetupText {
public:
    // The kit folder gives the default program path and icon.
    TXFSetup(TXFBrowser* owner, const QString& kitDir);
    XFKind Kind() const override { return XFKind::Setup; }

    // The icon as the project's picture source made it of IconFile.
    std::unique_ptr<TXFPicture> IconPicture;

    // Stores the path, adds it to the design's pictures and remakes IconPicture.
    void Icon(const QString& path);

    void ReadProperty(const QString& line, int mode) override;
    void WriteStructure(QStringList& lines) const override;
    // The Setup block of "Setup.ini"; `collected` are the source paths the build ships.
    void WriteSetupIni(QStringList& lines, const QStringList& collected) const;
};

} // namespace kit
