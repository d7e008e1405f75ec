#pragma once

#include "platform/ui/DialogSeam.h"
#include "platform/ui/OutlineGrid.h"
#include "tests/support/OrvelTest.h"
#include "vl/foundation/modGlobals.h"
#include "vl/foundation/modLog.h"
#include "vl/foundation/modStartUp.h"
#include "vl/mainwindow/frmMain.h"
#include "vl/mainwindow/frmMainMenus.h"
#include "vl/mainwindow/frmMainTree.h"
#include "vl/mainwindow/frmProject.h"
#include "vl/projects/ProfileForm.h"
#include "vl/projects/frmAddWebItem.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <memory>

namespace vl::test {

// What the test windows were asked to do, in order: "<window>.<call>[:<argument>]".
inline QStringList& calls() {
    // A static inside an inline function is one object for the whole program, so all source files
    // that include this header share the list.
    static QStringList list;
    return list;
}

// A stand-in for a tool window (Base ProfileForm) or the editor (Base ProfileEditorForm): it takes the
// profile and records the protocol calls.
template <typename Base> class Recorder : public QWidget, public Base {
public:
    // The name serves both as the prefix of the recorded calls and as the object name that
    // MainWindowTest::activeName returns.
    explicit Recorder(const QString& name, QWidget* parent) : QWidget(parent), m_name(name) { setObjectName(name); }
    // Recording the destruction lets a test see when a window was really deleted, not just closed
    // or hidden.
    ~Recorder() override { calls().append(m_name + ".unloaded"); }
    QWidget* form() override { return this; }
    std::shared_ptr<clsProfile> Profile() const override { return m_profile; }
    void setProfile(std::shared_ptr<clsProfile> profile) override {
        m_profile = std::move(profile);
        // Reads m_profile because the parameter has been moved from. Project Alpha with site Home
        // gives "frmOptimizer.Profile:Alpha/Home" for the optimizer, and a null profile gives "-".
        calls().append(m_name + ".Profile:" + (m_profile ? m_profile->Project + "/" + m_profile->WebSite : "-"));
    }
    void Prepare() override { calls().append(m_name + ".Prepare"); }
    void MoveSpliter(int x) override { calls().append(m_name + ".MoveSpliter:" + QString::number(x)); }
    void ReloadEngineData() override { calls().append(m_name + ".ReloadEngineData"); }

protected:
    QString m_name;
    std::shared_ptr<clsProfile> m_profile;
};

using TestTool = Recorder<ProfileForm>;

// Adds a dirty flag and real saving to the recorder, so tests can check both the calls made to the
// editor and what reaches the disk.
class TestEditor : public Recorder<ProfileEditorForm> {
public:
    explicit TestEditor(QWidget* parent) : Recorder(QStringLiteral("frmProfile"), parent) {}
    void SaveProfile() override {
        calls().append("frmProfile.SaveProfile");
        // The call is recorded even when there is nothing to save. Without a profile the flag
        // stays set; after a save it is cleared directly, so no Dirty entry appears.
        if (m_dirty && m_profile) {
            m_profile->SaveSettings();
            m_dirty = false;
        }
    }
    void setDirty(bool dirty) override {
        m_dirty = dirty;
        // The flag is written as a number: "frmProfile.Dirty:1" or "frmProfile.Dirty:0".
        calls().append(QStringLiteral("frmProfile.Dirty:%1").arg(dirty));
    }
    bool Dirty() const override { return m_dirty; }
    void CollectEdits() override { calls().append("frmProfile.CollectEdits"); }
    void ResetTitle() override { calls().append("frmProfile.ResetTitle"); }
    void ClearURLs() override { calls().append("frmProfile.ClearURLs"); }
    void AddNewURL() override { calls().append("frmProfile.AddNewURL"); }
    void RefreachURL() override { calls().append("frmProfile.RefreachURL"); }
    void EngineMenuItemClick(int index) override {
        calls().append("frmProfile.EngineMenuItemClick:" + QString::number(index));
    }
    void EngineItemsSortingClick(int index) override {
        calls().append("frmProfile.EngineItemsSortingClick:" + QString::number(index));
    }

protected:
    // Saves before the close goes on, so SaveProfile is recorded ahead of any "unloaded" entry.
    void closeEvent(QCloseEvent* event) override {
        SaveProfile();
        QWidget::closeEvent(event);
    }

private:
    bool m_dirty = false;
};

// The start page stand-in: it follows the splitter but takes no profile.
class TestStartPage : public QWidget, public SplitterFollower {
public:
    // Carries the object name of the real page, so code that looks for it by name finds this one.
    explicit TestStartPage(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("frmProject")); }
    ~TestStartPage() override { calls().append("frmProject.unloaded"); }
    void MoveSpliter(int x) override { calls().append("frmProject.MoveSpliter:" + QString::number(x)); }
};

// Answers the name dialogs the window opens, one name each in turn; an empty name presses Cancel.
// The dialog is the real one: it changes the tree and the folders itself.
class NameDialogAnswers : public QObject {
public:
    // Create it before the action that opens the dialog: that call blocks in the modal loop, and
    // the timer keeps firing inside it.
    explicit NameDialogAnswers(QStringList names) : m_names(std::move(names)) {
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, &NameDialogAnswers::answer);
        m_timer.start();
    }
    ~NameDialogAnswers() override {
        // A name left over means that fewer dialogs came up than the test expected.
        EXPECT_TRUE(m_names.isEmpty()) << "unused names: " << m_names.join(",").toStdString();
    }

private:
    void answer() {
        auto* dialog = qobject_cast<frmAddWebItem*>(QApplication::activeModalWidget());
        // Ticks with no visible name dialog are skipped and use up no name. Once the names run
        // out, a further dialog stays open unanswered.
        if (!dialog || !dialog->isVisible() || m_names.isEmpty())
            return;
        // Taken off the list before the click, so a tick during the click cannot use it twice. If
        // the dialog is still open at the next tick, it gets the next name.
        const QString name = m_names.takeFirst();
        if (name.isEmpty()) {
            QTest::mouseClick(dialog->cmdCancel, Qt::LeftButton);
            return;
        }
        dialog->txtName->setText(name);
        QTest::mouseClick(dialog->cmdOK, Qt::LeftButton);
    }

    QStringList m_names;
    QTimer m_timer;
};

// The main window's surroundings in a test: its project file in the program folder, the stand-ins above in place
// of the editor, the start page and the tools.
inline void setUpMainWindowStandIns() {
    // Also called without the fixture, by child processes that run the main window, so it resets
    // the shared state it needs itself.
    calls().clear();
    g_sProjectFile = ProgramFolder() + QStringLiteral("project.ovj");
    ClearFormFactories();
    // The action outlives the pages, so a value set by an earlier test would otherwise carry over.
    frmProject::setAction({});
    RegisterFormFactory(QStringLiteral("frmProfile"), [](QWidget* parent) { return new TestEditor(parent); });
    RegisterFormFactory(QStringLiteral("frmProject"), [](QWidget* parent) { return new TestStartPage(parent); });
    for (const char* tool : {"frmZevIdidide", "frmOptimizer", "frmPageCreater", "frmMetatag", "frmSiteStats",
                             "frmSearch", "frmSubmit", "frmSubmitManual"}) {
        // Copied into a QString that the lambda holds by value, as the factory runs after the loop
        // has ended.
        const QString name = QString::fromLatin1(tool);
        RegisterFormFactory(name, [name](QWidget* parent) { return new TestTool(name, parent); });
    }
}

class MainWindowTest : public orvel::test::OrvelTest {
protected:
    void SetUp() override {
        OrvelTest::SetUp();
        platform::ui::DialogSeam::reset();
        setUpMainWindowStandIns();
    }
    void TearDown() override {
        // The window goes first, so that a dialog raised while it is being destroyed still counts
        // in the checks below.
        m_window.reset();
        ClearFormFactories();
        EXPECT_TRUE(platform::ui::DialogSeam::unexpected().isEmpty())
            << platform::ui::DialogSeam::unexpected().join("; ").toStdString();
        EXPECT_EQ(platform::ui::DialogSeam::pendingAnswers(), 0);
        platform::ui::DialogSeam::reset();
        CloseLogs();
        OrvelTest::TearDown();
    }

    // A failed ASSERT leaves just this helper, not the calling test, which goes on with the
    // failure recorded.
    void writeProjectFile(const QByteArray& bytes) const {
        QDir().mkpath(QFileInfo(g_sProjectFile).path());
        QFile file(g_sProjectFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    static QByteArray projectFile() { return readFile(g_sProjectFile); }
    static QString errorLog() {
        // A log that does not exist reads as empty, so a test can check for the absence of errors
        // without a special case.
        return QFileInfo::exists(ErrorLogPath()) ? QString::fromLatin1(readFile(ErrorLogPath())) : QString();
    }

    frmMain* open() {
        // On a second call the new window is made before the old one is deleted; reset m_window
        // first if the two must not overlap.
        m_window = std::make_unique<frmMain>();
        return m_window.get();
    }
    frmMain* window() const { return m_window.get(); }

    // The rows as "name|data" with profiles indented by two blanks.
    QStringList rows() const {
        QStringList out;
        platform::ui::OutlineGrid* tree = m_window->grdTree;
        for (int row = 0; row < tree->rows(); ++row) {
            const QString data = tree->rowData(row).toString();
            // Project rows carry the data "Root" and give their name alone. Profile rows carry
            // their project's name, so Home under Alpha gives "  Home|Alpha".
            if (data == QLatin1String("Root"))
                out << tree->textMatrix(row, 0);
            else
                out << "  " + tree->textMatrix(row, 1) + "|" + data;
        }
        return out;
    }
    // Searches project and profile names together and returns the first match from the top, so a
    // project and a profile of the same name cannot be told apart; -1 when there is none.
    int findRow(const QString& name) const {
        platform::ui::OutlineGrid* tree = m_window->grdTree;
        for (int row = 0; row < tree->rows(); ++row)
            if (tree->textMatrix(row, 0) == name || tree->textMatrix(row, 1) == name)
                return row;
        return -1;
    }
    QString activeName() const {
        QWidget* active = m_window->ActiveChild();
        return active ? active->objectName() : QString();
    }

    std::unique_ptr<frmMain> m_window;
};

} // namespace vl::test
