#pragma once

#include "kit/skin/FelForm.h"

#include <QImage>
#include <QString>

#include <functional>
#include <memory>

class QEventLoop;
class QLabel;
class QListWidget;
class QProgressBar;

namespace kit {

class TColorBox;
class TExIcon;
class TIconResource;
class TPicturePreview;
class TPropertyCombo;
class TPropertyEdit;
class TResource;
class TResourceModule;
class TXFBrowser;
class TXFSetup;

// The build dialog: every field shows and edits the build settings of the open project, and every change
// is stored back at once. "Build" makes a browser program (mode "Raw") or a setup set (mode "Setup") and
// writes the chosen icon into the programs it made.
class TBuildDialogForm : public TFelForm {
    Q_OBJECT
public:
    // `project` gives the open project each time it is needed (none: the dialog does nothing).
    TBuildDialogForm(const QString& kitDir, std::function<TXFBrowser*()> project, QWidget* parent = nullptr);
    ~TBuildDialogForm() override;

    // Shows the dialog modally until Close; gives 2 (Cancel), as Close does.
    int Execute();

    // A build setting was changed (the project now differs from its file).
    std::function<void()> OnModified;
    // Told as a build starts, before anything is built: the design's current state goes into the build then,
    // not on the way to the dialog (a large design takes long to store).
    std::function<void()> OnBuildStarting;
    // True while a build runs; Build is greyed meanwhile.
    bool Building() const { return m_building; }

    // The mode shown, "Raw" or "Setup" (or whatever the project holds).
    QString Mode() const { return m_mode; }
    bool Picking() const { return m_picking; }
    // The icon the fields show: the project's 32 x 32 picture with the invisible colour masked.
    const QImage& IconPreview() const { return m_iconPreview; }

    // Controls.
    TPropertyEdit* FileDirEdit;
    TFelButton* FelButton4;
    TPropertyEdit* FileNameEdit;
    TFelTrigger* SetupTrigger;
    TPicturePreview* IconImage;
    TColorBox* AlphaColorShape;
    TFelButton* PickAlphaBut;
    TFelTrigger* EncryptTrigger;
    QListWidget* AddFilesBox;
    TFelButton* PlusBut;
    TFelButton* MinusBut;
    TPropertyEdit* SetupNameEdit;
    TPropertyCombo* PanelCombo;
    TColorBox* BoxColorShape;
    QWidget* BoxFontBox;
    QLabel* BoxFontLabel;
    TPropertyEdit* TitleEdit;
    TPropertyCombo* LanguageBox;
    TPropertyEdit* LicenceFileEdit;
    TFelButton* LicenceBut;
    TPropertyEdit* DestinationEdit;
    TPropertyEdit* ProgramFolderEdit;
    TPropertyEdit* ReadMeFileEdit;
    TFelButton* ReadMeBut;
    TFelTrigger* LaunchTrigger;
    TFelTrigger* DeskTopTrigger;
    QLabel* MessageLabel;
    QProgressBar* ProgressBar;
    TFelButton* CompileBut;
    TFelButton* CloseBut;

    // The two module-resource components: the built program's and the setup program's.
    TResourceModule* ResourceModule() const { return m_resourceModule.get(); }
    TResourceModule* SetupModule() const { return m_setupModule.get(); }

    void FormShow();
    // The target folder proposed inside the kit's own folder (a new design's "Build") is made when it is
    // missing, so that the first Build works as proposed; a folder anywhere else is the user's to make.
    void MakeKitTargetFolder();
    void FillPanelList();
    void LoadFields();
    void StoreFields();
    void SetMode(const QString& name);
    // Each failure sets the message, focuses its control and gives false.
    bool Validate();

    void SetupTriggerClick();
    void FelButton4Click();
    void PlusButClick();
    void MinusButClick();
    void TriggerClick(TFelTrigger* trigger);
    void AlphaColorShapeMouseDown();
    void BoxColorShapeMouseDown();
    void BoxFontLabelClick();
    void LicenceButClick();
    void ReadMeButClick();
    void PickAlphaButClick() { m_picking = true; }
    // (x, y) is the click on the 64 x 64 preview.
    void IconImageMouseDown(int x, int y);
    void CompileButClick();
    void CloseButClick();

    // Writes the icon shown into `file` through `module`; a file without an icon resource stays as it is.
    void StampIcon(TResourceModule* module, const QString& file);

    // How a design gets the control panel a setup set needs, told with "Control panel needed.".
    static QString SetupPanelHowTo();

    // The text of a desktop entry that starts `program` with the icon `icon` under the name `name`.
    static QString DesktopEntryText(const QString& name, const QString& program, const QString& icon);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    TXFBrowser* project() const;
    TXFSetup* setup() const;
    QString kitFile(const QString& stored) const;
    // The text of the target folder field, ending in a separator.
    QString typedFolder() const;
    void setMessage(const QString& text);
    void setProgress(int value);
    void changed();
    void fieldChanged();
    // The text-file dialog for the licence or the read-me file, starting at the edit's text.
    void chooseTextFile(TPropertyEdit* edit, QString TXFSetup::*setting);
    void buildRaw();
    void buildSetup();
    // The icon file and its desktop entry beside a browser program.
    void writeDesktopEntry(const QString& program);
    void resourceAdded(TResource* resource);
    void showError(const QString& text);

    QString m_kitDir;
    std::function<TXFBrowser*()> m_project;
    QString m_mode;
    bool m_picking = false;
    bool m_loading = false;
    bool m_building = false;
    std::unique_ptr<TExIcon> m_icon;
    QImage m_iconPreview;
    TIconResource* m_foundIcon = nullptr;
    std::unique_ptr<TResourceModule> m_resourceModule;
    std::unique_ptr<TResourceModule> m_setupModule;
    QEventLoop* m_loop = nullptr;
};

} // namespace kit
