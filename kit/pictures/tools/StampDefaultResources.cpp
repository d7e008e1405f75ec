// Appends the kit's default resources (the player's icon) to a freshly linked program:
//   kit_stamp_default_resources <program file>
// Any block the file carried is replaced; the file keeps its permissions. With --check first it only
// tells (exit status 0) whether the program's block gives a 32 x 32 icon.
#include "kit/core/KitUtils.h"
#include "kit/core/ResourceFile.h"
#include "kit/pictures/ProgramIcon.h"

#include <QGuiApplication>
#include <QImage>
#include <cstdio>

int main(int argc, char** argv) {
    const bool check = argc == 3 && qstrcmp(argv[1], "--check") == 0;
    if (argc != 2 && !check) {
        std::fprintf(stderr, "usage: %s [--check] <program file>\n", argv[0]);
        return 2;
    }
    // Drawing the icon needs no screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString program = QString::fromLocal8Bit(argv[argc - 1]);
    if (check) {
        const QImage icon = kit::ProgramIconPicture(program);
        if (icon.size() == QSize(32, 32))
            return 0;
        std::fprintf(stderr, "%s: no default icon in its resources\n", qPrintable(program));
        return 1;
    }
    try {
        kit::WriteProgramResourceBlock(program, kit::DefaultProgramResources());
    } catch (const kit::KitError& error) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(program), error.what());
        return 1;
    }
    return 0;
}
