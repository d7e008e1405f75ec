/*
 * Makes and lays out the title bar of a tool window, together with the splitter line shown over
 * it. BuildToolTitleBar creates the controls on the given window and hands back their pointers in
 * a ToolTitleBar. PlaceToolTitleBar needs that filled struct, since it places every control in it.
 * Clicks on the help picture go through the window's own eventFilter, so the window decides what
 * they do. ToolHost climbs the parent chain to the main window.
 */
#include "vl/ranking/frmToolTitleBar.h"

#include "platform/ui/Build.h"
#include "platform/ui/TitleLabel.h"
#include "vl/projects/frmProfile.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace vl {

using platform::ui::make;
using platform::ui::place;

namespace {

// Design measures in twips.
constexpr int kTitleHeight = 330;
constexpr int kCornerWidth = 450;
constexpr int kPictureWidth = 330;

QLabel* barPicture(QWidget* window, const QString& name) {
    auto* label = make<QLabel>(window, name);
    label->setAutoFillBackground(true);
    label->setBackgroundRole(QPalette::Highlight);
    return label;
}

} // namespace

ToolTitleBar BuildToolTitleBar(QWidget* window, const QString& title) {
    ToolTitleBar bar;
    bar.imgCorner = barPicture(window, QStringLiteral("imgCorner"));
    bar.imgTitleBar = barPicture(window, QStringLiteral("imgTitleBar"));
    bar.lblFormTitle = make<platform::ui::TitleLabel>(window, QStringLiteral("lblFormTitle"), title);
    bar.lblFormTitle->setForegroundRole(QPalette::HighlightedText);
    bar.lblFormTitle->setTextFormat(Qt::PlainText);
    bar.imgHelp = make<QLabel>(window, QStringLiteral("imgHelp"), QStringLiteral("?"));
    bar.imgHelp->setAlignment(Qt::AlignCenter);
    bar.imgHelp->setForegroundRole(QPalette::HighlightedText);
    bar.imgHelp->setCursor(Qt::PointingHandCursor);
    bar.imgHelp->installEventFilter(window);
    bar.cmdHelp = make<QPushButton>(window, QStringLiteral("cmdHelp"), QStringLiteral("Help"));
    bar.cmdHelp->setFocusPolicy(Qt::NoFocus);
    bar.picSpliterViewer = make<QFrame>(window, QStringLiteral("picSpliterViewer"));
    bar.picSpliterViewer->setAutoFillBackground(true);
    bar.picSpliterViewer->setBackgroundRole(QPalette::Shadow);
    return bar;
}

void PlaceToolTitleBar(const ToolTitleBar& bar, int width, int height, int splitLeft, int splitWidth) {
    place(bar.picSpliterViewer, splitLeft, 0, splitWidth, qMax(0, height));
    place(bar.imgCorner, 0, 0, kCornerWidth, kTitleHeight);
    place(bar.imgTitleBar, kCornerWidth, 0, qMax(0, width - kCornerWidth), kTitleHeight);
    // The 900 twips taken off keep the title clear of the help picture: at width 9600 the label
    // ends at 450 + 8250 = 8700, and the picture starts at 9600 - 330 - 300 = 8970.
    place(bar.lblFormTitle, kCornerWidth, 45, qMax(0, width - kCornerWidth - 900), kTitleHeight - 90);
    place(bar.imgHelp, qMax(0, width - kPictureWidth - 300), 0, kPictureWidth, kTitleHeight);
    place(bar.cmdHelp, qMax(0, width - kPictureWidth - 300), 0, 0, 0);
}

ProfileEditorHost* ToolHost(const QWidget* window) {
    // The search starts at the parent, so a window that is itself a host is not its own result;
    // the nearest matching ancestor wins.
    for (QWidget* widget = window->parentWidget(); widget; widget = widget->parentWidget())
        if (auto* found = dynamic_cast<ProfileEditorHost*>(widget))
            return found;
    return nullptr;
}

} // namespace vl
