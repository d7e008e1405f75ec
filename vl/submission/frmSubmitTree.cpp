// The tree of projects, profiles and URLs that the user ticks, and the report of a URL node.
#include "vl/submission/frmSubmit.h"

#include "platform/ui/Dialogs.h"
#include "platform/ui/TreeView.h"
#include "vl/foundation/clsLanguage.h"
#include "vl/foundation/modCommonWindows.h"
#include "vl/foundation/modLog.h"
#include "vl/submission/SubmitReport.h"

#include <QFileInfo>

namespace vl {

namespace ui = platform::ui;

// The nodes of what the selection adds (SubmitSelection: the keys, and why a taken key adds nothing): a
// second Prepare adds only what is new.
void frmSubmit::Loadwebsites() {
    try {
        for (const SubmitSelection::Item& item : m_selection.load()) {
            switch (item.kind) {
            case SubmitSelection::Kind::Project:
                if (ui::Node* node = tvwProject->nodes().tryAdd(item.key, item.text, QStringLiteral("Project")))
                    node->setExpanded(true);
                break;
            case SubmitSelection::Kind::Site:
                if (ui::Node* node =
                        tvwProject->nodes().tryAddChild(item.parentKey, item.key, item.text, QStringLiteral("Profile")))
                    node->setExpanded(true);
                break;
            case SubmitSelection::Kind::URL:
                tvwProject->nodes().tryAddChild(item.parentKey, item.key, item.text, QStringLiteral("URL"));
                break;
            }
        }
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("frmSubmit_Loadwebsites_Error: ") + describe(e));
    }
}

// Every node below takes the node's check state; parents are never updated from their children.
void frmSubmit::CheckAllChildNode(ui::Node* oNode) {
    try {
        for (ui::Node* child = oNode->child(); child; child = child->next()) {
            child->setChecked(oNode->checked());
            if (child->children() > 0)
                CheckAllChildNode(child);
        }
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("frmSubmit_CheckAllChildNode error: ") + describe(e));
    }
}

void frmSubmit::ViewReport() {
    try {
        ui::Node* node = tvwProject->selectedItem();
        if (!node)
            return;
        if (SubmitSelection::kindOf(node->key()) != SubmitSelection::Kind::URL) {
            ui::msgBox(
                text("Msg105", QStringLiteral("Please select the URL which you want to view the submission report.")),
                platform::vbOKOnly | platform::vbExclamation, windowTitle(), 0, this);
            return;
        }
        ui::Node* profile = node->parent();
        ui::Node* project = profile ? profile->parent() : nullptr;
        if (!project)
            return;
        const QString path = SubmitReport::ReportFilePath(project->text(), profile->text(), node->text());
        if (QFileInfo(path).isFile())
            ShellOpen(path);
        else
            ui::msgBox(
                text("Msg104", QStringLiteral("The submission report does not exist or is missing. Please submit "
                                              "this URL before viewing the submission report.")),
                platform::vbOKOnly | platform::vbExclamation, windowTitle(), 0, this);
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("frmSubmit_ViewReport error: ") + describe(e));
    }
}

} // namespace vl
