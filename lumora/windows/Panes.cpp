#include "lumora/windows/Panes.h"

#include "lumora/engine/Folders.h"
#include "lumora/engine/Mailbox.h"
#include "lumora/engine/Settings.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

namespace lumora {

PaneLayout Panes_ComputeLayout(int, int, int) {
    return {};
}
int Panes_TabTextWidth(const std::array<int, 256>&, const QString&, int) {
    return 0;
}
TabFit Panes_FitTabs(const std::array<int, 256>&, const FolderList&, int) {
    return {};
}
void Panes_PlaceTabs(FolderList&, const TabFit&, const PaneRect&) {}
void Panes_DrawIconArea(QWidget*, const Mailbox&, FolderList&, ScrollBar&, const PaneFonts&, PaneGraphics&,
                        const UserSettings&, int, int, int) {}
void Panes_DrawFolderTabs(QImage&, const PaneRect&, FolderList&, const PaneFonts&, const PaneGraphics&) {}
void Panes_DrawIconField(QImage&, const PaneRect&, const Mailbox&, const FolderList&, ScrollBar&, const PaneFonts&,
                         const PaneGraphics&, const UserSettings&, int, bool) {}
void Panes_ComposeIconArea(QImage&, const QImage&, const QImage&, const PaneRect&, const Mailbox&, const FolderList&,
                           const ScrollBar&, const PaneFonts&, const PaneGraphics&, const UserSettings&, int) {}
void Panes_DrawIcon(QPainter&, int, int, const MailboxIcon&, const UserSettings&, const PaneFonts&, const PaneGraphics&,
                    int, int, int) {}
int Panes_TurnWidth(int) {
    return 0;
}

} // namespace lumora
