#include "lumora/windows/TextPane.h"

#include "lumora/engine/Email.h"
#include "lumora/engine/Settings.h"
#include "lumora/windows/PaneGraphics.h"
#include "lumora/windows/Panes.h"
#include "lumora/windows/ScrollBar.h"

#include <QColor>
#include <QPainter>
#include <QWidget>

namespace lumora {

int Editor_DrawTextPane(QWidget* window, const Email&, ScrollBar& textScrollBar, const PaneFonts&,
                        PaneGraphics& graphics, int split, const GeneralSettings&) {
    QImage& pane = graphics.textPane;
    if (pane.isNull())
        return 0;
    {
        QPainter painter(&pane);
        painter.fillRect(pane.rect(), Qt::white);
        painter.fillRect(QRect(0, 0, pane.width(), kTextHeaderHeight - 1), graphics.paneBackgroundBrush);
        ScrollBar_Draw(painter, textScrollBar, graphics, -kEmailPaneWidth, -(split + 1));
    }
    if (window)
        window->update(QRect(kEmailPaneWidth, split + 1, pane.width(), pane.height()));
    return 0;
}

} // namespace lumora
