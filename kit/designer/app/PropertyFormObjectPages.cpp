/*
 * Builds the button, label, edit and panel pages of the property editor, fills them from the
 * selected design object and writes the user's changes back into it. The four pages follow one
 * path: a build method places the controls and ties them to handlers, a Show method copies the
 * object into the controls, and an EditExit method copies the fields back, refreshes the surface
 * and reports the change. Pictures, colours and fonts are stored by handlers of their own.
 * Handlers get their object from selectedOf, which by default yields nothing during a fill, so
 * events caused by filling do not write a half-filled page.
 */
#include "kit/core/KitUtils.h"
#include "kit/designer/CoolBrowser.h"
#include "kit/designer/XFBrowser.h"
#include "kit/designer/app/PropertyForm.h"
#include "kit/skin/KGraphic.h"
#include "platform/ui/Dialogs.h"

#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QPalette>
#include <QScrollArea>

#include <algorithm>
#include <cmath>

// The button, label, edit and panel pages of the property editor.
namespace kit {

namespace {

// Where the controls of a page stand: captions in the left column, values in the right one.
constexpr int kCaptionLeft = 14;
// The 64 wide captions that start at 14 end at 78, which leaves 12 free before the values. The 100
// wide captions of the label's Transparent mark and the edit's 3D border mark reach past this
// column, so nothing else stands in their rows.
constexpr int kValueLeft = 90;
// Full-width fields run from 90 to 266. The second field of a Top and Left pair stands at
// kValueLeft + 126 with a width of 50, so it ends at 266 too; after a change of this width those
// offsets have to be adapted by hand.
constexpr int kValueWidth = 176;
constexpr int kRow = 24;
constexpr int kFirstRow = 44;

// Row 0 gives 44, row 5 gives 44 + 5 * 24 = 164 and row 14, the last of the button page, gives
// 380. Controls taller than a row make the numbering jump: the label's font preview is 40 high in
// row 6, so the next controls stand in row 8.
int rowTop(int row) {
    return kFirstRow + row * kRow;
}

// While a page is filled, a field that loses the focus because it is disabled writes nothing: the page
// holds values of two objects until it is filled.
int g_filling = 0;
// Marks a page as being filled for as long as it lives, so leaving the Show method ends the state
// by whatever way. It counts instead of setting a flag, which lets one fill run inside another.
// Copying is forbidden because a copy would count down without having counted up.
struct Filling {
    Filling() { ++g_filling; }
    ~Filling() { --g_filling; }
    Filling(const Filling&) = delete;
    Filling& operator=(const Filling&) = delete;
};

// The selected object when it is of `kind`; none while a page is being filled, unless `evenWhileFilling`.
template <class T> T* selectedOf(const TXFBrowser* project, XFKind kind, bool evenWhileFilling = false) {
    // The tests run from left to right, so a missing project or an empty selection ends the chain
    // before Kind is read. Callers take null as nothing to do and return.
    if ((g_filling && !evenWhileFilling) || !project || !project->Selected() || project->Selected()->Kind() != kind)
        return nullptr;
    // The cast checks nothing by itself. T has to be the class that belongs to the kind, as
    // TXFLabel does to XFKind::Label, because the comparison above is the sole protection against
    // a wrong pair.
    return static_cast<T*>(project->Selected());
}

// The "ABC" preview of a label's or an edit's font on its background colour.
void showFontPreview(QLabel* preview, const XFFont& font, int color) {
    // Set first, because sizeHint further down measures the text in this font. The font dialogs of
    // the label and edit pages also start from the font the preview holds.
    preview->setFont(toQFont(font));
    QPalette palette = preview->palette();
    palette.setColor(QPalette::Window, KColorToQColor(KColor(color)));
    palette.setColor(QPalette::WindowText, KColorToQColor(KColor(font.Color)));
    preview->setPalette(palette);
    // A label inside another widget does not paint its Window colour on its own; without this the
    // chosen background would not show.
    preview->setAutoFillBackground(true);
    preview->setAlignment(Qt::AlignCenter);
    // The preview fills its scroll area, and grows past it (scrolling) for a large font.
    const QSize area = preview->parentWidget() ? preview->parentWidget()->size() : QSize();
    // expandedTo takes the larger value in each direction. A text that needs 60 by 70 in an area
    // of 176 by 40 gives a preview of 176 by 70: full width, and taller than the area.
    preview->resize(preview->sizeHint().expandedTo(area));
}

// The picture of a button's look (0 Mask, 1 Touched, 2 Pressed, 3 Disabled).
const QString& lookFile(const TXFButton* button, int look) {
    // A number outside 1 to 3 falls through to the Mask picture, so there is a result for any
    // look. It is a reference into the button and no copy: it follows a later change of that
    // picture and must not be kept longer than the button.
    switch (look) {
    case 1:
        return button->Touched;
    case 2:
        return button->Pressed;
    case 3:
        return button->Disabled;
    default:
        return button->Mask;
    }
}

// Reports left clicks on the widgets it watches (the font previews and their scroll areas).
class ClickFilter : public QObject {
public:
    // The owner becomes the QObject parent, so the filter is deleted together with the page it was
    // made for and nobody has to keep a pointer to it.
    ClickFilter(QObject* owner, std::function<void()> onClick) : QObject(owner), m_onClick(std::move(onClick)) {}

protected:
    // A click counts at the release of the left button, and then only if the pointer is still
    // inside the widget. Pressing on the preview, dragging away and letting go there leaves the
    // object alone. Other events go on to the base class unchanged.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonRelease) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            const auto* widget = qobject_cast<QWidget*>(watched);
            if (mouse->button() == Qt::LeftButton && widget && widget->rect().contains(mouse->position().toPoint())) {
                m_onClick();
                // Ends the release here. The label lies inside the viewport and both carry the
                // same filter, so a release that travelled on from the label to its parent could
                // run the click a second time.
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onClick;
};

} // namespace

// ---- building ----------------------------------------------------------------------------------------

void TPropertyForm::buildButtonPage() {
    // Lays the page out in rows 0 to 14. Most fields, lists and marks lead to ButtonEditExit,
    // which applies them together; the name, the pictures, the invisible colour and the sound
    // dialog have separate handlers because they need more than copying a value.
    QWidget* page = ButtonPanel;
    makeText(page, "ButtonNameCaption", kCaptionLeft, rowTop(0), 64, QStringLiteral("Name"));
    // The handler captures the form, not the control, and reads the member when it runs. That is
    // why the lambda can name ButtonNameEdit inside the very call whose result is assigned to it.
    // The other handlers of these pages rely on the same rule.
    ButtonNameEdit =
        makeEdit(page, "ButtonNameEdit", kValueLeft, rowTop(0), kValueWidth, [this] { NameExit(ButtonNameEdit); });
    makeText(page, "ButtonTargetCaption", kCaptionLeft, rowTop(1), 64, QStringLiteral("Target"));
    ButtonTargetCombo = makeCombo(page, "ButtonTargetCombo", kValueLeft, rowTop(1), kValueWidth, true, {},
                                  [this] { ButtonTargetComboChange(); });
    makeText(page, "ButtonActionCaption", kCaptionLeft, rowTop(2), 64, QStringLiteral("Command"));
    // Starts without entries because the commands depend on the target. ShowButton and
    // ButtonTargetComboChange fill it from the project for the target that is selected at that
    // moment.
    ButtonActionCombo = makeCombo(page, "ButtonActionCombo", kValueLeft, rowTop(2), kValueWidth, true, {},
                                  [this] { ButtonActionComboChange(); });
    makeText(page, "ButtonParamCaption", kCaptionLeft, rowTop(3), 64, QStringLiteral("Parameter"));
    ButtonParamEdit =
        makeEdit(page, "ButtonParamEdit", kValueLeft, rowTop(3), kValueWidth, [this] { ButtonEditExit(); });
    // The field has two handlers: a change stores the parameter alone at once, while leaving the
    // field applies the whole page through ButtonEditExit. The hint field below works in the same
    // way.
    ButtonParamEdit->OnChange = [this] { ButtonParamEditChange(); };
    makeText(page, "ButtonHintCaption", kCaptionLeft, rowTop(4), 64, QStringLiteral("Hint"));
    ButtonHintEdit = makeEdit(page, "ButtonHintEdit", kValueLeft, rowTop(4), kValueWidth, [this] { ButtonEditExit(); });
    ButtonHintEdit->OnChange = [this] { ButtonHintEditChange(); };

    // The four looks side by side, the frame of the shown one behind them.
    ButtonViewShape = makeColorBox(page, "ButtonViewShape", 0, 0, 0, 0, QString(), {});
    // The shape is made before the previews because later siblings are stacked above earlier ones
    // in Qt; made after them it would cover the picture it should frame. It has no size until
    // SelectLook puts it round a preview.
    ButtonViewShape->SetColor(0x804000);
    ButtonViewShape->SetOutline(false);
    // Row 5 starts at 164, so the previews run from 166 to 206 and their size texts start at 210.
    // The pictures and texts take up rows 5 to 7, and the next caption stands in row 8 at 236.
    const int lookTop = rowTop(5) + 2;
    ButtonMaskImage = makePreview(page, "ButtonMaskImage", 16, lookTop, 56, 40, QStringLiteral("Open mask image"),
                                  [this] { ButtonMaskImageClick(); });
    ButtonTouchedImage = makePreview(page, "ButtonTouchedImage", 80, lookTop, 56, 40,
                                     QStringLiteral("Open touched image"), [this] { ButtonTouchedImageClick(); });
    ButtonPressedImage = makePreview(page, "ButtonPressedImage", 144, lookTop, 56, 40,
                                     QStringLiteral("Open pressed image"), [this] { ButtonPressedImageClick(); });
    ButtonDisabledImage = makePreview(page, "ButtonDisabledImage", 208, lookTop, 56, 40,
                                      QStringLiteral("Open disabled image"), [this] { ButtonDisabledImageClick(); });
    // The sizes of the other three looks under their previews; the list's size text stands beside it.
    const int sizeTop = lookTop + 44;
    ButtonTouchedLabel = makeText(page, "ButtonTouchedLabel", 80, sizeTop, 56, QString());
    ButtonPressedLabel = makeText(page, "ButtonPressedLabel", 144, sizeTop, 56, QString());
    ButtonDisabledLabel = makeText(page, "ButtonDisabledLabel", 208, sizeTop, 56, QString());
    for (QLabel* text : {ButtonTouchedLabel, ButtonPressedLabel, ButtonDisabledLabel})
        text->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);

    makeText(page, "ButtonPictureCaption", kCaptionLeft, rowTop(8), 64, QStringLiteral("Picture"));
    // Must stay unsorted: ButtonMaskComboChange uses the index of the chosen entry as the index
    // into the project's pictures. In a sorted list the third entry could be another picture than
    // the third one of the project.
    ButtonMaskCombo =
        makeCombo(page, "ButtonMaskCombo", kValueLeft, rowTop(8), 110, false, {}, [this] { ButtonMaskComboChange(); });
    ButtonMaskLabel = makeText(page, "ButtonMaskLabel", kValueLeft + 116, rowTop(8) + 2, 60, QString());

    makeText(page, "ButtonTopCaption", kCaptionLeft, rowTop(9), 64, QStringLiteral("Top"));
    ButtonTopedit = makeIntegerEdit(page, "ButtonTopedit", kValueLeft, rowTop(9), 50, [this] { ButtonEditExit(); });
    makeText(page, "ButtonLeftCaption", kValueLeft + 70, rowTop(9), 40, QStringLiteral("Left"));
    ButtonLeftEdit =
        makeIntegerEdit(page, "ButtonLeftEdit", kValueLeft + 126, rowTop(9), 50, [this] { ButtonEditExit(); });

    makeText(page, "ButtonIColorCaption", kCaptionLeft, rowTop(10), 64, QStringLiteral("Invisible"));
    ButtonIColorShape = makeColorBox(page, "ButtonIColorShape", kValueLeft, rowTop(10) + 1, 40, 16,
                                     QStringLiteral("Change invisible color"),
                                     [this](Qt::MouseButton button) { ButtonIColorShapeMouseDown(button); });
    ButtonPickBut = makePushButton(page, "ButtonPickBut", kValueLeft + 48, rowTop(10), QStringLiteral("pick"),
                                   QStringLiteral("Pick Color"), [this] { DialogPickButClick(); });

    makeText(page, "ButtonSoundCaption", kCaptionLeft, rowTop(11), 64, QStringLiteral("Sound"));
    // A choice in the list goes straight to ButtonEditExit, which turns the entry into a file and
    // stores it. The open button beside it stores its file through SoundButClick instead.
    ButtonSoundCombo =
        makeCombo(page, "ButtonSoundCombo", kValueLeft, rowTop(11), 110, false, {}, [this] { ButtonEditExit(); });
    ButtonSoundPlayBut = makePushButton(page, "ButtonSoundPlayBut", kValueLeft + 114, rowTop(11),
                                        QStringLiteral("play"), QString(), [this] { ButtonSoundPlayButClick(); });
    ButtonSoundStopBut = makePushButton(page, "ButtonSoundStopBut", kValueLeft + 135, rowTop(11),
                                        QStringLiteral("stop"), QString(), [this] { SoundStopButClick(); });
    ButtonSoundOpenBut = makePushButton(page, "ButtonSoundOpenBut", kValueLeft + 156, rowTop(11),
                                        QStringLiteral("open"), QString(), [this] { SoundButClick(); });

    makeText(page, "ButtonAlignCaption", kCaptionLeft, rowTop(12), 64, QStringLiteral("Alignment"));
    makeText(page, "ButtonTopAlignCaption", kValueLeft + 20, rowTop(12), 24, QStringLiteral("top"));
    // A click does not turn the mark by itself. ButtonAlignClick gets the clicked mark, flips it,
    // settles the opposite one and then applies the page; the marks for visibility are flipped by
    // ButtonTriggerClick.
    ButtonTopAlign =
        makeTrigger(page, "ButtonTopAlign", kValueLeft, rowTop(12), [this] { ButtonAlignClick(ButtonTopAlign); });
    makeText(page, "ButtonRightAlignCaption", kValueLeft + 90, rowTop(12), 30, QStringLiteral("right"));
    ButtonRightAlign = makeTrigger(page, "ButtonRightAlign", kValueLeft + 70, rowTop(12),
                                   [this] { ButtonAlignClick(ButtonRightAlign); });
    makeText(page, "ButtonLeftAlignCaption", kValueLeft + 20, rowTop(13), 24, QStringLiteral("left"));
    ButtonLeftAlign =
        makeTrigger(page, "ButtonLeftAlign", kValueLeft, rowTop(13), [this] { ButtonAlignClick(ButtonLeftAlign); });
    makeText(page, "ButtonBottomAlignCaption", kValueLeft + 90, rowTop(13), 60, QStringLiteral("bottom"));
    ButtonBottomAlign = makeTrigger(page, "ButtonBottomAlign", kValueLeft + 70, rowTop(13),
                                    [this] { ButtonAlignClick(ButtonBottomAlign); });

    makeText(page, "ButtonVisibleCaption", kCaptionLeft + 20, rowTop(14), 50, QStringLiteral("Visible"));
    ButtonVisibleTrigger = makeTrigger(page, "ButtonVisibleTrigger", kCaptionLeft, rowTop(14),
                                       [this] { ButtonTriggerClick(ButtonVisibleTrigger); });
    makeText(page, "ButtonVisibleDesignCaption", kValueLeft + 20, rowTop(14), 120, QStringLiteral("Visible in design"));
    ButtonVisibleDesignTrigger = makeTrigger(page, "ButtonVisibleDesignTrigger", kValueLeft, rowTop(14),
                                             [this] { ButtonTriggerClick(ButtonVisibleDesignTrigger); });
}

// Lays out rows 0 to 11. Style, text, numbers and marks come together in LabelEditExit, while the
// colour and the font open dialogs and are stored by their own handlers. There is a width field
// but no height field: the height follows from the font when one is chosen.
void TPropertyForm::buildLabelPage() {
    QWidget* page = LabelPanel;
    makeText(page, "LabelNameCaption", kCaptionLeft, rowTop(0), 64, QStringLiteral("Name"));
    LabelNameEdit =
        makeEdit(page, "LabelNameEdit", kValueLeft, rowTop(0), kValueWidth, [this] { NameExit(LabelNameEdit); });
    makeText(page, "LabelStyleCaption", kCaptionLeft, rowTop(1), 64, QStringLiteral("Style"));
    // The entries are stored in the label as they are written here. ShowLabel and LabelEditExit
    // compare the stored style with "Custom Text" to enable the text field, so a changed wording
    // has to be changed there as well.
    LabelStyleCombo = makeCombo(page, "LabelStyleCombo", kValueLeft, rowTop(1), kValueWidth, false,
                                {QStringLiteral("Page Title"), QStringLiteral("Custom Text"), QStringLiteral("Status")},
                                [this] { LabelEditExit(); });
    makeText(page, "LabelTextCaption", kCaptionLeft, rowTop(2), 64, QStringLiteral("Text"));
    LabelTextEdit = makeEdit(page, "LabelTextEdit", kValueLeft, rowTop(2), kValueWidth, [this] { LabelEditExit(); });
    // Changes reach the label while the user types, so the surface can follow. Leaving the field
    // still runs LabelEditExit for the page as a whole.
    LabelTextEdit->OnChange = [this] { LabelTextEditChange(); };

    makeText(page, "LabelTopCaption", kCaptionLeft, rowTop(3), 64, QStringLiteral("Top"));
    LabelTopEdit = makeIntegerEdit(page, "LabelTopEdit", kValueLeft, rowTop(3), 50, [this] { LabelEditExit(); });
    makeText(page, "LabelLeftCaption", kValueLeft + 70, rowTop(3), 40, QStringLiteral("Left"));
    LabelLeftEdit =
        makeIntegerEdit(page, "LabelLeftEdit", kValueLeft + 126, rowTop(3), 50, [this] { LabelEditExit(); });
    makeText(page, "LabelWidthCaption", kCaptionLeft, rowTop(4), 64, QStringLiteral("Width"));
    LabelWidthEdit = makeSizeEdit(page, "LabelWidthEdit", kValueLeft, rowTop(4), 50, [this] { LabelEditExit(); });

    makeText(page, "LabelColorCaption", kCaptionLeft, rowTop(5), 64, QStringLiteral("Color"));
    LabelColorShape = makeColorBox(page, "LabelColorShape", kValueLeft, rowTop(5) + 1, 40, 16,
                                   QStringLiteral("Change background color"),
                                   [this](Qt::MouseButton button) { LabelColorShapeMouseUp(button); });

    makeText(page, "LabelFontCaption", kCaptionLeft, rowTop(6), 64, QStringLiteral("Font"));
    ScrollBox2 = new QScrollArea(page);
    ScrollBox2->setObjectName(QStringLiteral("ScrollBox2"));
    ScrollBox2->setGeometry(kValueLeft, rowTop(6), kValueWidth, 40);
    ScrollBox2->setFrameShape(QFrame::NoFrame);
    ScrollBox2->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollBox2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    LabelFontLabel = new QLabel(QStringLiteral("ABC"));
    LabelFontLabel->setObjectName(QStringLiteral("LabelFontLabel"));
    // One filter serves both the label and the viewport behind it, so a click opens the font
    // dialog wherever it lands in the preview area.
    auto* labelFontLabelClicks = new ClickFilter(page, [this] { LabelFontLabelClick(); });
    LabelFontLabel->installEventFilter(labelFontLabelClicks);
    ScrollBox2->viewport()->installEventFilter(labelFontLabelClicks);
    LabelFontLabel->setCursor(Qt::PointingHandCursor);
    // setWidget hands the label over to the scroll area and makes the viewport its parent.
    // showFontPreview depends on this, since it takes the size of the area from parentWidget.
    ScrollBox2->setWidget(LabelFontLabel);
    // The scroll area must not size the label itself, or it would undo the size that
    // showFontPreview works out for a large font.
    ScrollBox2->setWidgetResizable(false);

    makeText(page, "LabelAlignCaption", kCaptionLeft, rowTop(8), 64, QStringLiteral("Alignment"));
    makeText(page, "LabelTopAlignCaption", kValueLeft + 20, rowTop(8), 24, QStringLiteral("top"));
    LabelTopAlign =
        makeTrigger(page, "LabelTopAlign", kValueLeft, rowTop(8), [this] { LabelAlignClick(LabelTopAlign); });
    makeText(page, "LabelRightAlignCaption", kValueLeft + 90, rowTop(8), 30, QStringLiteral("right"));
    LabelRightAlign =
        makeTrigger(page, "LabelRightAlign", kValueLeft + 70, rowTop(8), [this] { LabelAlignClick(LabelRightAlign); });
    makeText(page, "LabelLeftAlignCaption", kValueLeft + 20, rowTop(9), 24, QStringLiteral("left"));
    LabelLeftAlign =
        makeTrigger(page, "LabelLeftAlign", kValueLeft, rowTop(9), [this] { LabelAlignClick(LabelLeftAlign); });
    makeText(page, "LabelBottomAlignCaption", kValueLeft + 90, rowTop(9), 60, QStringLiteral("bottom"));
    LabelBottomAlign = makeTrigger(page, "LabelBottomAlign", kValueLeft + 70, rowTop(9),
                                   [this] { LabelAlignClick(LabelBottomAlign); });

    makeText(page, "LabelTransparentCaption", kCaptionLeft + 20, rowTop(10), 100, QStringLiteral("Transparent"));
    LabelTransparentTrigger = makeTrigger(page, "LabelTransparentTrigger", kCaptionLeft, rowTop(10),
                                          [this] { LabelTriggerClick(LabelTransparentTrigger); });
    makeText(page, "LabelVisibleCaption", kCaptionLeft + 20, rowTop(11), 50, QStringLiteral("Visible"));
    LabelVisibleTrigger = makeTrigger(page, "LabelVisibleTrigger", kCaptionLeft, rowTop(11),
                                      [this] { LabelTriggerClick(LabelVisibleTrigger); });
    makeText(page, "LabelVisibleDesignCaption", kValueLeft + 20, rowTop(11), 120, QStringLiteral("Visible in design"));
    LabelVisibleDesignTrigger = makeTrigger(page, "LabelVisibleDesignTrigger", kValueLeft, rowTop(11),
                                            [this] { LabelTriggerClick(LabelVisibleDesignTrigger); });
}

// Follows the label page, one row shorter. It has no text field, and its third mark switches the
// 3D border instead of transparency.
void TPropertyForm::buildEditPage() {
    QWidget* page = EditPanel;
    makeText(page, "EditNameCaption", kCaptionLeft, rowTop(0), 64, QStringLiteral("Name"));
    EditNameEdit =
        makeEdit(page, "EditNameEdit", kValueLeft, rowTop(0), kValueWidth, [this] { NameExit(EditNameEdit); });
    makeText(page, "EditStyleCaption", kCaptionLeft, rowTop(1), 64, QStringLiteral("Style"));
    // The list keeps the order given here. The style is stored and selected again by its text, not
    // by its position, so the wording is what has to stay stable.
    EditStyleCombo = makeCombo(
        page, "EditStyleCombo", kValueLeft, rowTop(1), kValueWidth, false,
        {QStringLiteral("Simple"), QStringLiteral("Registry Buffered"), QStringLiteral("Addressbar Main Web")},
        [this] { EditStyleComboChange(); });

    makeText(page, "EditTopCaption", kCaptionLeft, rowTop(2), 64, QStringLiteral("Top"));
    EditTopEdit = makeIntegerEdit(page, "EditTopEdit", kValueLeft, rowTop(2), 50, [this] { EditEditExit(); });
    makeText(page, "EditLeftCaption", kValueLeft + 70, rowTop(2), 40, QStringLiteral("Left"));
    EditLeftEdit = makeIntegerEdit(page, "EditLeftEdit", kValueLeft + 126, rowTop(2), 50, [this] { EditEditExit(); });
    makeText(page, "EditWidthCaption", kCaptionLeft, rowTop(3), 64, QStringLiteral("Width"));
    EditWidthEdit = makeSizeEdit(page, "EditWidthEdit", kValueLeft, rowTop(3), 50, [this] { EditEditExit(); });

    makeText(page, "EditColorCaption", kCaptionLeft, rowTop(4), 64, QStringLiteral("Color"));
    EditColorShape = makeColorBox(page, "EditColorShape", kValueLeft, rowTop(4) + 1, 40, 16,
                                  QStringLiteral("Change background color"),
                                  [this](Qt::MouseButton button) { EditColorShapeMouseDown(button); });

    makeText(page, "EditFontCaption", kCaptionLeft, rowTop(5), 64, QStringLiteral("Font"));
    ScrollBox3 = new QScrollArea(page);
    ScrollBox3->setObjectName(QStringLiteral("ScrollBox3"));
    ScrollBox3->setGeometry(kValueLeft, rowTop(5), kValueWidth, 40);
    ScrollBox3->setFrameShape(QFrame::NoFrame);
    ScrollBox3->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollBox3->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    EditFontLabel = new QLabel(QStringLiteral("ABC"));
    EditFontLabel->setObjectName(QStringLiteral("EditFontLabel"));
    // Same arrangement as on the label page: one filter, owned by the page, watches the preview
    // and the viewport round it, and the scroll area leaves the size of the preview to
    // showFontPreview.
    auto* editFontLabelClicks = new ClickFilter(page, [this] { EditFontLabelClick(); });
    EditFontLabel->installEventFilter(editFontLabelClicks);
    ScrollBox3->viewport()->installEventFilter(editFontLabelClicks);
    EditFontLabel->setCursor(Qt::PointingHandCursor);
    ScrollBox3->setWidget(EditFontLabel);
    ScrollBox3->setWidgetResizable(false);

    makeText(page, "EditAlignCaption", kCaptionLeft, rowTop(7), 64, QStringLiteral("Alignment"));
    makeText(page, "EditTopAlignCaption", kValueLeft + 20, rowTop(7), 24, QStringLiteral("top"));
    EditTopAlign = makeTrigger(page, "EditTopAlign", kValueLeft, rowTop(7), [this] { EditAlignClick(EditTopAlign); });
    makeText(page, "EditRightAlignCaption", kValueLeft + 90, rowTop(7), 30, QStringLiteral("right"));
    EditRightAlign =
        makeTrigger(page, "EditRightAlign", kValueLeft + 70, rowTop(7), [this] { EditAlignClick(EditRightAlign); });
    makeText(page, "EditLeftAlignCaption", kValueLeft + 20, rowTop(8), 24, QStringLiteral("left"));
    EditLeftAlign =
        makeTrigger(page, "EditLeftAlign", kValueLeft, rowTop(8), [this] { EditAlignClick(EditLeftAlign); });
    makeText(page, "EditBottomAlignCaption", kValueLeft + 90, rowTop(8), 60, QStringLiteral("bottom"));
    EditBottomAlign =
        makeTrigger(page, "EditBottomAlign", kValueLeft + 70, rowTop(8), [this] { EditAlignClick(EditBottomAlign); });

    makeText(page, "EditThreeDCaption", kCaptionLeft + 20, rowTop(9), 100, QStringLiteral("3D border"));
    // Shares its handler with the two visibility marks. The handler flips whichever mark it is
    // given, and EditEditExit then reads the three of them together.
    EditThreeDTrigger = makeTrigger(page, "EditThreeDTrigger", kCaptionLeft, rowTop(9),
                                    [this] { EditVisibleTriggerClick(EditThreeDTrigger); });
    makeText(page, "EditVisibleCaption", kCaptionLeft + 20, rowTop(10), 50, QStringLiteral("Visible"));
    EditVisibleTrigger = makeTrigger(page, "EditVisibleTrigger", kCaptionLeft, rowTop(10),
                                     [this] { EditVisibleTriggerClick(EditVisibleTrigger); });
    makeText(page, "EditVisibleDesignCaption", kValueLeft + 20, rowTop(10), 120, QStringLiteral("Visible in design"));
    EditVisibleDesignTrigger = makeTrigger(page, "EditVisibleDesignTrigger", kValueLeft, rowTop(10),
                                           [this] { EditVisibleTriggerClick(EditVisibleDesignTrigger); });
}

// Lays out rows 0 to 10. The page offers a position but no size fields, and its picture has both a
// list and a preview that can be clicked; the two end in SetBitmap.
void TPropertyForm::buildPanelPage() {
    QWidget* page = PanelPanel;
    makeText(page, "PanelNameCaption", kCaptionLeft, rowTop(0), 64, QStringLiteral("Name"));
    PanelNameEdit =
        makeEdit(page, "PanelNameEdit", kValueLeft, rowTop(0), kValueWidth, [this] { NameExit(PanelNameEdit); });
    makeText(page, "PanelStyleCaption", kCaptionLeft, rowTop(1), 64, QStringLiteral("Style"));
    // This list may be sorted, because the style is read and selected by its text. The picture
    // list below is addressed by index and may not.
    PanelStyleCombo = makeCombo(page, "PanelStyleCombo", kValueLeft, rowTop(1), kValueWidth, true,
                                {QStringLiteral("Free"), QStringLiteral("Free and Stay on Top"),
                                 QStringLiteral("Ignore"), QStringLiteral("Menu"), QStringLiteral("Relative")},
                                [this] { PanelEditExit(); });

    makeText(page, "PanelFilenameCaption", kCaptionLeft, rowTop(2), 64, QStringLiteral("Picture"));
    // Unsorted for the same reason as the button's picture list: PanelFilenameComboChange passes
    // the entry's index to the project's pictures.
    PanelFilenameCombo = makeCombo(page, "PanelFilenameCombo", kValueLeft, rowTop(2), kValueWidth, false, {},
                                   [this] { PanelFilenameComboChange(); });
    // Row 3 starts at 116, so the preview runs from 118 to 182 and stays clear of row 6 at 188.
    // Rows 4 and 5 are left out for it.
    PanelImage = makePreview(page, "PanelImage", kValueLeft, rowTop(3) + 2, 96, 64, QStringLiteral("Open Bitmap"),
                             [this] { PanelImageClick(); });

    makeText(page, "PanelIColorCaption", kCaptionLeft, rowTop(6), 64, QStringLiteral("Invisible"));
    PanelIColorShape = makeColorBox(page, "PanelIColorShape", kValueLeft, rowTop(6) + 1, 40, 16,
                                    QStringLiteral("Change invisible color"),
                                    [this](Qt::MouseButton button) { PanelIColorShapeMouseDown(button); });
    PanelPickBut = makePushButton(page, "PanelPickBut", kValueLeft + 48, rowTop(6), QStringLiteral("pick"),
                                  QStringLiteral("Pick Color"), [this] { DialogPickButClick(); });

    makeText(page, "PanelLeftCaption", kCaptionLeft, rowTop(7), 64, QStringLiteral("Left"));
    PanelLeftEdit = makeIntegerEdit(page, "PanelLeftEdit", kValueLeft, rowTop(7), 50, [this] { PanelEditExit(); });
    makeText(page, "PanelTopCaption", kValueLeft + 70, rowTop(7), 40, QStringLiteral("Top"));
    PanelTopEdit = makeIntegerEdit(page, "PanelTopEdit", kValueLeft + 126, rowTop(7), 50, [this] { PanelEditExit(); });

    makeText(page, "PanelAlignCaption", kCaptionLeft, rowTop(8), 64, QStringLiteral("Alignment"));
    makeText(page, "PanelTopAlignCaption", kValueLeft + 20, rowTop(8), 24, QStringLiteral("top"));
    PanelTopAlign =
        makeTrigger(page, "PanelTopAlign", kValueLeft, rowTop(8), [this] { PanelAlignClick(PanelTopAlign); });
    makeText(page, "PanelRightAlignCaption", kValueLeft + 90, rowTop(8), 30, QStringLiteral("right"));
    PanelRightAlign =
        makeTrigger(page, "PanelRightAlign", kValueLeft + 70, rowTop(8), [this] { PanelAlignClick(PanelRightAlign); });
    makeText(page, "PanelLeftAlignCaption", kValueLeft + 20, rowTop(9), 24, QStringLiteral("left"));
    PanelLeftAlign =
        makeTrigger(page, "PanelLeftAlign", kValueLeft, rowTop(9), [this] { PanelAlignClick(PanelLeftAlign); });
    makeText(page, "PanelBottomAlignCaption", kValueLeft + 90, rowTop(9), 60, QStringLiteral("bottom"));
    PanelBottomAlign = makeTrigger(page, "PanelBottomAlign", kValueLeft + 70, rowTop(9),
                                   [this] { PanelAlignClick(PanelBottomAlign); });

    makeText(page, "PanelVisibleCaption", kCaptionLeft + 20, rowTop(10), 50, QStringLiteral("Visible"));
    PanelVisibleTrigger =
        makeTrigger(page, "PanelVisibleTrigger", kCaptionLeft, rowTop(10), [this] { PanelVisibleTriggerClick(); });
    makeText(page, "PanelVisibleDesignCaption", kValueLeft + 20, rowTop(10), 120, QStringLiteral("Visible in design"));
    PanelVisibleDesignTrigger = makeTrigger(page, "PanelVisibleDesignTrigger", kValueLeft, rowTop(10),
                                            [this] { PanelVisibleDesignTriggerClick(); });
}

// ---- button page -------------------------------------------------------------------------------------

bool TPropertyForm::IsParameterCommand(const QString& command) {
    // Built on the first call and kept. The comparison is case-sensitive and needs the whole text,
    // so "Zoom" matches while "zoom" or an empty command does not, and the parameter field is then
    // disabled.
    static const QStringList commands = {QStringLiteral("Navigate Silent"), QStringLiteral("Navigate to Target"),
                                         QStringLiteral("Navigate Local"),  QStringLiteral("Exec Program"),
                                         QStringLiteral("Set State"),       QStringLiteral("Change State"),
                                         QStringLiteral("Set Text"),        QStringLiteral("Zoom")};
    return commands.contains(command);
}

// Copies the button into the page. The order counts in two places: the previews get their pictures
// before SelectLook reads them, and the target is selected before the command list is made from
// it.
void TPropertyForm::ShowButton() {
    auto* button = selectedOf<TXFButton>(Project, XFKind::Button);
    if (!button)
        return;
    // Created after the button has been fetched and not before: selectedOf returns null while a
    // fill is running, so the method would otherwise find no button at all.
    const Filling filling;
    ButtonNameEdit->SetValue(button->Name);
    TPicturePreview* previews[] = {ButtonMaskImage, ButtonTouchedImage, ButtonPressedImage, ButtonDisabledImage};
    for (int look = 0; look < 4; ++look)
        previews[look]->SetPicture(picture(lookFile(button, look)));
    // Works during the fill because SelectLook asks selectedOf to ignore that state. It also sets
    // the picture list and its size text for the shown look; the lines below set them again for
    // the Mask picture.
    SelectLook(button->View);
    // The list and its size text stand for the Mask picture until a look is chosen.
    ButtonMaskCombo->SetItems(Project->Bitmaps.Names());
    ButtonMaskCombo->SelectValue(XFBareName(button->Mask));
    ButtonMaskLabel->setText(SizeText(ButtonMaskImage->Picture()));
    ButtonTouchedLabel->setText(SizeText(ButtonTouchedImage->Picture()));
    ButtonPressedLabel->setText(SizeText(ButtonPressedImage->Picture()));
    ButtonDisabledLabel->setText(SizeText(ButtonDisabledImage->Picture()));
    ButtonTopedit->SetValue(QString::number(button->Top));
    ButtonLeftEdit->SetValue(QString::number(button->Left));
    ButtonTargetCombo->SelectValue(button->Action->Target);
    QStringList commands;
    // The commands are taken for the target the list really shows after the selection, not for the
    // text stored in the button. The stored command can be selected once these entries are in
    // place.
    Project->GetActionNames(ButtonTargetCombo->Value(), commands);
    ButtonActionCombo->SetItems(commands);
    ButtonActionCombo->SelectValue(button->Action->Command);
    ShowAlignment({ButtonTopAlign, ButtonRightAlign, ButtonLeftAlign, ButtonBottomAlign}, button->Alignment);
    ButtonIColorShape->SetColor(KColor(button->InvisibleColor));
    // Depends on the command selected just above. Disabling a field that has the focus makes it
    // lose the focus, and the handler this may start finds no button because of the fill.
    ButtonParamEdit->setEnabled(IsParameterCommand(ButtonActionCombo->Value()));
    ButtonParamEdit->SetValue(button->Action->Parameter);
    fillSoundList(ButtonSoundCombo, button->Sound);
    ButtonHintEdit->SetValue(button->Hint);
    ButtonVisibleTrigger->SetChecked(button->Visible);
    ButtonVisibleDesignTrigger->SetChecked(button->DesignVis);
}

// Stores the look in the button, frames its preview and lets the list and the size text speak for
// it. Callers may pass any number; outside 0 to 3 nothing happens. The method sends no change
// notification, so a caller that has also changed a picture must do so itself.
void TPropertyForm::SelectLook(int look) {
    auto* button = selectedOf<TXFButton>(Project, XFKind::Button, true);
    if (!button || look < 0 || look > 3)
        return;
    button->SetView(look);
    TPicturePreview* previews[] = {ButtonMaskImage, ButtonTouchedImage, ButtonPressedImage, ButtonDisabledImage};
    const TPicturePreview* preview = previews[look];
    // The frame reaches 2 beyond the preview on the left and top and 3 on the right and bottom.
    // For Touched at (80, 166) with 56 by 40 this gives (78, 164) with 61 by 45, which ends before
    // the next preview at 144.
    ButtonViewShape->setGeometry(preview->x() - 2, preview->y() - 2, preview->width() + 5, preview->height() + 5);
    ButtonMaskCombo->SelectValue(XFBareName(lookFile(button, look)));
    ButtonMaskLabel->setText(SizeText(preview->Picture()));
    // Project cannot be null here, since the button came from it, but it may have no surface yet.
    // The control is updated before the frame is drawn, and a hidden surface gets no frame.
    if (Project->HasSurface()) {
        TCoolBrowser* surface = SurfaceOf(Project);
        surface->UpdateControl(button);
        if (surface->isVisible())
            surface->FrameControl(surface->ControlOf(button));
    }
}

// Applies the fields, lists and marks of the page at once, whichever of them was left or changed.
// This is sound only because ShowButton has filled the page from the same button: untouched
// controls write back the value they were given. The name, the four pictures and the invisible
// colour are not touched here.
void TPropertyForm::ButtonEditExit() {
    auto* button = selectedOf<TXFButton>(Project, XFKind::Button);
    if (!button)
        return;
    // Has to come before the first read, so that a field left with an empty or broken number is
    // put right before the values are taken from the page.
    checkLeftField();
    button->Top = IntegerValue(ButtonTopedit);
    button->Left = IntegerValue(ButtonLeftEdit);
    button->Action->Command = ButtonActionCombo->Value();
    button->Action->Target = ButtonTargetCombo->Value();
    button->Action->Parameter = ButtonParamEdit->text();
    // A sound that is not in the project's list shows no entry; it stays the button's sound.
    if (ButtonSoundCombo->currentIndex() >= 0)
        button->Sound = selectedSoundFile(ButtonSoundCombo);
    button->Hint = ButtonHintEdit->text();
    // The marks have to be passed in the order top, right, left, bottom, the same as in
    // ShowButton. Another order would store an alignment for the wrong sides.
    button->Alignment = AlignmentText({ButtonTopAlign, ButtonRightAlign, ButtonLeftAlign, ButtonBottomAlign});
    button->Visible = ButtonVisibleTrigger->Checked();
    button->DesignVis = ButtonVisibleDesignTrigger->Checked();
    refreshObject(button);
    notifyModified();
}

void TPropertyForm::ButtonTargetComboChange() {
    auto* button = selectedOf<TXFButton>(Project, XFKind::Button);
    if (!button)
        return;
    QStringList commands;
    Project->GetActionNames(ButtonTargetCombo->Value(), commands);
    ButtonActionCombo->SetItems(commands);
    // The button still holds its old command here, because ButtonEditExit has not run yet. So the
    // command is looked for again among those of the new target before the page is written back.
    ButtonActionCombo->SelectValue(button->Action->Command);
    ButtonParamEdit->setEnabled(IsParameterCommand(ButtonActionCombo->Value()));
    ButtonEditExit();
}

// Sets the state of the parameter field first and leaves the rest to ButtonEditExit, which also
// does the check for a selected button.
void TPropertyForm::ButtonActionComboChange() {
    ButtonParamEdit->setEnabled(IsParameterCommand(ButtonActionCombo->Value()));
    ButtonEditExit();
}

// Stores the parameter alone and leaves the surface as it is. The other fields may be half typed
// at this time and wait for ButtonEditExit.
void TPropertyForm::ButtonParamEditChange() {
    auto* button = selectedOf<TXFButton>(Project, XFKind::Button);
    if (!button)
        return;
    button->Action->Parameter = ButtonParamEdit->text();
    notifyModified();
}

void TPropertyForm::ButtonHintEditChange() {
    auto* button = selectedOf<TXFButton>(Project, XFKind::Button);
    if (!button)
        return;
    button->Hint = ButtonHintEdit->text();
    notifyModified();
}

// A click on a look's preview shows that look; a click on the shown look chooses its picture.
static void lookClick(TPropertyForm* form, int look) {
    // With the Mask look shown, a first click on the Touched preview only moves the frame there
    // and sends no change notification. A second click on it opens the picture dialog. Cancelling
    // the dialog leaves the button as it was.
    auto* button = selectedOf<TXFButton>(form->Project, XFKind::Button);
    if (!button)
        return;
    if (button->View != look) {
        form->SelectLook(look);
        return;
    }
    QString file;
    if (!form->choosePicture(file))
        return;
    // The same file chosen again is read again: it may have been edited on disk.
    if (file.compare(lookFile(button, look), Qt::CaseInsensitive) == 0)
        MediaCache().Reload(file);
    // Comes after the comparison above, which needs the file the look had until now. The picture
    // is fetched after a possible reload, so the preview gets the fresh one.
    button->SetLook(look, file);
    const QImage shown = form->picture(file);
    TPicturePreview* previews[] = {form->ButtonMaskImage, form->ButtonTouchedImage, form->ButtonPressedImage,
                                   form->ButtonDisabledImage};
    previews[look]->SetPicture(shown);
    // The Mask look has no size text under its preview, so its place is null and is skipped. Its
    // size appears beside the list, where SelectLook writes it.
    QLabel* sizes[] = {nullptr, form->ButtonTouchedLabel, form->ButtonPressedLabel, form->ButtonDisabledLabel};
    if (sizes[look])
        sizes[look]->setText(TPropertyForm::SizeText(shown));
    // The dialog may have added a picture to the project, so the list is filled again before
    // SelectLook tries to select the new name in it.
    form->ButtonMaskCombo->SetItems(form->Project->Bitmaps.Names());
    form->SelectLook(look);
    form->notifyModified();
}

void TPropertyForm::ButtonMaskImageClick() {
    lookClick(this, 0);
}

void TPropertyForm::ButtonTouchedImageClick() {
    lookClick(this, 1);
}

void TPropertyForm::ButtonPressedImageClick() {
    lookClick(this, 2);
}

void TPropertyForm::ButtonDisabledImageClick() {
    lookClick(this, 3);
}

void TPropertyForm::ButtonMaskComboChange() {
    auto* button = selectedOf<TXFButton>(Project, XFKind::Button);
    // The index is negative when no entry is selected, for example for a picture that is not in
    // the project's list; there is then no file to look up.
    const int entry = ButtonMaskCombo->currentIndex();
    if (!button || entry < 0)
        return;
    // Keeps the index inside the arrays below even if the button holds another number: 7 becomes
    // 3, and -1 becomes 0.
    const int look = std::clamp(button->View, 0, 3);
    const QString file = Project->Bitmaps.GetFileName(entry);
    button->SetLook(look, file);
    TPicturePreview* previews[] = {ButtonMaskImage, ButtonTouchedImage, ButtonPressedImage, ButtonDisabledImage};
    previews[look]->SetPicture(picture(file));
    ButtonMaskLabel->setText(SizeText(previews[look]->Picture()));
    QLabel* sizes[] = {nullptr, ButtonTouchedLabel, ButtonPressedLabel, ButtonDisabledLabel};
    if (sizes[look])
        sizes[look]->setText(ButtonMaskLabel->text());
    // The shown look stays the same and just its picture changes, so the surface is refreshed
    // directly and the frame on the page need not move.
    refreshObject(button);
    notifyModified();
}

void TPropertyForm::ButtonIColorShapeMouseDown(Qt::MouseButton mouse) {
    auto* button = selectedOf<TXFButton>(Project, XFKind::Button);
    // The dialog stands last in the condition, so it opens only for a left click with a button
    // selected. On OK the box already holds the new colour, which is why the next line reads it
    // from there. The other colour boxes of these pages work alike.
    if (mouse != Qt::LeftButton || !button || !chooseBoxColor(ButtonIColorShape))
        return;
    button->InvisibleColor = int(ButtonIColorShape->Color());
    refreshObject(button);
    notifyModified();
}

void TPropertyForm::ButtonSoundPlayButClick() {
    auto* button = selectedOf<TXFButton>(Project, XFKind::Button);
    if (!button || ButtonSoundCombo->Value() == kNoSound)
        return;
    // Plays the file stored in the button, not the one the list stands on; the list is asked only
    // whether it shows the entry for no sound.
    playSound(button->Sound);
}

void TPropertyForm::SoundButClick() {
    auto* button = selectedOf<TXFButton>(Project, XFKind::Button);
    if (!button)
        return;
    QString file;
    // Soundname and SetSoundname are optional callbacks and are tested before use, since calling
    // an empty std::function throws. Without Soundname the dialog gets an empty start.
    if (!chooseSound(Soundname ? Soundname() : QString(), file))
        return;
    if (SetSoundname)
        SetSoundname(file);
    // The file has to be in the project's sounds before the list is filled, because the list is
    // made from them and then selects this file.
    Project->Sounds.Add(file);
    fillSoundList(ButtonSoundCombo, file);
    button->Sound = file;
    notifyModified();
}

void TPropertyForm::ButtonAlignClick(TFelTrigger* mark) {
    // The two flags make left and right as well as top and bottom exclude each other. With left
    // checked, a click on right checks right and unchecks left; a mark of the other pair, such as
    // top, stays.
    AlignClick(mark, {ButtonTopAlign, ButtonRightAlign, ButtonLeftAlign, ButtonBottomAlign}, true, true);
    ButtonEditExit();
}

void TPropertyForm::ButtonTriggerClick(TFelTrigger* trigger) {
    trigger->SetChecked(!trigger->Checked());
    ButtonEditExit();
}

// ---- label page --------------------------------------------------------------------------------------

void TPropertyForm::ShowLabel() {
    auto* label = selectedOf<TXFLabel>(Project, XFKind::Label);
    if (!label)
        return;
    // As on the button page, the fill begins once the label has been fetched. It ends when the
    // method returns, so later edits are written again.
    const Filling filling;
    LabelNameEdit->SetValue(label->Name);
    LabelStyleCombo->SelectValue(label->Style);
    // A label with another style keeps its text, but the field is locked. If it had the focus it
    // loses it here, before the numbers of this label are on the page; the fill keeps
    // LabelEditExit from storing those of the label before.
    LabelTextEdit->setEnabled(label->Style == QLatin1String("Custom Text"));
    LabelTextEdit->SetValue(label->Text);
    LabelTopEdit->SetValue(QString::number(label->Top));
    LabelLeftEdit->SetValue(QString::number(label->Left));
    LabelWidthEdit->SetValue(QString::number(label->Width));
    LabelColorShape->SetColor(KColor(label->Color));
    showFontPreview(LabelFontLabel, label->Font, label->Color);
    LabelTransparentTrigger->SetChecked(label->Transparent);
    LabelVisibleTrigger->SetChecked(label->Visible);
    LabelVisibleDesignTrigger->SetChecked(label->DesignVis);
    ShowAlignment({LabelTopAlign, LabelRightAlign, LabelLeftAlign, LabelBottomAlign}, label->Alignment);
}

// Applies the whole page to the label. Font, height and colour are left alone, because their
// handlers store them when a dialog is confirmed; the name has its own handler too.
void TPropertyForm::LabelEditExit() {
    auto* label = selectedOf<TXFLabel>(Project, XFKind::Label);
    if (!label)
        return;
    checkLeftField();
    label->Top = IntegerValue(LabelTopEdit);
    label->Left = IntegerValue(LabelLeftEdit);
    label->Width = IntegerValue(LabelWidthEdit);
    label->Transparent = LabelTransparentTrigger->Checked();
    label->Alignment = AlignmentText({LabelTopAlign, LabelRightAlign, LabelLeftAlign, LabelBottomAlign});
    label->Style = LabelStyleCombo->Value();
    // Stored for every style, not just for custom text. The field holds the label's own text even
    // while locked, so switching to another style and back does not lose it.
    label->Text = LabelTextEdit->text();
    LabelTextEdit->setEnabled(label->Style == QLatin1String("Custom Text"));
    label->Visible = LabelVisibleTrigger->Checked();
    label->DesignVis = LabelVisibleDesignTrigger->Checked();
    refreshObject(label);
    notifyModified();
}

void TPropertyForm::LabelTextEditChange() {
    auto* label = selectedOf<TXFLabel>(Project, XFKind::Label);
    // Without the focus the change did not come from typing, so it is not stored. This comes on
    // top of the test for a running fill in selectedOf.
    if (!label || !LabelTextEdit->hasFocus())
        return;
    label->Text = LabelTextEdit->text();
    refreshObject(label);
    notifyModified();
}

void TPropertyForm::LabelColorShapeMouseUp(Qt::MouseButton mouse) {
    auto* label = selectedOf<TXFLabel>(Project, XFKind::Label);
    if (mouse != Qt::LeftButton || !label || !chooseBoxColor(LabelColorShape))
        return;
    label->Color = int(LabelColorShape->Color());
    // The preview shows the font on the label's background, so it has to be painted again when the
    // colour changes, although the font is the same.
    showFontPreview(LabelFontLabel, label->Font, label->Color);
    refreshObject(label);
    notifyModified();
}

void TPropertyForm::LabelFontLabelClick() {
    auto* label = selectedOf<TXFLabel>(Project, XFKind::Label);
    if (!label)
        return;
    const platform::ui::FontResult chosen = platform::ui::chooseFont(LabelFontLabel->font(), QString(), this);
    if (chosen.cancelled)
        return;
    // The label takes the height of its new font once; its width stays.
    label->Font = fromQFont(chosen.font, label->Font);
    // Measured from the font as it is now stored in the label, so the assignment above must come
    // first. The page has no field for the height, and LabelEditExit does not write it either.
    label->Height = QFontMetrics(toQFont(label->Font)).height();
    // Fills the page again so that the preview is drawn and sized with the new font. No fill is
    // running at this point, so ShowLabel can find the label.
    ShowLabel();
    refreshObject(label);
    notifyModified();
}

void TPropertyForm::LabelTriggerClick(TFelTrigger* trigger) {
    trigger->SetChecked(!trigger->Checked());
    LabelEditExit();
}

void TPropertyForm::LabelAlignClick(TFelTrigger* mark) {
    // Unlike a button, a label may have left and right checked together; only top and bottom
    // exclude each other. The edit page follows the same rule.
    AlignClick(mark, {LabelTopAlign, LabelRightAlign, LabelLeftAlign, LabelBottomAlign}, false, true);
    LabelEditExit();
}

// ---- edit page ---------------------------------------------------------------------------------------

void TPropertyForm::ShowEdit() {
    auto* edit = selectedOf<TXFEdit>(Project, XFKind::Edit);
    if (!edit)
        return;
    const Filling filling;
    EditNameEdit->SetValue(edit->Name);
    EditStyleCombo->SelectValue(edit->Style);
    EditTopEdit->SetValue(QString::number(edit->Top));
    EditLeftEdit->SetValue(QString::number(edit->Left));
    EditWidthEdit->SetValue(QString::number(edit->Width));
    EditColorShape->SetColor(KColor(edit->Color));
    // Needs both the font and the background colour of the edit, so it is repeated in the handlers
    // that change one of them.
    showFontPreview(EditFontLabel, edit->Font, edit->Color);
    EditThreeDTrigger->SetChecked(edit->ThreeD);
    EditVisibleTrigger->SetChecked(edit->Visible);
    EditVisibleDesignTrigger->SetChecked(edit->DesignVis);
    ShowAlignment({EditTopAlign, EditRightAlign, EditLeftAlign, EditBottomAlign}, edit->Alignment);
}

// Applies position, width, style, alignment and marks together. The colour and the font are not
// part of it and are stored when their dialogs are confirmed.
void TPropertyForm::EditEditExit() {
    auto* edit = selectedOf<TXFEdit>(Project, XFKind::Edit);
    if (!edit)
        return;
    checkLeftField();
    edit->Top = IntegerValue(EditTopEdit);
    edit->Left = IntegerValue(EditLeftEdit);
    edit->Width = IntegerValue(EditWidthEdit);
    edit->Alignment = AlignmentText({EditTopAlign, EditRightAlign, EditLeftAlign, EditBottomAlign});
    edit->Style = EditStyleCombo->Value();
    edit->Visible = EditVisibleTrigger->Checked();
    edit->SetThreeD(EditThreeDTrigger->Checked()); // also fits the height to the style
    edit->DesignVis = EditVisibleDesignTrigger->Checked();
    refreshObject(edit);
    notifyModified();
}

void TPropertyForm::EditStyleComboChange() {
    EditEditExit();
}

void TPropertyForm::EditColorShapeMouseDown(Qt::MouseButton mouse) {
    auto* edit = selectedOf<TXFEdit>(Project, XFKind::Edit);
    if (mouse != Qt::LeftButton || !edit || !chooseBoxColor(EditColorShape))
        return;
    edit->Color = int(EditColorShape->Color());
    showFontPreview(EditFontLabel, edit->Font, edit->Color);
    refreshObject(edit);
    notifyModified();
}

void TPropertyForm::EditFontLabelClick() {
    auto* edit = selectedOf<TXFEdit>(Project, XFKind::Edit);
    if (!edit)
        return;
    const platform::ui::FontResult chosen = platform::ui::chooseFont(EditFontLabel->font(), QString(), this);
    if (chosen.cancelled)
        return;
    // The font goes through SetFont here, while the label page assigns the font and works out the
    // height itself. ShowEdit then reads the result back into the page.
    edit->SetFont(fromQFont(chosen.font, edit->Font));
    ShowEdit();
    refreshObject(edit);
    notifyModified();
}

void TPropertyForm::EditVisibleTriggerClick(TFelTrigger* trigger) {
    trigger->SetChecked(!trigger->Checked());
    EditEditExit();
}

void TPropertyForm::EditAlignClick(TFelTrigger* mark) {
    // Left and right may be checked together for an edit, as for a label; a click on top still
    // unchecks bottom and the other way round.
    AlignClick(mark, {EditTopAlign, EditRightAlign, EditLeftAlign, EditBottomAlign}, false, true);
    EditEditExit();
}

// ---- panel page --------------------------------------------------------------------------------------

void TPropertyForm::ShowPanel() {
    auto* panel = selectedOf<TXFPanel>(Project, XFKind::Panel);
    if (!panel)
        return;
    const Filling filling;
    PanelNameEdit->SetValue(panel->Name);
    PanelStyleCombo->SelectValue(panel->Style);
    PanelImage->SetPicture(picture(panel->Bitmap));
    // Makes the list from the project's pictures and selects this one. The preview above is set
    // from the panel's own path, so it does not depend on the picture being in the list.
    fillPictureList(PanelFilenameCombo, panel->Bitmap);
    PanelIColorShape->SetColor(KColor(panel->InvisibleColor));
    PanelLeftEdit->SetValue(QString::number(panel->Left));
    PanelTopEdit->SetValue(QString::number(panel->Top));
    // An ignored panel is never shown, whatever its flag says.
    PanelVisibleTrigger->SetChecked(panel->Visible());
    PanelVisibleDesignTrigger->SetChecked(panel->DesignVis);
    ShowAlignment({PanelTopAlign, PanelRightAlign, PanelLeftAlign, PanelBottomAlign}, panel->Alignment);
}

// Applies the page to the panel. The picture and the invisible colour are missing here because
// their handlers store them. The visibility flag is written before the style, since Visible is
// asked further down and has to see both new values.
void TPropertyForm::PanelEditExit() {
    auto* panel = selectedOf<TXFPanel>(Project, XFKind::Panel);
    if (!panel)
        return;
    checkLeftField();
    panel->Top = IntegerValue(PanelTopEdit);
    panel->Left = IntegerValue(PanelLeftEdit);
    panel->Alignment = AlignmentText({PanelTopAlign, PanelRightAlign, PanelLeftAlign, PanelBottomAlign});
    panel->VisibleFlag = PanelVisibleTrigger->Checked();
    panel->DesignVis = PanelVisibleDesignTrigger->Checked();
    const QString style = PanelStyleCombo->Value();
    // SetStyle is called only for a real change, so leaving a number field does not set the same
    // style again. The mark of the panel needs a new look only in this case.
    if (style != panel->Style) {
        panel->SetStyle(style);
        // A new style may hide the panel from the built program: the mark shows what it will do.
        PanelVisibleTrigger->SetChecked(panel->Visible());
    }
    refreshObject(panel);
    notifyModified();
}

void TPropertyForm::PanelFilenameComboChange() {
    auto* panel = selectedOf<TXFPanel>(Project, XFKind::Panel);
    const int entry = PanelFilenameCombo->currentIndex();
    // No selected entry means no file: the panel then keeps the picture it has.
    if (!panel || entry < 0)
        return;
    const QString file = Project->Bitmaps.GetFileName(entry);
    PanelImage->SetPicture(picture(file));
    panel->SetBitmap(file);
    refreshObject(panel);
    notifyModified();
}

void TPropertyForm::PanelImageClick() {
    auto* panel = selectedOf<TXFPanel>(Project, XFKind::Panel);
    // The panel has a single picture, so the first click already opens the dialog; the step of
    // choosing a look, as on the button page, does not exist.
    if (!panel)
        return;
    QString file;
    if (!choosePicture(file))
        return;
    // The panel's own picture chosen again is read again: it may have been edited on disk.
    const bool same = file.compare(panel->Bitmap, Qt::CaseInsensitive) == 0;
    // The comparison ignores case, so "Back.bmp" and "back.BMP" count as the same file. It is made
    // before SetBitmap, after which the two would be equal in any case. The cache is read anew
    // before the preview asks for the picture.
    if (same)
        MediaCache().Reload(file);
    PanelImage->SetPicture(picture(file));
    fillPictureList(PanelFilenameCombo, file);
    panel->SetBitmap(file);
    // A file chosen again has the same path as before, so the panel's window on the surface is
    // told to load its skin anew. The cast gives null if the panel has no window of this type
    // there, and the step is then left out.
    if (same && Project->HasSurface()) {
        if (auto* window = qobject_cast<TFelForm*>(SurfaceOf(Project)->ControlOf(panel)))
            window->Skin()->Reload();
    }
    refreshObject(panel);
    notifyModified();
}

void TPropertyForm::PanelIColorShapeMouseDown(Qt::MouseButton mouse) {
    auto* panel = selectedOf<TXFPanel>(Project, XFKind::Panel);
    if (mouse != Qt::LeftButton || !panel || !chooseBoxColor(PanelIColorShape))
        return;
    panel->InvisibleColor = int(PanelIColorShape->Color());
    refreshObject(panel);
    notifyModified();
}

void TPropertyForm::PanelVisibleTriggerClick() {
    // The mark is flipped first because PanelEditExit reads the state from the page. Called the
    // other way round, it would store the old state.
    PanelVisibleTrigger->SetChecked(!PanelVisibleTrigger->Checked());
    PanelEditExit();
}

void TPropertyForm::PanelVisibleDesignTriggerClick() {
    PanelVisibleDesignTrigger->SetChecked(!PanelVisibleDesignTrigger->Checked());
    PanelEditExit();
}

void TPropertyForm::PanelAlignClick(TFelTrigger* mark) {
    // For a panel both pairs are exclusive, as for a button: at most one of left and right and one
    // of top and bottom remains checked after a click on either.
    AlignClick(mark, {PanelTopAlign, PanelRightAlign, PanelLeftAlign, PanelBottomAlign}, true, true);
    PanelEditExit();
}

} // namespace kit
