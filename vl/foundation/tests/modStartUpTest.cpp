/*
 * Checks program start-up from two sides. modStartUpTest calls Main and its helpers inside the
 * test process, with RecordingServices in place of the windows, the engine data and the
 * conversion, and compares the order of the steps, the message boxes, the log and the files.
 * vlProgramTest runs the built program as child processes, for the hand-over between copies, exit
 * codes and boxes that nobody answers. Whether the first-run mark is stored decides which way Main
 * takes, so tests set or delete it first. Answers to message boxes are queued before the call that
 * shows them.
 */
#include "vl/foundation/modStartUp.h"
#include "platform/DateTime.h"
#include "platform/EventLoop.h"
#include "platform/Folders.h"
#include "platform/Registry.h"
#include "platform/RuntimeError.h"
#include "platform/SaveFile.h"
#include "platform/SingleInstance.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "tests/support/OrvelTest.h"
#include "vl/foundation/InterruptedSaves.h"
#include "vl/foundation/RegistryAPI.h"
#include "vl/foundation/StartUpServices.h"
#include "vl/foundation/clsLanguage.h"
#include "vl/foundation/clsPreference.h"
#include "vl/foundation/frmPreference.h"
#include "vl/foundation/frmSplash.h"
#include "vl/foundation/modGlobals.h"
#include "vl/foundation/modLog.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <vector>

using namespace vl;
using platform::ui::DialogSeam;

namespace {

// Records every call, in order, and how many dialogs had been shown by then. The preferences dialog,
// a real modal window, is closed with Cancel as soon as it shows, and noted in the same list.
class RecordingServices : public StartUpServices {
public:
    // Main does not go on while the modal dialog is open, so the test cannot close it after the
    // call. The timer keeps firing in the dialog's own event loop and ends it from there; without
    // it a first run would hang. The cast leaves other modal windows alone.
    RecordingServices() {
        m_closer.setInterval(10);
        QObject::connect(&m_closer, &QTimer::timeout, [this] {
            if (auto* dialog = dynamic_cast<frmPreference*>(QApplication::activeModalWidget())) {
                note("frmPreference");
                dialog->hideWithCancel();
            }
        });
        m_closer.start();
    }

    QStringList calls;
    bool splashDuringEngineData = false;
    QString updateEnginesText;
    QStringList scheduledArguments;
    struct Conversion {
        QString project, webSite, file;
    };
    QList<Conversion> conversions;
    int failConversionAt = -1; // index of the conversion that throws
    std::unique_ptr<QWidget> mainWindow;

    void showUpdateEngines(const QString& titleText) override {
        note("showUpdateEngines");
        updateEnginesText = titleText;
    }
    void createEngineCol() override {
        note("createEngineCol");
        // Looked up at this moment because the splash is gone again by the time Main returns.
        splashDuringEngineData = splashVisible();
    }
    QWidget* showMainWindow() override {
        note("showMainWindow");
        // The window is owned here and Main gets a plain pointer. A further start in the same test
        // replaces the window and so destroys the earlier one.
        mainWindow = std::make_unique<QWidget>();
        mainWindow->setWindowTitle(kAppTitle);
        mainWindow->show();
        return mainWindow.get();
    }
    void startScheduledSubmission(const QStringList& arguments) override {
        note("startScheduledSubmission");
        scheduledArguments = arguments;
    }
    void convertPreviousProfile(const QString& project, const QString& webSite, const QString& file) override {
        // Checked before the append, so a conversion that fails is not recorded. With
        // failConversionAt = 1 the first call passes and makes the size 1; the second then throws
        // and one entry remains. The default of -1 equals no size, so nothing fails.
        if (conversions.size() == failConversionAt)
            throw platform::RuntimeError(platform::errors::FileNotFound, "convert");
        conversions.append({project, webSite, file});
        // As the real conversion saves the profile: its folders and its file.
        const QString folder = ProgramFolder() + "Projects/" + project + "/" + webSite;
        // Real folders and files let the tests see whether the profiles lie where the project list
        // looks for them, and whether a failed import takes them away again.
        QDir().mkpath(folder);
        QFile saved(folder + "/Profile.dat");
        if (saved.open(QIODevice::WriteOnly))
            saved.write("[Web Site Info]\r\n");
    }

    static bool splashVisible() {
        // Main does not hand out its splash, so it is searched for among the application's
        // top-level windows. A hidden one does not count: closed but not yet deleted reads as
        // gone.
        for (const QWidget* window : QApplication::topLevelWidgets())
            if (qobject_cast<const frmSplash*>(window) && window->isVisible())
                return true;
        return false;
    }

private:
    // Adds the number of message boxes shown so far: after one box "createEngineCol" is noted as
    // "createEngineCol@1", before the first as the bare name. That places the boxes among the
    // calls. The preferences dialog is a real window and does not raise the number.
    void note(const QString& call) {
        const qsizetype dialogs = DialogSeam::shown().size();
        calls << (dialogs ? call + "@" + QString::number(dialogs) : call);
    }
    // Declared last and therefore destroyed first, so no tick can reach members that are already
    // gone.
    QTimer m_closer;
};

} // namespace

class modStartUpTest : public orvel::test::OrvelTest {
protected:
    void SetUp() override {
        OrvelTest::SetUp();
        DialogSeam::setArmed(true); // also under a virtual X server
    }
    // Puts back state that belongs to the whole process: refused registry writes, the mouse
    // pointer and the preference instance. It is done here and not at the end of a test because a
    // failed ASSERT leaves the test body early.
    void TearDown() override {
        platform::registry::setWritesRefused(platform::RegistryRoot::LocalMachine, false);
        platform::setMousePointer(platform::vbDefault);
        SetPreferenceInstance(nullptr);
        CloseLogs();
        OrvelTest::TearDown();
    }

    // Stores the value whose absence makes a start the first run. Tests that skip this call get
    // the preferences dialog and the download window before the engine data.
    static void markFirstRunDone() {
        RegistryAPI::SetRegistryValue(RegistryAPI::HKEY_CURRENT_USER, g_sVersionKey, kFirstRunValue,
                                      RegistryAPI::REG_SZ, QString("1"));
    }
    // The stored folder is what makes the start offer an import; without this value no question is
    // asked.
    static void setPreviousLocation(const QString& folder) {
        RegistryAPI::SetRegistryValue(RegistryAPI::HKEY_CURRENT_USER, AppSettingsKey(kPreviousVersionApp, "Setting"),
                                      "Location", RegistryAPI::REG_SZ, folder);
    }
    static QString errorLog() { return QString::fromLatin1(readFile(ErrorLogPath())); }

    RecordingServices services;
};

TEST_F(modStartUpTest, StartBlockAndPreferencesLine) {
    markFirstRunDone();
    QFile ranking(platform::windowsFolder() + "ovreng4.dat");
    // Two sections have a "Version" key; the start block has to show the one of [EngineData],
    // 2024.11b, and not the 9 of [Search].
    ASSERT_TRUE(ranking.open(QIODevice::WriteOnly));
    ranking.write("[EngineData]\r\nVersion=2024.11b\r\n\r\n[Search]\r\nVersion=9\r\n");
    ranking.close();
    for (const auto& [name, value] : {std::pair{"Proxy", "proxy.local"}, {"SMTPServer", "mail.local"}})
        RegistryAPI::SetRegistryValue(RegistryAPI::HKEY_CURRENT_USER, clsPreference::PreferenceKey(), name,
                                      RegistryAPI::REG_SZ, QString(value));

    ASSERT_EQ(Main(services, {}), StartUpResult::Running);

    const QString folder = ProgramFolder().chopped(1);
    // The pattern is anchored at both ends, so one more entry in the log fails the test. Only the
    // time is captured, as its value is not known beforehand. The folder is escaped because a path
    // may hold characters with a meaning in a pattern, and is logged without its final slash.
    const QRegularExpression block(
        "^\r\nOrvel Submission - Version: 7\\.0\\.05\r\n Time: (.+)\r\n-{36}\r\nEngineVersion: 2024\\.11b\r\n" +
        QRegularExpression::escape(folder) + "\r\nProxy: proxy\\.local\\|SMTP: mail\\.local\r\n-{20}\r\n$");
    const QRegularExpressionMatch match = block.match(errorLog());
    ASSERT_TRUE(match.hasMatch()) << errorLog().toStdString();
    const std::optional<QDateTime> time = platform::CDate(match.captured(1));
    ASSERT_TRUE(time) << match.captured(1).toStdString();
    // Now, give or take a slow start: a wrong zone would be off by a quarter of an hour at least.
    EXPECT_LE(std::abs(time->secsTo(QDateTime::currentDateTime())), 600);

    EXPECT_EQ(g_sProjectFile, ProgramFolder() + "project.ovj");
    EXPECT_EQ(g_sWindowsFolder, platform::windowsFolder());
    EXPECT_EQ(g_sRankingEngineFile, platform::windowsFolder() + "ovreng4.dat");
    EXPECT_EQ(g_sPreferenceKey, "Software\\Korrindale\\Orvel Submission V7\\Preference");
    EXPECT_EQ(g_sVersionKey, "Software\\Korrindale\\Orvel Submission V7\\Version");
    EXPECT_EQ(services.calls, QStringList({"createEngineCol", "showMainWindow"}));
    // The splash covers the loading of the engine data and is gone once Main has returned.
    EXPECT_TRUE(services.splashDuringEngineData);
    EXPECT_FALSE(RecordingServices::splashVisible());
    EXPECT_EQ(platform::mousePointer(), platform::vbDefault);
}

// A start after a rename was stopped between moving its folder and saving the list: the folder gets the name
// the list has, the box says so before the main window shows, and a copy a stopped save left is gone, while a
// user's files named after ours stay.
TEST_F(modStartUpTest, AStartSetsRightARenameStoppedBetweenItsStepsAndSaysIt) {
    markFirstRunDone();
    // These three files are the state between the two steps: the folder is already called P2, the
    // list still says P1, and the rename record holds both names. The list decides, so the start
    // moves the folder back to P1 and removes the record.
    writeFile("root/vl/project.ovj", "[P1]\r\nsite1\r\n\r\n");
    writeFile("root/vl/Projects/P2/site1/Profile.dat", "[URL]\r\n1=http://harbour.example/\r\nNumURL=1\r\n");
    writeFile("root/vl/project.ovj-rename", "rename\r\nP1\r\nP2\r\n");
    const QStringList leftovers{
        writeFile("root/vl/" + platform::makeSaveCopyName(u"project.ovj"), "[P2]\r\n"),
        writeFile("root/vl/" + platform::makeSaveCopyName(u"Event.dat"), "e"),
        writeFile("root/vl/Projects/P2/site1/" + platform::makeSaveCopyName(u"Profile.dat"), "d"),
        writeFile("root/registry/" + platform::makeSaveCopyName(u"HKEY_CURRENT_USER.txt"), "r")};
    const QStringList kept{writeFile("root/vl/Event.dat.backup", "user"),
                           writeFile("root/vl/project.ovj.backup", "user"),
                           writeFile("root/vl/Projects/P2/site1/Profile.dat.backup", "user"),
                           writeFile("root/vl/FTP.dat.old123", "user"),
                           writeFile("root/vl/Projects/P2/site1/eng.dat.orig12", "user"),
                           writeFile("root/registry/HKEY_CURRENT_USER.txt.backup", "user")};
    // All of the files, those to be kept included, are made an hour old, so age cannot be what
    // tells a left copy from a user's file; only the name can. The file has to be open for its
    // time to be set.
    for (const QString& leftover : leftovers + kept) {
        QFile copy(leftover);
        ASSERT_TRUE(copy.open(QIODevice::ReadWrite));
        ASSERT_TRUE(
            copy.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600), QFileDevice::FileModificationTime));
    }
    DialogSeam::queueButton(platform::vbOK);

    ASSERT_EQ(Main(services, {}), StartUpResult::Running);

    const platform::ui::ShownDialog box = DialogSeam::lastShown();
    EXPECT_EQ(box.text, "A rename of the project 'P1' to 'P2' was stopped before it was finished. It has been undone: "
                        "its folders have their old name again.");
    EXPECT_EQ(box.icon, platform::ui::MsgBoxIcon::Information);
    // The "@1" on the first call shows that the box came before the engine data were loaded, and
    // not just before the main window.
    EXPECT_EQ(services.calls, QStringList({"createEngineCol@1", "showMainWindow@1"}));
    EXPECT_EQ(readFile(ProgramFolder() + "project.ovj"), "[P1]\r\nsite1\r\n\r\n");
    EXPECT_TRUE(readFile(ProgramFolder() + "Projects/P1/site1/Profile.dat").contains("NumURL=1"));
    EXPECT_FALSE(QFileInfo::exists(ProgramFolder() + "Projects/P2"));
    EXPECT_FALSE(QFileInfo::exists(ProgramFolder() + "project.ovj-rename"));
    for (const QString& leftover : leftovers)
        EXPECT_FALSE(QFileInfo::exists(leftover)) << qPrintable(leftover);
    // Taken by value because replace() changes the string in place and the list is const. Paths
    // outside the project folder do not contain the searched part and stay as they are.
    for (QString user : kept) // those in the profile folder moved with it
        EXPECT_EQ(readFile(user.replace("/Projects/P2/", "/Projects/P1/")), "user") << qPrintable(user);
}

TEST_F(modStartUpTest, ErrorLogOverTheLimitIsDeletedFirst) {
    markFirstRunDone();
    // Both sides of the limit: a log of exactly kErrorLogLimit bytes is kept and the start block
    // follows its last byte, one byte more and the log begins anew with the block.
    for (const qint64 size : {kErrorLogLimit, kErrorLogLimit + 1}) {
        SCOPED_TRACE(size);
        // The first round's Main has written to this log, so it is closed before the test replaces
        // the file's content directly.
        CloseLogs();
        const QByteArray old(size, 'x');
        QFile log(ErrorLogPath());
        ASSERT_TRUE(log.open(QIODevice::WriteOnly | QIODevice::Truncate));
        log.write(old);
        log.close();

        ASSERT_EQ(Main(services, {}), StartUpResult::Running);
        const QByteArray now = readFile(ErrorLogPath());
        if (size <= kErrorLogLimit)
            EXPECT_TRUE(now.startsWith(old + "\r\nOrvel Submission - Version: "))
                << now.left(size + 40).right(60).data();
        else
            EXPECT_TRUE(now.startsWith("\r\nOrvel Submission - Version: ")) << now.left(60).data();
    }
}

TEST_F(modStartUpTest, AnyCommandLineStartsTheScheduledRunInsteadOfTheMainWindow) {
    markFirstRunDone();
    // The last case is one empty argument. It still counts as a command line, because the list is
    // not empty, and leads to the scheduled run as the other two do.
    const QList<QStringList> commandLines = {{"/D"}, {"Weekly;Daily", "/show=0"}, {""}};
    for (const QStringList& arguments : commandLines) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        services.calls.clear();
        ASSERT_EQ(Main(services, arguments), StartUpResult::Running);
        EXPECT_EQ(services.calls, QStringList({"createEngineCol", "startScheduledSubmission"}));
        EXPECT_EQ(services.scheduledArguments, arguments);
    }
}

TEST_F(modStartUpTest, FirstRunAsksPreferencesThenDownloadThenImportOnce) {
    const QString previous = tempPath("previous");
    QDir().mkpath(previous);
    setPreviousLocation(previous);
    DialogSeam::queueButton(platform::vbNo);

    ASSERT_EQ(Main(services, {}), StartUpResult::Running);
    // The import question (dialog 1) comes after the download window and before the engine data.
    EXPECT_EQ(services.calls,
              QStringList({"frmPreference", "showUpdateEngines", "createEngineCol@1", "showMainWindow@1"}));
    EXPECT_EQ(services.updateEnginesText,
              "If this is the first time you run the program, you need to download the engine data file from our "
              "web site before you can use it. \r\n\r\nPlease ensure you are connected to the Internet and then "
              "press the 'Start' button. This will take a few minutes depending on Internet connection.");
    const platform::ui::ShownDialog question = DialogSeam::lastShown();
    EXPECT_EQ(question.text, "A previous version of Orvel Submission has been detected on your PC.\r\n\r\n"
                             "Do you want to convert the old Project files to the new version?");
    EXPECT_EQ(question.title, "Orvel Submission");
    EXPECT_EQ(question.icon, platform::ui::MsgBoxIcon::Question);
    EXPECT_EQ(question.buttons, QList<int>({platform::vbYes, platform::vbNo}));
    // The first call has stored the mark, which is why the second Main below opens neither the
    // preferences nor the download window, although the previous version's folder is still set.
    EXPECT_FALSE(IsFirstRun());

    // Not a first run any more: straight to the engine data.
    services.calls.clear();
    // Empties the list of shown dialogs, so the calls of the second start are noted without "@1"
    // again.
    DialogSeam::reset();
    DialogSeam::setArmed(true);
    ASSERT_EQ(Main(services, {}), StartUpResult::Running);
    EXPECT_EQ(services.calls, QStringList({"createEngineCol", "showMainWindow"}));
}

TEST_F(modStartUpTest, LanguageOtherThanEnglishRetitlesAfterTheStartBlock) {
    const QByteArray lan = "[Application]\r\nTitle=Orvel Einreichung\r\n[modStartUp]\r\nCap101=Zuerst laden.\r\n"
                           "Msg101=Alte Version gefunden.\r\n";
    writeFile("root/vl/German.lan", lan);
    // The same German texts under the name ENGLISH: if "ENGLISH" were not taken for English
    // without regard to case, the second case would get the title "Orvel Einreichung" and fail.
    writeFile("root/vl/ENGLISH.lan", lan);
    setPreviousLocation(tempPath());
    const struct {
        const char* language;
        const char* title;
        const char* download;
        const char* question;
    } cases[] = {
        {"German", "Orvel Einreichung", "Zuerst laden.", "Alte Version gefunden."},
        {"ENGLISH", "Orvel Submission", "If this is the first time", "A previous version"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        // The round before has stored the mark. Unless it is deleted, this round is no first run
        // and shows neither the download window nor the question whose texts are compared.
        platform::registry::deleteValue(platform::RegistryRoot::CurrentUser, g_sVersionKey, kFirstRunValue);
        g_oLanguage().setLanguage(c.language);
        DialogSeam::queueButton(platform::vbNo);
        // The result is kept and the language set back before the ASSERT, which would leave the
        // test at once and pass the changed language on to later tests, since the language object
        // is shared.
        const bool started = Main(services, {}) == StartUpResult::Running;
        g_oLanguage().setLanguage("English");
        ASSERT_TRUE(started);
        EXPECT_TRUE(errorLog().contains("\r\nOrvel Submission - Version: ")) << "the start block comes first";
        EXPECT_EQ(DialogSeam::lastShown().title, c.title);
        EXPECT_TRUE(DialogSeam::lastShown().text.startsWith(c.question));
        EXPECT_TRUE(services.updateEnginesText.startsWith(c.download));
    }
}

TEST_F(modStartUpTest, FirstRunWithoutPreviousVersionAsksNothing) {
    ASSERT_EQ(Main(services, {}), StartUpResult::Running);
    EXPECT_EQ(services.calls, QStringList({"frmPreference", "showUpdateEngines", "createEngineCol", "showMainWindow"}));
    // The preferences dialog did open, as the calls show, but it is a real window and not one of
    // the message boxes counted here.
    EXPECT_TRUE(DialogSeam::shown().isEmpty());
    // The line is logged when the import step begins, even if there is no previous version to
    // import from.
    EXPECT_TRUE(errorLog().contains("\r\nAutoConvertPreviousProject ...\r\n"));
}

TEST_F(modStartUpTest, ImportAppendsProjectsAndConvertsEachProfileLine) {
    // Of these lines just two name a web site to import. An indented "[Shop]" opens no project; a
    // line needs a key that starts with a digit, then "=", then "|". The text is split at the
    // first "|", so "10=Café Blog|D:\b|log.ovs" gives the name "Café Blog" and the file
    // "D:/b|log.ovs". Lines may end in CR LF or in LF alone.
    const QString previous = tempPath("previous");
    // Written on a case-blind system: the list's name is matched without case.
    writeFile("previous/PROJECT.OVJ", "1=Orphan|C:\\Old\\orphan.ovs\r\n"
                                      "  [Shop]\r\n"
                                      "[Shop]\r\n"
                                      "1=Main Site|C:\\Old\\main.ovs\r\n"
                                      "2=No bar here\r\n"
                                      "3|before=equals\r\n"
                                      "x=Not a digit|c.ovs\r\n"
                                      "\r\n"
                                      "; comment\r\n"
                                      "[Blog]\n"
                                      "10=Caf\xe9 Blog|D:\\b|log.ovs\n");
    setPreviousLocation(previous);
    // Set by hand because Main, which otherwise fills it, is not called in this test.
    g_sProjectFile = ProgramFolder() + "project.ovj";
    writeFile("root/vl/project.ovj", "[Existing]\r\nsite\r\n");

    // Two answers for two imports: each call asks again and appends again, so the list ends with
    // the same block twice and four conversions are recorded.
    DialogSeam::queueButton(platform::vbYes);
    DialogSeam::queueButton(platform::vbYes);
    AutoConvertPreviousProject(services);
    AutoConvertPreviousProject(services);

    // A web site before any project belongs to none: neither listed (it would join the list's last
    // project) nor converted. The stored paths come as paths of this file system; the names come in UTF-8.
    const QByteArray appended = "[Shop]\r\nMain Site\r\n[Blog]\r\nCaf\xc3\xa9 Blog\r\n\r\n";
    EXPECT_EQ(readFile(g_sProjectFile), "[Existing]\r\nsite\r\n" + appended + appended);
    ASSERT_EQ(services.conversions.size(), 4);
    const RecordingServices::Conversion expected[] = {
        {"Shop", "Main Site", "C:/Old/main.ovs"},
        {"Blog", "Caf\u00e9 Blog", "D:/b|log.ovs"},
    };
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(services.conversions[i].project, expected[i].project) << i;
        EXPECT_EQ(services.conversions[i].webSite, expected[i].webSite) << i;
        EXPECT_EQ(services.conversions[i].file, expected[i].file) << i;
    }
    EXPECT_EQ(errorLog(), "AutoConvertPreviousProject ...\r\nAutoConvertPreviousProject ...\r\n");
    EXPECT_EQ(platform::mousePointer(), platform::vbDefault);
}

// A project line with blanks after its "]" is listed trimmed; its profiles go under the name the list then
// reads, not under one that ends in "]" and that no list names.
TEST_F(modStartUpTest, AProjectLineWithTrailingBlanksKeepsItsProfilesInView) {
    // Blanks after the "]" are dropped, those inside the brackets belong to the name: "[Blog ] "
    // gives the project "Blog ", and its folder ends in a blank too.
    writeFile("previous/Project.ovj", "[Shop]  \r\n1=Main Site|main.ovs\r\n[Blog ] \r\n1=News|news.ovs\r\n");
    setPreviousLocation(tempPath("previous"));
    g_sProjectFile = ProgramFolder() + "project.ovj";

    DialogSeam::queueButton(platform::vbYes);
    AutoConvertPreviousProject(services);

    EXPECT_EQ(readFile(g_sProjectFile), "[Shop]\r\nMain Site\r\n[Blog ]\r\nNews\r\n\r\n");
    // The list is read back with the program's own reader, so that three things are compared: the
    // name in the list, the name given to the conversion and the folder on the disk. If one
    // differed, the profile would exist but not be found.
    const std::optional<ProjectList> list = ProjectList::load(g_sProjectFile);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->projects.size(), 2);
    ASSERT_EQ(services.conversions.size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(services.conversions[i].project, list->projects[i].name) << i;
        // value(0) gives an empty string for a project without profiles, so a wrong list fails the
        // check instead of reading past the end.
        EXPECT_TRUE(QFileInfo(ProgramFolder() + "Projects/" + list->projects[i].name + "/" +
                              list->projects[i].profiles.value(0) + "/Profile.dat")
                        .isFile())
            << i;
    }
    EXPECT_EQ(QDir(ProgramFolder() + "Projects").entryList(QDir::Dirs | QDir::NoDotAndDotDot),
              QStringList({"Blog ", "Shop"}));
    // The record that an import keeps while it runs must not remain after one that is finished.
    EXPECT_FALSE(QFileInfo::exists(ProgramFolder() + kImportRecordName));
}

TEST_F(modStartUpTest, ImportDeclinedOrWithoutListChangesNothing) {
    const QString previous = tempPath("previous");
    QDir().mkpath(previous);
    setPreviousLocation(previous);
    g_sProjectFile = ProgramFolder() + "project.ovj";
    writeFile("root/vl/project.ovj", "[Existing]\r\n");

    DialogSeam::queueButton(platform::vbYes); // no list in the folder
    AutoConvertPreviousProject(services);
    // Now there is a list to import, so it is the answer "No" alone that keeps it from being read.
    writeFile("previous/Project.ovj", "[Shop]\r\n1=Main|main.ovs\r\n");
    DialogSeam::queueButton(platform::vbNo);
    AutoConvertPreviousProject(services);

    EXPECT_EQ(readFile(g_sProjectFile), "[Existing]\r\n");
    EXPECT_TRUE(services.conversions.isEmpty());
    // Both calls did ask; the unchanged list does not come from a question that was never shown.
    EXPECT_EQ(DialogSeam::shown().size(), 2);
}

// A first-run import that cannot be finished is taken back whole before it is said: no profile it converted
// stays out of the list's view, and what was there before stays.
TEST_F(modStartUpTest, AnImportThatFailsIsTakenBackAndSaid) {
    writeFile("previous/Project.ovj", "[Shop]\r\n1=One|one.ovs\r\n2=Two|two.ovs\r\n3=Three|three.ovs\r\n");
    setPreviousLocation(tempPath("previous"));
    g_sProjectFile = ProgramFolder() + "project.ovj";
    writeFile("root/vl/project.ovj", "[Existing]\r\nkeep\r\n");
    writeFile("root/vl/Projects/Existing/keep/Profile.dat", "mine");
    // "One" is converted and its profile is on the disk when "Two" throws; "Three" is not reached.
    // So there is something to take back: the folder Projects/Shop.
    services.failConversionAt = 1;

    // The first answer accepts the import, the second closes the box that reports its failure.
    DialogSeam::queueButton(platform::vbYes);
    DialogSeam::queueButton(platform::vbOK);
    AutoConvertPreviousProject(services);

    ASSERT_EQ(services.conversions.size(), 1);
    EXPECT_EQ(services.conversions[0].webSite, "One");
    // The box gives the text that belongs to the error number, not the word "convert" passed along
    // when it was thrown.
    const QString said = "The projects of the previous version could not be imported: File not found\r\n\r\nNothing "
                         "of the import has been kept.";
    EXPECT_EQ(DialogSeam::lastShown().text, said);
    EXPECT_EQ(DialogSeam::lastShown().icon, platform::ui::MsgBoxIcon::Exclamation);
    EXPECT_EQ(readFile(g_sProjectFile), "[Existing]\r\nkeep\r\n");
    EXPECT_FALSE(QFileInfo::exists(ProgramFolder() + "Projects/Shop"));
    EXPECT_FALSE(QFileInfo::exists(ProgramFolder() + kImportRecordName));
    // Only the folders of the import go; a project that stood beside them under Projects keeps its
    // profile byte for byte.
    EXPECT_EQ(readFile(ProgramFolder() + "Projects/Existing/keep/Profile.dat"), "mine");
    EXPECT_EQ(errorLog(),
              "AutoConvertPreviousProject ...\r\nmodstartUp_AutoConvertPreviousProject error: " + said + "\r\n");
    EXPECT_EQ(platform::mousePointer(), platform::vbDefault);
}

TEST_F(modStartUpTest, SchedulerLogOnStartWritesTheSwitchTheSchedulerReads) {
    const QString program = QCoreApplication::applicationDirPath() + "/scheduler";
    ASSERT_FALSE(program.contains(' ')) << "the expected texts below assume a path without blanks";
    const auto runValue = [] {
        return platform::registry::queryValue(platform::RegistryRoot::LocalMachine, kRunKey, "VLScheduler");
    };

    // The log-on start is kept in two places, the machine's Run key and a desktop file in the
    // autostart folder. Both must name the same program and pass "/1"; in the desktop file the
    // path is quoted and the switch stands outside the quotes.
    SetSchedulerStartUp(true);
    EXPECT_EQ(runValue().value.text, program + " /1");
    EXPECT_EQ(
        readFile(platform::autostartFolder() + "/VLScheduler.desktop"),
        ("[Desktop Entry]\r\nType=Application\r\nName=VLScheduler\r\nExec=\"" + program + "\" /1\r\nTerminal=false\r\n")
            .toUtf8());

    SetSchedulerStartUp(false);
    EXPECT_EQ(runValue().status, platform::RegistryStatus::Missing);
    EXPECT_FALSE(QFile::exists(platform::autostartFolder() + "/VLScheduler.desktop"));
    SetSchedulerStartUp(false); // nothing there: nothing happens
    // No log file at all: neither setting the start, nor removing it, nor removing it a second
    // time counted as an error.
    EXPECT_FALSE(QFile::exists(ErrorLogPath()));

    // A user who may not write the machine's keys still gets the desktop's log-on start.
    platform::registry::setWritesRefused(platform::RegistryRoot::LocalMachine, true);
    SetSchedulerStartUp(true);
    EXPECT_EQ(runValue().status, platform::RegistryStatus::Missing);
    EXPECT_TRUE(QFile::exists(platform::autostartFolder() + "/VLScheduler.desktop"));
    // The refused registry write is not lost: it leaves an entry in the log, while the desktop
    // file is written all the same.
    EXPECT_TRUE(errorLog().startsWith("RegistryAPI_SetRegistryValue")) << errorLog().toStdString();
}

TEST_F(modStartUpTest, EngineDataVersion) {
    const QString dir = platform::windowsFolder();
    // Blanks around "=" and after the value are dropped. The key counts only inside [EngineData],
    // so b.dat, with the same line under [Engines], gives an empty string, as does a missing file.
    writeFile("root/windows/a.dat", "[EngineData]\r\nVersion = 3.2  \r\n");
    writeFile("root/windows/b.dat", "[Engines]\r\nVersion=3.2\r\n");
    EXPECT_EQ(GetEngineDataVersion(dir + "a.dat"), "3.2");
    EXPECT_EQ(GetEngineDataVersion(dir + "b.dat"), "");
    EXPECT_EQ(GetEngineDataVersion(dir + "missing.dat"), "");
}

TEST_F(modStartUpTest, FailureToReachTheRunningCopyIsShownLoggedAndEnds) {
    // Something holds the program's socket but never answers.
    QLocalServer mute;
    ASSERT_TRUE(mute.listen(platform::SingleInstance::socketPath(kAppTitle)));
    // A window that Main knows nothing of. It shows that a failed start closes the application's
    // windows and not just those it opened itself.
    auto other = std::make_unique<QWidget>();
    other->show();
    DialogSeam::queueButton(platform::vbOK);

    EXPECT_EQ(Main(services, {}), StartUpResult::Failed);

    const platform::ui::ShownDialog box = DialogSeam::lastShown();
    EXPECT_TRUE(box.text.startsWith("Main_Error: ")) << box.text.toStdString();
    EXPECT_EQ(box.icon, platform::ui::MsgBoxIcon::Critical);
    EXPECT_EQ(box.title, "Orvel Submission");
    // The log holds the error alone, so the copy is looked for before the start block is written.
    EXPECT_EQ(errorLog(), box.text + "\r\n");
    EXPECT_TRUE(services.calls.isEmpty());
    EXPECT_FALSE(other->isVisible()) << "every window is closed";
}

// The settings store spoiled in both ways it can be: text that is no store, and a folder in its place.
void spoilSettingsStore(bool asFolder) {
    const QString store = platform::registryFolder() + "/HKEY_CURRENT_USER.txt";
    // Removes a file only. A folder left by an earlier round has to be removed by the caller, or
    // the file could not be opened below.
    QFile::remove(store);
    QDir().mkpath(platform::registryFolder());
    if (asFolder) {
        // A failed ASSERT leaves this function but not the test that called it, which goes on with
        // its next statement.
        ASSERT_TRUE(QDir().mkpath(store));
        return;
    }
    QFile file(store);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("\x13\x8f garbage \x00\xff\r\n[[[\r\n");
}

// An unreadable store is reported and is no first run: the user is told and the program starts as
// usual; a start nobody watches ends, saying why in the log only.
TEST_F(modStartUpTest, UnreadableSettingsStoreIsReportedAndIsNoFirstRun) {
    for (const bool asFolder : {false, true}) {
        SCOPED_TRACE(asFolder ? "folder" : "garbage");
        spoilSettingsStore(asFolder);
        EXPECT_FALSE(IsFirstRun());
        EXPECT_TRUE(SettingsStoreProblem().contains("HKEY_CURRENT_USER.txt")) << SettingsStoreProblem().toStdString();

        services.calls.clear();
        QFile::remove(ErrorLogPath());
        DialogSeam::queueButton(platform::vbOK);
        ASSERT_EQ(Main(services, {}), StartUpResult::Running);
        EXPECT_EQ(services.calls, QStringList({"createEngineCol@1", "showMainWindow@1"}));
        const platform::ui::ShownDialog box = DialogSeam::lastShown();
        EXPECT_TRUE(box.text.startsWith("The settings cannot be read: ")) << box.text.toStdString();
        EXPECT_TRUE(box.text.contains("HKEY_CURRENT_USER.txt"));
        EXPECT_EQ(box.icon, platform::ui::MsgBoxIcon::Exclamation);
        CloseLogs();
        // The prefix tells the two outcomes apart: "Main: " for a start that reported the store
        // and went on, "Main_Error: " further down for the hidden start that ended.
        EXPECT_TRUE(errorLog().contains("\r\nMain: " + box.text + "\r\n")) << errorLog().toStdString();
        services.mainWindow.reset();

        services.calls.clear();
        DialogSeam::reset();
        DialogSeam::setArmed(true);
        ASSERT_EQ(Main(services, {"Nightly Run/show=0"}), StartUpResult::Failed);
        EXPECT_TRUE(services.calls.isEmpty());
        EXPECT_TRUE(DialogSeam::shown().isEmpty());
        CloseLogs();
        EXPECT_TRUE(errorLog().endsWith("\r\nMain_Error: " + box.text + "\r\n")) << errorLog().toStdString();
        // One of the two removals fits the round, the other finds nothing it can remove: the first
        // takes a file, the second a folder.
        QFile::remove(platform::registryFolder() + "/HKEY_CURRENT_USER.txt");
        QDir(platform::registryFolder() + "/HKEY_CURRENT_USER.txt").removeRecursively();
    }
}

// The first start asks for the preferences; a hidden scheduled run cannot, so it ends and says why.
TEST_F(modStartUpTest, FirstRunNeedsAUserAndEndsAHiddenScheduledRun) {
    ASSERT_EQ(Main(services, {"Nightly Run/show=0"}), StartUpResult::Failed);
    EXPECT_TRUE(services.calls.isEmpty()) << services.calls.join(',').toStdString();
    EXPECT_TRUE(DialogSeam::shown().isEmpty());
    // The failed start must not store the mark, or the user's next start would pass over the
    // preferences.
    EXPECT_TRUE(IsFirstRun()) << "the first start is still to come";
    CloseLogs();
    EXPECT_TRUE(errorLog().contains("\r\nMain_Error: The first start asks for the preferences"))
        << errorLog().toStdString();

    // Shown, the run belongs to a user who can answer.
    ASSERT_EQ(Main(services, {"Nightly Run/SHOW=1"}), StartUpResult::Running);
    EXPECT_EQ(services.calls.first(), "frmPreference");
}

// The real program, run as separate processes.
class vlProgramTest : public orvel::test::OrvelTest {
protected:
    void SetUp() override {
        OrvelTest::SetUp();
        m_program = QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../app/vl");
        ASSERT_TRUE(QFileInfo(m_program).isExecutable()) << "build the vl target: " << m_program.toStdString();
        RegistryAPI::SetRegistryValue(RegistryAPI::HKEY_CURRENT_USER, g_sVersionKey, kFirstRunValue,
                                      RegistryAPI::REG_SZ, QString("1"));
        // Engine data in place, so that start-up opens no download window.
        for (const auto& [name, bytes] :
             {std::pair{kCategoryFileName, QByteArray("[General For All Links]\r\nArts=1\r\n")},
              std::pair{kEngineFileName, QByteArray("Name=A,Category=G\r\n")}}) {
            QFile file(platform::windowsFolder() + QString::fromLatin1(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
    }
    void TearDown() override {
        // Done here because the destructors of the processes run only after the base class has
        // torn down. A first copy is still running at this point, with its windows and its log.
        for (auto& process : m_processes) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(5000);
            }
        }
        CloseLogs();
        OrvelTest::TearDown();
    }

    // The process belongs to m_processes and the pointer is good until the fixture ends. A later
    // start may make the vector grow, but that moves the owning pointers and not the processes, so
    // an earlier result stays valid.
    QProcess* start(const QStringList& arguments) {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        // Tells the program which file to fill once it is up; the tests wait for that file or
        // check that it is absent.
        env.insert("ORVEL_STARTUP_MARKER", marker());
        process->setProcessEnvironment(env);
        // With merged channels the readAll() in the failure messages also brings what the program
        // wrote to its error output.
        process->setProcessChannelMode(QProcess::MergedChannels);
        process->start(m_program, arguments);
        // EXPECT, because ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(process->waitForStarted(10000));
        m_processes.push_back(std::move(process));
        return m_processes.back().get();
    }
    QString marker() const { return tempPath("started"); }
    bool waitForMarker() const {
        // Waits for content and not just for the file, which exists for a moment before it is
        // written. A missing file has size 0, and a new QFileInfo each time avoids a remembered
        // size.
        return platform::waitUntil([this] { return QFileInfo(marker()).size() > 0; }, 20000);
    }
    static QString errorLog() { return QString::fromLatin1(readFile(ErrorLogPath())); }

    QString m_program;
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

TEST_F(vlProgramTest, SecondStartHandsOverToTheFirstAndLogsNothing) {
    QProcess* first = start({});
    ASSERT_TRUE(waitForMarker()) << first->readAll().toStdString();
    // Taken after the marker, when the first copy has written its start block, so a difference
    // later on can be put down to the second start.
    const QString logAfterFirst = errorLog();

    QProcess* second = start({});
    ASSERT_TRUE(second->waitForFinished(20000));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0) << second->readAll().toStdString();
    EXPECT_EQ(first->state(), QProcess::Running) << "the first copy stays";
    EXPECT_EQ(errorLog(), logAfterFirst);

    const QString log = errorLog();
    // A line of 36 dashes belongs to each start block, so this counts the starts that were logged;
    // the 20 dashes at the block's end are too few to match.
    EXPECT_EQ(log.count(QString(36, '-')), 1);
    // No ranking file, proxy or mail server is set up in this fixture, so the values stay empty
    // while their lines are still written.
    EXPECT_EQ(log.count("\r\nEngineVersion: \r\n" + ProgramFolder().chopped(1) + "\r\n"), 1);
    EXPECT_EQ(log.count("\r\nProxy: |SMTP: \r\n" + QString(20, '-') + "\r\n"), 1);
    EXPECT_TRUE(log.startsWith("\r\nOrvel Submission - Version: 7.0.05\r\n Time: ")) << log.toStdString();
}

TEST_F(vlProgramTest, CommandLineRunEndsWithoutAMainWindow) {
    QProcess* run = start({"/D"});
    ASSERT_TRUE(run->waitForFinished(20000)) << "a main window would keep the program running";
    EXPECT_EQ(run->exitCode(), 0) << run->readAll().toStdString();
    EXPECT_EQ(errorLog().count(QString(36, '-')), 1);
}

// A spoiled settings store and a hidden scheduled run: the program logs why it cannot run and ends
// with a failure instead of waiting for a dialog nobody sees.
TEST_F(vlProgramTest, HiddenScheduledRunWithAnUnreadableStoreEndsAndSaysWhy) {
    for (const bool asFolder : {false, true}) {
        SCOPED_TRACE(asFolder ? "folder" : "garbage");
        spoilSettingsStore(asFolder);
        QProcess* run = start({"Nightly Run/show=0"});
        ASSERT_TRUE(run->waitForFinished(20000)) << "waits for a dialog";
        // A normal exit with a code other than 0 is a failure the program reported itself; a crash
        // would show in the exit status.
        EXPECT_EQ(run->exitStatus(), QProcess::NormalExit);
        EXPECT_NE(run->exitCode(), 0);
        EXPECT_TRUE(errorLog().contains("Main_Error: The settings cannot be read: ")) << errorLog().toStdString();
        EXPECT_FALSE(QFileInfo::exists(marker()));
        // Otherwise the entry of the first round would satisfy the check of the second.
        QFile::remove(ErrorLogPath());
        // Takes away the folder of the second round; the garbage file of the first is removed by
        // the next spoilSettingsStore.
        QDir(platform::registryFolder() + "/HKEY_CURRENT_USER.txt").removeRecursively();
    }
}

// A program of the suite shows real dialogs on the offscreen platform too: the start of a user's
// session stops at the box that reports the spoiled store, and no main window comes up behind it.
TEST_F(vlProgramTest, StartWaitsOnARealBoxOnTheOffscreenPlatform) {
    spoilSettingsStore(false);
    QProcess* run = start({});
    // Waits for the log entry because the marker, which other tests wait for, must not come here.
    ASSERT_TRUE(platform::waitUntil([] { return errorLog().contains("Main: The settings cannot be read: "); }, 30000))
        << run->readAll().toStdString();
    // The condition is never true, so this is a plain wait of 1.5 seconds with events running. It
    // gives a box that closed by itself the time to let the main window come up; without it the
    // two checks below could pass too early.
    platform::waitUntil([] { return false; }, 1500);
    EXPECT_EQ(run->state(), QProcess::Running);
    EXPECT_FALSE(QFileInfo::exists(marker())) << "the box was answered without a user";
}
