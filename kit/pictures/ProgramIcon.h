#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// The icon a kit program carries in the resource block appended to its file: the player reads its own
// at start, and every freshly linked player gets the kit's default one.
namespace kit {

// Name of the icon group of the default block.
inline constexpr char kDefaultIconGroupName[] = "MAINICON";

// The default block in the compiled-resource format: an icon group "MAINICON" listing one 32 x 32
// 8-bit icon (resource 1) drawn here.
QByteArray DefaultProgramResources();
// The first icon resource of the block appended to `programPath` as a picture; a null image when the
// file has no block, the block holds no icon, or anything in it is damaged (never an error).
QImage ProgramIconPicture(const QString& programPath);

} // namespace kit
