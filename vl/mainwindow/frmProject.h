#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QWidget>

class QFrame;
class QLabel;
class QPushButton;
class QScrollArea;
class QTimer;

namespace platform::ui {
class LinkLabel;
}

namespace vl {

// The start page: a child window of the main window, shown maximised and without a control box.
// Two views: the quick-start panel (Picture1, covering the whole window) whose links ask the main
// window for its first steps, and the tutorial view whose links open help topics.
//
// The view is chosen once, when the page is made: the quick-start panel when Action() is "Project"
// (exactly, with case), otherwise the tutorial view titled "Tutorial". Action belongs to the program,
// not to one page object: it starts empty and keeps its value when a page is closed and another made.
class frmProject : public QWidget {
    Q_OBJECT
public:
    explicit frmProject(QWidget* parent = nullptr);

    static QString Action();
    static void setAction(const QString& action);

    // The main window's splitter is dragged to `x` twips: the drag line follows.
    void MoveSpliter(int x);

    // The help topic of the last tutorial link used, 0 before any.
    int HelpTopic() const { return m_iHelpTopic; }
    bool BlinkState() const { return m_bBlink; }

    // The quick-start panel and its parts.
    QWidget* Picture1;
    QScrollArea* scrTutorial = nullptr;
    QLabel* lblQuickStartTitle;
    QList<platform::ui::LinkLabel*> lblQuickStart; // 0 to 5
    QList<QLabel*> imgQuickStart;                  // 0 to 5
    QPushButton* cmdTutorial;

    // The tutorial view.
    QLabel* Label1;
    QList<QLabel*> lblTitle; // 0 to 6
    QList<platform::ui::LinkLabel*> lblStartUp;
    QList<platform::ui::LinkLabel*> lblSetup;
    QList<platform::ui::LinkLabel*> lblProfile;
    QList<platform::ui::LinkLabel*> lblOptimize;
    QList<platform::ui::LinkLabel*> lblSubmit;
    QList<platform::ui::LinkLabel*> lblMonitorResults;
    QList<platform::ui::LinkLabel*> lblQuickStartStep; // 0
    QMap<int, QLabel*> imgStpes;                       // the links' icons; 24 is the blinking one
    platform::ui::LinkLabel* lblTutorial;
    QLabel* imgTutorial;
    QPushButton* cmdHelp;
    QTimer* Timer1;
    QFrame* picSpliterViewer;

signals:
    // A quick-start link: the main window runs its QuickStart with this key ("Project", "Profile",
    // "SiteURL", "Optimizer", "AutoSubmit" or "Ranking").
    void QuickStart(const QString& sAction);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    void Form_Resize();
    void placeSpliterViewer();
    void TutorialLink_Click(int topic);
    void cmdHelp_Click();
    void Timer1_Timer();

    int m_iHelpTopic = 0;
    bool m_bHelpButton = false; // between a mouse press on cmdHelp and the end of its click
    bool m_bBlink = false;
};

} // namespace vl
