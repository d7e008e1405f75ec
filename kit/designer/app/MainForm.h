#pragma once

#include "kit/designer/app/DesignerOptions.h"
#include "kit/skin/FelForm.h"
#include "kit/skin/PlayerWave.h"

#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <memory>

class QLabel;

namespace kit {

class KitError;
class TAddCursor;
class TBuildDialogForm;
class TCoolBrowser;
class TFelMessage;
class TFileMenuForm;
class TFolderMan;
class THookingForm;
class TInfoForm;
class TMainAbout;
class TNewShape;
class TObjectMenuForm;
class TPropertyForm;
class TSelectForm;
class TViewMenuForm;
class TXFBrowser;
class TXFBuilder;
class TXFFel;

// The designer's main window: a small skinned tool window that owns the open project, runs the
// project commands (New, Open, Save, Save as, Check), keeps the designer's options, places new objects
// dragged from its object buttons and opens the File and View menus.
class TMainForm : public TFelForm {
    Q_OBJECT
public:
    // 0 no project, 1 a project is open, 2 the design is being played.
    enum : int { NoProject = 0, ProjectOpen = 1, Checking = 2 };
    // The window's distance from the screen's right edge at the first start.
    static constexpr int kFirstRunRightOffset = 278;

    explicit TMainForm(QWidget* parent = nullptr);
    // Writes the options.
    ~TMainForm() override;

    // The kit's per-user folder; every kit data path is built from it.
    QString KitDir() const { return m_kitDir; }
    // A kit path ("\" first: inside KitDir) or any other path, usable on disk.
    QString KitFile(const QString& stored) const;

    QString Filename() const { return m_filename; }
    void SetFilename(const QString& name) { m_filename = name.trimmed(); }
    QString Graphicname() const { return m_graphicname; }
    void SetGraphicname(const QString& name) { m_graphicname = name; }
    QString Soundname() const { return m_soundname; }
    void SetSoundname(const QString& name) { m_soundname = name; }
    KColor ShapeColor = 255;
    KColor HelperColor = 0xFFFFFF;
    bool SoundsOn = true;
    bool MessageSoundsOn = true;

    int State() const { return m_state; }
    TXFBrowser* Project() const { return m_project.get(); }
    TCoolBrowser* Surface() const { return m_surface; }
    // The player of the last check; null before the first.
    TXFBuilder* Player() const { return m_player; }

    // The unsaved-changes flag, held by the File menu's Save as item.
    void SetModified(bool modified);
    bool IsModified() const;
    void MarkModified() { SetModified(true); }

    // Where the property editor, the selector and the hook editor stand (kept in the options).
    QRect PropertyPlace, SelectPlace, HookingPlace;
    // The property editor follows the main window (the Link button docks it).
    bool PropertyDocked = false;

    // Controls.
    TFelButton* CheckBut;
    TFelButton* ButtonBut;
    TFelButton* LabelBut;
    TFelButton* PanelBut;
    TFelButton* EditBut;
    TFelButton* WebBut;
    TFelButton* LinkBut;
    TFelButton* MinBut;
    TFelButton* ExitBut;
    TFelButton* FileBut;
    TFelButton* ObjectBut;
    TFelButton* ViewBut;
    QLabel* Actionlabel;

    TPlayerWave* StartSound;
    TPlayerWave* EndSound;
    TPlayerWave* ExitButSound;
    TPlayerWave* NewSound;
    TPlayerWave* SaveSound;
    TPlayerWave* OpenSound;
    TPlayerWave* ButtonSound;
    TPlayerWave* LabelSound;
    TPlayerWave* EditSound;
    TPlayerWave* KillSound;
    TPlayerWave* BuildSound;
    TPlayerWave* CheckSound;
    TPlayerWave* OptionsSound;

    // The designer's other windows, made at start in this order after the main window.
    TPropertyForm* PropertyEditor() const { return m_property; }
    TFelMessage* Message() const { return m_message; }
    TFileMenuForm* FileMenu() const { return m_fileMenu; }
    TNewShape* Shape() const { return m_shape; }
    TViewMenuForm* ViewMenu() const { return m_viewMenu; }
    TInfoForm* Info() const { return m_info; }
    TFolderMan* FolderMan() const { return m_folderMan; }
    TSelectForm* SelectForm() const { return m_select; }
    THookingForm* HookingForm() const { return m_hooking; }
    TObjectMenuForm* ObjectMenu() const { return m_objectMenu; }
    TMainAbout* About() const { return m_about; }
    TAddCursor* AddCursor() const { return m_addCursor; }
    TBuildDialogForm* BuildDialog() const { return m_build; }

    // Commands.
    void NewButClick();
    void OpenButClick();
    void SaveButClick();
    void SaveAsButClick();
    void Saveas1Click();
    void Close1Click();
    void CheckButClick();
    void EndCheck();
    void BuildButClick();
    void ExportDesign();
    void ImportDesign();
    // Unpacks an export file into `folder`: its files there, the pictures, sounds and additional files
    // in "Graphics", "Sounds" and "Additional". A damaged or hostile file raises KitError and writes
    // nothing outside a scratch folder inside `folder`, which goes again.
    void ExtractImport(const QString& archive, const QString& folder);
    // Turns the unpacked design file into the project file `project` with its paths into the project's
    // folder; the design file is deleted.
    void RelocateImportedDesign(const QString& design, const QString& project);
    void Exit1Click();
    void OptionsButClick();
    void KillButClick();
    void CopySelected();
    void PasteClipboard();
    void LinkButClick();
    void SelectButClick();
    void OptionsChanged();
    // A click on the Button, Label or Edit button (kinds 0, 1, 3).
    void BuildButtonsClick(int kind);
    // A press on one of the five object buttons: the new object follows the mouse until it is dropped.
    void ObjectButMouseDown(TFelButton* button, int kind);
    void FileButMouseEnter();
    void ObjectButMouseEnter();
    void ViewButMouseEnter();

    void SetCommandState(int state);
    // Hands the name lists to the editors: the edit styles, and the targets of buttons and hooks.
    void RefreshLists();
    QStringList EditStyleList() const;
    QStringList TargetList() const;
    // The selected object may be deleted, cut, copied and saved: it is neither the main web view nor
    // the main window.
    bool CanDeleteSelected() const;
    // The selector (its object list, or its state list) and the hook editor brought up by the View menu.
    void ShowSelector(bool states);
    void ShowHookEditor();
    void ApplyOptions();
    void ObjectSelected(TXFFel* object);

    // The options as they stand now.
    DesignerOptions CurrentOptions() const;
    // Reads the options from the store and applies them (done when the window is first shown).
    void ReadOptions();
    void WriteOptions();

    // The unsaved-change question; false when the command must stop.
    bool AskToSave();

    // The text of the unsaved-change question.
    static QString SaveQuestion();
    // The address the View menu's Homepage item opens: the value "Homepage" of the options' key, else
    // the kit's own start page.
    QString HomepageAddress() const;

signals:
    // The window was closed (the user did not keep it open): the program ends.
    void Closed();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void createWindows();
    void hookUpProject();
    void freeProject();
    void freePlayer();
    // Stores the values shown on the surface into the current state.
    void storeCurrentState();
    // After a project was read: the surface, the panels and the property editor show it, unmodified.
    void showOpenedProject();
    // A project that failed to load is closed again and the error shown.
    void dropFailedLoad(const KitError& error);
    // Moves the keyboard focus so that a property field being edited commits its value.
    void commitEditing();
    // Saves to `Filename`; false (after showing the error) when it failed.
    bool saveTo(const QString& file);
    // Save as with its dialog; false when cancelled or failed.
    bool saveAs();
    void setActionLabel(const QString& text);
    void play(TPlayerWave* sound);
    // The folder and name the file dialogs start with.
    void dialogStart(QString& folder, QString& name) const;
    void showError(const QString& text);

    // Later windows' hooks: the property editor, the selector, the hook editor and the Object menu.
    void showPropertyEditor();
    void hidePropertyEditor();
    void setEditorsProject(TXFBrowser* project);
    void hideEditorsForCheck();
    void showEditorsAfterCheck();
    void showObjectPage(TXFFel* object);
    void setObjectMenuState(int state);
    void showBuildDialog();
    void nameDesignForBuild();
    void setEditorLists(const QStringList& editStyles, const QStringList& targets);
    // The selector and the hook editor: their stored places, and how they follow the project.
    void placeSelectorAndHooks();
    void hideSelectorAndHooks();
    void releaseSelectorAndHooks();

    QString m_kitDir;
    QString m_filename;
    QString m_graphicname;
    QString m_soundname;
    // The folder the export dialog starts in, set before its first use.
    QString m_exportFolder;
    int m_state = NoProject;
    bool m_optionsRead = false;
    std::unique_ptr<TXFBrowser> m_project;
    TCoolBrowser* m_surface = nullptr; // the project's
    TXFBuilder* m_player = nullptr;

    TPropertyForm* m_property = nullptr;
    TMainAbout* m_about = nullptr;
    TAddCursor* m_addCursor = nullptr;
    TFelMessage* m_message = nullptr;
    TFileMenuForm* m_fileMenu = nullptr;
    TNewShape* m_shape = nullptr;
    TViewMenuForm* m_viewMenu = nullptr;
    TInfoForm* m_info = nullptr;
    TFolderMan* m_folderMan = nullptr;
    TSelectForm* m_select = nullptr;
    THookingForm* m_hooking = nullptr;
    TObjectMenuForm* m_objectMenu = nullptr;
    TBuildDialogForm* m_build = nullptr;
    // The selector and the hook editor were visible when the check hid them.
    bool m_selectHidden = false;
    bool m_hookingHidden = false;
    // While a modal window (a file dialog, a question) is up, the designer's stay-on-top windows step
    // aside: the modal windows shown, and the windows hidden for them, shown again after the last.
    void modalShown(QWidget* window);
    void modalHidden(QWidget* window);
    QList<QPointer<QWidget>> m_modals;
    QList<QPointer<QWidget>> m_hiddenForModal;
};

} // namespace kit
