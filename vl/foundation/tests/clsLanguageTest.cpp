/*
 * Checks how texts are taken from .lan language files: which file decides the language, how
 * messages and whole windows get translated texts, and how vl::ReadValue scans sections and keys.
 * The language tests put files into the program folder and then build a clsLanguage, which makes
 * its choice from what it finds there. For windows, SampleWindow supplies known English captions,
 * LoadRes changes them, and the lines from texts() are compared with an expected list. Problems
 * with a file show in two places, texts that stay English and the error log, so the tests look at
 * both.
 */
#include "vl/foundation/clsLanguage.h"
#include "platform/ui/ControlInfo.h"
#include "platform/ui/DialogSeam.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ListView.h"
#include "platform/ui/TabStrip.h"
#include "platform/ui/TabbedDialog.h"
#include "platform/ui/Toolbar.h"
#include "tests/support/OrvelTest.h"
#include "vl/foundation/frmPreference.h"
#include "vl/foundation/modGlobals.h"
#include "vl/foundation/modLog.h"
#include "vl/foundation/modReadValue.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QWidget>

using namespace platform;
using namespace platform::ui;

namespace {

// Gives a control its object name and, for members of a control array, the index that tells them
// apart. The default -1 means the control stands alone; 0 is a real index, as the first menu item
// shows, so the check is for 0 or more. The control comes back so that creating and naming fit in
// one expression.
template <typename T> T* named(T* control, const char* name, int index = -1) {
    control->setObjectName(name);
    if (index >= 0)
        setControlIndex(control, index);
    return control;
}

// A tabbed dialog with the kinds of controls the program's windows re-caption: a menu array with a
// separator, a toolbar, a list view with column headers, a tab strip, a tabbed dialog whose pages hold
// frames, labels, an option-button array, text boxes and a check box, and command buttons.
struct SampleWindow {
    // Parent of the menu bar, toolbar, views and command buttons, so Qt deletes them with it. The
    // pointers below own nothing and are valid only as long as this object lives.
    QWidget window;
    QMenu* mnuFile = nullptr;
    QList<QAction*> mnuFileItem;
    Toolbar* toolbar = nullptr;
    ListView* lvwEvents = nullptr;
    TabStrip* tabEngine = nullptr;
    TabbedDialog* sstPreference = nullptr;
    QGroupBox* frePreference1 = nullptr;
    QLabel* label2 = nullptr;
    QRadioButton* optProxy1 = nullptr;
    QRadioButton* optProxy2 = nullptr;
    QLineEdit* txtProxy = nullptr;
    QLabel* lblPort = nullptr;
    QLineEdit* txtPort = nullptr;
    QLineEdit* txtConnections = nullptr;
    QCheckBox* chkSMTPAuth = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdHelp = nullptr;
    QPushButton* cmdCancel = nullptr;

    // The name is what LoadRes takes as the section to read, so a test picks the section by it:
    // "frmSample" has German texts, "frmTwice" has a repeated key and "frmNoSection" has no
    // section at all.
    explicit SampleWindow(const char* name = "frmSample") {
        window.setObjectName(name);
        window.setWindowTitle("Configuration");
        auto* layout = new QVBoxLayout(&window);
        auto* menuBar = new QMenuBar(&window);
        layout->setMenuBar(menuBar);
        mnuFile = named(menuBar->addMenu("&File"), "mnuFile");
        mnuFileItem << named(mnuFile->addAction("&New Project"), "mnuFileItem", 0)
                    << named(mnuFile->addAction("&Open"), "mnuFileItem", 1)
                    << named(mnuFile->addSeparator(), "mnuFileItem", 2)
                    << named(mnuFile->addAction("E&xit"), "mnuFileItem", 3);

        toolbar = named(new Toolbar(&window), "ToolbarMain");
        toolbar->addButton("NewProject", "Project", "Add a new Project folder");
        toolbar->addButton("Sep", {}, {}, {}, Toolbar::ButtonStyle::Separator);
        toolbar->addButton("Save", "Save", "Save project or web site profile details");
        layout->addWidget(toolbar);

        lvwEvents = named(new ListView(&window), "lvwEvents");
        lvwEvents->columnHeaders().add("Name", "Name");
        lvwEvents->columnHeaders().add("Schedule", "Schedule");
        lvwEvents->columnHeaders().add("Next", "Next Run Time");
        layout->addWidget(lvwEvents);

        tabEngine = named(new TabStrip(&window), "TabEngine");
        tabEngine->addTab("Login", "Login", "Login details");
        tabEngine->addTab("Info", "Info", "Engine information");
        layout->addWidget(tabEngine);

        sstPreference = named(new TabbedDialog(&window), "sstPreference");
        auto* http = new QWidget;
        // The label and the option buttons are children of this frame, which in turn sits on a
        // page of the tabbed dialog, so re-captioning them needs a search through nested children
        // and not just the window's direct ones.
        frePreference1 = named(new QGroupBox("HTTP Server", http), "frePreference", 1);
        label2 = named(new QLabel("A network proxy is used to provide additional security.", frePreference1), "Label2");
        optProxy1 = named(new QRadioButton("Direct to internet", frePreference1), "optProxy", 1);
        optProxy2 = named(new QRadioButton("Proxy Server", frePreference1), "optProxy", 2);
        txtProxy = named(new QLineEdit(http), "txtProxy");
        lblPort = named(new QLabel("Port", http), "lblPort");
        txtPort = named(new QLineEdit("80", http), "txtPort");
        txtConnections = named(new QLineEdit("10", http), "txtConnections");
        txtConnections->setToolTip("Number of connections you want to make");
        sstPreference->addTab(http, "HTTP Server");
        auto* smtp = new QWidget;
        chkSMTPAuth = named(new QCheckBox("My mail server request authentication", smtp), "chkSMTPAuth");
        sstPreference->addTab(smtp, "SMTP Server");
        layout->addWidget(sstPreference);

        cmdOK = named(new QPushButton("OK", &window), "cmdOK");
        cmdHelp = named(new QPushButton("Help", &window), "cmdHelp");
        cmdCancel = named(new QPushButton("Cancel", &window), "cmdCancel");
        layout->addWidget(cmdOK);
        layout->addWidget(cmdHelp);
        layout->addWidget(cmdCancel);
        window.show();
    }

    // Every text the user sees, read from the widgets themselves.
    QStringList texts() const {
        // Each line starts with a label, so a failed comparison names the control. The order is
        // fixed and has to match kEnglishTexts and the German list in
        // WindowIsReCaptionedFromItsSection; a control added here needs a line in both.
        QStringList out{"Caption: " + window.windowTitle(), "mnuFile: " + mnuFile->title()};
        for (int i = 0; i < mnuFileItem.size(); ++i)
            out << QString("mnuFileItem%1: %2")
                       .arg(i)
                       .arg(mnuFileItem[i]->isSeparator() ? "(separator)" : mnuFileItem[i]->text());
        for (const char* key : {"NewProject", "Sep", "Save"})
            out << QString("Toolbar %1: %2 | %3").arg(key, toolbar->buttonCaption(key), toolbar->buttonToolTip(key));
        // Column headers and TabStrip tabs count from 1, while the menu array above and the
        // TabbedDialog pages below count from 0.
        for (int i = 1; i <= lvwEvents->columnHeaders().count(); ++i)
            out << QString("Column %1: %2").arg(i).arg(lvwEvents->columnHeaders().item(i)->text());
        for (int i = 1; i <= tabEngine->tabCount(); ++i)
            out << QString("TabEngine %1: %2 | %3").arg(i).arg(tabEngine->tabCaption(i), tabEngine->tabToolTip(i));
        for (int i = 0; i < sstPreference->count(); ++i)
            out << QString("sstPreference %1: %2").arg(i).arg(sstPreference->tabText(i));
        out << "frePreference1: " + frePreference1->title() << "Label2: " + label2->text()
            << "optProxy1: " + optProxy1->text() << "optProxy2: " + optProxy2->text()
            << "txtProxy: " + txtProxy->text() + " | " + txtProxy->toolTip() << "lblPort: " + lblPort->text()
            << "txtPort: " + txtPort->text()
            << "txtConnections: " + txtConnections->text() + " | " + txtConnections->toolTip()
            << "chkSMTPAuth: " + chkSMTPAuth->text() << "cmdOK: " + cmdOK->text() << "cmdHelp: " + cmdHelp->text()
            << "cmdCancel: " + cmdCancel->text();
        return out;
    }
};

std::string joined(const QStringList& lines) {
    return lines.join('\n').toStdString();
}

const QStringList kEnglishTexts{
    "Caption: Configuration",
    "mnuFile: &File",
    "mnuFileItem0: &New Project",
    "mnuFileItem1: &Open",
    "mnuFileItem2: (separator)",
    "mnuFileItem3: E&xit",
    "Toolbar NewProject: Project | Add a new Project folder",
    "Toolbar Sep:  | ",
    "Toolbar Save: Save | Save project or web site profile details",
    "Column 1: Name",
    "Column 2: Schedule",
    "Column 3: Next Run Time",
    "TabEngine 1: Login | Login details",
    "TabEngine 2: Info | Engine information",
    "sstPreference 0: HTTP Server",
    "sstPreference 1: SMTP Server",
    "frePreference1: HTTP Server",
    "Label2: A network proxy is used to provide additional security.",
    "optProxy1: Direct to internet",
    "optProxy2: Proxy Server",
    "txtProxy:  | ",
    "lblPort: Port",
    "txtPort: 80",
    "txtConnections: 10 | Number of connections you want to make",
    "chkSMTPAuth: My mail server request authentication",
    "cmdOK: OK",
    "cmdHelp: Help",
    "cmdCancel: Cancel",
};

// Fixture for the language tests. It puts back what a test can leave behind for the whole process:
// the application display name, the dialog seam and the open logs.
class clsLanguageTest : public orvel::test::OrvelTest {
protected:
    void SetUp() override {
        OrvelTest::SetUp();
        m_displayName = QGuiApplication::applicationDisplayName();
        DialogSeam::reset();
    }
    void TearDown() override {
        EXPECT_TRUE(DialogSeam::unexpected().isEmpty()) << DialogSeam::unexpected().join('\n').toStdString();
        DialogSeam::reset();
        QGuiApplication::setApplicationDisplayName(m_displayName);
        vl::CloseLogs();
        OrvelTest::TearDown();
    }

    // Puts the German fixture into the program folder under `name`.
    static QString installGerman(const QString& name = "German.lan") {
        const QString path = vl::ProgramFolder() + name;
        // QFile::copy does not overwrite, so a file already there under this name fails the check.
        // EXPECT_TRUE is used because the ASSERT macros need a function that returns void.
        EXPECT_TRUE(QFile::copy(ORVEL_TEST_DATA_DIR "/lan/German.lan", path));
        return path;
    }
    // Writes a minimal language file whose title repeats its own name. The content plays no part
    // in choosing the language, which goes by file name. A failed assertion leaves only this
    // helper, not the calling test.
    static void touch(const QString& name) {
        QFile f(vl::ProgramFolder() + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Application]\r\nTitle=" + name.toLatin1() + "\r\n");
    }
    // A log that was not created reads as empty, so comparing with "" means that nothing was
    // logged.
    static QByteArray errorLog() { return QFile::exists(vl::ErrorLogPath()) ? readFile(vl::ErrorLogPath()) : ""; }

private:
    QString m_displayName;
};

} // namespace

// The choice is made when a clsLanguage is built. With French, German and English present the
// result is "French": English is passed over, however it is capitalised, and the first of the
// other names in alphabetical order wins. The ending must be .lan in upper or lower case, so
// "German.lan.bak" does not count. Neither does the folder "Archive.lan", although it sorts before
// "Spanish.LAN".
TEST_F(clsLanguageTest, LanguageIsTheFirstNonEnglishFileByName) {
    struct Case {
        QStringList files;
        QStringList folders;
        QString language;
        QString file; // "" when the path stays empty
    };
    const QList<Case> cases{
        {{}, {}, "English", ""},
        {{"English.lan", "notes.txt", "German.lan.bak"}, {}, "English", ""},
        {{"english.LAN"}, {}, "English", ""},
        {{"German.lan", "French.lan", "English.lan"}, {}, "French", "French.lan"},
        {{"Spanish.LAN"}, {"Archive.lan"}, "Spanish", "Spanish.LAN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.files.join(", ").toStdString());
        // The folder itself stays: it is made only once per process.
        QDir folder(vl::ProgramFolder());
        // Everything goes, hidden entries and folders too, so that a case sees only its own files.
        // Otherwise French.lan from the fourth case would win over Spanish.LAN in the fifth.
        for (const QString& entry : folder.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden))
            ASSERT_TRUE(QFileInfo(folder.filePath(entry)).isDir() ? QDir(folder.filePath(entry)).removeRecursively()
                                                                  : folder.remove(entry));
        for (const QString& file : c.files)
            touch(file);
        for (const QString& folder : c.folders)
            QDir().mkpath(vl::ProgramFolder() + folder);

        const clsLanguage language;
        EXPECT_EQ(language.Language(), c.language);
        // The path keeps the file's own spelling, "Spanish.LAN", while the language name is the
        // part before the ending.
        EXPECT_EQ(language.FilePath(), c.file.isEmpty() ? QString() : vl::ProgramFolder() + c.file);
        EXPECT_EQ(language.isEnglish(), c.language == "English");
    }
    EXPECT_EQ(errorLog(), "");
}

// One object runs through all the cases, so "German" after "english" shows that falling back to
// English can be undone. "GERMAN" is accepted for German.lan, and Language() returns it as it was
// passed.
TEST_F(clsLanguageTest, SettingTheLanguageNeedsItsFile) {
    const QString german = installGerman();
    clsLanguage language;
    ASSERT_EQ(language.Language(), "German");
    struct Case {
        QString name;
        QString language;
    };
    // English, an empty name and a language without a file all fall back to English; the path stays.
    for (const Case& c : {Case{"english", "English"}, Case{"German", "German"}, Case{"", "English"},
                          Case{"Klingon", "English"}, Case{"GERMAN", "GERMAN"}}) {
        SCOPED_TRACE(c.name.toStdString());
        language.setLanguage(c.name);
        EXPECT_EQ(language.Language(), c.language);
        EXPECT_EQ(language.FilePath(), german);
    }
    EXPECT_EQ(language.LoadResMessage("frmSample", "Msg101", "Invalid Proxy Server address."),
              "Ungültige Proxy-Adresse.");
}

TEST_F(clsLanguageTest, EnglishLeavesEveryBuiltInTextAlone) {
    // A file named English is passed over: its texts are never used.
    QFile::copy(ORVEL_TEST_DATA_DIR "/lan/German.lan", vl::ProgramFolder() + "English.lan");
    // The only language file present carries German texts under the name English, so a German word
    // in the results below would mean that it had been read.
    clsLanguage language;
    ASSERT_TRUE(language.isEnglish());
    // In English the default comes back untouched: "%s" is not filled although a value is passed,
    // and the backslash and n stay two characters. Callers therefore have to pass a default that
    // is already complete.
    EXPECT_EQ(language.LoadResMessage("modCommon", "Msg101", "Delete 50 %s?\\n", {"ftp.example.com"}),
              "Delete 50 %s?\\n");
    EXPECT_EQ(language.LoadResMessage("modCommon", "Msg103", "Line one"), "Line one");

    SampleWindow w;
    language.LoadRes(&w.window);
    EXPECT_EQ(joined(w.texts()), joined(kEnglishTexts));

    const QString title = QGuiApplication::applicationDisplayName();
    language.LoadAppTitle();
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), title);
}

// The first value replaces "%s" or "%S", the second "%1" and the third "%2", so "a", "b" and "c"
// give "a, b und c". Escaped line breaks become CR LF after the values are in, which is why one
// inside a value is converted as well. If the section, the key or its text is missing, the default
// is returned as it is.
TEST_F(clsLanguageTest, MessagesFillPlaceholdersAndLineBreaks) {
    installGerman();
    const clsLanguage language;
    struct Case {
        const char* section;
        const char* key;
        QString defaultText;
        QStringList values;
        QString expected;
    };
    // Eleven values reach up to "%10", the place of the last one. They go in from the first
    // upwards, so "one" has already turned "%10" into "one0" when "ten" has its turn.
    const QStringList eleven{"zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten"};
    const QList<Case> cases{
        {"modCommon",
         "Msg101",
         "Delete 'ftp.example.com'?",
         {"ftp.example.com"},
         "Das Konto 'ftp.example.com' löschen?"},
        {"modCommon", "Msg102", "x", {"a", "b", "c"}, "a, b und c"}, // "%S" too
        {"modCommon", "Msg102", "x", {"a"}, "a, %1 und %2"},         // missing values stay
        {"modCommon", "Msg102", "x", {}, "%S, %1 und %2"},           // no values, no replacing
        {"modCommon", "Msg103", "x", {}, "Zeile eins\r\nZeile zwei"},
        {"modCommon", "Msg104", "Built in", {"a"}, "Built in"},              // empty text
        {"modCommon", "Msg105", "x", eleven, "zero one one0"},               // "%1" takes the start of "%10"
        {"modCommon", "Msg106", "x", {"first\\nsecond"}, "first\r\nsecond"}, // also in the values put in
        {"modCommon", "Msg199", "Not translated %s", {"a"}, "Not translated %s"},
        {"MODCOMMON", "msg101", "x", {"A"}, "Das Konto 'A' löschen?"},
        {"modMissing", "Msg101", "Default", {}, "Default"},
        {"frmSample",
         "Msg104",
         "x",
         {"120", "50"},
         "Wirklich 120 Verbindungen öffnen?\r\nEmpfohlen sind höchstens 50."},
        {"frmSample", "Msg105", "Never reached", {}, "Never reached"}, // after the "[" that ends the section
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.section) + " " + c.key);
        EXPECT_EQ(language.LoadResMessage(c.section, c.key, c.defaultText, c.values).toStdString(),
                  c.expected.toStdString());
    }
    // Values of other types are turned into text first.
    EXPECT_EQ(language.LoadResMessage("modCommon", "Msg102", "x", {QVariant(7), QVariant(true), QVariant(2.5)}),
              "7, True und 2.5");
    // Falling back to the default for a missing section, key or text is normal and leaves no log
    // entry.
    EXPECT_EQ(errorLog(), "");
}

// Each text is replaced on its own. Where the section gives nothing for it the English one stays,
// so "Schedule" sits between two German column headers and the Save button has a German caption
// with an English tooltip.
TEST_F(clsLanguageTest, WindowIsReCaptionedFromItsSection) {
    installGerman();
    const clsLanguage language;
    SampleWindow w;
    language.LoadRes(&w.window);

    const QStringList expected{
        "Caption: Einstellungen",
        "mnuFile: &Datei",
        "mnuFileItem0: &Neues Projekt",
        "mnuFileItem1: &Open", // its text is empty
        "mnuFileItem2: (separator)",
        "mnuFileItem3: &Beenden",
        "Toolbar NewProject: Projekt | Neuen Projektordner anlegen",
        "Toolbar Sep:  | ", // an empty caption is not looked up
        "Toolbar Save: Speichern | Save project or web site profile details",
        "Column 1: Aufgabe",
        "Column 2: Schedule",
        "Column 3: Nächster Lauf",
        "TabEngine 1: Login | Login details",
        "TabEngine 2: Angaben | Angaben zur Suchmaschine",
        "sstPreference 0: HTTP-Server (DE)",
        "sstPreference 1: SMTP-Server (DE)",
        "frePreference1: Proxy-Verbindung",
        "Label2: Ein Proxy erhöht die Sicherheit.\r\nZweite Zeile.",
        "optProxy1: Direkt ins Internet",
        "optProxy2: Proxy-Server",
        "txtProxy: proxy.beispiel.de | ",
        "lblPort: Anschluss",
        "txtPort: 80",
        "txtConnections: 10 | Anzahl der Verbindungen",
        "chkSMTPAuth: Mein Server verlangt eine Anmeldung",
        "cmdOK: Übernehmen",
        "cmdHelp: Hilfe [", // the "[" ends the section: cmdCancel's line is never reached
        "cmdCancel: Cancel",
    };
    EXPECT_EQ(joined(w.texts()), joined(expected));
    EXPECT_EQ(errorLog(), "");

    // A second load reads the section again and finds nothing left to change.
    language.LoadRes(&w.window);
    EXPECT_EQ(joined(w.texts()), joined(expected));
}

// LoadRes gathers the section before it changes a control, so one repeated key keeps the whole
// window English and not just the control concerned. LoadResMessage looks up a single key by
// another route, takes the first match and returns "Gut" from the same section.
TEST_F(clsLanguageTest, RepeatedKeyLeavesTheWindowEnglishAndIsLogged) {
    installGerman();
    const clsLanguage language;
    SampleWindow w("frmTwice");
    language.LoadRes(&w.window);
    EXPECT_EQ(joined(w.texts()), joined(kEnglishTexts));
    EXPECT_EQ(errorLog(),
              "clsLanguage_ReadResFile error: This key is already associated with an element of this collection\r\n");
    // Messages still take the first of the two lines.
    EXPECT_EQ(language.LoadResMessage("frmTwice", "cmdOK", "OK"), "Gut");

    // A window without a section keeps its texts, and that is no error.
    SampleWindow other("frmNoSection");
    language.LoadRes(&other.window);
    EXPECT_EQ(joined(other.texts()), joined(kEnglishTexts));
    language.LoadRes(nullptr);
    // The log still holds the same single entry as before, so neither the window without a section
    // nor the null pointer added a line.
    EXPECT_EQ(errorLog(),
              "clsLanguage_ReadResFile error: This key is already associated with an element of this collection\r\n");
}

TEST_F(clsLanguageTest, AppTitleComesFromTheApplicationSection) {
    installGerman();
    clsLanguage language;
    language.LoadAppTitle();
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), "Orvel Übermittlung");

    // Message boxes without a title of their own show it.
    DialogSeam::queueButton(vbOK);
    msgBox("Fertig.");
    EXPECT_EQ(DialogSeam::lastShown().title, "Orvel Übermittlung");

    // A language file without a title leaves the title as it is.
    QGuiApplication::setApplicationDisplayName("Orvel Submission");
    QFile::remove(vl::ProgramFolder() + "German.lan");
    // This file is written after the language object was built, so setLanguage has to look in the
    // folder at the time of the call.
    QFile f(vl::ProgramFolder() + "Dutch.lan");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[frmMain]\r\nCaption=Hoofdvenster\r\n");
    // Closed before it is read, since QFile buffers what is written and the text may not be on
    // disk until then.
    f.close();
    language.setLanguage("Dutch");
    // Stops the test if the switch failed: with English as the fallback the title would stay
    // unchanged as well, and the last check would prove nothing.
    ASSERT_EQ(language.Language(), "Dutch");
    language.LoadAppTitle();
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), "Orvel Submission");
}

TEST_F(clsLanguageTest, UnreadableLanguageFileKeepsEnglishTextsAndIsLogged) {
    const QString path = installGerman();
    // Built while the file is still there, so the object holds German and its path. Replacing the
    // file first would only give English, since folders are ignored in the choice.
    const clsLanguage language;
    // A folder in the file's place cannot be read, whatever rights the process has.
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QDir().mkpath(path));

    EXPECT_EQ(language.LoadResMessage("modCommon", "Msg103", "Line one"), "Line one");
    SampleWindow w;
    language.LoadRes(&w.window);
    EXPECT_EQ(joined(w.texts()), joined(kEnglishTexts));
    // One entry per call, in the order made: the single message goes through ReadValue, the window
    // through ReadResFile. Both read the file anew, which is why a change after construction is
    // noticed at all.
    EXPECT_EQ(errorLog(), "ReadValue error: Path/File access error\r\n"
                          "clsLanguage_ReadResFile error: Path/File access error\r\n");
}

class ReadValueTest : public orvel::test::OrvelTest {
protected:
    void TearDown() override {
        vl::CloseLogs();
        OrvelTest::TearDown();
    }
};

TEST_F(ReadValueTest, ScanFindsSectionsAndKeysWithoutCase) {
    // Most lines stand for one rule. Msg101 comes before Msg10, so a comparison by prefix would
    // return the wrong text. Blanks around key and value are cut, the first "=" divides them, so
    // "Url" gives "a=b=c", and the first of two equal keys wins. A "[" ends the section even
    // inside a value: "Note" keeps "Press [" and "After" is not found. The last section ends its
    // lines with a bare LF.
    const QString file = writeFile("Test.lan", "[Other]\r\n"
                                               "Msg10=other section\r\n"
                                               "[FRMMAIN]\r\n"
                                               "Msg101=long key first\r\n"
                                               "Msg10=short key\r\n"
                                               "  Spaced  =   text with blanks   \r\n"
                                               "no equals sign\r\n"
                                               "Url=a=b=c\r\n"
                                               "msg20=first\r\n"
                                               "MSG20=second\r\n"
                                               "Note=Press [OK] now\r\n"
                                               "After=lost\r\n"
                                               "[Only101]\r\n"
                                               "Msg101=only\r\n"
                                               "[Unix]\n"
                                               "Key=LF line ends\n"
                                               "Next=too\n");
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    };
    // An absent section, an absent key, an empty key and a line without "=" all give an empty
    // text, so a caller cannot tell them apart. "Msg10" in [Only101] meets only the longer Msg101
    // and must not match it.
    for (const Case& c : {
             Case{"frmMain", "Msg10", "short key"},
             Case{"frmmain", "MSG101", "long key first"},
             Case{"Only101", "Msg10", ""},
             Case{"frmMain", "Spaced", "text with blanks"},
             Case{"frmMain", "Url", "a=b=c"},
             Case{"frmMain", "Msg20", "first"},
             Case{"frmMain", "Note", "Press ["},
             Case{"frmMain", "After", ""},
             Case{"frmMain", "no equals sign", ""},
             Case{"Other", "Msg10", "other section"},
             Case{"Unix", "Next", "too"},
             Case{"Missing", "Msg10", ""},
             Case{"Only101", "", ""},
         }) {
        SCOPED_TRACE(std::string(c.section) + " " + c.key);
        EXPECT_EQ(vl::ReadValue(file, c.section, c.key).toStdString(), c.expected);
    }
    // A missing file is an ordinary case that gives an empty text with no log entry, unlike a path
    // that exists but cannot be read.
    EXPECT_EQ(vl::ReadValue(tempPath("missing.lan"), "frmMain", "Msg10"), "");
    EXPECT_FALSE(QFile::exists(vl::ErrorLogPath()));
}

TEST_F(ReadValueTest, TextIsWindows1252) {
    // In Windows-1252 the bytes FC, DF and 80 are ü, ß and €. Latin-1 has no € at 80, so that byte
    // tells the two apart. The literal is split before the "e" because a hex escape takes in all
    // the hex digits that follow it, and "e" is one.
    const QString file = writeFile("Test.lan", "[frmMain]\r\nCaption=Gr\xfc\xdf"
                                               "e \x80 5\r\n");
    EXPECT_EQ(vl::ReadValue(file, "frmMain", "Caption"), QString::fromUtf8("Grüße € 5"));
}

TEST_F(ReadValueTest, UnreadableFileGivesNothingAndIsLogged) {
    QDir().mkpath(tempPath("Folder.lan"));
    EXPECT_EQ(vl::ReadValue(tempPath("Folder.lan"), "frmMain", "Caption"), "");
    EXPECT_EQ(readFile(vl::ErrorLogPath()), "ReadValue error: Path/File access error\r\n");
}

// The real preferences dialog, re-captioned from the fixture when it loads: window caption, the
// tabbed dialog's tabs (counted from 0), members of the option-button and frame arrays, buttons.
TEST_F(clsLanguageTest, GermanFileRecaptionsThePreferencesDialog) {
    installGerman();
    // The program-wide object may have been built before German.lan was in place, so a new one is
    // assigned first. The dialog takes its texts from it while being constructed, which makes the
    // order of these steps matter.
    g_oLanguage() = clsLanguage();
    ASSERT_EQ(g_oLanguage().Language(), "German");
    frmPreference dialog;
    EXPECT_EQ(dialog.windowTitle(), "Einstellungen");
    auto* tabs = dialog.findChild<platform::ui::TabbedDialog*>("sstPreference");
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->tabCaption(0), "HTTP-Server");
    EXPECT_EQ(tabs->tabCaption(1), "SMTP-Server");
    QStringList options, frames;
    // Members of a control array share one object name, so findChildren returns them all and only
    // the control index tells them apart.
    for (auto* b : dialog.findChildren<QRadioButton*>("optProxy"))
        options << QString::number(platform::ui::controlIndex(b)) + "=" + b->text();
    for (auto* f : dialog.findChildren<QGroupBox*>("frePreference"))
        if (platform::ui::controlIndex(f) == 1)
            frames << f->title();
    // Sorted so that the check does not depend on the order in which findChildren walks the
    // dialog.
    options.sort();
    EXPECT_EQ(options, (QStringList{"1=Direkt ins Internet", "2=Proxy-Server"}));
    EXPECT_EQ(frames, QStringList{"HTTP-Server"});
    EXPECT_EQ(dialog.findChild<QPushButton*>("cmdOK")->text(), "Gut");
    EXPECT_EQ(dialog.findChild<QPushButton*>("cmdCancel")->text(), "Abbrechen");
    g_oLanguage() = clsLanguage();
}

TEST_F(clsLanguageTest, SectionHandsOutTheTextsOfItsSection) {
    installGerman();
    const clsLanguage german;
    // A LanguageSection ties one section name to a language object, so callers give only key,
    // default and values. It is handed a pointer, so the language object is declared first and
    // outlives it.
    const LanguageSection sample(QStringLiteral("frmSample"), &german);
    EXPECT_EQ(sample.section(), "frmSample");
    EXPECT_EQ(sample("Msg101", "Invalid Proxy Server address."), "Ungültige Proxy-Adresse.");
    EXPECT_EQ(sample("Msg104", "x", {"120", "50"}),
              "Wirklich 120 Verbindungen öffnen?\r\nEmpfohlen sind höchstens 50.");
    EXPECT_EQ(sample("Msg104", "x", {QVariant(120), QVariant(50)}),
              "Wirklich 120 Verbindungen öffnen?\r\nEmpfohlen sind höchstens 50.");
    EXPECT_EQ(sample("Msg199", "Not translated"), "Not translated");
    EXPECT_EQ(LanguageSection(QStringLiteral("modCommon"), &german)("Msg101", "x", {"A"}), "Das Konto 'A' löschen?");
    EXPECT_EQ(errorLog(), "");
}
