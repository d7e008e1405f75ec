// Adding and renaming projects and profiles through the name dialog.
#include "vl/mainwindow/frmMain.h"

#include "platform/Conversion.h"
#include "platform/RuntimeError.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/OutlineGrid.h"
#include "vl/foundation/clsLanguage.h"
#include "vl/foundation/clsPreference.h"
#include "vl/foundation/modLog.h"
#include "vl/projects/WebItemHost.h"
#include "vl/projects/frmAddWebItem.h"

#include <exception>
#include <memory>

namespace vl {

using namespace platform::ui;

namespace {

// What the name dialog works on: this window's tree, its row pictures and its current-row handling.
class MainWindowItemHost : public WebItemHost {
public:
    explicit MainWindowItemHost(frmMain& window) : m_window(window) {}
    OutlineGrid* grdTree() override { return m_window.grdTree; }
    QPixmap ImgWebProjectOpen() const override { return m_window.ImgWebProjectOpen; }
    QPixmap ImgWebSite() const override { return m_window.ImgWebSite; }
    void setGrdRowColChange(bool value) override { m_window.m_bGrdRowColChange = value; }
    void ResetChildForm() override { m_window.ResetChildForm(); }

private:
    frmMain& m_window;
};

// Runs the name dialog modally; true when it was left with an accepted OK.
bool runNameDialog(frmMain& window, int action) {
    MainWindowItemHost host(window);
    auto dialog = std::make_unique<frmAddWebItem>(host, &window);
    dialog->setAction(action);
    dialog->showModal();
    return !dialog->Cancelled();
}

} // namespace

void frmMain::EditWebItem(int action) {
    try {
        QString oldName;
        if (action == 2 || action == 3)
            oldName = grdTree->text();
        // The dialog changes the tree itself (rows, names, folders on disk) and moves the current cell.
        const bool accepted = runNameDialog(*this, action);
        if (!accepted)
            return;
        SaveProjects();
        if (!m_oCurrentProfile)
            return;
        ProfileEditorForm* editor = ProfileEditor();
        const int row = grdTree->row();
        if (action == 2) {
            if (editor)
                editor->SaveProfile();
            if (g_oPreference().KeepProfileData() && row >= 0) {
                // The current profile's data go on under the new name; the editor writes them there
                // at its next save.
                m_oCurrentProfile->Project = grdTree->rowData(row).toString();
                m_oCurrentProfile->WebSite = grdTree->text();
                if (editor) {
                    editor->ResetTitle();
                    editor->setDirty(true);
                    editor->ClearURLs();
                }
            }
            const QString question = g_oLanguage().LoadResMessage(QStringLiteral("frmMain"), QStringLiteral("Msg102"),
                                                                  QStringLiteral("Do you want to add new URL now?"));
            const QString title = g_oLanguage().LoadResMessage(QStringLiteral("frmMain"), QStringLiteral("Title102"),
                                                               QStringLiteral("New Profile"));
            if (msgBox(question, vbYesNo + vbInformation + vbMsgBoxHelpButton, title, 170, this) == vbYes && editor &&
                editor->Profile())
                editor->AddNewURL();
        } else if (action == 3 && row >= 0) {
            if (grdTree->col() == 0) {
                if (platform::textEquals(m_oCurrentProfile->Project, oldName))
                    m_oCurrentProfile->Project = grdTree->text();
            } else if (platform::textEquals(m_oCurrentProfile->WebSite, oldName)) {
                m_oCurrentProfile->WebSite = grdTree->text();
                if (editor)
                    editor->ResetTitle();
            }
        }
    } catch (const std::exception& e) {
        const auto* runtime = dynamic_cast<const platform::RuntimeError*>(&e);
        WriteErrorLog("frmMain_EditWebItem error:  " +
                      (runtime ? runtime->description() : QString::fromLocal8Bit(e.what())));
    }
}

} // namespace vl
