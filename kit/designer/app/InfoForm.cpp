/*
 * Shows web pages, such as the tutorial, in a small skinned window with back, forward and close
 * buttons. The constructor builds the frame without a browser; the first ShowPage creates it, and
 * later calls reuse it. From then on the browser's signals feed the title, the status line and the
 * state of the two history buttons. placeControls arranges everything again whenever the window is
 * resized.
 */
#include "kit/designer/app/InfoForm.h"

#include "kit/core/KitDir.h"
#include "kit/designer/app/DesignerSkins.h"
#include "kit/player/XFBuilder.h"
#include "platform/web/WebBrowser.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QUrl>
#include <QWindow>

namespace kit {

namespace {

const QString kButtons = QStringLiteral("data\\buttons\\");

// The size the controls were laid out for; they keep their distances to the edges they are anchored to.
constexpr int kDesignWidth = 160;
constexpr int kDesignHeight = 200;

QLabel* makeLabel(TInfoForm* form, const char* name, bool bold) {
    auto* label = new QLabel(form);
    label->setObjectName(QLatin1String(name));
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->setAutoFillBackground(false);
    QFont font = label->font();
    font.setBold(bold);
    font.setPixelSize(11);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: silver; background: transparent;"));
    return label;
}

} // namespace

TInfoForm::TInfoForm(QWidget* parent)
    : TFelForm(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("InfoForm"));
    setMinimumSize(100, 100);
    BackBut =
        MakePictureButton(this, "BackBut", 6, 4, kButtons, QStringLiteral("back.bmp"), QStringLiteral("back_over.bmp"),
                          QStringLiteral("back_press.bmp"), QStringLiteral("back_dis.bmp"));
    ForwardBut = MakePictureButton(this, "ForwardBut", 25, 4, kButtons, QStringLiteral("Forward.bmp"),
                                   QStringLiteral("Forward_over.bmp"), QStringLiteral("Forward_press.bmp"),
                                   QStringLiteral("Forward_dis.bmp"));
    ExitBut = MakePictureButton(this, "ExitBut", 133, 3, kButtons, QStringLiteral("miniexit.bmp"),
                                QStringLiteral("miniexitOver.bmp"), QStringLiteral("miniexitPress.bmp"),
                                QStringLiteral("miniexit.bmp"));
    ExitBut->setToolTip(QStringLiteral("Exit"));
    // Both stay off until the browser reports through CommandStateChange that there is a page to
    // go to.
    BackBut->setEnabled(false);
    ForwardBut->setEnabled(false);
    TitleLabel = makeLabel(this, "TitleLabel", true);
    // The label takes the mouse presses over the title, so the filter passes them to
    // StartMoveItemLayer.
    TitleLabel->installEventFilter(this);
    StatusLabel = makeLabel(this, "StatusLabel", false);

    connect(ExitBut, &TZLayered::OnClick, this, &QWidget::close);
    connect(BackBut, &TZLayered::OnClick, this, [this] {
        // There is no browser before the first ShowPage.
        if (m_web)
            m_web->GoBack();
    });
    connect(ForwardBut, &TZLayered::OnClick, this, [this] {
        if (m_web)
            m_web->GoForward();
    });
    connect(this, &TZLayered::OnMouseDown, this,
            [this](Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) { StartMoveItemLayer(button, x, y); });

    Skin()->SetFileName(KitPath(QStringLiteral("\\Data\\interface\\Info.BMP")));
    Skin()->SetInsets({46, 50, 128, 164});
    Skin()->SetUseInsets(true);
    Skin()->SetKind(3);
    SetAlphaThreshold(100);
    SetShape(fsAlpha);
    resize(kWidth, kHeight);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The available area may not start at (0, 0), for example beside a task bar, so its origin is
    // added to the centred offset.
    move(screen.x() + (screen.width() - kWidth) / 2, screen.y() + (screen.height() - kHeight) / 2);
    placeControls();
    if (testAttribute(Qt::WA_PendingResizeEvent))
        Resized();
}

// Adds the growth over the design size to the widths, heights or positions. At 200 by 260, dx is
// 40 and dy is 60: the title is 115 wide, the close button stands at x 173, the browser is 177 by
// 202 and the status line is at y 233.
void TInfoForm::placeControls() {
    const int dx = width() - kDesignWidth;
    const int dy = height() - kDesignHeight;
    TitleLabel->setGeometry(53, 9, 75 + dx, 13);
    ExitBut->move(133 + dx, 3);
    if (m_web)
        m_web->setGeometry(10, 27, 137 + dx, 142 + dy);
    StatusLabel->setGeometry(16, 173 + dy, 102 + dx, 13);
}

void TInfoForm::Resized() {
    TFelForm::Resized();
    placeControls();
}

// Creates the browser once; further calls return at once, so the signals aren't connected twice.
void TInfoForm::makeWebView() {
    if (m_web)
        return;
    m_web = TXFBuilder::CreateBrowser(this);
    m_web->setObjectName(QStringLiteral("WB"));
    // The tutorial is a set of local pages.
    m_web->SetLocalFiles(true);
    connect(m_web, &platform::web::WebBrowser::StatusTextChange, StatusLabel, &QLabel::setText);
    connect(m_web, &platform::web::WebBrowser::TitleChange, TitleLabel, &QLabel::setText);
    connect(m_web, &platform::web::WebBrowser::CommandStateChange, this, [this](int command, bool enable) {
        if (command == platform::web::CSC_NAVIGATEFORWARD)
            ForwardBut->setEnabled(enable);
        else if (command == platform::web::CSC_NAVIGATEBACK)
            BackBut->setEnabled(enable);
    });
    // The browser missed the earlier layouts, so it gets its place now. A child created after its
    // parent is visible stays hidden until show() is called.
    placeControls();
    m_web->show();
}

// The browser must exist before Navigate. A text starting with "/" is taken as a file path and
// turned into a file URL; anything else, such as "about:blank", is passed on unchanged.
void TInfoForm::ShowPage(const QString& url) {
    makeWebView();
    show();
    raise();
    const QString address =
        url.startsWith(QLatin1Char('/')) ? QUrl::fromLocalFile(QFileInfo(url).absoluteFilePath()).toString() : url;
    m_web->Navigate(address);
}

// The limits themselves are outside the zone. In a window of 160 by 200 it covers x 131 to 149 and
// y 171 to 189, so the outermost pixels of the corner don't count.
bool TInfoForm::InGripZone(int x, int y, int width, int height) {
    return height - 30 < y && y < height - 10 && width - 30 < x && x < width - 10;
}

void TInfoForm::StartMoveItemLayer(Qt::MouseButton button, int x, int y) {
    // Moving and sizing are handed to the window system, which needs a native window; without one
    // the press does nothing.
    if (button != Qt::LeftButton || !windowHandle())
        return;
    if (InGripZone(x, y, width(), height()))
        windowHandle()->startSystemResize(Qt::BottomEdge | Qt::RightEdge);
    else
        windowHandle()->startSystemMove();
}

bool TInfoForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == TitleLabel && event->type() == QEvent::MouseButtonPress) {
        auto* press = static_cast<QMouseEvent*>(event);
        // The label's own coordinates, measured against the window's size.
        const QPoint at = press->position().toPoint();
        StartMoveItemLayer(press->button(), at.x(), at.y());
        return true;
    }
    return TFelForm::eventFilter(watched, event);
}

} // namespace kit
