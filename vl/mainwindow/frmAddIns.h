#pragma once

#include "platform/ui/Forms.h"

#include <QList>
#include <QObject>
#include <QString>

class QAction;
class QLabel;
class QPushButton;
class QTextEdit;

namespace platform::ui {
class ListItem;
class ListView;
} // namespace platform::ui

namespace vl {

// The companion programs that the main program starts when they are installed, as the add-in
// dialog lists them. A location is the full path of an add-in's program, "" when it is not installed.
struct AddInLocations {
    QString OWR;
    QString OLP;
    QString OTM;
    QString OTMOT;

    // The location of an add-in code ("OWR", "OLP", "OTM", "OTMOT", without case); "" for another.
    QString forCode(const QString& code) const;
};

// Reads the locations from a fresh preferences object (errors count as "not installed") and gives
// the code list of the installed add-ins: "OWR,", "OLP,", "OTM," and "OTMOT" joined in that order
// for those installed, "" when none is.
QString GetAddIns(AddInLocations& locations);

// "Add In Manager": the four add-ins with check boxes and a description. OK puts the codes of the
// ticked, installed add-ins into m_sLoadAddIns and offers the dealer's web site for the ticked ones
// that are missing; Cancel leaves it empty. Show it with showModal(), read m_sLoadAddIns, delete it.
class frmAddIns : public platform::ui::ResultDialog {
    Q_OBJECT
public:
    explicit frmAddIns(QWidget* parent = nullptr);

    // Reads the locations again (kept in this dialog) and gives the code list of the installed ones.
    QString GetAddIns();
    const AddInLocations& locations() const { return m_locations; }

    // The code list chosen with OK; empty after Cancel.
    QString m_sLoadAddIns;

    platform::ui::ListView* lvwAddIns;
    QLabel* lblDesc;
    QTextEdit* txtDescription;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;
    QPushButton* cmdHelp;

private:
    void Form_Load();
    void ShowDescription(platform::ui::ListItem* item);
    void cmdOK_Click();
    void cmdHelp_Click();

    AddInLocations m_locations;
};

// The main window's menu "&Add-Ins" (mnuAddInsItems): 1 "&Add-Ins Manager", 2 a separator, and the
// add-in entries 3 OWR, 4 OTM, 5 OTMOT and 6 OLP. The separator and the add-in entries start hidden
// and are only ever shown; they last until the program ends.
class AddInMenu : public QObject {
    Q_OBJECT
public:
    // `mnuAddInsItems` holds the main window's entries 1 to 6 in index order (so the manager entry
    // first, the separator second). Their triggered signals run mnuAddInsItems_Click with the
    // entry's index. `owner` is the window the dialog and the messages belong to.
    AddInMenu(const QList<QAction*>& mnuAddInsItems, QWidget* owner);

    // Reads the locations once, as the main window does when it opens, and gives the code list of
    // the installed add-ins: the main window passes it to LoadAddIns. The locations are not read again.
    QString GetAddIns();
    const AddInLocations& locations() const { return m_locations; }

    // Shows the entries of the add-ins in a code list (its parts compared without case), and the
    // separator with them. Errors are logged.
    void LoadAddIns(const QString& codes);

    // 1 opens the add-in manager and shows the entries it chose; 3 to 6 start that add-in's program
    // from the location read by GetAddIns, or say that the program file is missing (Msg107).
    void mnuAddInsItems_Click(int index);

private:
    QAction* item(int index) const;

    QList<QAction*> m_items;
    QWidget* m_owner;
    AddInLocations m_locations;
};

} // namespace vl
