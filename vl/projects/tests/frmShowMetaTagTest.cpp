/*
 * Checks the frameless popup that shows a page's title, keywords and description: its looks, where
 * it places itself, dragging, closing and help. A popup shows itself when constructed and deletes
 * itself when closed, so the fixture holds the popups by QPointer and deletes those still alive in
 * TearDown. Placement is tested against a plain widget that carries the main window's object name,
 * or against an anchor passed to the constructor. Expected sizes go through twipsToPixels, so they
 * hold at different screen resolutions.
 */
#include "vl/projects/frmShowMetaTag.h"

#include "platform/ui/ControlInfo.h"
#include "platform/ui/DialogSeam.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Help.h"
#include "tests/support/OrvelTest.h"
#include "vl/foundation/modLog.h"

#include <QDirIterator>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace vl;
using namespace platform::ui;

namespace {

class frmShowMetaTagTest : public orvel::test::OrvelTest {
protected:
    void SetUp() override {
        OrvelTest::SetUp();
        DialogSeam::reset();
    }
    void TearDown() override {
        // A popup that a test has closed is null here, and deleting null does nothing.
        for (const QPointer<frmShowMetaTag>& popup : m_popups)
            delete popup.data();
        m_main.reset();
        EXPECT_TRUE(DialogSeam::unexpected().isEmpty()) << DialogSeam::unexpected().join("; ").toStdString();
        DialogSeam::reset();
        CloseLogs();
        OrvelTest::TearDown();
    }

    // The constructor already shows the window, so a test must create the main window before
    // calling this. With a null anchor the popup looks for the main window by itself.
    frmShowMetaTag* popup(QWidget* anchor = nullptr) {
        auto* window = new frmShowMetaTag(anchor);
        m_popups << window;
        return window;
    }

    // A stand-in for the main window: a top-level widget by the main window's name.
    QWidget* mainWindow(const QRect& geometry) {
        // The assignment destroys the former widget before the name is set below, so two widgets
        // called frmMain never exist together. The widget is not shown; its geometry is enough for
        // the placement.
        m_main = std::make_unique<QWidget>();
        m_main->setObjectName(QStringLiteral("frmMain"));
        m_main->setGeometry(geometry);
        return m_main.get();
    }

    // Gives paths, not contents. They are sorted because QDirIterator promises no order, and two
    // calls have to compare equal when nothing has changed.
    QStringList filesUnderRoot() const {
        QStringList files;
        QDirIterator it(root(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        files.sort();
        return files;
    }

    std::unique_ptr<QWidget> m_main;
    // Entries turn null when their popup is deleted, whoever deletes it.
    QList<QPointer<frmShowMetaTag>> m_popups;
};

TEST_F(frmShowMetaTagTest, ShowsAtOnceWithItsTextsAndColours) {
    frmShowMetaTag* window = popup();
    EXPECT_TRUE(window->isVisible());
    // At 96 dpi a pixel is 15 twips, which makes the window 397 by 237 pixels.
    EXPECT_EQ(window->size(), twipsToPixels(QSize(5955, 3555)));
    const Qt::WindowFlags flags = window->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
    // Qt::Tool shares bits with Dialog and Popup, so the window type is isolated with the mask and
    // compared whole; testFlag could not tell them apart.
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool); // kept out of the task bar

    EXPECT_EQ(window->lblHeader->text(), "Meta Tag for:");
    EXPECT_EQ(window->lblTitle->text(), "Title:");
    EXPECT_EQ(window->lblKeywords->text(), "Keywords:");
    EXPECT_EQ(window->lblDescription->text(), "Description:");
    EXPECT_EQ(window->txtSiteTitle->toolTip(), "Enter the Title of your web site. It will be used by the Directory "
                                               "type of engines only.");
    EXPECT_TRUE(window->txtKeywords->toolTip().startsWith("Insert the keywords relate to your web page"));
    EXPECT_TRUE(window->txtDescription->toolTip().startsWith("A short description of your Web site."));
    // The title can be typed in, while keywords and description are for reading.
    EXPECT_FALSE(window->txtSiteTitle->isReadOnly());
    EXPECT_TRUE(window->txtKeywords->isReadOnly());
    EXPECT_TRUE(window->txtDescription->isReadOnly());
    EXPECT_EQ(window->txtKeywords->palette().color(QPalette::Text), QColor(128, 128, 255));
    EXPECT_EQ(window->txtKeywords->palette().color(QPalette::Base), QColor(255, 255, 192));
    EXPECT_EQ(window->Frame1->palette().color(QPalette::Window), QColor(255, 255, 192));
    EXPECT_EQ(window->lblHeader->palette().color(QPalette::Window), QColor(192, 192, 255));
    // The object name carries no number; the 7 is kept apart as the control index.
    EXPECT_EQ(window->imgStpes7->objectName(), "imgStpes");
    EXPECT_EQ(controlIndex(window->imgStpes7), 7);

    // The frame's top border lies above the window; the Help button lies beyond its right edge.
    EXPECT_EQ(window->Frame1->geometry(),
              QRect(0, -twipsToPixels(90), window->width(), window->height() + twipsToPixels(90)));
    EXPECT_EQ(window->Frame1->frameShape(), QFrame::Box);
    // The button's position is mapped into window coordinates because it may sit inside another
    // control. No overlap with the window's area means that it cannot be seen.
    EXPECT_FALSE(
        window->rect().intersects(QRect(window->cmdHelp->mapTo(window, QPoint(0, 0)), window->cmdHelp->size())));

    // What the opener sets shows as set.
    window->lblHeader->setText(QStringLiteral("Meta Tag For : http://www.example.com/"));
    window->txtKeywords->setPlainText(QStringLiteral("one, two"));
    EXPECT_EQ(window->lblHeader->text(), "Meta Tag For : http://www.example.com/");
    EXPECT_EQ(window->txtKeywords->toPlainText(), "one, two");
}

TEST_F(frmShowMetaTagTest, SitsAtTheMainWindowsLowerLeftCorner) {
    const int height = twipsToPixels(3555);
    struct Case {
        QRect main;
        QPoint expected;
    };
    // The popup's bottom edge lines up with the main window's. With a popup height of 237 the
    // first case gives y = 400 - 237 = 163 and the second 30 + 400 - 237 = 193.
    const Case cases[] = {
        {QRect(40, 0, 500, 400), QPoint(40, 400 - height)},
        {QRect(25, 30, 500, 400), QPoint(25, 30 + 400 - height)},
    };
    for (const Case& c : cases) {
        mainWindow(c.main);
        EXPECT_EQ(popup()->pos(), c.expected) << c.main.x() << "," << c.main.y();
    }
}

TEST_F(frmShowMetaTagTest, ShortMainWindowKeepsTheFirstVerticalPlace) {
    const QPoint first = popup()->pos(); // no main window: where the system puts it
    // Exactly as tall as the popup: in that case just the left edge is taken over, giving x = 70,
    // and y stays where the system put the window instead of becoming 10.
    mainWindow(QRect(70, 10, 500, twipsToPixels(3555)));
    const QPoint placed = popup()->pos();
    EXPECT_EQ(placed, QPoint(70, first.y()));
}

TEST_F(frmShowMetaTagTest, AGivenAnchorWinsOverTheMainWindow) {
    mainWindow(QRect(40, 0, 500, 400));
    QWidget anchor;
    anchor.setGeometry(90, 20, 600, 500);
    // At a popup height of 237 this is (90, 283); following the main window would have given (40,
    // 163).
    EXPECT_EQ(popup(&anchor)->pos(), QPoint(90, 20 + 500 - twipsToPixels(3555)));
}

TEST_F(frmShowMetaTagTest, DraggedByHeaderOrFrameButNotByATextBox) {
    frmShowMetaTag* window = popup();
    // A known starting place, away from the screen's edges.
    window->move(100, 100);
    struct Case {
        QWidget* handle;
        QPoint press;
        bool moves;
    };
    // The text box is pressed on its viewport, since that is the widget in a QPlainTextEdit that
    // receives the mouse.
    const Case cases[] = {
        {window->lblHeader, QPoint(20, 5), true},
        {window->Frame1, QPoint(3, 150), true},
        {window->txtKeywords->viewport(), QPoint(20, 10), false},
    };
    for (const Case& c : cases) {
        const QPoint before = window->pos();
        QTest::mousePress(c.handle, Qt::LeftButton, {}, c.press);
        if (c.moves) {
            // The header drag ends with the border gone, so in the frame's round this also shows
            // that the border is back once the button is pressed.
            EXPECT_EQ(window->Frame1->frameShape(), QFrame::Box);
        }
        QTest::mouseMove(c.handle, c.press + QPoint(30, 12));
        // The handle has moved along with the window by now, so the same local point lies
        // elsewhere on the screen. The release must not add a second shift of (30, 12).
        QTest::mouseRelease(c.handle, Qt::LeftButton, {}, c.press + QPoint(30, 12));
        EXPECT_EQ(window->pos(), c.moves ? before + QPoint(30, 12) : before) << c.handle->objectName().toStdString();
        if (c.moves) {
            EXPECT_EQ(window->Frame1->frameShape(), QFrame::NoFrame);
        }
    }
}

TEST_F(frmShowMetaTagTest, ClosePictureClosesOnlyItsOwnPopupAndStoresNothing) {
    QPointer<frmShowMetaTag> first = popup();
    QPointer<frmShowMetaTag> second = popup();
    // After the first window, which lets the program folder be made as at any start.
    const QStringList filesBefore = filesUnderRoot();
    first->txtSiteTitle->setText(QStringLiteral("typed here"));
    QTest::mouseClick(first->Image1, Qt::LeftButton);
    // Closing deletes the popup through a deferred delete event. No event loop runs here to
    // deliver it, so it is sent by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    // ASSERT, because the next lines use the second popup; it must have survived the closing of
    // the first.
    ASSERT_FALSE(second.isNull());
    EXPECT_TRUE(second->isVisible());
    QTest::mouseClick(second->Image1, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(second.isNull());
    // Equal path lists show that neither the typed title nor the closing added or removed a file.
    EXPECT_EQ(filesUnderRoot(), filesBefore);
}

TEST_F(frmShowMetaTagTest, HelpPictureOpensTopic1540) {
    QList<QUrl> opened;
    // Records the address instead of starting a browser, and returns true to report success. It
    // refers to the local list, so it must not stay installed after the test.
    Help::setOpener([&opened](const QUrl& url) {
        opened.append(url);
        return true;
    });
    Help::setFolder(tempPath("help"));
    // Both pages exist, so the result shows that the topic's own page is chosen over the index.
    writeFile("help/index.html", "<html></html>");
    writeFile("help/1540.html", "<html></html>");
    frmShowMetaTag* window = popup();
    QTest::mouseClick(window->imgStpes7, Qt::LeftButton);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first().toLocalFile(), tempPath("help/1540.html"));
    // Asking for help must not close the popup.
    EXPECT_TRUE(window->isVisible());
    Help::setOpener({});
    Help::setFolder({});
}

} // namespace
