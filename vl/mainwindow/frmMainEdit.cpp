// Adding, renaming, removing and importing projects and profiles.
#include "vl/mainwindow/frmMain.h"
#include "vl/mainwindow/frmMainMenus.h"
#include "vl/mainwindow/frmMainTree.h"

#include "platform/BusyPointer.h"
#include "platform/Conversion.h"
#include "platform/RuntimeError.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/OutlineGrid.h"
#include "vl/foundation/ProjectList.h"
#include "vl/foundation/clsFileController.h"
#include "vl/foundation/clsLanguage.h"
#include "vl/foundation/modGlobals.h"
#include "vl/foundation/modLog.h"
#include "vl/foundation/modTextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <exception>
#include <vector>

namespace vl {

using namespace platform;
using namespace platform::ui;

namespace {

using platform::describe;

// The busy pointer for the import; the tree's drawing and the pointer come back however the import ends.
class ImportScope {
public:
    explicit ImportScope(OutlineGrid* tree) : m_grid(tree) {}
    ~ImportScope() { m_grid->setRedraw(true); }
    ImportScope(const ImportScope&) = delete;
    ImportScope& operator=(const ImportScope&) = delete;

private:
    OutlineGrid* m_grid;
    const platform::BusyPointer m_busy; // restored after the drawing
};

// The folders an import of a profile makes, and what it wrote into them: what goes again when the list
// cannot name the profile. A folder that was there before, or that holds more by then, stays.
class MadeProfileFolders {
public:
    explicit MadeProfileFolders(const QString& project, const QString& webSite) {
        const QString projects = ProgramFolder() + QStringLiteral("Projects/");
        for (const QString& folder : {projects + project, projects + project + u'/' + webSite})
            if (!QFileInfo::exists(folder))
                m_folders << folder;
    }
    // After the import's writes.
    void noteWritten() {
        if (!m_folders.isEmpty())
            m_files = QDir(m_folders.last()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }
    void takeBack() const {
        if (m_folders.isEmpty())
            return;
        for (const QString& file : m_files)
            QFile::remove(m_folders.last() + u'/' + file);
        // Innermost first; a folder that is not empty stays, and so does every one above it.
        for (auto it = m_folders.crbegin(); it != m_folders.crend(); ++it)
            if (!QDir().rmdir(*it))
                break;
    }

private:
    QStringList m_folders; // outermost first
    QStringList m_files;
};

} // namespace

void ProjectTreeController::RemoveWebProject() {
    try {
        const int row = m_grid->row();
        if (row < 0 || row >= m_grid->rows())
            return;
        const QString title = m_window.windowTitle();
        if (isProjectRow(row)) {
            const QString question = m_window.message(
                QStringLiteral("Msg104"),
                QStringLiteral("Are you sure you want to remove this project and all its web site profiles?"));
            if (msgBox(question, vbYesNo + vbQuestion, title, 0, &m_window) != vbYes)
                return;
            const QString project = m_grid->textMatrix(row, 0);
            QList<int> leaving{row};
            for (int r = row + 1;
                 r < m_grid->rows() && !isProjectRow(r) && platform::textEquals(m_grid->rowData(r).toString(), project);
                 ++r)
                leaving << r;
            // The list first: a list that cannot be saved keeps the rows, as the file keeps them.
            if (!SaveProjects(leaving))
                return;
            // Removing rows moves the current cell; that is no selection of the user's.
            m_bGrdRowColChange = true;
            m_grid->removeItem(row);
            while (row < m_grid->rows() && !isProjectRow(row) &&
                   platform::textEquals(m_grid->rowData(row).toString(), project)) {
                if (row == m_iProfileRow)
                    m_iProfileRow = 0;
                m_grid->removeItem(row);
            }
            m_bGrdRowColChange = false;
        } else {
            const QString question = m_window.message(QStringLiteral("Msg103"),
                                                      QStringLiteral("Are you sure you want to remove this profile?"));
            if (msgBox(question, vbYesNo + vbQuestion, title, 0, &m_window) != vbYes)
                return;
            if (!SaveProjects({row}))
                return;
            m_iProfileRow = 0;
            m_bGrdRowColChange = true;
            m_grid->removeItem(row);
            m_bGrdRowColChange = false;
        }

        m_window.m_oCurrentProfile = std::make_shared<clsProfile>();
        if (m_grid->rows() == 0) {
            m_window.showStartPage();
            m_window.menus().UpdateUI();
            return;
        }
        const int current = m_grid->row();
        const int chosen = current >= 0 && !isProjectRow(current) ? current : GetFirstWebSiteRow();
        if (chosen < 0) {
            m_window.showStartPage();
            if (current == 0 && m_grid->col() == 0)
                ResetChildForm();
            else
                m_grid->select(0, 0);
            return;
        }
        if (chosen == current)
            ResetChildForm();
        else
            m_grid->select(chosen, 1);
    } catch (const std::exception& e) {
        m_bGrdRowColChange = false;
        WriteErrorLog("frmMain_RemoveWebProject error: " + describe(e));
    }
}

void ProjectTreeController::CovertPreviousProjects() {
    try {
        clsFileController files;
        QString folder;
        const QString path = files.GetFileName(
            0, QStringLiteral("Orvel Website Files (*.ovj)|*.ovj|Text Files(*.txt)|*.txt|All Files(*.*)|*.*"),
            &m_window, folder, {}, {}, 1, QStringLiteral("Open Previous Version Project file"));
        if (path.isEmpty() || !QFileInfo(path).isFile()) {
            setMousePointer(vbDefault);
            return;
        }
        ImportScope scope(m_grid);
        const RowPlace before = currentPlace();
        QStringList addedProjects;
        std::vector<MadeProfileFolders> made;
        QString error;
        const std::optional<PreviousProjectList> list = PreviousProjectList::load(path, &error);
        if (!list) {
            if (error.isEmpty())
                throw platform::RuntimeError(platform::errors::FileNotFound);
            throw platform::RuntimeError(platform::errors::PathFileAccessError, error, {});
        }
        m_grid->setRedraw(false);
        // One pass with no events run in between: a command the user gives meanwhile (Exit, another
        // import, a removal) waits until the list is whole and saved. A box runs events, so what the pass has
        // to say is shown after it, in order.
        struct Said {
            QString text;
            QString title;
            int style;
        };
        QList<Said> said;
        const auto invalidName = [&](const QString& name) {
            said.append({invalidNameText(name), m_window.windowTitle(), vbInformation});
        };
        for (const PreviousProject& previous : list->projects) {
            const QString& project = previous.name;
            if (ProjectExists(project)) {
                said.append(
                    {m_window.message(QStringLiteral("Msg111"),
                                      QStringLiteral("A project with the same name as the one you are trying to import "
                                                     "already exists, please rename the project name and try again.")),
                     m_window.windowTitle(), vbInformation});
                continue;
            }
            if (!clsProfile::IsValidItemName(project)) {
                invalidName(project);
                continue;
            }
            addProjectRow(project);
            addedProjects << project;
            for (const PreviousProfile& site : previous.profiles) {
                if (!clsProfile::IsValidItemName(site.webSite)) {
                    invalidName(site.webSite);
                    continue;
                }
                if (WebSiteExists(site.webSite, project))
                    continue; // a repeated line of the same profile
                clsProfile profile;
                profile.Project = project;
                profile.WebSite = site.webSite;
                QString notice;
                profile.ConvertPreviousProfile(site.profileFile, &notice);
                if (!notice.isEmpty())
                    said.append({notice, QString::fromLatin1(kPreviousImportTitle), vbOKOnly | vbExclamation});
                made.emplace_back(project, site.webSite);
                profile.SaveSettings();
                made.back().noteWritten();
                addProfileRow(project, site.webSite);
            }
        }
        m_grid->outline(-1);
        m_grid->autoSize(1);
        if (m_grid->row() >= 0) {
            m_bGrdRowColChange = true;
            m_grid->setCol(1);
            m_bGrdRowColChange = false;
        }
        m_grid->setRedraw(true);
        if (!WriteProjects({}, &error)) {
            // The list keeps what it had: the imported projects go from the tree and the disk before that is said.
            for (int row = m_grid->rows() - 1; row >= 0; --row)
                if (row < m_grid->rows() && addedProjects.contains(rowProject(row)))
                    TakeBackAddedRow(row, before);
            for (auto it = made.crbegin(); it != made.crend(); ++it)
                it->takeBack();
            said.prepend({SaveFailureText(g_sProjectFile, error), QStringLiteral("Save File"), vbExclamation});
        }
        for (const Said& box : said)
            msgBox(box.text, box.style, box.title, 0, &m_window);
    } catch (const std::exception& e) {
        m_bGrdRowColChange = false;
        WriteErrorLog("frmMain_CovertPreviousProjects error" + describe(e));
    }
}

void ProjectTreeController::Import(const QString& kind) {
    try {
        const bool webForm = platform::textEquals(kind, u"WebForm");
        const QString title =
            webForm ? QStringLiteral("Open Web Form Data File") : QStringLiteral("Open Previous Versions Profile File");
        const QString filter =
            webForm ? QStringLiteral("Text Files(*.txt)|*.txt|Data Files(*.dat)|*.dat|All Files(*.*)|*.*")
                    : QStringLiteral("Orvel Website Files (*.ovs)|*.ovs|Text Files(*.txt)|*.txt|All Files(*.*)|*.*");
        clsFileController files;
        QString folder;
        const QString path = files.GetFileName(0, filter, &m_window, folder, {}, {}, 1, title);
        if (path.isEmpty())
            return;
        const QString fileName = QFileInfo(path).fileName();
        const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
        const QString name = dot < 0 ? fileName : fileName.left(dot);
        const int row = m_grid->row();
        if (row < 0 || row >= m_grid->rows())
            return;
        const QString project = rowProject(row);
        if (WebSiteExists(name, project)) {
            msgBox(m_window.message(
                       QStringLiteral("Msg112"),
                       QStringLiteral("A profile with the same name as the one you are trying to import already "
                                      "exists, please rename the profile name and try again.")),
                   vbInformation, m_window.windowTitle(), 0, &m_window);
            return;
        }
        if (!clsProfile::IsValidItemName(name)) {
            reportInvalidName(name);
            return;
        }
        const RowPlace before = currentPlace();
        MadeProfileFolders made(project, name);
        clsProfile profile;
        profile.Project = project;
        profile.WebSite = name;
        if (webForm)
            profile.SetWebFormProfile(path);
        else
            profile.ConvertPreviousProfile(path);
        profile.SaveSettings();
        made.noteWritten();

        addProfileRow(project, name, row + 1);
        m_bGrdRowColChange = true;
        m_grid->setCol(1);
        m_grid->autoSize(1);
        m_bGrdRowColChange = false;
        for (int r = 0; r < m_grid->rows(); ++r)
            if (!isProjectRow(r) && platform::textEquals(m_grid->textMatrix(r, 1), name) &&
                platform::textEquals(m_grid->rowData(r).toString(), project)) {
                m_grid->select(r, 1);
                break;
            }
        QString error;
        if (!WriteProjects({}, &error)) {
            // The list keeps what it had: the profile goes from the tree and the disk before that is said.
            TakeBackAddedRow(m_grid->row(), before);
            made.takeBack();
            ShowSaveFailure(g_sProjectFile, error);
        }
    } catch (const std::exception& e) {
        m_bGrdRowColChange = false;
        WriteErrorLog("frmMain_Import error: " + describe(e));
    }
}

QString ProjectTreeController::invalidNameText(const QString& name) const {
    return m_window.message(
        QStringLiteral("Msg113"),
        "The name '" + name +
            "' cannot be imported. A project or profile name cannot contain any of the following characters:\r\n\r\n"
            "\\ / : * ? \" < > |\r\n\r\nnor be \".\" or \"..\", nor begin with \"[\".",
        {name});
}

void ProjectTreeController::reportInvalidName(const QString& name) {
    msgBox(invalidNameText(name), vbInformation, m_window.windowTitle(), 0, &m_window);
}

} // namespace vl
