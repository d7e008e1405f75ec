#pragma once

#include "vl/projects/clsProfile.h"

#include <QString>
#include <memory>

class QWidget;

namespace vl {

// Work a window keeps while the program runs, beyond the window's own life: the meta tag editor's typing
// for pages it has not written yet. The main window holds it from the window's opening on, hands it to
// each later window of the same tool and asks about it at exit as it asks about a profile without a
// name: Yes saves, No drops, Cancel keeps the program running.
class KeptWork {
public:
    virtual ~KeptWork() = default;
    // The exit question, or "" when nothing waits.
    virtual QString exitQuestion() const = 0;
    // Yes: writes what waits, saying in a box what could not be written; false when some of it was not
    // (that stays kept, and the program running).
    virtual bool save(QWidget* parent) = 0;
    // No: drops what waits.
    virtual void discard() = 0;
};

// A window that draws a drag line of its own while the main window's splitter is dragged.
class SplitterFollower {
public:
    virtual ~SplitterFollower() = default;
    // x in twips from the window's left edge; the window places its line at x - 2 x the line's width.
    virtual void MoveSpliter(int x) = 0;
};

// What the main window calls on the windows that work on one web-site profile (the profile editor, the
// tool windows and the submission windows). All of them share the main window's current profile object;
// the calls always come in the order setProfile, Prepare, then the main window shows the window.
class ProfileForm : public SplitterFollower {
public:
    // The window itself: the main window shows it, as a child or a top-level window.
    virtual QWidget* form() = 0;

    virtual std::shared_ptr<clsProfile> Profile() const = 0;
    // Takes the shared profile. A window that keeps data per profile saves that of the profile it held
    // before.
    virtual void setProfile(std::shared_ptr<clsProfile> profile) = 0;
    // Fills the window from its profile; does nothing without one.
    virtual void Prepare() = 0;

    void MoveSpliter(int) override {}
    // The profile's names were changed in place (a rename, whose folders have moved): the window captions
    // itself again and finds the profile's files where they are now.
    virtual void ProfileRenamed() {}
    // The ranking and web-search windows read their engine data again after an engine data update.
    virtual void ReloadEngineData() {}
    // Takes the work an earlier window of the same tool kept (null for the first window) and gives what
    // this window keeps, or null for a window that keeps nothing beyond its life. Called before
    // setProfile.
    virtual std::shared_ptr<KeptWork> ShareKeptWork(std::shared_ptr<KeptWork>) { return nullptr; }
};

// The profile editor's side beyond the protocol: what the main window's menus, toolbar and tree
// commands call on it.
class ProfileEditorForm : public ProfileForm {
public:
    // Writes the profile when it was changed and has a project and a web site.
    virtual void SaveProfile() = 0;
    virtual void setDirty(bool dirty) = 0;
    // Edits wait to be saved.
    virtual bool Dirty() const = 0;
    // Takes what the window shows into its profile object, writing nothing (edits of a profile without a
    // name wait there for the name given next).
    virtual void CollectEdits() = 0;
    // Captions the window again from its profile's names.
    virtual void ResetTitle() = 0;
    // Empties the URL list (a new profile that starts as a copy of another starts without URLs).
    virtual void ClearURLs() = 0;
    // Runs the add-URL dialog.
    virtual void AddNewURL() = 0;
    // Reads the profile's URLs again from its files.
    virtual void RefreachURL() = 0;
    // The Engine menu: items 1 to 11 and the Sorting submenu's items 1 and 2.
    virtual void EngineMenuItemClick(int index) = 0;
    virtual void EngineItemsSortingClick(int index) = 0;
};

} // namespace vl
