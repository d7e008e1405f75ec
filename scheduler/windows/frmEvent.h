#pragma once

#include "platform/ui/Forms.h"
#include "vl/projects/clsEvent.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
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
    platform::ui::Node* cutUrlNode(const QString& key) const;
    void keepUrl(const QString& key);
    bool isSaved(const platform::ui::Node* node) const;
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
    // The event's URL keys each ticked node stands for: its own key, or the event's whole URLs that begin
    // with a profile's URL read cut to the value buffer.
    QHash<QString, QStringList> m_held;
    // Nodes added for URLs the event holds that no profile lists: kept while ticked.
    QSet<QString> m_kept;
    // URL nodes whose profile's file holds the URL longer than it reads back.
    QSet<QString> m_readCut;
    platform::ui::Node* m_oNode = nullptr;
};

// Event names go on the main program's command line and into the event file's section headers.
bool IsValidEventName(const QString& name);

} // namespace scheduler
