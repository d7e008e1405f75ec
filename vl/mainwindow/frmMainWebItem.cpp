// Adding and renaming projects and profiles through the name dialog.
#include "vl/mainwindow/frmMain.h"
#include "vl/mainwindow/frmMainMenus.h"
#include "vl/mainwindow/frmMainTree.h"

#include "platform/Conversion.h"
#include "platform/RuntimeError.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/OutlineGrid.h"
#include "vl/foundation/clsLanguage.h"
#include "vl/foundation/clsPreference.h"
#include "vl/foundation/modGlobals.h"
#include "vl/foundation/modLog.h"
#include "vl/foundation/modTextFile.h"
#include "vl/projects/WebItemHost.h"
#include "vl/projects/frmAddWebItem.h"

#include <exception>
#include <memory>

namespace vl {

using namespace platform;
using namespace platform::ui;

// Runs the name dialog modally on this tree; true when it was left with an accepted OK.
bool ProjectTreeController::runNameDialog(int action) {
    auto dialog = std::make_unique<frmAddWebItem>(*this, &m_window);
    dialog->setAction(action);
    dialog->showModal();
    return !dialog->Cancelled();
}

void ProjectTreeController::EditWebItem(int action) {
    try {
        QString oldName;
        if (action == 2 || action == 3)
            oldName = m_grid->text();
        const RowPlace before = currentPlace();
        // The dialog changes the tree itself (rows, names, folders on disk) and moves the current cell.
        m_bNamingProfile = action == 2;
        const bool accepted = runNameDialog(action);
        m_bNamingProfile = false;
        if (!accepted)
            return;
        // A rename saves the list with its folders itself, or undoes itself whole. An add the list cannot
        // take is taken back before it is said: nothing has been written for it yet.
        if (action != 3) {
            QString error;
            if (!WriteProjects({}, &error)) {
                TakeBackAddedRow(m_grid->row(), before);
                ShowSaveFailure(g_sProjectFile, error);
                return;
            }
        }
        if (!m_window.m_oCurrentProfile)
            return;
        ProfileEditorForm* editor = m_window.ProfileEditor();
        const int row = m_grid->row();
        if (action == 2) {
            // A profile without a name has nothing it could be saved under (the new name took its edits).
            if (editor && editor->Profile() && !editor->Profile()->WebSite.isEmpty() &&
                !editor->Profile()->Project.isEmpty())
                editor->SaveProfile();
            if (g_oPreference().KeepProfileData() && row >= 0) {
                // The current profile's data go on under the new name; the editor writes them there
                // at its next save.
                m_window.m_oCurrentProfile->Project = m_grid->rowData(row).toString();
                m_window.m_oCurrentProfile->WebSite = m_grid->text();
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
            if (msgBox(question, vbYesNo + vbInformation + vbMsgBoxHelpButton, title, 170, &m_window) == vbYes &&
                editor && editor->Profile())
                editor->AddNewURL();
        } else if (action == 3 && row >= 0) {
            if (m_grid->col() == 0) {
                if (platform::textEquals(m_window.m_oCurrentProfile->Project, oldName)) {
                    m_window.m_oCurrentProfile->Project = m_grid->text();
                    m_window.currentProfileRenamed();
                }
            } else if (platform::textEquals(m_window.m_oCurrentProfile->WebSite, oldName)) {
                m_window.m_oCurrentProfile->WebSite = m_grid->text();
                m_window.currentProfileRenamed();
            }
        }
    } catch (const std::exception& e) {
        m_bNamingProfile = false;
        WriteErrorLog("frmMain_EditWebItem error:  " + platform::describe(e));
    }
}

} // namespace vl
