// A second yardstick for the programs' start-up benchmark (bench/startup.py): a QMainWindow furnished as vl's
// main window is, with plain Qt and none of the suite's code: a menu bar of six menus, a toolbar of twelve of
// the style's standard pictures with captions, a tree on the left, an empty grey work area and a status bar
// of two sections. What it costs beyond the bare window is what such a window costs in Qt.
#include "platform/StartUpMarker.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.resize(730, 565);

    const char* const menus[][6] = {
        {"&File", "&New Project", "&Open", "&Save", "&Print", "E&xit"},
        {"&Engine", "&Add Engine", "&Edit Engine", "&Remove Engine", "&Update", "&Categories"},
        {"&Keywords", "&Suggest", "&Density", "&Position", "&Compare", "&Export"},
        {"&Tools", "&Optimizer", "&Meta Tag", "&Page", "&Ranking", "&Options"},
        {"&Add-Ins", "&Manage", "&Browse", "&Install", "&Remove", "&About Add-Ins"},
        {"&Help", "&Contents", "&On the Web", "Software &Update", "&Technical Support", "&About"},
    };
    for (const auto& menu : menus) {
        QMenu* m = window.menuBar()->addMenu(QString::fromLatin1(menu[0]));
        for (int i = 1; i < 6; ++i)
            m->addAction(QString::fromLatin1(menu[i]));
    }

    const struct {
        const char* caption;
        QStyle::StandardPixmap picture;
    } buttons[] = {
        {"Project", QStyle::SP_FileDialogNewFolder},
        {"Profile", QStyle::SP_FileIcon},
        {"Save", QStyle::SP_DialogSaveButton},
        {"Submit", QStyle::SP_ArrowForward},
        {"Manual", QStyle::SP_ArrowRight},
        {"Optimizer", QStyle::SP_FileDialogDetailedView},
        {"Ranking", QStyle::SP_ArrowUp},
        {"Meta Tag", QStyle::SP_FileDialogContentsView},
        {"Page", QStyle::SP_FileDialogListView},
        {"Stats", QStyle::SP_ComputerIcon},
        {"Schedule", QStyle::SP_BrowserReload},
        {"Tutorial", QStyle::SP_DialogHelpButton},
    };
    QToolBar* toolbar = window.addToolBar(QStringLiteral("Main"));
    toolbar->setMovable(false);
    toolbar->setIconSize(QSize(16, 16));
    toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    for (const auto& button : buttons)
        toolbar->addAction(window.style()->standardIcon(button.picture), QString::fromLatin1(button.caption));

    auto* central = new QWidget(&window);
    auto* layout = new QHBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* left = new QWidget(central);
    left->setFixedWidth(140);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(2, 2, 2, 2);
    leftLayout->addWidget(new QLabel(QStringLiteral("Project"), left));
    auto* tree = new QTreeWidget(left);
    tree->setHeaderHidden(true);
    leftLayout->addWidget(tree);
    layout->addWidget(left);
    layout->addWidget(new QMdiArea(central), 1);
    window.setCentralWidget(central);

    window.statusBar()->addWidget(new QLabel(&window), 1);
    window.statusBar()->addPermanentWidget(new QLabel(&window));

    window.show();
    QTimer::singleShot(0, &platform::writeStartUpMarker);
    return app.exec();
}
