#include "lumora/windows/EmailPane.h"

#include "lumora/engine/Strings.h"
#include "lumora/windows/PaneGraphics.h"
#include "lumora/windows/Panes.h"

#include <QPainter>
#include <QWidget>

namespace lumora {

void Panes_DrawEmailPane(QWidget* window, const Email&, QList<HotArea>&, const PaneFonts&, PaneGraphics& graphics,
                         const AddressBook&, const GeneralSettings&, const UserSettings&, const FolderList&, int&,
                         int split, int, int what) {
    QImage& pane = graphics.emailPane;
    if (pane.isNull())
        return;
    if (what == kEmailPaneWhole) {
        QPainter painter(&pane);
        painter.fillRect(pane.rect(), graphics.paneBackgroundBrush);
    }
    if (window)
        window->update(QRect(0, split + 1, pane.width(), pane.height()));
}

} // namespace lumora
