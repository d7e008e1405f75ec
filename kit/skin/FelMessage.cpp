/*
 * Asks a yes, no or cancel question in a skinned modal box and returns the answer from Execute. A
 * click runs answer, which stores the value and closes the window; hiding it quits the local event
 * loop in runModal, which then returns m_answer. A non-null m_loop marks a question in progress.
 * When DialogSeam is armed, the answer comes from there instead, either by driving the real window
 * or without showing it.
 */
#include "kit/skin/FelMessage.h"

#include "kit/core/KitDir.h"
#include "platform/ui/DialogSeam.h"
#include "platform/ui/Dialogs.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>

namespace kit {

using platform::ui::DialogAnswer;
using platform::ui::DialogKind;
using platform::ui::DialogSeam;
using platform::ui::ShownDialog;

namespace {

// There is no leading backslash, so TFelButton::PictureFile resolves these names against the kit
// folder.
const char* const kButtonFolder = "data\\interface\\buttons\\decisiondialogbuttons\\";

TFelButton* makeButton(TFelMessage* box, const char* name, int left, const QString& hint, const QString& normal,
                       const QString& over, const QString& pressed) {
    auto* button = new TFelButton(box);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(left, 123, 46, 21);
    button->setToolTip(hint);
    const QString folder = QLatin1String(kButtonFolder);
    button->SetImageNormal(folder + normal);
    // The disabled state shares the normal picture. Only names are stored here; a picture is first
    // loaded when showEvent calls ShowState(0), and the button then takes its size.
    button->SetImageDisabled(folder + normal);
    button->SetImageOver(folder + over);
    button->SetImagePressed(folder + pressed);
    return button;
}

TPlayerWave* makeSound(TFelMessage* box, const char* name, const char* file, bool async) {
    auto* sound = new TPlayerWave(box);
    sound->setObjectName(QLatin1String(name));
    sound->SetWaveName(QLatin1String(file));
    sound->SetAsync(async);
    return sound;
}

// Presses and releases the left button in the middle of `button`, as a user's click arrives.
void clickButton(QWidget* button) {
    const QPointF centre(button->width() / 2.0, button->height() / 2.0);
    const QPointF global = button->mapToGlobal(centre);
    QMouseEvent press(QEvent::MouseButtonPress, centre, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(button, &press);
    // The held buttons are given as they are after the event, so a release of the only pressed
    // button carries NoButton.
    QMouseEvent release(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(button, &release);
}

} // namespace

TFelMessage::TFelMessage(QWidget* parent)
    : TFelForm(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Dialog) {
    setObjectName(QStringLiteral("FelMessage"));
    resize(175, 199);
    YesBut = makeButton(this, "YesBut", 15, QStringLiteral("Yes"), QStringLiteral("yes_n.bmp"),
                        QStringLiteral("yes_sel.bmp"), QStringLiteral("yes_press.bmp"));
    NoBut = makeButton(this, "NoBut", 65, QStringLiteral("No"), QStringLiteral("no_n.bmp"),
                       QStringLiteral("no_sel.bmp"), QStringLiteral("no_press.bmp"));
    CancelBut = makeButton(this, "CancelBut", 115, QStringLiteral("Cancel"), QStringLiteral("Cancel_n.bmp"),
                           QStringLiteral("Cancel_sel.bmp"), QStringLiteral("Cancel_press.bmp"));
    MessageSound = makeSound(this, "MessageSound", "data\\sounds\\NewBoing.wav", true);
    YesSound = makeSound(this, "YesSound", "data\\sounds\\NewButton.wav", false);
    NoSound = makeSound(this, "NoSound", "data\\sounds\\NewButton.wav", false);
    CancelSound = makeSound(this, "CancelSound", "data\\sounds\\NewButton.wav", false);

    connect(YesBut, &TZLayered::OnClick, this, [this] { answer(Yes, YesSound); });
    connect(NoBut, &TZLayered::OnClick, this, [this] { answer(No, NoSound); });
    connect(CancelBut, &TZLayered::OnClick, this, [this] { answer(Cancel, CancelSound); });

    // The window's creation: the skin is the kit's question picture, cut to its opaque pixels.
    m_kitDir = kit::KitDir();
    Skin()->SetFileName(m_kitDir + QStringLiteral("/data/interface/Decisiondesign.BMP"));
    Skin()->SetKind(3);
    // Set before the shape: while the shape is still fsRectangle this only stores the value, and
    // SetShape then builds the alpha region with it.
    SetAlphaThreshold(100);
    SetShape(fsAlpha);
    const QImage& skin = Skin()->GetBitmap();
    resize(skin.width(), skin.height());
    // A window not shown yet gets its resize event only when shown; its shape must fit now.
    if (testAttribute(Qt::WA_PendingResizeEvent))
        Resized();
}

TFelMessage::~TFelMessage() {
    if (m_loop)
        m_loop->quit();
}

void TFelMessage::showEvent(QShowEvent* event) {
    // The box can be shown repeatedly, and a button would otherwise still show the picture of the
    // last click.
    for (TFelButton* button : findChildren<TFelButton*>()) {
        button->setEnabled(true);
        button->ShowState(0);
    }
    TFelForm::showEvent(event);
}

void TFelMessage::answer(int value, TPlayerWave* sound) {
    if (!m_loop)
        return;
    if (m_soundOn)
        sound->Play();
    // Both fields must be set before close(), because closeEvent turns an unanswered close into
    // Cancel.
    m_answer = value;
    m_answered = true;
    close();
}

void TFelMessage::closeEvent(QCloseEvent* event) {
    // Closed without a button: the safe answer, not whatever the last question got.
    if (!m_answered)
        m_answer = Cancel;
    TFelForm::closeEvent(event);
}

void TFelMessage::hideEvent(QHideEvent* event) {
    // Closing also hides the window, so this one place ends the loop for a button, Escape or a
    // plain hide().
    if (m_loop)
        m_loop->quit();
    TFelForm::hideEvent(event);
}

void TFelMessage::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    TFelForm::keyPressEvent(event);
}

int TFelMessage::runModal() {
    QEventLoop loop;
    m_loop = &loop;
    // Modality has to be set before show(); Qt does not apply a change to a window that is already
    // visible.
    setWindowModality(Qt::ApplicationModal);
    show();
    raise();
    activateWindow();
    // If the window is already hidden again, its quit() came before exec() and had no effect, so
    // entering the loop now would wait with nothing to end it.
    if (isVisible())
        loop.exec();
    m_loop = nullptr;
    hide();
    return m_answer;
}

int TFelMessage::answerFromSeam(const QString& text) {
    ShownDialog shown;
    shown.kind = DialogKind::MessageBox;
    shown.title = windowTitle();
    shown.text = text;
    shown.icon = platform::ui::MsgBoxIcon::Question;
    shown.buttons = {platform::vbYes, platform::vbNo, platform::vbCancel};
    shown.defaultButton = platform::vbYes;
    // Recorded before an answer is looked for, so an unanswered question is on record as well; the
    // index lets update() complete the same entry.
    const int index = DialogSeam::record(shown);

    DialogAnswer reply;
    const bool taken = DialogSeam::take(DialogKind::MessageBox, shown, &reply);
    QWidget* target = nullptr;
    if (taken && reply.accepted) {
        switch (reply.button) {
        case platform::vbYes:
            target = YesBut;
            break;
        case platform::vbNo:
            target = NoBut;
            break;
        case platform::vbCancel:
            target = CancelBut;
            break;
        default:
            DialogSeam::reportUnexpected(QStringLiteral("the question box has no button %1").arg(reply.button));
            break;
        }
    }
    // A refusal counts as an answer and means closing the box. An accepted reply with an unknown
    // button leaves target null, so it counts as unanswered and gives Cancel.
    shown.answered = taken && (!reply.accepted || target);
    DialogSeam::update(index, shown);
    if (!shown.answered)
        return Cancel;

    if (DialogSeam::mode() == DialogSeam::Mode::DriveWidgets) {
        // The real window runs modally and gets the click (or the close) once it is up.
        QPointer<QWidget> button(target);
        // Queued before runModal because that call blocks; the zero timer fires once its loop
        // runs. With this as context, the call is dropped if the box is destroyed first.
        QTimer::singleShot(0, this, [this, button, close = !reply.accepted] {
            if (!isVisible())
                return;
            if (close)
                this->close();
            else if (button)
                clickButton(button);
        });
        return runModal();
    }
    // No window is shown in this mode, so the reply maps straight to a value; a refusal has no
    // target and gives Cancel.
    m_answered = target != nullptr;
    if (target == YesBut)
        m_answer = Yes;
    else if (target == NoBut)
        m_answer = No;
    else
        m_answer = Cancel;
    return m_answer;
}

int TFelMessage::Execute(int x, int y, const QString& text) {
    if (m_loop) // already asking
        return Cancel;
    // The point is the centre of the box: 200 x 100 at (400, 300) puts the top left corner at
    // (300, 250).
    move(x - width() / 2, y - height() / 2);
    // Cleared for each question, or closing without a button would return the previous answer.
    m_answered = false;
    if (m_soundOn)
        MessageSound->Play();
    if (DialogSeam::isArmed())
        return answerFromSeam(text);
    return runModal();
}

} // namespace kit
