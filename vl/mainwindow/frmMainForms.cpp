// The current profile and the openers of the child and top-level windows.
#include "vl/mainwindow/frmMain.h"
#include "vl/mainwindow/frmMainMenus.h"
#include "vl/mainwindow/frmMainTree.h"
#include "vl/mainwindow/frmProject.h"

#include "platform/Conversion.h"
#include "platform/RuntimeError.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/OutlineGrid.h"
#include "platform/ui/StatusBar.h"
#include "vl/foundation/clsLanguage.h"
#include "vl/foundation/modLog.h"
#include "vl/net/ProgramEnd.h"

#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <exception>

namespace vl {

namespace {

using platform::describe;

// The area wraps a form in a QMdiSubWindow, so the wrapper is found by comparing its inner widget.
// A null form is turned away first, since an empty wrapper, whose widget() is null too, would
// match it.
QMdiSubWindow* subWindowOf(const QMdiArea* area, const QWidget* form) {
    if (!form)
        return nullptr;
    for (QMdiSubWindow* sub : area->subWindowList())
        if (sub->widget() == form)
            return sub;
    return nullptr;
}

// The six tool windows and the name their opener logs under.
const QList<QPair<QString, QString>>& toolNames() {
    // UnloadToolForm() searches m_forms by these names as well. A tool opened through openTool()
    // but absent here would log under its form name and leave its entry in m_forms after being
    // unloaded.
    static const QList<QPair<QString, QString>> names{
        {QStringLiteral("frmZevIdidide"), QStringLiteral("Ranking")},
        {QStringLiteral("frmMetatag"), QStringLiteral("MetaTag")},
        {QStringLiteral("frmPageCreater"), QStringLiteral("PageCreator")},
        {QStringLiteral("frmOptimizer"), QStringLiteral("Optimizer")},
        {QStringLiteral("frmSiteStats"), QStringLiteral("SiteStats")},
        {QStringLiteral("frmSearch"), QStringLiteral("WebSearch")},
    };
    return names;
}

} // namespace

// Null both when no editor is loaded and when the loaded widget does not implement
// ProfileEditorForm, so callers test the result before using it.
ProfileEditorForm* frmMain::ProfileEditor() const {
    return m_frmProfile ? dynamic_cast<ProfileEditorForm*>(m_frmProfile.data()) : nullptr;
}

// The area's current sub-window can be null or hidden. Then the activation history is walked
// backwards, from the latest activated to the oldest, and the first one not hidden counts as the
// one in front. Null means that no child is visible.
QWidget* frmMain::ActiveChild() const {
    QMdiSubWindow* sub = mdiArea->currentSubWindow();
    if (!sub || sub->isHidden()) {
        sub = nullptr;
        const QList<QMdiSubWindow*> history = mdiArea->subWindowList(QMdiArea::ActivationHistoryOrder);
        for (auto it = history.crbegin(); it != history.crend(); ++it)
            if (!(*it)->isHidden()) {
                sub = *it;
                break;
            }
    }
    return sub ? sub->widget() : nullptr;
}

QWidget* frmMain::ToolForm(const QString& name) const {
    return m_forms.value(name);
}

// The test for a null child matters: with nothing visible and no editor loaded, both sides of the
// comparison would be null and pass as equal.
bool frmMain::isProfileEditorActive() const {
    QWidget* active = ActiveChild();
    return active && active == m_frmProfile;
}

bool frmMain::isStartPageActive() const {
    QWidget* active = ActiveChild();
    return active && active == m_startPage;
}

// Returns a hidden editor without a profile: the caller still has to call setProfile(), Prepare()
// and showChild(). Unnamed edits are taken out first, because keepUnnamedEdits() reaches the old
// editor through m_frmProfile, which is about to change. The result is null if CreateForm() makes
// nothing.
ProfileEditorForm* frmMain::newProfileEditor() {
    keepUnnamedEdits();
    QPointer<QWidget> old = m_frmProfile;
    QWidget* editor = CreateForm(QStringLiteral("frmProfile"), mdiArea);
    if (editor)
        editor->hide();
    m_frmProfile = editor;
    // A replaced editor that is still loaded (covered by the start page) closes, saving its edits, so
    // that the child area never holds two editors.
    if (old && old != editor) {
        if (subWindowOf(mdiArea, old))
            closeChild(old);
        else
            old->deleteLater(); // never shown: nothing to save
    }
    return ProfileEditor();
}

void frmMain::showChild(QWidget* form) {
    if (!form)
        return;
    QMdiSubWindow* sub = subWindowOf(mdiArea, form);
    // A message of the window in front goes with it.
    if (ActiveChild() != form)
        staStatus->setPanelText(1, QString());
    // A form shown before keeps its wrapper; wrapping it anew would give the area a second
    // sub-window for it.
    if (!sub)
        sub = mdiArea->addSubWindow(form);
    // The editor's own close box is one more way out of it (eventFilter).
    if (form == m_frmProfile)
        sub->installEventFilter(this);
    // Forms are hidden right after their making, and Qt leaves an explicitly hidden child hidden
    // when its parent is shown. So the form needs its own show() besides that of the wrapper.
    form->show();
    sub->showMaximized();
    mdiArea->setActiveSubWindow(sub);
}

void frmMain::closeChild(QWidget* form) {
    if (!form)
        return;
    // Cleared before the close runs, so that code reached during the close no longer finds the
    // page through m_startPage.
    if (form == m_startPage)
        m_startPage.clear();
    if (QMdiSubWindow* sub = subWindowOf(mdiArea, form)) {
        // The window's own close runs first (the editor saves there).
        sub->close();
        // The close may already have taken the wrapper out of the area, hence the look at the
        // list. removeSubWindow() does not delete what it removes, so the deletion is requested
        // separately.
        if (mdiArea->subWindowList().contains(sub))
            mdiArea->removeSubWindow(sub);
        // The deletion waits for the event loop, which lets a handler of this very window finish
        // first. Asking twice for the same object does no harm in Qt.
        sub->deleteLater();
    } else {
        form->close();
        form->deleteLater();
    }
}

// An empty action leaves the one set earlier in place. The page is made once and reused until
// closeChild() clears m_startPage.
void frmMain::showStartPage(const QString& action) {
    if (!action.isEmpty())
        frmProject::setAction(action);
    if (!m_startPage) {
        // A registered factory takes precedence over the built-in page. The QuickStart signal is
        // connected here for the built-in page alone.
        if (HasFormFactory(QStringLiteral("frmProject"))) {
            m_startPage = CreateForm(QStringLiteral("frmProject"), mdiArea);
        } else {
            auto* page = new frmProject(mdiArea);
            connect(page, &frmProject::QuickStart, this, &frmMain::QuickStart);
            m_startPage = page;
        }
        if (!m_startPage)
            return;
        m_startPage->hide();
    }
    showChild(m_startPage);
}

// Makes a new clsProfile even if the names equal the current ones. Windows that hold the earlier
// shared pointer keep the earlier object, which is why other methods compare pointers to see
// whether a window is up to date.
void frmMain::makeCurrentProfile(const QString& project, const QString& webSite) {
    auto profile = std::make_shared<clsProfile>();
    profile->Project = project;
    profile->WebSite = webSite;
    profile->GetSettings();
    // Set before the message box below, so that whatever runs while the box is open already sees
    // the new profile.
    m_oCurrentProfile = profile;
    if (profile->IsDamaged())
        platform::ui::msgBox(message(QStringLiteral("Msg114"),
                                     QStringLiteral("The web site profile '%1' could not be read: %2.\r\n\r\nIt is "
                                                    "shown empty, and its file is left as it is.")
                                         .arg(webSite, profile->LastError()),
                                     {webSite, profile->LastError()}),
                             platform::vbExclamation, windowTitle(), 0, this);
}

// Unnamed means that the project or the web site is empty: project "A" with no web site counts, as
// long as the editor is dirty. A profile with both names, or an editor without a profile, gives
// false.
bool frmMain::editorHasUnnamedEdits() const {
    const ProfileEditorForm* editor = ProfileEditor();
    if (!editor || !editor->Dirty())
        return false;
    const std::shared_ptr<clsProfile> held = editor->Profile();
    return held && (held->Project.isEmpty() || held->WebSite.isEmpty());
}

// Moves the editor's unnamed data into m_unnamedEdits, from where adoptUnnamedEdits() can give
// them a name later. It has to run before the editor gets another profile or is replaced.
void frmMain::keepUnnamedEdits() {
    if (!editorHasUnnamedEdits())
        return;
    ProfileEditorForm* editor = ProfileEditor();
    try {
        editor->CollectEdits();
    } catch (const std::exception& e) {
        WriteErrorLog("frmMain_keepUnnamedEdits error: " + describe(e));
    }
    // Reached even if CollectEdits() threw, so the profile is kept with whatever it had taken over
    // by then. The pointer is shared, not the data copied, and a profile kept earlier is replaced.
    m_unnamedEdits = editor->Profile();
    // Kept here now: the editor has nothing of its own left to save.
    editor->setDirty(false);
}

// Gives the unnamed data the names of a newly named profile and makes that the current one. False
// tells the caller that nothing was adopted, and ResetChildForm() then loads the profile itself.
bool frmMain::adoptUnnamedEdits(const QString& project, const QString& webSite) {
    if (!m_tree->namingNewProfile() || (!editorHasUnnamedEdits() && !m_unnamedEdits))
        return false;
    ProfileEditorForm* editor = ProfileEditor() ? ProfileEditor() : newProfileEditor();
    if (!editor)
        return false;
    // Data still in the editor win over data set aside earlier. This has to be decided before the
    // names are filled in below, since editorHasUnnamedEdits() turns false once both are set.
    const std::shared_ptr<clsProfile> held = editorHasUnnamedEdits() ? editor->Profile() : m_unnamedEdits;
    if (!held)
        return false;
    m_unnamedEdits.reset();
    held->Project = project;
    held->WebSite = webSite;
    m_oCurrentProfile = held;
    // An editor that already holds this profile is not prepared again: its fields may contain
    // entries that CollectEdits() has not yet moved into the profile.
    if (editor->Profile() != held) {
        editor->setProfile(held);
        editor->Prepare();
    }
    // keepUnnamedEdits() had cleared the flag when it set the data aside. They are now back in the
    // editor and still unsaved under their new name, so the flag is set again.
    editor->setDirty(true);
    editor->ResetTitle();
    showChild(editor->form());
    if (m_startPage && ActiveChild() == m_frmProfile)
        UnloadToolForm(m_startPage);
    return true;
}

// An empty result means that there is nothing to ask about; settleUnnamedEdits() relies on that to
// return at once.
QString frmMain::unnamedEditsQuestion() const {
    if (!editorHasUnnamedEdits() && !m_unnamedEdits)
        return {};
    return message(QStringLiteral("Msg115"),
                   QStringLiteral("The web site profile you entered data in has no name yet, so the data are not "
                                  "saved. Do you want to name the profile and save them now?"));
}

// Returns true when the caller may go on. Cancel gives false, No drops the data both here and in
// the editor, and Yes starts the naming of a profile.
bool frmMain::settleUnnamedEdits() {
    const QString question = unnamedEditsQuestion();
    if (question.isEmpty())
        return true;
    using namespace platform;
    const int answer = ui::msgBox(question, vbYesNoCancel + vbQuestion, appTitle(), 0, this);
    if (answer == vbCancel)
        return false;
    if (answer == vbNo) {
        m_unnamedEdits.reset();
        if (ProfileEditorForm* editor = ProfileEditor(); editor && editorHasUnnamedEdits())
            editor->setDirty(false);
        return true;
    }
    m_tree->EditWebItem(2);
    // The name dialog cancelled: nothing is lost, the program stays.
    return !editorHasUnnamedEdits() && !m_unnamedEdits;
}

// Asks about every piece of kept work that has a question, and discards nothing until the last
// answer is in. With the answers No, Yes, Cancel, the second is already saved, but the first is
// still there because the loop returns before the discarding.
bool frmMain::settleKeptWork() {
    using namespace platform;
    QList<std::shared_ptr<KeptWork>> dropped;
    for (const std::shared_ptr<KeptWork>& kept : std::as_const(m_keptWork)) {
        const QString question = kept->exitQuestion();
        if (question.isEmpty())
            continue;
        const int answer = ui::msgBox(question, vbYesNoCancel + vbQuestion, appTitle(), 0, this);
        if (answer == vbCancel)
            return false;
        if (answer == vbNo)
            dropped.append(kept); // dropped once no other answer keeps the program
        else if (!kept->save(this))
            return false; // what could not be written stays, and so does the program
    }
    for (const std::shared_ptr<KeptWork>& kept : std::as_const(dropped))
        kept->discard();
    return true;
}

// Windows are matched by the profile object, not by its names, so one that holds an older object
// with the same names is not told. Entries whose window is gone give a null cast and are skipped.
void frmMain::currentProfileRenamed() {
    if (ProfileEditorForm* editor = ProfileEditor())
        editor->ResetTitle();
    for (const QPointer<QWidget>& form : std::as_const(m_forms))
        if (auto* window = dynamic_cast<ProfileForm*>(form.data()); window && window->Profile() == m_oCurrentProfile)
            window->ProfileRenamed();
}

// The tool receives what was kept under its name, or null if there is nothing, and answers with
// what is to be kept from now on. A null answer leaves the earlier entry untouched.
void frmMain::shareKeptWork(const QString& name, ProfileForm& tool) {
    std::shared_ptr<KeptWork> kept = tool.ShareKeptWork(m_keptWork.value(name));
    if (kept)
        m_keptWork.insert(name, std::move(kept));
}

void frmMain::ResetChildForm() {
    try {
        const int row = grdTree->row();
        // A row moved by the program's own code must not load a profile. This way out also skips
        // UpdateUI(), so such callers refresh the commands themselves if they need it.
        if (grdTree->rows() == 0 || row < 0 || m_tree->rowChangeByCode())
            return;
        if (m_tree->isProjectRow(row)) {
            m_sSelectedType = QStringLiteral("Project");
        } else {
            m_sSelectedType = QStringLiteral("Profile");
            m_tree->setProfileRow(row);
            const QString name = m_tree->rowName(row);
            const QString project = grdTree->rowData(row).toString();
            // Both names count, since two projects may have a profile of the same name. Adoption
            // is tried only for a row that differs from the current profile; if it succeeds,
            // loading is skipped, as that would replace the data just named.
            if ((!platform::textEquals(name, m_oCurrentProfile->WebSite) ||
                 !platform::textEquals(project, m_oCurrentProfile->Project)) &&
                !adoptUnnamedEdits(project, name)) {
                keepUnnamedEdits();
                makeCurrentProfile(project, name);
                QWidget* active = ActiveChild();
                ProfileForm* target = nullptr;
                // With no child or the start page in front, the profile opens in a new editor.
                // Otherwise the window in front takes it over. One that is not a ProfileForm stays
                // as it is, and just the current profile changes.
                if (!active || active == m_startPage)
                    target = newProfileEditor();
                else
                    target = dynamic_cast<ProfileForm*>(active);
                if (target) {
                    target->setProfile(m_oCurrentProfile);
                    target->Prepare();
                    showChild(target->form());
                }
                if (m_frmProfile && ActiveChild() == m_frmProfile && m_startPage)
                    UnloadToolForm(m_startPage);
            }
        }
        m_menus->UpdateUI();
    } catch (const std::exception& e) {
        WriteErrorLog("frmMain_ResetChildForm error: " + describe(e));
    }
}

void frmMain::Profile() {
    try {
        if (isProfileEditorActive())
            return;
        // Held as a QPointer, because opening the editor can destroy the window that was in front.
        QPointer<QWidget> previous = ActiveChild();
        const int row = grdTree->row();
        // On a project row, or a row without a project name, the current profile stays as it is
        // and the editor shows that one.
        if (row >= 0 && row < grdTree->rows() && !m_tree->isProjectRow(row) &&
            !grdTree->rowData(row).toString().isEmpty()) {
            const QString name = m_tree->rowName(row);
            const QString project = grdTree->rowData(row).toString();
            if (!platform::textEquals(name, m_oCurrentProfile->WebSite) ||
                !platform::textEquals(project, m_oCurrentProfile->Project)) {
                keepUnnamedEdits();
                makeCurrentProfile(project, name);
            }
        }
        ProfileEditorForm* editor = ProfileEditor();
        if (!editor)
            editor = newProfileEditor();
        if (!editor)
            return;
        // Compares objects, not names. makeCurrentProfile() always makes a new object, so a
        // changed profile is loaded here, while an editor already holding the current one keeps
        // its fields untouched.
        if (editor->Profile() != m_oCurrentProfile) {
            editor->setProfile(m_oCurrentProfile);
            editor->Prepare();
        }
        showChild(editor->form());
        if (previous && previous != m_frmProfile)
            UnloadToolForm(previous);
        m_menus->UpdateEngineItemsMenuUI();
    } catch (const std::exception& e) {
        WriteErrorLog("frmMain_Profile error: " + describe(e));
    }
}

void frmMain::AutoSubmit() {
    try {
        // Saves the editor only when it is in front; one that lies behind a tool window is not
        // saved here.
        if (isProfileEditorActive())
            ProfileEditor()->SaveProfile();
        QPointer<QWidget>& form = m_forms[QStringLiteral("frmSubmit")];
        if (!form)
            form = CreateForm(QStringLiteral("frmSubmit"), nullptr);
        if (!form)
            return;
        // The window gets no profile from here, unlike the one in ManualSubmit(). It is reused
        // from m_forms, so Prepare() runs again on every call.
        if (auto* submit = dynamic_cast<ProfileForm*>(form.data()))
            submit->Prepare();
        form->show();
        form->raise();
    } catch (const std::exception& e) {
        WriteErrorLog("frmMain_AutoSubmit error: " + describe(e));
    }
}

void frmMain::ManualSubmit() {
    try {
        if (isProfileEditorActive())
            ProfileEditor()->SaveProfile();
        const int row = grdTree->row();
        if (row < 0 || row >= grdTree->rows())
            return;
        if (m_tree->isProjectRow(row) || grdTree->rowData(row).toString().isEmpty()) {
            const QString text = g_oLanguage().LoadResMessage(
                QStringLiteral("frmMain"), QStringLiteral("Msg110"),
                QStringLiteral(
                    "Please select a web site Profile you want to submit to from the project list and try again."));
            platform::ui::msgBox(text, platform::vbInformation, windowTitle(), 0, this);
            return;
        }
        const QString name = m_tree->rowName(row);
        const QString project = grdTree->rowData(row).toString();
        // The row selected in the tree decides what is submitted, so the current profile is
        // brought in line with it before the window opens.
        if (!platform::textEquals(name, m_oCurrentProfile->WebSite) ||
            !platform::textEquals(project, m_oCurrentProfile->Project))
            makeCurrentProfile(project, name);
        QPointer<QWidget>& form = m_forms[QStringLiteral("frmSubmitManual")];
        if (!form)
            form = CreateForm(QStringLiteral("frmSubmitManual"), nullptr);
        if (!form)
            return;
        // A window left from an earlier call may hold another profile, hence the profile is set
        // every time and not just after the making.
        if (auto* manual = dynamic_cast<ProfileForm*>(form.data())) {
            manual->setProfile(m_oCurrentProfile);
            manual->Prepare();
        }
        form->show();
        form->raise();
    } catch (const std::exception& e) {
        WriteErrorLog("frmMain_ManualSubmit error: " + describe(e));
    }
}

// Makes a new window for the tool on every call, unless the tool is already in front. Work that
// should outlast the old window passes through m_keptWork.
void frmMain::openTool(const QString& name) {
    QString logName = name;
    for (const auto& [form, opener] : toolNames())
        if (form == name)
            logName = opener;
    try {
        if (isProfileEditorActive())
            ProfileEditor()->SaveProfile();
        QPointer<QWidget> own = m_forms.value(name);
        QWidget* active = ActiveChild();
        if (own && own == active)
            return;
        QPointer<QWidget> previous = active;
        QWidget* form = CreateForm(name, mdiArea);
        if (!form)
            return;
        form->hide();
        m_forms[name] = form;
        if (auto* tool = dynamic_cast<ProfileForm*>(form)) {
            // Comes before setProfile() and Prepare(), so that the tool already has its kept work
            // when it fills itself.
            shareKeptWork(name, *tool);
            tool->setProfile(m_oCurrentProfile);
            tool->Prepare();
        }
        showChild(form);
        // The editor stays loaded behind a tool; any other window is replaced, and so is an earlier
        // window of the same tool that the start page covered.
        if (previous && previous != m_frmProfile)
            UnloadToolForm(previous);
        if (own && own != previous)
            closeChild(own);
        m_menus->UpdateEngineItemsMenuUI();
    } catch (const std::exception& e) {
        WriteErrorLog("frmMain_" + logName + " error: " + describe(e));
    }
}

void frmMain::UnloadToolForm(QWidget* form) {
    if (!form)
        return;
    closeChild(form);
    // Only the entry that still refers to this very window is removed; a newer window under the
    // same name keeps its place. For the start page no name matches, and just the close takes
    // effect.
    for (const auto& [name, opener] : toolNames())
        if (m_forms.value(name) == form) {
            m_forms.remove(name);
            break;
        }
}

void frmMain::showSingle(const QString& name, bool modal) {
    QPointer<QWidget> form = m_forms.value(name);
    if (!form) {
        // Its making may show a box, and the program's end may unload the windows' list meanwhile: nothing of
        // the list is held across it.
        form = CreateForm(name, nullptr);
        if (!form)
            return;
        m_forms.insert(name, form);
    }
    // Made while the program ended: it is not shown, and goes with the main window.
    if (ProgramEnd::IsEnding())
        return;
    // A QDialog blocks here until it is closed, so code after a modal showSingle() runs once the
    // user is done. Any other widget becomes application-modal, but the call returns at once.
    if (modal) {
        if (auto* dialog = qobject_cast<QDialog*>(form.data())) {
            dialog->exec();
            return;
        }
        // Has to precede show(): Qt does not apply a changed modality to a window that is already
        // visible.
        form->setWindowModality(Qt::ApplicationModal);
    }
    form->show();
    form->raise();
    form->activateWindow();
}

// Concerns the editor even while a tool covers it, but only if it holds the profile named by both
// arguments.
void frmMain::RefreachURLs(const QString& sProject, const QString& sWebsite) {
    ProfileEditorForm* editor = ProfileEditor();
    if (!editor)
        return;
    const std::shared_ptr<clsProfile> profile = editor->Profile();
    if (profile && platform::textEquals(profile->Project, sProject) && platform::textEquals(profile->WebSite, sWebsite))
        editor->RefreachURL();
}

// Three actions have their own target; the rest are taken as toolbar keys. "Optimizer", for
// example, goes through the toolbar to tool item 1 and opens frmOptimizer, whereas an unknown key
// has no effect there.
void frmMain::QuickStart(const QString& sAction) {
    if (platform::textEquals(sAction, u"Project"))
        m_menus->mnuFileItem_Click(1);
    else if (platform::textEquals(sAction, u"SiteURL"))
        m_menus->ToolbarMain_ButtonClick(QStringLiteral("Website"));
    else if (platform::textEquals(sAction, u"Profile"))
        m_menus->mnuFileItem_Click(5);
    else
        m_menus->ToolbarMain_ButtonClick(sAction);
}

} // namespace vl
