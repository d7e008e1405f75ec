#pragma once

#include "vl/projects/clsProfile.h"

#include <memory>

class QWidget;

namespace vl {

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
    // The ranking and web-search windows read their engine data again after an engine data update.
    virtual void ReloadEngineData() {}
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
