#pragma once

#include "kit/setup/SetupInstaller.h"
#include "kit/skin/FelForm.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

#include <memory>

class QCheckBox;
class QCloseEvent;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QTranslator;

// The setup wizard: unpacks the setup set that lies beside the program, reads its description
// "Setup.ini", skins itself with the pictures that came with it and leads the user through welcome,
// licence, destination folder, start-menu folder, copying and finish. The install steps are its
// installer's; the wizard drives them and shows what they report.
namespace kit {

class TFolderMan;

class TSetupForm : public TFelForm {
    Q_OBJECT
public:
    enum Page : int { Welcome = 0, LicencePage = 1, DestinationPage = 2, FolderPage = 3, Copying = 4, Finish = 5 };

    // `programFolder` holds the setup program and "Data.Fel" (the running program's folder when empty).
    explicit TSetupForm(const QString& programFolder = {}, QWidget* parent = nullptr);
    ~TSetupForm() override;

    // The start-up: the work folder, the setup set unpacked, "Setup.ini" read, the pages prepared, the
    // skin applied and the welcome page shown. On failure the error is shown and false returned; the
    // program then ends (the work folder goes with the window).
    bool Start();

    QWidget* MainPanel;
    QWidget* TextBox;
    QWidget* WelcomeBox;
    QWidget* LicenceBox;
    QWidget* DestinationBox;
    QWidget* FolderBox;
    QWidget* CopyBox;
    QWidget* FinishBox;
    QLabel* WelcomeHead;
    QLabel* WelcomeText;
    QLabel* LicenceHead1;
    QLabel* LicenceHead2;
    QPlainTextEdit* LicenceMemo;
    QCheckBox* LicenceCheck;
    QLabel* DestinationHead1;
    QLabel* DestinationHead2;
    QGroupBox* DestinationGroup;
    QLabel* DestinationText;
    QPushButton* DestinationButton;
    QLabel* FolderHead1;
    QLabel* FolderHead2;
    QLabel* FolderEditHead;
    QLineEdit* FolderEdit;
    QLabel* FolderListHead;
    QListWidget* FolderList;
    QLabel* CopyHead1;
    QLabel* CopyHead2;
    QLabel* Copymessage;
    QProgressBar* CopyProgress;
    QLabel* FinishHead1;
    QLabel* FinshHead2;
    QWidget* FinishDesktopPanel;
    QCheckBox* DesktopCheck;
    QWidget* FinishReadMePanel;
    QCheckBox* ReadMeCheck;
    QWidget* FinishLaunchProgPanel;
    QCheckBox* LaunchProgCheck;
    TFelButton* Backbutton;
    TFelButton* Forwardbutton;
    TFelButton* Cancelbutton;
    TFolderMan* FolderMan;

    TSetupInstaller Installer;
    // What "Setup.ini" and the user chose, kept by the installer under the wizard's names.
    QStringList& FilesToInstall = Installer.FilesToInstall;
    QString& Destination = Installer.Destination;
    QString& ProgramFolder = Installer.ProgramFolder;
    QString& Language = Installer.Language;
    bool& LaunchProgram = Installer.LaunchProgram;
    QString& Licence = Installer.Licence;
    QString& ReadMe = Installer.ReadMe;
    QString& TargetFile = Installer.TargetFile;
    QString& Title = Installer.Title;
    bool& DesktopIcon = Installer.DesktopIcon;
    QString& WorkFolder = Installer.WorkFolder;
    // What could not be made during the install; the finish page says so.
    QStringList& Failures = Installer.Failures;
    KColor TextBoxColor = 0xFFFFFF;
    QFont SetupFont;
    QColor SetupFontColor = Qt::black;
    int CurrentPage = Welcome;

    QString ProgramFolderPath() const { return Installer.ProgramFolderPath(); }

    // Reads "Setup.ini" through the kit's reader of it (XFSetupIniReader); each key it reads takes effect
    // as it comes.
    void LoadSetupIni(const QString& file);
    void ApplySetupKey(const QString& key, const QString& value);
    void ApplyToolwebKey(XFKey key, const XFSetupPageText& page);
    void ApplyPanelKey(XFKey key, const XFPanelText& panel);
    void ApplyButtonKey(TFelButton* button, XFKey key, const XFSetupButtonText& text);

    void PreparePages();
    void SetEnglishTexts();
    void SetGermanTexts();
    void ShowPage(int page);

    void ForwardbuttonClick();
    void BackbuttonClick();
    void CancelButtonClick();
    void LicenceCheckClick();
    void DestinationButtonClick();
    void FolderListClick(QListWidgetItem* item);
    void FolderEditChange();

    // The installer copies the files and makes the start-menu folder with its shortcuts, the copy page
    // showing each file. False when the start-menu folder could not be made: the error was shown and the
    // install stopped. The copying page does the same a file at a time, the window live in between.
    bool InstallFiles();
    // Asks, naming them with where they lead, whether the install may go through the links on its way
    // (No: false, nothing is written and the folder page stays), then, naming them, whether the files and
    // entries the install would write over that no install of this program made may be replaced; those not
    // allowed are left as they are.
    bool askToReplace();
    // The desktop shortcut, the uninstall entry and the log, the read-me and the program; closes the
    // wizard. Stays on the finish page when the log cannot be written.
    void FinishSetup();

protected:
    // Closed while it copies, the wizard asks first (No goes on); Yes stops the copy and says what was
    // recorded. Closed on the finish page, the install is finished as it stands, without the read-me or the
    // program. Whatever way it is closed once the install began, the install is recorded.
    void closeEvent(QCloseEvent* event) override;
    // The wizard's keys, whatever pictures its buttons have (a set may give them none): Return, Enter and
    // Alt+N go on as Next does, Alt+B back as Back does, each while its button is enabled; Escape asks to
    // cancel as Cancel does.
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* makePage(const char* name);
    QLabel* makeLabel(QWidget* page, const char* name, bool wrap = true);
    QCheckBox* makeStrip(const char* panelName, const char* checkName, QWidget*& panel);
    QString workPath(const QString& relative) const;
    void applySkin();
    // Names what could not be installed (with `stopped`, why the install stopped) and offers to take the install
    // back; true when it was (the wizard ends).
    bool takenBackAfterFailures(const QString& stopped = {});
    void finishTexts();
    bool german() const;
    // The cancel question's title, and a reason the installer gives, in the set's language.
    QString confirmTitle() const;
    QString said(const QString& reason) const;
    // One file of the copying page, then the next one queued; after the last the entries and the finish page.
    void copyStep();
    void queueCopyStep();
    // Asks whether to stop the copy; stops it on Yes and says what was recorded.
    bool askToStop();
    void stopCopying();
    // Where what the install made is recorded, and how it is removed; or, taken back (`chosen` by the user), what
    // of it is left.
    QString recordedText(bool chosen = false) const;

    enum class Stage { NotBegun, Copying, Copied, Ended };
    Stage m_stage = Stage::NotBegun;
    bool m_copyStepQueued = false;
    bool m_asking = false; // the question whether to stop the copy is open
    // Gives the message boxes' buttons the set's language.
    std::unique_ptr<QTranslator> m_translator;

    // Holds the pages: they scroll where the panel's web is smaller than they need.
    QScrollArea* m_pageScroll;
    QString m_panelBitmap;
    KColor m_panelInvisibleColor = 0;
    bool m_hasPanel = false;
    QList<const TFelButton*> m_placedButtons; // buttons whose block gave them a place
    // Buttons with no picture that shows get a plain one with their caption, and those without a place
    // stand in the window's bottom right corner.
    void plainButtons();
};

} // namespace kit
