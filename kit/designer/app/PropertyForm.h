#pragma once

#include "kit/designer/app/PropertyControls.h"
#include "kit/skin/FelForm.h"
#include "kit/skin/PlayerWave.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <vector>

class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QScrollArea;

namespace kit {

class TXFBrowser;
class TXFFel;
class TXFHooks;

// The designer's property editor: one skinned, borderless window with a page per kind of design
// object and an Options page. It shows the selected object's properties and writes every change
// straight into that object of the open project.
class TPropertyForm : public TFelForm {
    Q_OBJECT
public:
    // Where the editor sits below the main window when docked.
    static constexpr int kDockedOffset = 150;

    explicit TPropertyForm(QWidget* parent = nullptr);
    ~TPropertyForm() override;

    // The open project (not owned); null before the first project.
    TXFBrowser* Project = nullptr;
    void SetProject(TXFBrowser* project) { Project = project; }

    QString KitDir() const { return m_kitDir; }
    // Also the first folder of the sound and picture dialogs.
    void SetKitDir(const QString& folder);

    bool Docked = true;
    // The main window: the docked place and the last picture and sound chosen come from it.
    std::function<QRect()> MainWindowRect;
    std::function<QString()> Graphicname;
    std::function<void(const QString&)> SetGraphicname;
    std::function<QString()> Soundname;
    std::function<void(const QString&)> SetSoundname;

    // Callbacks: an option of the Options page changed (with its control), the project changed, and the
    // hooks the hook editor shows (null: none).
    std::function<void(QWidget*)> OnOptionsChanged;
    std::function<void()> OnModified;
    std::function<void(TXFHooks*)> OnSetHooks;

    // Shows the page of the object's kind, filled from it.
    void ShowObject(TXFFel* object);
    void ShowPage(QWidget* page);
    QWidget* VisiblePage() const { return m_visiblePage; }
    // The surface moved or sized a control or a margin handle.
    void ControlChanged(QWidget* control);
    // Applies the field being edited (the main window calls it before it saves, checks or builds).
    void CommitEditing();
    // A colour picked from the surface for the selected object.
    void ColorPicked(QWidget* control, quint32 color);

    // Window components.
    QScrollArea* ScrollBox1;
    QMenu* PopupMenu;
    QAction* Stayontop1;
    TPlayerWave* PropertySound;

    // The pages and their backgrounds.
    QWidget* FormPanel;
    QWidget* MainWebPanel;
    QWidget* WebPanel;
    QWidget* ButtonPanel;
    QWidget* LabelPanel;
    QWidget* EditPanel;
    QWidget* PanelPanel;
    QWidget* OptionsPanel;
    TPicturePreview* DialogBG;
    TPicturePreview* MainWebBG;
    TPicturePreview* WebBG;
    TPicturePreview* ButtonBG;
    TPicturePreview* LabelBG;
    TPicturePreview* EditBG;
    TPicturePreview* PanelBG;
    TPicturePreview* OptionsBG;

    // Main window page.
    TPropertyCombo* BitmapEdit = nullptr;
    TPicturePreview* FormImage = nullptr;
    QLabel* SizeLabel = nullptr;
    TPropertyCombo* PositionCombo = nullptr;
    TColorBox* DialodIColorShape = nullptr;
    TFelButton* DialogPickBut = nullptr;
    TPropertyEdit* BrowserILeftEdit = nullptr;
    TPropertyEdit* BrowserITopEdit = nullptr;
    TPropertyEdit* BrowserIWidthEdit = nullptr;
    TPropertyEdit* BrowserIHeightEdit = nullptr;
    TPropertyEdit* BrowserStartWidthEdit = nullptr;
    TPropertyEdit* BrowserStartHeightEdit = nullptr;
    TPropertyCombo* StartSoundCombo = nullptr;
    TPropertyCombo* ExitSoundCombo = nullptr;
    TFelButton* StartSoundPlayBut = nullptr;
    TFelButton* StartSoundStopBut = nullptr;
    TFelButton* StartSoundOpenBut = nullptr;
    TFelButton* ExitSoundPlayBut = nullptr;
    TFelButton* ExitSoundStopBut = nullptr;
    TFelButton* ExitSoundOpenBut = nullptr;
    TFelTrigger* BrowserStayOnTopTrigger = nullptr;
    TFelTrigger* BrowserHLTrigger = nullptr;
    TPropertyCombo* BrowserNormalCombo = nullptr;
    TPropertyCombo* BrowserPoppedCombo = nullptr;

    // Main web page.
    TPropertyEdit* BrowserStartpageEdit = nullptr;
    TPropertyEdit* BrowserUserAgent = nullptr;
    TPropertyEdit* BrowserTopEdit = nullptr;
    TPropertyEdit* BrowserLeftEdit = nullptr;
    TPropertyEdit* BrowserWidthEdit = nullptr;
    TPropertyEdit* BrowserHeightEdit = nullptr;
    TPropertyCombo* BrowserNewWindowCombo = nullptr;
    TFelTrigger* MainWebVisibleTrigger = nullptr;
    TFelTrigger* MainWebVisibleDesignTrigger = nullptr;
    TFelTrigger* MainWebScrollbarsTrigger = nullptr;

    // Tool web page.
    TPropertyEdit* WebNameEdit = nullptr;
    TPropertyEdit* WebStartPageEdit = nullptr;
    TPropertyEdit* WebReloadEdit = nullptr;
    TPropertyEdit* WebTopEdit = nullptr;
    TPropertyEdit* WebLeftEdit = nullptr;
    TPropertyEdit* WebWidthEdit = nullptr;
    TPropertyEdit* WebHeightEdit = nullptr;
    TFelTrigger* WebTopAlign = nullptr;
    TFelTrigger* WebRightAlign = nullptr;
    TFelTrigger* WebLeftAlign = nullptr;
    TFelTrigger* WebBottomAlign = nullptr;
    TFelTrigger* WebLinkTrigger = nullptr;
    TFelTrigger* WebVisibleTrigger = nullptr;
    TFelTrigger* WebVisibleDesignTrigger = nullptr;
    TFelTrigger* WebScrollbarsTrigger = nullptr;

    // Button page.
    TPropertyEdit* ButtonNameEdit = nullptr;
    TPropertyCombo* ButtonTargetCombo = nullptr;
    TPropertyCombo* ButtonActionCombo = nullptr;
    TPropertyEdit* ButtonParamEdit = nullptr;
    TPropertyEdit* ButtonHintEdit = nullptr;
    TPicturePreview* ButtonMaskImage = nullptr;
    TPicturePreview* ButtonTouchedImage = nullptr;
    TPicturePreview* ButtonPressedImage = nullptr;
    TPicturePreview* ButtonDisabledImage = nullptr;
    TColorBox* ButtonViewShape = nullptr;
    TPropertyCombo* ButtonMaskCombo = nullptr;
    QLabel* ButtonMaskLabel = nullptr;
    QLabel* ButtonTouchedLabel = nullptr;
    QLabel* ButtonPressedLabel = nullptr;
    QLabel* ButtonDisabledLabel = nullptr;
    TColorBox* ButtonIColorShape = nullptr;
    TFelButton* ButtonPickBut = nullptr;
    TPropertyEdit* ButtonTopedit = nullptr;
    TPropertyEdit* ButtonLeftEdit = nullptr;
    TPropertyCombo* ButtonSoundCombo = nullptr;
    TFelButton* ButtonSoundPlayBut = nullptr;
    TFelButton* ButtonSoundStopBut = nullptr;
    TFelButton* ButtonSoundOpenBut = nullptr;
    TFelTrigger* ButtonTopAlign = nullptr;
    TFelTrigger* ButtonRightAlign = nullptr;
    TFelTrigger* ButtonLeftAlign = nullptr;
    TFelTrigger* ButtonBottomAlign = nullptr;
    TFelTrigger* ButtonVisibleTrigger = nullptr;
    TFelTrigger* ButtonVisibleDesignTrigger = nullptr;

    // Label page.
    TPropertyEdit* LabelNameEdit = nullptr;
    TPropertyCombo* LabelStyleCombo = nullptr;
    TPropertyEdit* LabelTextEdit = nullptr;
    TPropertyEdit* LabelTopEdit = nullptr;
    TPropertyEdit* LabelLeftEdit = nullptr;
    TPropertyEdit* LabelWidthEdit = nullptr;
    TColorBox* LabelColorShape = nullptr;
    QScrollArea* ScrollBox2 = nullptr;
    QLabel* LabelFontLabel = nullptr;
    TFelTrigger* LabelTransparentTrigger = nullptr;
    TFelTrigger* LabelVisibleTrigger = nullptr;
    TFelTrigger* LabelVisibleDesignTrigger = nullptr;
    TFelTrigger* LabelTopAlign = nullptr;
    TFelTrigger* LabelRightAlign = nullptr;
    TFelTrigger* LabelLeftAlign = nullptr;
    TFelTrigger* LabelBottomAlign = nullptr;

    // Edit page.
    TPropertyEdit* EditNameEdit = nullptr;
    TPropertyCombo* EditStyleCombo = nullptr;
    TPropertyEdit* EditTopEdit = nullptr;
    TPropertyEdit* EditLeftEdit = nullptr;
    TPropertyEdit* EditWidthEdit = nullptr;
    TColorBox* EditColorShape = nullptr;
    QScrollArea* ScrollBox3 = nullptr;
    QLabel* EditFontLabel = nullptr;
    TFelTrigger* EditThreeDTrigger = nullptr;
    TFelTrigger* EditVisibleTrigger = nullptr;
    TFelTrigger* EditVisibleDesignTrigger = nullptr;
    TFelTrigger* EditTopAlign = nullptr;
    TFelTrigger* EditRightAlign = nullptr;
    TFelTrigger* EditLeftAlign = nullptr;
    TFelTrigger* EditBottomAlign = nullptr;

    // Panel page.
    TPropertyEdit* PanelNameEdit = nullptr;
    TPropertyCombo* PanelStyleCombo = nullptr;
    TPropertyCombo* PanelFilenameCombo = nullptr;
    TPicturePreview* PanelImage = nullptr;
    TColorBox* PanelIColorShape = nullptr;
    TFelButton* PanelPickBut = nullptr;
    TPropertyEdit* PanelLeftEdit = nullptr;
    TPropertyEdit* PanelTopEdit = nullptr;
    TFelTrigger* PanelVisibleTrigger = nullptr;
    TFelTrigger* PanelVisibleDesignTrigger = nullptr;
    TFelTrigger* PanelTopAlign = nullptr;
    TFelTrigger* PanelRightAlign = nullptr;
    TFelTrigger* PanelLeftAlign = nullptr;
    TFelTrigger* PanelBottomAlign = nullptr;

    // Options page.
    TColorBox* ShapeColor = nullptr;
    TColorBox* HelperColor = nullptr;
    TFelTrigger* SoundsOn = nullptr;
    QCheckBox* MessageSoundsOn = nullptr;
    TFelButton* SpeedButton10 = nullptr;
    TFelButton* SpeedButton11 = nullptr;

    // Filling the pages.
    void ShowDialog();
    void ShowMainWeb();
    void ShowToolWeb();
    void ShowButton();
    void ShowLabel();
    void ShowEdit();
    void ShowPanel();
    // Makes one of a button's looks (0 Mask, 1 Touched, 2 Pressed, 3 Disabled) the shown one.
    void SelectLook(int look);

    // Window handlers.
    void Stayontop1Click();
    void StartMoveItemLayer(Qt::MouseButton button);
    void ButtonBGMouseDown(Qt::MouseButton button);
    void sffddfsfDblClick();
    // Checks the integer field `field` before its page is applied: empty becomes "0", a text that is no
    // integer returns to its text before the last change.
    void IntegerEditsCheck(TPropertyEdit* field);
    void NameExit(TPropertyEdit* field);
    void DialogPickButClick();
    void SoundStopButClick();

    // Main window page.
    void BrowserEditExit();
    void BitmapEditChange();
    void FormImageClick();
    void DialodIColorShapeMouseDown(Qt::MouseButton button);
    void StartSoundPlayButClick();
    void EndSoundStartButClick();
    void StartsoundMouseDown(Qt::MouseButton button);
    void EndSoundButMouseDown(Qt::MouseButton button);
    void BrowserStayOnTopTriggerClick();
    void BrowserHLTriggerClick();

    // Main web page.
    void MainWebEditExit();
    void BrowserStartpageEditChange();
    void BrowserUserAgentChange();
    void MainWebTriggerClick(TFelTrigger* trigger);

    // Tool web page.
    void WebEditExit();
    void WebStartPageEditChange();
    void WebAlignClick(TFelTrigger* mark);
    void WebTriggerClick(TFelTrigger* trigger);

    // Button page.
    void ButtonEditExit();
    void ButtonTargetComboChange();
    void ButtonActionComboChange();
    void ButtonParamEditChange();
    void ButtonHintEditChange();
    void ButtonMaskImageClick();
    void ButtonTouchedImageClick();
    void ButtonPressedImageClick();
    void ButtonDisabledImageClick();
    void ButtonMaskComboChange();
    void ButtonIColorShapeMouseDown(Qt::MouseButton button);
    void ButtonSoundPlayButClick();
    void SoundButClick();
    void ButtonAlignClick(TFelTrigger* mark);
    void ButtonTriggerClick(TFelTrigger* trigger);

    // Label page.
    void LabelEditExit();
    void LabelTextEditChange();
    void LabelColorShapeMouseUp(Qt::MouseButton button);
    void LabelFontLabelClick();
    void LabelTriggerClick(TFelTrigger* trigger);
    void LabelAlignClick(TFelTrigger* mark);

    // Edit page.
    void EditEditExit();
    void EditStyleComboChange();
    void EditColorShapeMouseDown(Qt::MouseButton button);
    void EditFontLabelClick();
    void EditVisibleTriggerClick(TFelTrigger* trigger);
    void EditAlignClick(TFelTrigger* mark);

    // Panel page.
    void PanelEditExit();
    void PanelFilenameComboChange();
    void PanelImageClick();
    void PanelIColorShapeMouseDown(Qt::MouseButton button);
    void PanelVisibleTriggerClick();
    void PanelVisibleDesignTriggerClick();
    void PanelAlignClick(TFelTrigger* mark);

    // Options page.
    void ShapeColorMouseDown(Qt::MouseButton button);
    void HelperColorMouseDown(Qt::MouseButton button);
    void SoundsOnClick(QWidget* control);
    void SpeedButton10Click();
    void SpeedButton11Click();

    // The parameter commands of a button's action (the parameter field is enabled for them).
    static bool IsParameterCommand(const QString& command);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    QWidget* makePage(const char* name, TPicturePreview*& background, const char* backgroundName);
    void buildFormPage();
    void buildMainWebPage();
    void buildToolWebPage();
    void buildOptionsPage();
    // The button, label, edit and panel pages' controls and handlers.
    void buildButtonPage();
    void buildLabelPage();
    void buildEditPage();
    void buildPanelPage();
    void moveToDock();
    // The main window's new skin picture, from the list or through the picture dialog.
    void changeSkin(const QString& file, bool fromDialog);
    // The open buttons of the start and exit sounds.
    void chooseMainSound(bool start, Qt::MouseButton button);

public:
    // The control kit of the pages. Every control is made on `page` at (left, top) with its object name.
    TPropertyEdit* makeEdit(QWidget* page, const char* name, int left, int top, int width,
                            std::function<void()> onExit);
    TPropertyEdit* makeIntegerEdit(QWidget* page, const char* name, int left, int top, int width,
                                   std::function<void()> onExit);
    TPropertyCombo* makeCombo(QWidget* page, const char* name, int left, int top, int width, bool sorted,
                              const QStringList& items, std::function<void()> onChange);
    // A check mark; `onClick` flips it first.
    TFelTrigger* makeTrigger(QWidget* page, const char* name, int left, int top, std::function<void()> onClick);
    TColorBox* makeColorBox(QWidget* page, const char* name, int left, int top, int width, int height,
                            const QString& hint, std::function<void(Qt::MouseButton)> onMouseDown);
    TPicturePreview* makePreview(QWidget* page, const char* name, int left, int top, int width, int height,
                                 const QString& hint, std::function<void()> onClick);
    QLabel* makeText(QWidget* page, const char* name, int left, int top, int width, const QString& text);
    // A push button of the kit's button pictures ("play", "stop", "open", "pick").
    TFelButton* makePushButton(QWidget* page, const char* name, int left, int top, const QString& kind,
                               const QString& hint, std::function<void()> onClick);

    // Shared rules of the pages.
    // Checks the integer field that was left (the one with the keyboard focus, if it is one).
    void checkLeftField();
    // Enables the gated controls exactly in "Main State" and gives fields and lists the state colour.
    void gate(std::initializer_list<QWidget*> controls);
    // The change notification.
    void notifyModified();
    // Alignment marks in the order top, right, left, bottom.
    static void ShowAlignment(const std::vector<TFelTrigger*>& marks, const QString& alignment);
    static QString AlignmentText(const std::vector<TFelTrigger*>& marks);
    // Flips `clicked`, then unchecks the other of an exclusive pair.
    static void AlignClick(TFelTrigger* clicked, const std::vector<TFelTrigger*>& marks, bool leftRightExclusive,
                           bool topBottomExclusive);
    // The colour dialog with `box`'s colour; true (and the box takes the colour) on OK.
    bool chooseBoxColor(TColorBox* box);
    // The picture dialog; true with the chosen file on OK. Sets Graphicname and adds the file to the
    // project's pictures.
    bool choosePicture(QString& file);
    // The sound dialog starting at `start` (a file, or empty: the kit's library); true on OK.
    bool chooseSound(const QString& start, QString& file);
    // Fills a picture list with the project's picture names and selects `file`.
    void fillPictureList(TPropertyCombo* list, const QString& file);
    // Fills a sound list with the project's sound names and selects `file`.
    void fillSoundList(TPropertyCombo* list, const QString& file);
    // The sound file of a sound list's selected entry; empty when none is selected (the object's
    // sound is not in the project's list), so that the caller keeps the present sound.
    QString selectedSoundFile(TPropertyCombo* list) const;
    // The value of an integer field after checking it (IntegerEditsCheck): never a broken number.
    int IntegerValue(TPropertyEdit* field);
    // A size field: 0 up to the largest position.
    TPropertyEdit* makeSizeEdit(QWidget* page, const char* name, int left, int top, int width,
                                std::function<void()> onExit);
    // The surface shows the object's present values again and frames the selection.
    void refreshObject(TXFFel* object);
    // Plays the sound file `file` once (nothing for "<NoSound>").
    void playSound(const QString& file);
    // The cached picture of a stored picture path.
    QImage picture(const QString& file) const;
    static QString SizeText(const QImage& picture);

private:
    QString m_kitDir;
    QString m_soundFolder;
    QString m_pictureFolder;
    QWidget* m_visiblePage = nullptr;
    std::vector<QWidget*> m_pages;
    std::vector<TPicturePreview*> m_backgrounds;
};

} // namespace kit
