/*
 * Builds a fixed-size frameless pop-up in its constructor, places it against a main window, shows
 * it and handles its mouse work in one event filter. The controls sit in Frame1; once they exist,
 * the constructor installs the filter and hands over to Form_Load, which moves and shows the
 * window. After that the filter turns a release on a picture into closing or help, and press, move
 * and release on the frame or header into a drag. m_pressPosition and m_bDragging carry the drag
 * from one event to the next.
 */
#include "vl/projects/frmShowMetaTag.h"

#include "platform/ui/Build.h"
#include "platform/ui/ControlInfo.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Help.h"
#include "vl/foundation/clsLanguage.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>

namespace vl {

using namespace platform::ui;

namespace {

constexpr int kHelpTopic = 1540;
// Controls are placed in Frame1's coordinates, which begin kFrameOverlapTwips above the window.
// The lowest box ends at 2520 + 990 = 3510 in the frame, so at 3420 in the window, inside the
// 3555. Allow for that shift when adding rows.
constexpr int kWidthTwips = 5955;
constexpr int kHeightTwips = 3555;
// The frame starts this far above the window, so that its top border line stays hidden.
constexpr int kFrameOverlapTwips = 90;

// The text boxes use this colour as their base too, so they blend into the frame.
const QColor kFrameColour(255, 255, 192);
const QColor kHeaderColour(192, 192, 255);
const QColor kTextColour(128, 128, 255);

// A text box in the frame's colours, without a border of its own.
template <typename Box> Box* makeBox(QWidget* parent, const char* name, const QString& toolTip) {
    auto* box = make<Box>(parent, name);
    box->setToolTip(toolTip);
    box->setFrame(false);
    setColour(box, QPalette::Base, kFrameColour);
    setColour(box, QPalette::Text, kTextColour);
    return box;
}

// QPlainTextEdit has no setFrame(bool), so it needs its own version, which drops the border
// through the frame shape. The specialisation must stay ahead of the first call that would
// instantiate the general template for this type.
template <> QPlainTextEdit* makeBox<QPlainTextEdit>(QWidget* parent, const char* name, const QString& toolTip) {
    auto* box = make<QPlainTextEdit>(parent, name);
    box->setToolTip(toolTip);
    box->setFrameShape(QFrame::NoFrame);
    box->setReadOnly(true);
    setColour(box, QPalette::Base, kFrameColour);
    setColour(box, QPalette::Text, kTextColour);
    return box;
}

// A QLabel has no clicked signal, so a picture made here does nothing until the event filter is
// installed on it.
QLabel* makePicture(QWidget* parent, const char* name, QStyle::StandardPixmap picture, int sizeTwips, int index = -1) {
    auto* label = make<QLabel>(parent, name, {}, index);
    const int size = twipsToPixels(sizeTwips);
    label->setPixmap(parent->style()->standardIcon(picture).pixmap(size, size));
    label->setCursor(Qt::PointingHandCursor);
    return label;
}

// Qt sends the release to the control that was pressed, even when the pointer has left it. The
// rectangle test lets the user cancel by sliding off before letting go. The type test must come
// first, because the cast holds only for mouse events.
bool isClick(const QEvent* event, const QWidget* widget) {
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    return widget->rect().contains(static_cast<const QMouseEvent*>(event)->position().toPoint());
}

} // namespace

frmShowMetaTag::frmShowMetaTag(QWidget* mainWindow)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("frmShowMetaTag"));
    // Closing deletes the object, so it must be created with new, and a pointer kept to it dangles
    // after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    setAutoFillBackground(true);
    setColour(this, QPalette::Window, Qt::white);
    setFixedSize(twipsToPixels(QSize(kWidthTwips, kHeightTwips)));

    Frame1 = make<QFrame>(this, "Frame1");
    Frame1->setAutoFillBackground(true);
    setColour(Frame1, QPalette::Window, kFrameColour);
    Frame1->setFrameShape(QFrame::Box);
    Frame1->setLineWidth(1);

    lblHeader = make<QLabel>(Frame1, "lblHeader", QStringLiteral("Meta Tag for:"));
    lblHeader->setTextFormat(Qt::PlainText); // it names a fetched page's address
    lblHeader->setAutoFillBackground(true);
    setColour(lblHeader, QPalette::Window, kHeaderColour);
    place(lblHeader, 60, 120, 5820, 255);

    imgStpes7 = makePicture(Frame1, "imgStpes", QStyle::SP_TitleBarContextHelpButton, 225, 7);
    place(imgStpes7, 5400, 120, 225, 225);
    Image1 = makePicture(Frame1, "Image1", QStyle::SP_TitleBarCloseButton, 240);
    place(Image1, 5700, 120, 240, 240);

    lblTitle = make<QLabel>(Frame1, "lblTitle", QStringLiteral("Title:"));
    placeAt(lblTitle, 120, 480);
    txtSiteTitle = makeBox<QLineEdit>(Frame1, "txtSiteTitle",
                                      QStringLiteral("Enter the Title of your web site. It will be used by the "
                                                     "Directory type of engines only."));
    place(txtSiteTitle, 120, 660, 5630, 375);

    lblKeywords = make<QLabel>(Frame1, "lblKeywords", QStringLiteral("Keywords:"));
    placeAt(lblKeywords, 120, 1065);
    txtKeywords = makeBox<QPlainTextEdit>(
        Frame1, "txtKeywords",
        QStringLiteral("Insert the keywords relate to your web page, Please keep to 10 words or 200 characters. "
                       "This keywords will be used by the Directory type of engines ONLY."));
    place(txtKeywords, 120, 1260, 5630, 945);

    lblDescription = make<QLabel>(Frame1, "lblDescription", QStringLiteral("Description:"));
    placeAt(lblDescription, 120, 2280);
    txtDescription = makeBox<QPlainTextEdit>(
        Frame1, "txtDescription",
        QStringLiteral("A short description of your Web site. Please keep to 25 words or 250 characters. This "
                       "description will be used by the Directory type of engines ONLY."));
    place(txtDescription, 120, 2520, 5630, 990);

    // Present only to carry the help topic; it lies beyond the window's right edge.
    cmdHelp = make<QPushButton>(Frame1, "cmdHelp", QStringLiteral("Help"));
    place(cmdHelp, kWidthTwips + 600, 120, 975, 315);

    // The pictures lie on the header's right end and must take its clicks there.
    imgStpes7->raise();
    Image1->raise();

    // The text boxes are left out, so a press inside them still places the cursor or selects text
    // instead of dragging the window.
    for (QWidget* handle : {static_cast<QWidget*>(Frame1), static_cast<QWidget*>(lblHeader),
                            static_cast<QWidget*>(imgStpes7), static_cast<QWidget*>(Image1)})
        handle->installEventFilter(this);
    connect(cmdHelp, &QPushButton::clicked, this, [this] { cmdHelp_Click(); });

    // Comes last because it shows the window: by then the filter's control pointers are all set.
    Form_Load(mainWindow);
}

void frmShowMetaTag::Form_Load(QWidget* mainWindow) {
    // Without a given window the first top-level widget of that name is taken. If there is none,
    // the move below is skipped.
    if (!mainWindow) {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window != this && window->objectName() == QLatin1String("frmMain")) {
                mainWindow = window;
                break;
            }
        }
    }
    if (mainWindow) {
        // The main window's lower left corner, wherever the main window stands on the screen.
        const QRect main = mainWindow->frameGeometry();
        // The current top is kept unless the main window is taller than the pop-up; the left edge
        // is aligned either way. For a main window at y 100, 700 high, and a pop-up 237 high, top
        // becomes 100 + 700 - 237 = 563.
        int top = y();
        if (main.height() - height() > 0)
            top = main.y() + main.height() - height();
        move(main.x(), top);
    }
    // The height grows by the same overlap that the top loses, so the frame still ends at the
    // window's bottom edge.
    Frame1->setGeometry(0, -twipsToPixels(kFrameOverlapTwips), width(), height() + twipsToPixels(kFrameOverlapTwips));
    // Topmost by its window flags; showing does not move or resize it.
    show();
    // This runs within the constructor, so texts the opener sets afterwards are not replaced by
    // it.
    g_oLanguage().LoadRes(this);
}

bool frmShowMetaTag::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Image1) {
        if (isClick(event, Image1))
            close();
        // Press and release are both consumed. A label ignores them by default, and they would
        // pass up to Frame1 and start or end a drag there. Returning normally after close() works
        // because Qt defers the deletion to the event loop.
        return event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease;
    }
    if (watched == imgStpes7) {
        if (isClick(event, imgStpes7)) {
            cmdHelp->setFocus();
            // click() emits clicked at once, so the picture and the button share the connection to
            // cmdHelp_Click.
            cmdHelp->click();
        }
        return event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease;
    }
    if (watched != Frame1 && watched != lblHeader)
        return QWidget::eventFilter(watched, event);

    switch (event->type()) {
    case QEvent::MouseButtonPress:
        m_pressPosition = static_cast<QMouseEvent*>(event)->position();
        m_bDragging = true;
        // The outline from the constructor lasts until the first release; after that it shows only
        // while the window is held.
        Frame1->setFrameShape(QFrame::Box);
        return true;
    case QEvent::MouseMove:
        if (m_bDragging) {
            // The pressed control moves with the window, so the pointer's offset from the press point
            // is the distance still to go.
            const QPointF offset = static_cast<QMouseEvent*>(event)->position() - m_pressPosition;
            // With a press at (10, 5) and the pointer now at (14, 5), the window moves 4 to the
            // right, which puts the pointer back at (10, 5) in the control. The press point
            // therefore stays valid and is not updated.
            move(pos() + offset.toPoint());
        }
        return true;
    case QEvent::MouseButtonRelease:
        m_bDragging = false;
        Frame1->setFrameShape(QFrame::NoFrame);
        return true;
    default:
        return QWidget::eventFilter(watched, event);
    }
}

void frmShowMetaTag::cmdHelp_Click() {
    platform::ui::Help::showTopic(kHelpTopic);
}

} // namespace vl
