/*
 * Builds the File menu as a pop-out of picture items and passes each click to the main window,
 * which does the actual work. Most handlers go through hideFirst, so the menu is gone and the main
 * window redrawn before the command starts. The menu keeps no state about the design.
 */
#include "kit/designer/app/FileMenuForm.h"

#include "kit/designer/app/MainForm.h"

namespace kit {

TFileMenuForm::TFileMenuForm(TMainForm* main) : TPopOutMenu(main, Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("FileMenuForm"));
    setSkin(main->KitFile(QStringLiteral("\\data\\interface\\FileOver.BMP")), 3, 0);
    const QString folder = QStringLiteral("data\\interface\\filemenu\\");
    // The last two numbers are the item's left and top. Items stand 11 pixels apart from 27 to 93;
    // Exit follows at 115, which leaves one row empty above it.
    NewBut = addItem("NewBut", folder, QStringLiteral("new"), 3, 27);
    OpenBut = addItem("OpenBut", folder, QStringLiteral("Open"), 3, 38);
    SaveBut = addItem("SaveBut", folder, QStringLiteral("Save"), 3, 49);
    SaveAsBut = addItem("SaveAsBut", folder, QStringLiteral("SaveAs"), 3, 60);
    ImportBut = addItem("ImportBut", folder, QStringLiteral("Import"), 3, 71);
    ExportBut = addItem("ExportBut", folder, QStringLiteral("Export"), 3, 82);
    BuildBut = addItem("BuildBut", folder, QStringLiteral("Build"), 3, 93);
    ExitBut = addItem("ExitBut", folder, QStringLiteral("Exit"), 3, 115);

    connect(NewBut, &TZLayered::OnClick, this, [this] {
        hideFirst();
        m_main->NewButClick();
    });
    connect(OpenBut, &TZLayered::OnClick, this, [this] {
        hideFirst();
        m_main->OpenButClick();
    });
    connect(SaveBut, &TZLayered::OnClick, this, [this] {
        hideFirst();
        m_main->SaveButClick();
    });
    connect(SaveAsBut, &TZLayered::OnClick, this, [this] {
        hideFirst();
        m_main->SaveAsButClick();
    });
    // Import and Export leave the menu up until the pointer leaves it.
    connect(ImportBut, &TZLayered::OnClick, this, [this] { m_main->ImportDesign(); });
    connect(ExportBut, &TZLayered::OnClick, this, [this] { m_main->ExportDesign(); });
    connect(BuildBut, &TZLayered::OnClick, this, [this] {
        hideFirst();
        m_main->BuildButClick();
    });
    connect(ExitBut, &TZLayered::OnClick, this, [this] {
        m_main->repaint();
        m_main->Exit1Click();
    });
}

// The menu is a stay-on-top window and would cover whatever a command opens, so it goes first.
// repaint() draws at once, where update() would wait for the event loop, which a long command may
// hold up.
void TFileMenuForm::hideFirst() {
    hide();
    m_main->repaint();
}

void TFileMenuForm::OptionsButClick() {
    hideFirst();
    m_main->OptionsButClick();
}

} // namespace kit
