// The tree of projects, profiles and URLs that the user ticks, and the report of a URL node.
#include "vl/submission/frmSubmit.h"

#include "platform/ui/Dialogs.h"
#include "platform/ui/TreeView.h"
#include "vl/foundation/clsLanguage.h"
#include "vl/foundation/modCommonWindows.h"
#include "vl/foundation/modGlobals.h"
#include "vl/foundation/modLog.h"
#include "vl/foundation/ProjectList.h"
#include "vl/projects/clsProfile.h"
#include "vl/submission/SubmitReport.h"

#include <QFileInfo>

namespace vl {

namespace ui = platform::ui;

// Node keys: "Project/<project>", "WebSite/<project>/<profile>", "URL/<profile>/<URL>" (the form the
// scheduler stores in "Event.dat"). A node whose key is taken is not added, without a word: a second
// Prepare adds only what is new, and a profile not added brings no URLs.
void frmSubmit::Loadwebsites() {
    QString error;
    try {
        const std::optional<ProjectList> list =
            ProjectList::load(ProgramFolder() + QStringLiteral("project.ovj"), &error);
        // A missing list leaves the tree as it is.
        for (const ProjectListEntry& project : list ? list->projects : QList<ProjectListEntry>()) {
            const QString projectKey = QStringLiteral("Project/") + project.name;
            if (ui::Node* node = tvwProject->nodes().tryAdd(projectKey, project.name, QStringLiteral("Project")))
                node->setExpanded(true);
            for (const QString& profile : project.profiles) {
                try {
                    ui::Node* node = tvwProject->nodes().tryAddChild(
                        projectKey, QStringLiteral("WebSite/") + project.name + u'/' + profile, profile,
                        QStringLiteral("Profile"));
                    if (!node)
                        continue;
                    node->setExpanded(true);
                    AddURLNodes(project.name, profile);
                } catch (const std::exception& e) {
                    error = describe(e);
                }
            }
        }
    } catch (const std::exception& e) {
        error = describe(e);
    }
    if (!error.isEmpty())
        WriteErrorLog(QStringLiteral("frmSubmit_Loadwebsites_Error: ") + error);
}

void frmSubmit::AddURLNodes(const QString& sProject, const QString& sWebSite) {
    clsProfile profile;
    profile.Project = sProject;
    profile.WebSite = sWebSite;
    const std::optional<URLCollection> urls = profile.loadURLs();
    if (!urls)
        return;
    const QString parentKey = QStringLiteral("WebSite/") + sProject + u'/' + sWebSite;
    // A URL already shown under another profile of the same name is not added.
    for (const clsURL& url : *urls)
        tvwProject->nodes().tryAddChild(parentKey, QStringLiteral("URL/") + sWebSite + u'/' + url.URL(), url.URL(),
                                        QStringLiteral("URL"));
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
        if (!node->key().contains(QLatin1String("URL/"), Qt::CaseInsensitive)) {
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
