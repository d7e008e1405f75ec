#pragma once

#include "vl/foundation/ProjectList.h"

#include <QPixmap>

namespace platform::ui {
class OutlineGrid;
}

namespace vl {

// What the project and web-site item dialog uses of the window that owns the tree of projects and
// profiles (the main window): the tree itself, the pictures of its rows, the switch that keeps row
// changes made by code from that window, and that window's reaction to a new current profile row.
//
// The tree's row model: a project row has its name in column 0, the row data "Root", outline level 0
// and is a node; a web-site profile row has an empty column 0, its name in column 1, its project's name
// as row data and outline level 1. A project's profile rows follow its row.
class WebItemHost {
public:
    virtual ~WebItemHost() = default;

    virtual platform::ui::OutlineGrid* grdTree() = 0;
    // The picture of a project row (shown expanded) and of a web-site row.
    virtual QPixmap ImgWebProjectOpen() const = 0;
    virtual QPixmap ImgWebSite() const = 0;
    // While true, a change of the tree's current row does not reach ResetChildForm.
    virtual void setGrdRowColChange(bool value) = 0;
    // Makes the tree's current profile row the current profile of the owner and its tool windows.
    virtual void ResetChildForm() = 0;
    // The project list as the tree stands, as the owner saves it. By default: every row with row data, a
    // project row starting a project and a profile row adding to the project above it.
    virtual ProjectList TreeProjectList();
};

} // namespace vl
