#pragma once

#include "platform/ui/Forms.h"

#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QShowEvent;

namespace vl {

class WebItemHost;

// The small modal dialog that creates a project (Action 1), creates a web-site profile in the selected
// row's project (Action 2) or renames the selected project or profile (Action 3). It asks for one name,
// checks it against the host's tree, and on OK changes the tree; a rename also renames the item's
// folders under "Projects" and "Reports" in the program folder and saves the project list with them
// (vl::RenameItem): a rename that fails is undone whole, tree included, and said.
//
// Calling order: construct, setAction, showModal; when it returns read Cancelled, act on the tree, then
// delete the dialog. OK (after a valid name), Cancel, Esc and the close box only hide it.
//
// Project rows are told from profile rows by their outline level (0), not by the row data "Root", so a
// project may be called "Root" in any case.
class frmAddWebItem : public platform::ui::ResultDialog {
    Q_OBJECT

public:
    enum : int { NewProject = 1, NewWebSite = 2, RenameSelected = 3 };

    explicit frmAddWebItem(WebItemHost& host, QWidget* parent = nullptr);

    int Action() const { return m_action; }
    // Read when the dialog first shows; set it before.
    void setAction(int action) { m_action = action; }
    // False until Cancel, Esc or the close box hides the dialog; OK never sets it.
    bool Cancelled() const { return m_cancelled; }

    // The row marker of project rows.
    static constexpr const char* kRootMarker = "Root";

    QLabel* lblDescription;
    QLabel* lblwebitem;
    QLineEdit* txtName;
    QPushButton* cmdHelp;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void Form_Load();
    bool ValidForm();
    bool NameExist(bool projects, const QString& project, const QString& name);
    // True, having said so, when a folder left by an unlisted item of the name at `relative` is on disk. For a
    // rename from `renamedFrom`: when the item has no folder of its own there to move onto it.
    bool FolderLeft(const QString& relative, const QString& renamedFrom = {});
    void cmdOK_Click();
    void cmdHelp_Click();
    void RenameItem();
    // Says why a rename of the item `currentName` failed at `failedFile` (a folder, the list or the
    // rename's record).
    void showRenameFailure(bool project, const QString& currentName, const QString& failedFile, const QString& error);
    void showNameMessage(const char* key, const QString& text, int style);

    bool isProjectRow(int row) const;
    QString projectOf(int row) const;
    // The row at `col` holding `name` among the projects (`projects`) or the profiles of `project`; -1.
    int findItem(bool projects, const QString& project, const QString& name) const;

    WebItemHost& m_host;
    int m_action = 0;
    bool m_cancelled = false;
    bool m_loaded = false;
};

} // namespace vl
