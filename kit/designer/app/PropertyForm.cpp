#include "kit/designer/app/PropertyForm.h"

#include "kit/designer/CoolBrowser.h"
#include "kit/designer/XFBrowser.h"
#include "kit/skin/KitUtils.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QWindow>

namespace kit {

namespace {

// The check marks' pictures.
const QString kBlank = QStringLiteral("Data\\Buttons\\Blank.bmp");
const QString kBlankOver = QStringLiteral("Data\\Buttons\\Blank_Over.bmp");
const QString kHaken = QStringLiteral("Data\\Buttons\\Haken.bmp");
const QString kHakenOver = QStringLiteral("Data\\Buttons\\Haken_Over.bmp");

} // namespace

TPropertyForm::TPropertyForm(QWidget* parent) : TFelForm(parent, Qt::Tool | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("PropertyForm"));
    setWindowTitle(QStringLiteral("Properties"));
    FormCreate();
}

TPropertyForm::~TPropertyForm() = default;

void TPropertyForm::FormCreate() {}

void TPropertyForm::FormShow() {}

void TPropertyForm::showEvent(QShowEvent* event) {
    TFelForm::showEvent(event);
}

bool TPropertyForm::eventFilter(QObject* watched, QEvent* event) {
    return TFelForm::eventFilter(watched, event);
}

void TPropertyForm::SetKitDir(const QString& folder) {
    m_kitDir = folder;
    m_soundFolder = folder;
    m_pictureFolder = folder;
}

QWidget* TPropertyForm::makePage(const char* name, TPicturePreview*& background, const char* backgroundName) {
    auto* page = new QWidget;
    page->setObjectName(QLatin1String(name));
    background = new TPicturePreview(page);
    background->setObjectName(QLatin1String(backgroundName));
    m_pages.push_back(page);
    m_backgrounds.push_back(background);
    return page;
}

void TPropertyForm::buildFormPage() {}
void TPropertyForm::buildMainWebPage() {}
void TPropertyForm::buildToolWebPage() {}
void TPropertyForm::buildOptionsPage() {}
void TPropertyForm::moveToDock() {}

TPropertyEdit* TPropertyForm::makeEdit(QWidget* page, const char* name, int left, int top, int width,
                                       std::function<void()> onExit) {
    auto* edit = new TPropertyEdit(page);
    edit->setObjectName(QLatin1String(name));
    edit->setGeometry(left, top, width, 18);
    edit->OnExit = std::move(onExit);
    return edit;
}

TPropertyEdit* TPropertyForm::makeIntegerEdit(QWidget* page, const char* name, int left, int top, int width,
                                              std::function<void()> onExit) {
    auto* edit = makeEdit(page, name, left, top, width, std::move(onExit));
    edit->SetInteger(true);
    return edit;
}

TPropertyCombo* TPropertyForm::makeCombo(QWidget* page, const char* name, int left, int top, int width, bool sorted,
                                         const QStringList& items, std::function<void()> onChange) {
    auto* combo = new TPropertyCombo(page);
    combo->setObjectName(QLatin1String(name));
    combo->setGeometry(left, top, width, 20);
    combo->SetSorted(sorted);
    combo->SetItems(items);
    combo->OnChange = std::move(onChange);
    return combo;
}

TFelTrigger* TPropertyForm::makeTrigger(QWidget* page, const char* name, int left, int top,
                                        std::function<void()> onClick) {
    auto* trigger = new TFelTrigger(page);
    trigger->setObjectName(QLatin1String(name));
    trigger->move(left, top);
    trigger->SetImageNormal(kBlank);
    trigger->SetImageOver(kBlankOver);
    trigger->SetImagePressed(kHaken);
    trigger->SetImagePressedOver(kHakenOver);
    trigger->SetImageDisabled(kBlank);
    trigger->ShowState(0);
    if (onClick)
        connect(trigger, &TZLayered::OnClick, this, std::move(onClick));
    return trigger;
}

TColorBox* TPropertyForm::makeColorBox(QWidget* page, const char* name, int left, int top, int width, int height,
                                       const QString& hint, std::function<void(Qt::MouseButton)> onMouseDown) {
    auto* box = new TColorBox(page);
    box->setObjectName(QLatin1String(name));
    box->setGeometry(left, top, width, height);
    box->setToolTip(hint);
    box->OnMouseDown = std::move(onMouseDown);
    return box;
}

TPicturePreview* TPropertyForm::makePreview(QWidget* page, const char* name, int left, int top, int width,
                                            int height, const QString& hint, std::function<void()> onClick) {
    auto* preview = new TPicturePreview(page);
    preview->setObjectName(QLatin1String(name));
    preview->setGeometry(left, top, width, height);
    preview->setToolTip(hint);
    preview->OnClick = std::move(onClick);
    return preview;
}

QLabel* TPropertyForm::makeText(QWidget* page, const char* name, int left, int top, int width, const QString& text) {
    auto* label = new QLabel(text, page);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(left, top, width, 16);
    return label;
}

TFelButton* TPropertyForm::makePushButton(QWidget* page, const char* name, int left, int top, const QString& kind,
                                          const QString& hint, std::function<void()> onClick) {
    const QString folder = QStringLiteral("data\\interface\\buttons\\property\\");
    auto* button = new TFelButton(page);
    button->setObjectName(QLatin1String(name));
    button->move(left, top);
    button->SetImageNormal(folder + kind + QStringLiteral("_n.bmp"));
    button->SetImageOver(folder + kind + QStringLiteral("_o.bmp"));
    button->SetImagePressed(folder + kind + QStringLiteral("_p.bmp"));
    button->SetImageDisabled(folder + kind + QStringLiteral("_n.bmp"));
    button->ShowState(0);
    button->setToolTip(hint);
    if (onClick)
        connect(button, &TZLayered::OnClick, this, std::move(onClick));
    return button;
}

void TPropertyForm::checkLeftField() {}
void TPropertyForm::gate(std::initializer_list<QWidget*>) {}
void TPropertyForm::notifyModified() {
    if (OnModified)
        OnModified();
}
void TPropertyForm::ShowAlignment(const std::vector<TFelTrigger*>&, const QString&) {}
QString TPropertyForm::AlignmentText(const std::vector<TFelTrigger*>&) {
    return {};
}
void TPropertyForm::AlignClick(TFelTrigger*, const std::vector<TFelTrigger*>&, bool, bool) {}
bool TPropertyForm::chooseBoxColor(TColorBox*) {
    return false;
}
bool TPropertyForm::choosePicture(QString&) {
    return false;
}
bool TPropertyForm::chooseSound(const QString&, QString&) {
    return false;
}
void TPropertyForm::fillPictureList(TPropertyCombo*, const QString&) {}
void TPropertyForm::fillSoundList(TPropertyCombo*, const QString&) {}
QString TPropertyForm::selectedSoundFile(TPropertyCombo*) const {
    return {};
}
void TPropertyForm::playSound(const QString&) {}
QImage TPropertyForm::picture(const QString& file) const {
    return MediaCache().GetBitmap(file);
}
QString TPropertyForm::SizeText(const QImage& picture) {
    return QStringLiteral("%1 x %2").arg(picture.width()).arg(picture.height());
}

void TPropertyForm::ShowObject(TXFFel*) {}
void TPropertyForm::ShowPage(QWidget*) {}
void TPropertyForm::ControlChanged(QWidget*) {}
void TPropertyForm::ColorPicked(QWidget*, quint32) {}
void TPropertyForm::ShowDialog() {}
void TPropertyForm::ShowMainWeb() {}
void TPropertyForm::ShowToolWeb() {}
void TPropertyForm::Stayontop1Click() {}
void TPropertyForm::StartMoveItemLayer(Qt::MouseButton) {}
void TPropertyForm::ButtonBGMouseDown(Qt::MouseButton) {}
void TPropertyForm::sffddfsfDblClick() {}
void TPropertyForm::IntegerEditsCheck(TPropertyEdit*) {}
void TPropertyForm::NameExit(TPropertyEdit*) {}
void TPropertyForm::DialogPickButClick() {}
void TPropertyForm::SoundStopButClick() {}
void TPropertyForm::BrowserEditExit() {}
void TPropertyForm::BitmapEditChange() {}
void TPropertyForm::FormImageClick() {}
void TPropertyForm::DialodIColorShapeMouseDown(Qt::MouseButton) {}
void TPropertyForm::StartSoundPlayButClick() {}
void TPropertyForm::EndSoundStartButClick() {}
void TPropertyForm::StartsoundMouseDown(Qt::MouseButton) {}
void TPropertyForm::EndSoundButMouseDown(Qt::MouseButton) {}
void TPropertyForm::BrowserStayOnTopTriggerClick() {}
void TPropertyForm::BrowserHLTriggerClick() {}
void TPropertyForm::MainWebEditExit() {}
void TPropertyForm::BrowserStartpageEditChange() {}
void TPropertyForm::BrowserUserAgentChange() {}
void TPropertyForm::MainWebTriggerClick(TFelTrigger*) {}
void TPropertyForm::WebEditExit() {}
void TPropertyForm::WebStartPageEditChange() {}
void TPropertyForm::WebAlignClick(TFelTrigger*) {}
void TPropertyForm::WebTriggerClick(TFelTrigger*) {}
void TPropertyForm::ShapeColorMouseDown(Qt::MouseButton) {}
void TPropertyForm::HelperColorMouseDown(Qt::MouseButton) {}
void TPropertyForm::SoundsOnClick(QWidget*) {}
void TPropertyForm::SpeedButton10Click() {}
void TPropertyForm::SpeedButton11Click() {}

} // namespace kit
