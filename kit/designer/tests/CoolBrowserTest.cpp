/*
 * Drives the designer's surface with synthetic mouse and key events and checks three things
 * together: the design object's fields, the widget that shows it, and the selection frame around
 * it. A test fills the project through newSurface, adds objects with place, then sends input with
 * the mouse helpers or QTest::keyClick. The project reaches its surface through SurfaceOf, and
 * ControlOf and ObjectOf translate between design objects and widgets. Objects are placed in
 * screen coordinates but hold positions relative to their parent, so with the surface at 200,100 a
 * label placed at 250,150 sits at 50,50. The display fixture repeats the frame and panel checks
 * under a running window manager, where results have to be waited for.
 */
#include "kit/designer/CoolBrowser.h"

#include "kit/designer/DesignerPictures.h"
#include "kit/designer/XFBrowser.h"
#include "kit/skin/KGraphic.h"
#include "platform/MessageBox.h"
#include "platform/ui/DialogSeam.h"
#include "tests/support/OrvelTest.h"
#include "tests/support/WindowManager.h"

#include <QApplication>
#include <QCursor>
#include <QDeadlineTimer>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

using kit::DesignerPictures;
using kit::KRect;
using kit::TCoolBrowser;
using kit::TNewShape;
using kit::TXFBrowser;
using kit::XFKind;
using orvel::test::OrvelTest;

// The project is rebuilt for each test, while the selection frame is reached through the static
// TNewShape::Instance() and is not a member here. Tests read that frame directly, so its position
// and visibility are state shared with the surface.
class CoolBrowserTest : public OrvelTest {
protected:
    // A state is added, renamed and made current before a test body runs, so objects placed later
    // are created with "Main State" as the current state. Tests that switch states refer to it by
    // this name.
    void SetUp() override {
        OrvelTest::SetUp();
        project = std::make_unique<TXFBrowser>(DesignerPictures());
        project->RenameState(project->AddState()->Name, QStringLiteral("Main State"));
        project->SetCurrentState(QStringLiteral("Main State"));
    }
    // The project goes first, while the frame still exists, and the frame is then deleted by hand
    // because the project does not own it here. Keeping the frame would carry its geometry and
    // visibility into the next test.
    void TearDown() override {
        project.reset();
        delete TNewShape::Instance();
        OrvelTest::TearDown();
    }

    // Writes a single-colour BMP into the test's temporary folder and returns its path. A failed
    // save is recorded as a non-fatal failure, so the path comes back even then. The fill of red
    // 10, green 200, blue 30 matters to the keyed picture test, which uses the same colour as its
    // key.
    QString picture(const QString& name, int width, int height) {
        QDir().mkpath(tempPath(QStringLiteral("pictures")));
        const QString path = tempPath(QStringLiteral("pictures/") + name);
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(QColor(10, 200, 30));
        EXPECT_TRUE(image.save(path, "BMP"));
        return path;
    }

    // What the designer's New does to a fresh project's surface.
    TCoolBrowser* newSurface(int left = 200, int top = 100) {
        // The numbers set here are the base for the expected values in the tests: a 480 by 360
        // picture, insets 160, 120, 330, 240 and a web area of 420 by 270 at 30,60. They are
        // written straight into the design objects, so SyncControls comes afterwards to bring the
        // widgets in line, and the surface is shown last.
        kit::TXFMainDialog* main = project->MainDialog();
        main->SetBitmap(picture(QStringLiteral("MainDialog.bmp"), 480, 360));
        main->Left = left;
        main->Top = top;
        main->ILeft = 160;
        main->ITop = 120;
        main->IRight = 330;
        main->IBottom = 240;
        kit::TXFMainWeb* web = project->MainWeb();
        web->Left = 30;
        web->Top = 60;
        web->Width = 420;
        web->Height = 270;
        TCoolBrowser* surface = SurfaceOf(project.get());
        surface->SyncControls();
        SurfaceOf(project.get())->Visible(true);
        return surface;
    }

    // Creates an object at a screen position and returns its widget, or null when the project
    // makes no object. The kinds used in the tests are 0 for a button, 1 for a label, 3 for an
    // edit, 5 for a panel and 6 for a tool web. The new control also becomes the selected one, so
    // a test that needs another selection must set it after placing.
    QWidget* place(int kind, int x, int y) {
        project->NewObjectKind = kind;
        kit::TXFFel* made = project->CreateObjectAt(x, y);
        return made ? SurfaceOf(project.get())->ControlOf(made) : nullptr;
    }

    // The event is delivered synchronously, so its direct effects can be checked on the next line.
    // The point is local to the target and is mapped to the screen at the moment of the call, so
    // the same local point means another screen position once the widget has moved.
    static void mouse(QWidget* target, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, QPoint at) {
        QMouseEvent event(type, at, target->mapToGlobal(at), button, held, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }
    static void press(QWidget* target, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
        mouse(target, QEvent::MouseButtonPress, button, button, at);
    }
    // A move has no button of its own, so the left button appears only among the held ones. That
    // is what separates a drag from plain hovering.
    static void drag(QWidget* target, QPoint at) { mouse(target, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, at); }
    static void release(QWidget* target, QPoint at) {
        mouse(target, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, at);
    }
    static QRect frameGeometry() { return TNewShape::Instance()->geometry(); }

    std::unique_ptr<TXFBrowser> project;
};

TEST_F(CoolBrowserTest, NewGivesTheSurfaceItsInsetsAndTheWebSpace) {
    TCoolBrowser* surface = newSurface();
    EXPECT_EQ(surface->size(), QSize(480, 360));
    EXPECT_EQ(surface->Insets, (KRect{160, 120, 330, 240}));
    // Each margin handle is a strip two pixels thick that starts at its inset and spans the whole
    // surface in the other direction: left inset 160 gives x 160, width 2 and the full height of
    // 360.
    EXPECT_EQ(surface->LeftShape->geometry(), QRect(160, 0, 2, 360));
    EXPECT_EQ(surface->RightShape->geometry(), QRect(330, 0, 2, 360));
    EXPECT_EQ(surface->TopShape->geometry(), QRect(0, 120, 480, 2));
    EXPECT_EQ(surface->BottomShape->geometry(), QRect(0, 240, 480, 2));
    EXPECT_EQ(surface->WebSpace->geometry(), QRect(30, 60, 420, 270));
    EXPECT_EQ(surface->WebSpace->text(), QStringLiteral("Main Web"));
    EXPECT_EQ(surface->windowTitle(), QStringLiteral("Ostrafel"));
    EXPECT_EQ(surface->ObjectOf(surface->WebSpace), project->MainWeb());
    EXPECT_EQ(surface->ObjectOf(surface), project->MainDialog());
}

TEST_F(CoolBrowserTest, SelectingALabelFramesItEightPixelsAround) {
    TCoolBrowser* surface = newSurface(200, 100);
    QWidget* label = place(1, 230, 140);
    ASSERT_NE(label, nullptr);
    auto* object = static_cast<kit::TXFLabel*>(surface->ObjectOf(label));
    object->Width = 100;
    object->Height = 20;
    // Width and Height were written directly into the object, so UpdateControl has to carry them
    // to the widget before the frame is measured around it.
    surface->UpdateControl(object);
    surface->SelectControl(label);
    EXPECT_EQ(project->Selected(), object);
    EXPECT_EQ(label->geometry(), QRect(30, 40, 100, 20));
    EXPECT_TRUE(TNewShape::Instance()->isVisible());
    // The frame is in screen coordinates: 200 + 30 - 8 = 222 and 100 + 40 - 8 = 132. Eight pixels
    // on both sides turn the 100 by 20 label into 116 by 36.
    EXPECT_EQ(frameGeometry(), QRect(222, 132, 116, 36));
    // The ring alone shows.
    EXPECT_TRUE(TNewShape::Instance()->mask().contains(QPoint(1, 1)));
    // The hole in the mask begins at 8,8, where the control starts, so 10,10 lies over the label
    // while 1,1 lies on the ring.
    EXPECT_FALSE(TNewShape::Instance()->mask().contains(QPoint(10, 10)));

    surface->SelectControl(nullptr);
    EXPECT_FALSE(TNewShape::Instance()->isVisible());
}

TEST_F(CoolBrowserTest, DraggingAControlMovesItAndItsObjectAndKeepsTheFrameAround) {
    TCoolBrowser* surface = newSurface(200, 100);
    QWidget* label = place(1, 250, 150);
    ASSERT_NE(label, nullptr);
    int changes = 0;
    // Set only after the label is placed, so the count covers the drag and not the creation. Calls
    // for other controls add nothing.
    SurfaceOf(project.get())->OnChange = [&](QWidget* control) { changes += control == label; };
    press(label, {3, 4});
    EXPECT_EQ(surface->Selected, label);
    drag(label, {8, 6}); // 5 right, 2 down
    EXPECT_EQ(label->pos(), QPoint(55, 52));
    auto* object = static_cast<kit::TXFLabel*>(surface->ObjectOf(label));
    EXPECT_EQ(QPoint(object->Left, object->Top), QPoint(55, 52));
    EXPECT_EQ(frameGeometry(), QRect(200 + 55 - 8, 100 + 52 - 8, label->width() + 16, label->height() + 16));
    EXPECT_EQ(changes, 1);

    // Moves over a control that is not selected, or without the button, do nothing.
    QWidget* other = place(1, 300, 300);
    // Placing the other label moved the selection to it, so the first one is selected again before
    // the stray moves are sent.
    surface->SelectControl(label);
    drag(other, {20, 20});
    mouse(label, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, {30, 30});
    EXPECT_EQ(label->pos(), QPoint(55, 52));

    // A double click on a control stays with the control (the surface's skin below would select the
    // surface and start moving the window).
    mouse(label, QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton, {2, 2});
    EXPECT_EQ(surface->Selected, label);
}

TEST_F(CoolBrowserTest, DragPlacedButtonNudgedCopiedAndPasted) {
    TCoolBrowser* surface = newSurface(200, 100);
    QWidget* button = place(0, 260, 180);
    ASSERT_NE(button, nullptr);
    kit::TXFFel* object = surface->ObjectOf(button);
    EXPECT_EQ(object->Name, QStringLiteral("Button1"));
    EXPECT_EQ(button->pos(), QPoint(60, 80));
    EXPECT_EQ(surface->Selected, button);

    // The keys go to the surface, which moves the selected control by one pixel a press. One right
    // and two left take x from 60 to 59, and two down take y from 80 to 82.
    QTest::keyClick(surface, Qt::Key_Right);
    QTest::keyClick(surface, Qt::Key_Down);
    QTest::keyClick(surface, Qt::Key_Down);
    QTest::keyClick(surface, Qt::Key_Left);
    QTest::keyClick(surface, Qt::Key_Left);
    auto* first = static_cast<kit::TXFButton*>(object);
    EXPECT_EQ(QPoint(first->Left, first->Top), QPoint(59, 82));
    EXPECT_EQ(frameGeometry().topLeft(), QPoint(200 + 59 - 8, 100 + 82 - 8));

    QTest::keyClick(surface, Qt::Key_C, Qt::ControlModifier);
    EXPECT_FALSE(project->CopyBuffer.isEmpty());
    // The pasted button lies four pixels right and down of the copied one, 59,82 becoming 63,86.
    // It is named Button2 because Button1 is still in the design, and it takes over the selection.
    QTest::keyClick(surface, Qt::Key_V, Qt::ControlModifier);
    auto* second = static_cast<kit::TXFButton*>(project->FindObject(QStringLiteral("Button2")));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(QPoint(second->Left, second->Top), QPoint(63, 86));
    QWidget* pasted = surface->ControlOf(second);
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(pasted->pos(), QPoint(63, 86));
    EXPECT_EQ(surface->Selected, pasted);
    EXPECT_EQ(first->Left, 59); // the original stays where it was
}

TEST_F(CoolBrowserTest, CutDeletesAndCtrlShiftXDoesNothing) {
    TCoolBrowser* surface = newSurface();
    QWidget* label = place(1, 250, 150);
    ASSERT_NE(label, nullptr);
    QTest::keyClick(surface, Qt::Key_X, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(project->CopyBuffer.isEmpty());
    EXPECT_NE(project->FindObject(QStringLiteral("Label1")), nullptr);

    QTest::keyClick(surface, Qt::Key_X, Qt::ControlModifier);
    EXPECT_FALSE(project->CopyBuffer.isEmpty());
    EXPECT_EQ(project->FindObject(QStringLiteral("Label1")), nullptr);
    EXPECT_NE(surface->Selected, label);
    // The cut left no object named Label1, so the paste brings that name back, unlike a paste
    // after a copy, where the source still holds its name.
    QTest::keyClick(surface, Qt::Key_V, Qt::ControlModifier);
    EXPECT_NE(project->FindObject(QStringLiteral("Label1")), nullptr);
}

TEST_F(CoolBrowserTest, DeleteIgnoresTheSurfaceAndTheWebSpace) {
    TCoolBrowser* surface = newSurface();
    const auto objects = project->Objects().size();
    // The casts give both list elements the same type, which the braced list in the loop needs.
    // For either widget the three commands must leave the object count alone and also the copy
    // buffer empty, so a cut may not copy before it finds that it cannot delete.
    for (QWidget* fixed : {static_cast<QWidget*>(surface->WebSpace), static_cast<QWidget*>(surface)}) {
        surface->SelectControl(fixed);
        QTest::keyClick(surface, Qt::Key_Delete);
        QTest::keyClick(surface, Qt::Key_X, Qt::ControlModifier);
        QTest::keyClick(surface, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(project->Objects().size(), objects);
        EXPECT_TRUE(project->CopyBuffer.isEmpty());
    }
}

TEST_F(CoolBrowserTest, DeleteInAPanelWindowDeletesThroughAPostedKey) {
    TCoolBrowser* surface = newSurface();
    QWidget* panel = place(5, 800, 100);
    ASSERT_NE(panel, nullptr);
    // A panel is a top-level window of its own, so a key pressed in it arrives there and not at
    // the surface.
    ASSERT_TRUE(panel->isWindow());
    EXPECT_EQ(surface->Selected, panel);
    QTest::keyClick(panel, Qt::Key_Delete);
    EXPECT_NE(project->FindObject(QStringLiteral("Panel1")), nullptr); // not yet: the key was posted
    QApplication::processEvents();
    EXPECT_EQ(project->FindObject(QStringLiteral("Panel1")), nullptr);
    // Without a running event loop, processEvents does not carry out deferred deletions. They are
    // flushed here so that widgets waiting for deletion are gone before TearDown.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(CoolBrowserTest, DeleteOnTheSurfaceSelectsANeighbour) {
    TCoolBrowser* surface = newSurface();
    // This label stands before the edit in the object list and the third control after it. With
    // neighbours on both sides the test can tell that the selection goes to the following object
    // and not to the preceding one.
    place(1, 250, 150);
    QWidget* second = place(3, 260, 200);
    QWidget* third = place(1, 270, 250);
    surface->SelectControl(second);
    int commands = 0;
    // Counts only the notifications that name no control; one Delete must send exactly one of
    // them.
    SurfaceOf(project.get())->OnChange = [&](QWidget* control) { commands += control == nullptr; };
    QTest::keyClick(surface, Qt::Key_Delete);
    EXPECT_EQ(project->FindObject(QStringLiteral("Edit1")), nullptr);
    EXPECT_EQ(surface->Selected, third); // the object now at the deleted one's place in the list
    EXPECT_EQ(project->Selected(), surface->ObjectOf(third));
    EXPECT_EQ(commands, 1);
    // The widget is still read after its object is gone, so the surface has to hide it at once but
    // may free it only later. The same holds for the third control below.
    EXPECT_FALSE(second->isVisible());

    // An object deleted by the project itself takes its control along at once.
    kit::TXFFel* label = surface->ObjectOf(third);
    // Deleting through the project skips the key handling that picks a neighbour, so the selection
    // ends up empty here.
    project->DeleteObject(label);
    EXPECT_EQ(surface->ObjectOf(third), nullptr);
    EXPECT_EQ(surface->Selected, nullptr);
    EXPECT_FALSE(third->isVisible());
}

TEST_F(CoolBrowserTest, ADeleteTheDesignRefusesIsShownAndKeepsTheObject) {
    using platform::ui::DialogSeam;
    TCoolBrowser* surface = newSurface();
    QWidget* label = place(1, 250, 150);
    // A state whose block of the label has no end: removing the label from it fails.
    kit::TXFState* broken = project->AddState();
    broken->Snapshot << QStringLiteral("Object=Label") << QStringLiteral("Name=Label1");
    // The answer is queued before the key press because the message box opens while the key is
    // being handled, when the test has no chance to reply.
    DialogSeam::queueButton(platform::vbOK);
    QTest::keyClick(surface, Qt::Key_Delete);
    EXPECT_EQ(DialogSeam::lastShown().kind, platform::ui::DialogKind::MessageBox);
    EXPECT_FALSE(DialogSeam::lastShown().text.isEmpty());
    EXPECT_EQ(surface->ObjectOf(label), project->FindObject(QStringLiteral("Label1")));
}

TEST_F(CoolBrowserTest, PanelWindowsHideAndShowWithTheDesign) {
    TCoolBrowser* surface = newSurface();
    QWidget* panel = place(5, 700, 120);
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    QWidget* button = place(0, 710, 130); // lands on the panel window
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->parentWidget(), panel);
    // Inside a panel the position is relative to the panel and not to the surface: 710 - 700 and
    // 130 - 120 give 10,10.
    EXPECT_EQ(button->pos(), QPoint(10, 10));
    project->HidePanels();
    EXPECT_FALSE(panel->isVisible());
    project->ShowPanels();
    EXPECT_TRUE(panel->isVisible());
    SurfaceOf(project.get())->Visible(false);
    EXPECT_FALSE(surface->isVisible());
}

TEST_F(CoolBrowserTest, SizingZonesFollowTheKindOfControl) {
    TCoolBrowser* surface = newSurface();
    QWidget* label = place(1, 250, 150);
    QWidget* web = place(6, 260, 200);
    QWidget* button = place(0, 300, 260);
    auto* webObject = static_cast<kit::TXFToolWeb*>(surface->ObjectOf(web));
    webObject->Width = 100;
    webObject->Height = 80;
    surface->UpdateControl(webObject);
    TNewShape* frame = TNewShape::Instance();
    struct Case {
        QWidget* control;
        quint8 bottomRight;
        Qt::CursorShape cursor;
    };
    for (const Case& c : {Case{label, 1, Qt::SizeHorCursor}, Case{web, 7, Qt::SizeFDiagCursor},
                          Case{button, 0, Qt::ArrowCursor}, Case{surface, 0, Qt::ArrowCursor}}) {
        surface->SelectControl(c.control);
        // The frame is one shared widget that takes its size from the selected control, so the
        // corner is computed after each selection. Two pixels in from the far edges is well within
        // the eight-pixel ring.
        const QPoint corner(frame->width() - 2, frame->height() - 2);
        // Hovering without a button sets only the cursor. The press then stores the grabbed zone
        // in SizeMode and the release resets it to 0. A label can be sized only sideways, so even
        // its corner shows the horizontal cursor, while a button and the surface offer no zone.
        mouse(frame, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, corner);
        EXPECT_EQ(frame->cursor().shape(), c.cursor);
        press(frame, corner);
        EXPECT_EQ(surface->SizeMode, c.bottomRight);
        release(frame, corner);
        EXPECT_EQ(surface->SizeMode, 0);
    }

    // The tool web sized from its top-left corner: 10 right and 5 down makes it smaller by that.
    surface->SelectControl(web);
    const QRect before = web->geometry();
    press(frame, {1, 1});
    EXPECT_EQ(surface->SizeMode, 6);
    drag(frame, {11, 6});
    // Only the top-left corner moves and the bottom-right one stays, so the size changes with the
    // position: 100 by 80 becomes 90 by 75.
    EXPECT_EQ(web->geometry(), before.adjusted(10, 5, 0, 0));
    auto* object = static_cast<kit::TXFToolWeb*>(surface->ObjectOf(web));
    EXPECT_EQ(QRect(object->Left, object->Top, object->Width, object->Height), web->geometry());
    EXPECT_EQ(frame->geometry(), QRect(surface->mapToGlobal(web->pos()), web->size()).adjusted(-8, -8, 8, 8));
    release(frame, {11, 6});

    // Nothing selected: a press grabs no zone.
    surface->Selected = nullptr;
    press(frame, {1, 1});
    EXPECT_EQ(surface->SizeMode, 0);
}

TEST_F(CoolBrowserTest, MarginHandlesClampToThePicture) {
    TCoolBrowser* surface = newSurface();
    struct Case {
        KRect given, stored;
    };
    // Left is held within 1 to 478 and top within 1 to 358, the picture size less the two-pixel
    // handle. Right and bottom must lie at least two pixels further, but the upper limit wins:
    // left 477 would need right 479 and gets 478. All zeros become 1, 1, 3, 3.
    for (const Case& c :
         {Case{{0, 0, 0, 0}, {1, 1, 3, 3}}, Case{{500, 400, 10, 10}, {478, 358, 478, 358}},
          Case{{100, 50, 101, 51}, {100, 50, 102, 52}}, Case{{160, 120, 330, 240}, {160, 120, 330, 240}},
          Case{{477, 357, 600, 600}, {477, 357, 478, 358}}}) {
        surface->SetInsets(c.given);
        EXPECT_EQ(surface->Insets, c.stored) << c.given.left << "," << c.given.top;
        EXPECT_EQ(project->MainDialog()->ILeft, c.stored.left);
        EXPECT_EQ(project->MainDialog()->IBottom, c.stored.bottom);
    }

    // Dragging the left handle to x = 0 and then onto the right handle.
    surface->SetInsets({160, 120, 330, 240});
    QWidget* left = surface->LeftShape;
    press(left, {1, 10});
    // Points are local to the handle, which moves during the drag. From x 160 a move of -160
    // reaches 0 and is clamped to 1. From x 1 the next move of 339 reaches 340, which pushes the
    // right inset from 330 to 342 to keep the gap of two.
    drag(left, {-159, 10});
    EXPECT_EQ(surface->Insets.left, 1);
    EXPECT_EQ(left->x(), 1);
    drag(left, {340, 10});
    EXPECT_EQ(surface->Insets.left, 340);
    EXPECT_EQ(surface->Insets.right, 342);
    release(left, {340, 10});
    EXPECT_EQ(surface->DraggedHandle, nullptr);
    drag(left, {5, 10});
    EXPECT_EQ(surface->Insets.left, 340); // no handle held
}

TEST_F(CoolBrowserTest, ArrowsWithTheSurfaceSelectedMoveTheDesignAndFollowingPanels) {
    TCoolBrowser* surface = newSurface(200, 100);
    QWidget* panel = place(5, 700, 120);
    auto* object = static_cast<kit::TXFPanel*>(surface->ObjectOf(panel));
    object->SetStyle(QStringLiteral("Relative"));
    QWidget* free = place(5, 50, 500);
    // A press on the surface's own skin starts a drag of the design and records the offsets.
    press(surface, {5, 5});
    EXPECT_EQ(surface->Selected, surface);
    EXPECT_EQ(object->OffsetX, 500);
    EXPECT_EQ(object->OffsetY, 20);
    QTest::keyClick(surface, Qt::Key_Right);
    QTest::keyClick(surface, Qt::Key_Down);
    EXPECT_EQ(surface->pos(), QPoint(201, 101));
    EXPECT_EQ(QPoint(project->MainDialog()->Left, project->MainDialog()->Top), QPoint(201, 101));
    EXPECT_EQ(panel->pos(), QPoint(701, 121));
    EXPECT_EQ(QPoint(object->Left, object->Top), QPoint(701, 121));
    // This panel was not given the Relative style, so it stays where it is while the design moves.
    EXPECT_EQ(free->pos(), QPoint(50, 500));
}

TEST_F(CoolBrowserTest, RightPressSelectsAndAsksForTheObjectMenu) {
    TCoolBrowser* surface = newSurface();
    QWidget* label = place(1, 250, 150);
    // The label is already selected after being placed. Selecting the surface first makes sure
    // that the right press itself changes the selection.
    surface->SelectControl(surface);
    QWidget* menuFor = nullptr;
    surface->OnObjectMenu = [&](QWidget* control) { menuFor = control; };
    press(label, {2, 2}, Qt::RightButton);
    EXPECT_EQ(menuFor, label);
    EXPECT_EQ(surface->Selected, label);
}

TEST_F(CoolBrowserTest, ColourPickingTakesOnePressAndSelectsNothing) {
    TCoolBrowser* surface = newSurface();
    QWidget* label = place(1, 250, 150);
    surface->SelectControl(surface);
    quint32 picked = 1;
    QWidget* from = nullptr;
    SurfaceOf(project.get())->OnColorPicked = [&](QWidget* control, quint32 colour) {
        from = control;
        picked = colour;
    };
    // Picking is a flag on the project that serves a single press. The press on the web space
    // reports a colour, clears the flag and leaves the selection alone, so the next press on the
    // label selects as usual.
    project->ColorPicking = true;
    press(surface->WebSpace, {5, 5});
    EXPECT_EQ(from, surface->WebSpace);
    // The number is 0x804000, which in this byte order means blue 128, green 64 and red 0.
    EXPECT_EQ(picked, 8404992u); // the web space's colour, 0x00BBGGRR
    EXPECT_FALSE(project->ColorPicking);
    EXPECT_EQ(surface->Selected, surface);
    press(label, {2, 2});
    EXPECT_EQ(surface->Selected, label);
}

TEST_F(CoolBrowserTest, TheDragWindowCentresOnTheMouseAndReturnsOnRelease) {
    kit::TAddCursor cursor;
    cursor.resize(40, 20);
    QCursor::setPos(500, 300);
    // The timer's handler is called directly, so the position can be checked without waiting for a
    // tick. The window goes up by half its height, 300 - 10 = 290, and left by 17 of its 40
    // pixels, 500 - 17 = 483.
    cursor.TimerTimer();
    EXPECT_EQ(cursor.pos(), QPoint(483, 290));

    // Execute does not return until the mouse is released, so the release has to be scheduled
    // beforehand. A zero timer fires inside the loop that Execute runs, which is also the moment
    // to check that the follow timer is active.
    QTimer::singleShot(0, &cursor, [&] {
        EXPECT_TRUE(cursor.Timer->isActive());
        release(&cursor, {3, 3});
    });
    EXPECT_TRUE(cursor.Execute());
    EXPECT_FALSE(cursor.isVisible());
    EXPECT_FALSE(cursor.Timer->isActive());
}

TEST_F(CoolBrowserTest, TheFramePassesItsKeysToTheSurface) {
    newSurface();
    QWidget* label = place(1, 250, 150);
    const QPoint before = label->pos();
    QTest::keyClick(TNewShape::Instance(), Qt::Key_Right);
    // Lets a key that the frame has passed on, and that may still wait in the event queue, reach
    // the surface before the label's position is read.
    QApplication::processEvents();
    EXPECT_EQ(label->pos(), before + QPoint(1, 0));
}

TEST_F(CoolBrowserTest, LoadedDesignsGetTheirControlsAndStateChangesMoveThem) {
    TCoolBrowser* surface = newSurface();
    QWidget* label = place(1, 250, 150);
    auto* object = static_cast<kit::TXFLabel*>(surface->ObjectOf(label));
    project->SetCurrentState(QStringLiteral("Main State")); // snapshot at 50,50
    kit::TXFState* second = project->AddState();
    project->SetCurrentState(second->Name);
    // The move is made while the second state is current, so it belongs to that state alone:
    // switching back must give 50 and returning must give 51.
    QTest::keyClick(surface, Qt::Key_Right);
    EXPECT_EQ(object->Left, 51);
    project->SetCurrentState(QStringLiteral("Main State"));
    EXPECT_EQ(label->x(), 50);
    project->SetCurrentState(second->Name);
    EXPECT_EQ(label->x(), 51);

    const QString path = tempPath(QStringLiteral("design.XF"));
    project->SaveToFile(path);
    // A second project with a surface of its own. As a local it is destroyed at the end of the
    // test body, before TearDown deletes the frame.
    TXFBrowser reloaded(DesignerPictures());
    reloaded.LoadFromFile(path);
    TCoolBrowser* other = SurfaceOf(&reloaded);
    kit::TXFFel* copy = reloaded.FindObject(QStringLiteral("Label1"));
    ASSERT_NE(copy, nullptr);
    // SyncControls is not called here, so loading alone must have created the widget. The design
    // was saved while the second state had the label at 51, yet it opens with the label at 50, its
    // place in Main State.
    ASSERT_NE(other->ControlOf(copy), nullptr);
    EXPECT_EQ(other->ControlOf(copy)->parentWidget(), other);
    EXPECT_EQ(other->ControlOf(copy)->pos(), QPoint(50, 50));
}

} // namespace

namespace {

// Under a real window manager windows are placed and moved asynchronously: the frame and the panels
// that follow the surface must still end where the controls really are.
class CoolBrowserDisplayTest : public CoolBrowserTest {
protected:
    // start() returns an empty string on success and otherwise the reason, which becomes the skip
    // message. GoogleTest runs TearDown after a skip too, so the base fixture is set up first and
    // stop() is also reached when start() did not succeed.
    void SetUp() override {
        CoolBrowserTest::SetUp();
        if (const QString why = m_wm.start(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
    }
    void TearDown() override {
        m_wm.stop();
        CoolBrowserTest::TearDown();
    }
    // Handles events until the condition holds or 30 seconds have passed, testing the condition
    // first so that a finished state returns at once. A timeout is not reported here, so callers
    // check the same values again afterwards, and that check fails with the actual numbers.
    static void settle(const std::function<bool()>& done) {
        const QDeadlineTimer deadline(30000);
        while (!done() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    orvel::test::WindowManager m_wm;
};

TEST_F(CoolBrowserDisplayTest, TheFrameRingsTheControlWhereTheScreenShowsIt) {
    TCoolBrowser* surface = newSurface(200, 100);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(surface, 30000));
    QWidget* label = place(1, 230, 140);
    ASSERT_NE(label, nullptr);
    surface->SelectControl(label);
    TNewShape* frame = TNewShape::Instance();
    // Computed from where the label really is on the screen and not from fixed numbers, since a
    // window manager may put the surface somewhere other than requested. It is computed anew after
    // the drag for the same reason.
    const QRect expected = QRect(label->mapToGlobal(QPoint(0, 0)), label->size()).adjusted(-8, -8, 8, 8);
    settle([&] { return frame->isVisible() && frame->geometry() == expected; });
    EXPECT_EQ(frame->geometry(), expected);
    EXPECT_TRUE(frame->StayOnTop());

    // Dragging by the mouse: the frame stays 8 pixels around the moved control.
    press(label, {2, 2});
    drag(label, {7, 5});
    const QRect moved = QRect(label->mapToGlobal(QPoint(0, 0)), label->size()).adjusted(-8, -8, 8, 8);
    settle([&] { return frame->geometry() == moved; });
    EXPECT_EQ(frame->geometry(), moved);
    EXPECT_EQ(label->pos(), QPoint(35, 43));
}

TEST_F(CoolBrowserDisplayTest, RelativePanelsFollowTheSurfaceAcrossTheScreen) {
    TCoolBrowser* surface = newSurface(200, 100);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(surface, 30000));
    QWidget* panel = place(5, 760, 140);
    auto* object = static_cast<kit::TXFPanel*>(surface->ObjectOf(panel));
    object->SetStyle(QStringLiteral("Relative"));
    // Placing the panel selected it, and the arrow keys would then move only the panel.
    surface->SelectControl(surface);
    // No press on the surface starts a drag here, so the offset is recorded by hand: 760 - 200 =
    // 560 and 140 - 100 = 40. Three steps down then give 103 for the surface and 143 for the
    // panel.
    object->RememberOffset();
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(surface, Qt::Key_Down);
    // The surface and the panel are separate windows that may arrive at different times, so both
    // positions are awaited.
    settle([&] { return surface->pos() == QPoint(200, 103) && panel->pos() == QPoint(760, 143); });
    EXPECT_EQ(surface->pos(), QPoint(200, 103));
    EXPECT_EQ(panel->pos(), QPoint(760, 143));
}

} // namespace

TEST_F(CoolBrowserTest, KeyedPicturesAreMadeAgainForAReadFileAndStayBounded) {
    const QString path = picture(QStringLiteral("key.bmp"), 4, 4);
    const int green = 0x1EC80A; // the picture's colour, 0x00BBGGRR
    // The key equals the picture's fill, so the pixel comes out as 0, fully transparent. The count
    // is taken only after this call and therefore already includes the entry for this path and
    // key.
    EXPECT_EQ(kit::KeyedPicture(path, green).pixel(0, 0), 0u);
    const qsizetype before = kit::KeyedPictureCount();

    // The file changes on disk and is read again, many times: the newest keying replaces the older.
    for (int i = 0; i < 50; ++i) {
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(QColor(i, 0, 0));
        ASSERT_TRUE(image.save(path, "BMP"));
        // Reload makes the media cache read the rewritten file. The red value i shows which
        // version was keyed, and since none of these colours equals the key, the pixel keeps its
        // colour.
        kit::MediaCache().Reload(path);
        EXPECT_EQ(qRed(kit::KeyedPicture(path, green).pixel(0, 0)), i);
    }
    EXPECT_EQ(kit::KeyedPictureCount(), before);

    // Many files: the cache starts again rather than grow without end.
    for (int i = 0; i < 1500; ++i)
        kit::KeyedPicture(path, i);
    // The loop above uses one path with 1500 different key colours, more than the limit of 1024,
    // so the count can stay within it only if earlier entries are dropped.
    EXPECT_LE(kit::KeyedPictureCount(), 1024);
}
