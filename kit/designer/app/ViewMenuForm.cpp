/*
 * Fills the View menu with six picture entries and connects each one to an action of the main
 * window. The menu keeps no state of its own: a click is passed straight on through m_main.
 */
#include "kit/designer/app/ViewMenuForm.h"

#include "kit/designer/app/InfoForm.h"
#include "kit/designer/app/MainForm.h"

namespace kit {

TViewMenuForm::TViewMenuForm(TMainForm* main) : TPopOutMenu(main, {}) {
    setObjectName(QStringLiteral("ViewMenuForm"));
    setSkin(main->KitFile(QStringLiteral("\\data\\interface\\ViewOver.BMP")), 4, 255);
    const QString folder = QStringLiteral("data\\interface\\ViewMenu\\");
    // The entries share one left edge and stand 11 pixels apart, from 27 down to 82, so a new
    // entry at the end would go to 93.
    SelectBut = addItem("SelectBut", folder, QStringLiteral("Objects"), 3, 27);
    VStatesBut = addItem("VStatesBut", folder, QStringLiteral("States"), 3, 38);
    ScanningBut = addItem("ScanningBut", folder, QStringLiteral("Scanning"), 3, 49);
    HomepageBut = addItem("HomepageBut", folder, QStringLiteral("Fel"), 3, 60);
    OptionsBut = addItem("OptionsBut", folder, QStringLiteral("Options"), 3, 71);
    HelpBut = addItem("HelpBut", folder, QStringLiteral("Help"), 3, 82);

    connect(SelectBut, &TZLayered::OnClick, this, [this] { m_main->ShowSelector(false); });
    connect(VStatesBut, &TZLayered::OnClick, this, [this] { m_main->ShowSelector(true); });
    connect(ScanningBut, &TZLayered::OnClick, this, [this] { m_main->ShowHookEditor(); });
    // The address is asked for at the click, not when the menu is built, so a later change of it
    // is followed.
    connect(HomepageBut, &TZLayered::OnClick, this, [this] { m_main->Info()->ShowPage(m_main->HomepageAddress()); });
    connect(OptionsBut, &TZLayered::OnClick, this, [this] { m_main->OptionsButClick(); });
    connect(HelpBut, &TZLayered::OnClick, this,
            [this] { m_main->Info()->ShowPage(m_main->KitFile(QStringLiteral("\\Tutorial\\start_tutorial.html"))); });
}

} // namespace kit
