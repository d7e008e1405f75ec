// An edit session over every page of the property editor, saved with the designer's own Save and
// compared byte for byte with the project text it must give.
#include "kit/designer/app/PropertyForm.h"
#include "kit/designer/app/tests/DesignerTestSupport.h"
#include "platform/ui/DialogSeam.h"

#include <QApplication>
#include <QTest>

using namespace kit;
using namespace designertest;
using platform::ui::DialogAnswer;
using platform::ui::DialogSeam;

namespace {

class PropertyEditSessionTest : public DesignerTest {
protected:
    TXFBrowser* project() const { return main()->Project(); }

    // Selects the object as a press on the surface does.
    void select(TXFFel* object) {
        if (QWidget* focus = QApplication::focusWidget())
            focus->clearFocus();
        project()->SelectObject(object);
    }
    // A new object placed as the object buttons place it, at (x, y) of the design's window.
    template <class T> T* make(int kind, int x, int y) {
        project()->NewObjectKind = kind;
        TXFMainDialog* d = project()->MainDialog();
        auto* made = static_cast<T*>(project()->CreateObjectAt(d->Left + x, d->Top + y));
        main()->Surface()->SyncControls();
        return made;
    }
    // Types over the field's text and leaves it for `next`, as a user does with the mouse.
    static void type(TPropertyEdit* field, const QString& text, QWidget* next) {
        field->setFocus(Qt::MouseFocusReason);
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, text);
        next->setFocus(Qt::MouseFocusReason);
    }
    static void click(QWidget* control) { QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(1, 1)); }
    static void choose(TPropertyCombo* list, const QString& text) {
        const int entry = list->findText(text);
        ASSERT_GE(entry, 0) << text.toStdString();
        list->setCurrentIndex(entry);
        emit list->activated(entry);
    }

    QString expected() const {
        QString text = QString::fromLatin1(readFile(ORVEL_TEST_DATA_DIR "/edit-session.XF"));
        text.replace("@KIT@", KitDir());
        text.replace("@LEFT@", QString::number(screen().width() / 2 - 240));
        text.replace("@TOP@", QString::number(screen().height() / 2 - 180));
        return text;
    }
};

TEST_F(PropertyEditSessionTest, TheSavedProjectHoldsWhatEveryPageApplied) {
    TMainForm* m = start();
    m->NewButClick();
    TPropertyForm* e = m->PropertyEditor();
    e->activateWindow();
    QApplication::setActiveWindow(e);
    TXFBrowser* p = project();

    // The main window page.
    select(p->MainDialog());
    ASSERT_EQ(e->VisiblePage(), e->FormPanel);
    type(e->BrowserStartWidthEdit, "500", e->BrowserStartHeightEdit);
    type(e->BrowserStartHeightEdit, "380", e->BrowserStartWidthEdit);
    choose(e->PositionCombo, "Maximized");
    click(e->BrowserStayOnTopTrigger);

    // The main web page.
    select(p->MainWeb());
    ASSERT_EQ(e->VisiblePage(), e->MainWebPanel);
    type(e->BrowserTopEdit, "70", e->BrowserLeftEdit);
    type(e->BrowserUserAgent, "Agent/1", e->BrowserTopEdit);
    choose(e->BrowserNewWindowCombo, "Cancel");
    click(e->MainWebScrollbarsTrigger);

    // A tool web.
    auto* web = make<TXFToolWeb>(6, 20, 20);
    select(web);
    ASSERT_EQ(e->VisiblePage(), e->WebPanel);
    type(e->WebReloadEdit, "30", e->WebTopEdit);
    type(e->WebStartPageEdit, "http://example.org/", e->WebTopEdit);
    type(e->WebWidthEdit, "160", e->WebTopEdit);
    type(e->WebHeightEdit, "90", e->WebTopEdit);
    click(e->WebTopAlign);
    click(e->WebLinkTrigger);

    // A button going back on the main web, with its own Touched picture, hint, sound and alignment.
    auto* button = make<TXFButton>(0, 40, 200);
    select(button);
    ASSERT_EQ(e->VisiblePage(), e->ButtonPanel);
    type(e->ButtonNameEdit, "GoBack", e->ButtonHintEdit);
    choose(e->ButtonTargetCombo, "Main Web");
    choose(e->ButtonActionCombo, "Back");
    type(e->ButtonHintEdit, "Back", e->ButtonTopedit);
    click(e->ButtonTouchedImage);
    DialogSeam::queue(DialogAnswer::openFile(KitDir() + "/Library/ButtonPress.BMP"));
    click(e->ButtonTouchedImage);
    click(e->ButtonMaskImage);
    DialogSeam::queue(DialogAnswer::openFile(KitDir() + "/data/sounds/NewBoing.wav"));
    click(e->ButtonSoundOpenBut);
    click(e->ButtonLeftAlign);  // "topleft" loses left: top
    click(e->ButtonRightAlign); // top and right
    click(e->ButtonVisibleDesignTrigger);

    // A label with its own text, width, colour and alignment.
    auto* label = make<TXFLabel>(1, 40, 240);
    select(label);
    ASSERT_EQ(e->VisiblePage(), e->LabelPanel);
    choose(e->LabelStyleCombo, "Custom Text");
    type(e->LabelTextEdit, "Hello there", e->LabelWidthEdit);
    type(e->LabelWidthEdit, "120", e->LabelTopEdit);
    DialogSeam::queue(DialogAnswer::colourChosen(QColor(0x12, 0x34, 0x56)));
    click(e->LabelColorShape);
    click(e->LabelTransparentTrigger);
    click(e->LabelBottomAlign); // "topleft" loses top: leftbottom

    // An edit that is the tool web's address bar; renaming the tool web renames the style.
    auto* edit = make<TXFEdit>(3, 40, 280);
    select(edit);
    ASSERT_EQ(e->VisiblePage(), e->EditPanel);
    choose(e->EditStyleCombo, "Addressbar " + web->Name);
    type(e->EditWidthEdit, "150", e->EditTopEdit);
    click(e->EditThreeDTrigger);
    click(e->EditRightAlign); // left and right may both be set

    // A panel placed by its fields.
    auto* panel = make<TXFPanel>(5, 500, 40);
    select(panel);
    ASSERT_EQ(e->VisiblePage(), e->PanelPanel);
    type(e->PanelLeftEdit, "700", e->PanelTopEdit);
    type(e->PanelTopEdit, "300", e->PanelLeftEdit);
    choose(e->PanelStyleCombo, "Free and Stay on Top");
    click(e->PanelBottomAlign); // "topleft" loses top: leftbottom
    click(e->PanelVisibleDesignTrigger);

    select(web);
    type(e->WebNameEdit, "Sidebar", e->WebTopEdit);
    EXPECT_EQ(web->Name, "Sidebar");
    EXPECT_EQ(edit->Style, "Addressbar Sidebar");

    EXPECT_TRUE(m->IsModified());
    const QString file = tempPath("session.XF");
    m->SetFilename(file);
    m->SaveButClick();
    EXPECT_FALSE(m->IsModified());
    const QByteArray saved = readFile(file);
    EXPECT_EQ(QString::fromLatin1(saved), expected());
    // Every line ends with CR LF.
    EXPECT_EQ(saved.count("\r\n"), saved.count('\n'));
}

} // namespace
