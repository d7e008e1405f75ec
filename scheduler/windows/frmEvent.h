#pragma once

#include "platform/ui/Forms.h"
#include "vl/projects/clsEvent.h"

#include <QList>
#include <QPointer>
#include <QTimer>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;

namespace platform::ui {
class Node;
class TreeView;
} // namespace platform::ui

namespace scheduler {

class SchedulerCore;

// "Schedule Event": creates an event or edits one. The user ticks URLs in the tree of the main program's
// projects, web sites and URLs, names the event and picks its schedule. OK saves the whole event file
// and only then changes the scheduler's events.
class frmEvent : public platform::ui::ResultDialog {
    Q_OBJECT

public:
    explicit frmEvent(SchedulerCore& scheduler, QWidget* parent = nullptr);

    // The event to edit; empty for a new one. Set before Form_Load.
    QString EventName;
    // Fills the dialog; the opener calls it before showing it.
    void Form_Load();
    bool Cancelled() const { return okPressed() == false; }

    platform::ui::TreeView* tvwProject;
    QTabWidget* SSTab1;
    QComboBox* cboAction;
    QLineEdit* txtName;
    QDateEdit* dtStartDate;
    QList<QRadioButton*> optDate; // index 1..5: Daily, Weekly, Forthnight, Monthly, Quarterly (0 unused)
    QComboBox* cboWeekday;
    QLineEdit* txtDaily;
    QSpinBox* updDaily;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;
    QTimer trmUnCheck;

private:
    void LoadWebSites();
    void MarkEventUrls();
    void tvwProject_NodeCheck(platform::ui::Node* node, bool byUser);
    void optDate_Click(int index, bool byUser);
    int selectedOption() const;
    void cmdOK_Click();
    bool ValidateEvent();
    bool Saveobject();

    SchedulerCore& m_scheduler;
    bool m_bNewEvent = false;
    EventPtr m_oEvent;
    QString m_replaced; // the event a new one of the same name replaces once saved
    platform::ui::Node* m_oNode = nullptr;
};

// Event names go on the main program's command line and into the event file's section headers.
bool IsValidEventName(const QString& name);

} // namespace scheduler
