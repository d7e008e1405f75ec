/*
 * Checks the helpers that create named child controls, style them and place them in twips, by
 * building small widget trees and reading the Qt properties back. The helpers take the parent
 * first, and a named control can then be found again with child<T>() by type and name. Most tests
 * run a table of cases. In the placement test the cases share one line edit, so their order
 * matters there. The parents live on the stack, so the controls go away with them when a test
 * ends.
 */
#include "platform/ui/Build.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <vector>

using namespace platform::ui;

namespace {

// The text a control shows as its caption, whatever kind it is.
QString captionOf(const QWidget* control) {
    if (const auto* box = qobject_cast<const QGroupBox*>(control))
        return box->title();
    if (const auto* label = qobject_cast<const QLabel*>(control))
        return label->text();
    // QAbstractButton is the common base of push buttons, check boxes and radio buttons, so this
    // one branch serves all three.
    if (const auto* button = qobject_cast<const QAbstractButton*>(control))
        return button->text();
    if (const auto* edit = qobject_cast<const QLineEdit*>(control))
        return edit->text();
    if (const auto* area = qobject_cast<const QPlainTextEdit*>(control))
        return area->toPlainText();
    // A marker rather than an empty string: the table below has a control whose expected caption
    // is empty, and a kind without a branch here would pass for it.
    return QStringLiteral("<no caption>");
}

} // namespace

TEST(Build, MakeSetsNameCaptionAndIndex) {
    QWidget window;
    struct Case {
        QWidget* control;
        const char* name;
        QString caption;
        int index;
    };
    // The controls are created while the table is filled, all under the same window. An index left
    // out must read back as -1, since 0 is a real array index, as "optProxy" shows.
    const std::vector<Case> cases = {
        {make<QLabel>(&window, "lblName", "&Name:"), "lblName", "&Name:", -1},
        {make<QPushButton>(&window, "cmdOK", "OK"), "cmdOK", "OK", -1},
        {make<QCheckBox>(&window, "chkOption", "Option 2", 2), "chkOption", "Option 2", 2},
        {make<QRadioButton>(&window, "optProxy", "No proxy", 0), "optProxy", "No proxy", 0},
        {make<QLineEdit>(&window, "txtPort", "21"), "txtPort", "21", -1},
        {make<QPlainTextEdit>(&window, "txtSource", "line 1\nline 2"), "txtSource", "line 1\nline 2", -1},
        {make<QGroupBox>(&window, "fraProxy", "Proxy Server", 1), "fraProxy", "Proxy Server", 1},
        {make<QLabel>(&window, "lblEmpty"), "lblEmpty", "", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.control->objectName(), c.name);
        EXPECT_EQ(c.control->parentWidget(), &window);
        EXPECT_EQ(captionOf(c.control), c.caption);
        EXPECT_EQ(controlIndex(c.control), c.index);
    }

    // Controls without a text take only their name.
    auto* combo = make<QComboBox>(&window, "cboName");
    EXPECT_EQ(combo->objectName(), "cboName");
    EXPECT_EQ(child<QComboBox>(&window, "cboName"), combo);
    // The lookup needs both type and name to match: "cboName" exists, but as a combo box, so
    // asking for a label of that name gives null, just as an unknown name does.
    EXPECT_EQ(child<QLabel>(&window, "cboName"), nullptr);
    EXPECT_EQ(child<QLabel>(&window, "nothing"), nullptr);
}

TEST(Build, ButtonsLeaveEnterToTheDefaultButton) {
    // This has to be a QDialog: a QPushButton has autoDefault on by default only inside a dialog,
    // so under a plain QWidget the checks for false would prove nothing.
    QDialog dialog;
    QPushButton* plain = make<QPushButton>(&dialog, "cmdPlain", "Plain");
    QPushButton* add = button(&dialog, "cmdAdd", "&Add", "Add a new FTP account");
    QPushButton* help = pictureButton(&dialog, "cmdHelp", QStyle::SP_DialogHelpButton, "Help");
    // The empty braces leave out the tool tip so that the array index, 1, can be given after it.
    QPushButton* element = button(&dialog, "cmdMove", "Up", {}, 1);

    // A dialog's push buttons take Enter with the focus unless the kit's buttons say otherwise.
    EXPECT_TRUE(plain->autoDefault());
    EXPECT_FALSE(add->autoDefault());
    EXPECT_FALSE(help->autoDefault());
    EXPECT_EQ(add->text(), "&Add");
    EXPECT_EQ(add->toolTip(), "Add a new FTP account");
    // A picture button shows no caption, so the text it was given must be found in the tool tip
    // instead.
    EXPECT_EQ(help->text(), "");
    EXPECT_EQ(help->toolTip(), "Help");
    EXPECT_FALSE(help->icon().isNull());
    EXPECT_EQ(controlIndex(element), 1);
    EXPECT_EQ(controlIndex(add), -1);
}

TEST(Build, FramesRulesAndLabels) {
    QWidget window;
    QFrame* captioned = captionedFrame(&window, "fraURL", "URL");
    EXPECT_EQ(captioned->objectName(), "fraURL");
    EXPECT_EQ(captioned->frameShape(), QFrame::StyledPanel);
    // The caption is a separate label inside the frame, named after it: "fraURL" gives
    // "fraURLCaption".
    auto* title = child<QLabel>(captioned, "fraURLCaption");
    // Fatal on purpose, because the next lines dereference the label.
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->parentWidget(), captioned);
    EXPECT_EQ(title->text(), "URL");
    EXPECT_EQ(title->pos(), QPoint(8, 2));

    QFrame* plain = captionedFrame(&window, "fraPlain");
    // Without a caption no label is created at all, not even an empty one.
    EXPECT_TRUE(plain->findChildren<QLabel*>().isEmpty());

    QFrame* line = rule(&window);
    EXPECT_EQ(line->frameShape(), QFrame::HLine);
    EXPECT_EQ(line->frameShadow(), QFrame::Sunken);
    EXPECT_EQ(rule(&window, "linTop")->objectName(), "linTop");

    QLabel* wrapped = wrappedLabel(&window, "lblText", "A long explanation", 3);
    EXPECT_TRUE(wrapped->wordWrap());
    EXPECT_EQ(wrapped->text(), "A long explanation");
    EXPECT_EQ(controlIndex(wrapped), 3);

    setColour(wrapped, QPalette::WindowText, QColor(128, 128, 255));
    EXPECT_EQ(wrapped->palette().color(QPalette::WindowText), QColor(128, 128, 255));
}

TEST(Build, PlacesInTwipsAndReadsTwipsBack) {
    QWidget window;
    window.resize(800, 600);
    auto* box = make<QLineEdit>(&window, "txtName");
    place(box, 120, 480, 3015, 315);
    // The figures follow from 15 twips to a pixel: 120 / 15 = 8, 480 / 15 = 32, 3015 / 15 = 201
    // and 315 / 15 = 21.
    EXPECT_EQ(box->geometry(), QRect(8, 32, 201, 21));
    EXPECT_EQ(twLeft(box), 120);
    EXPECT_EQ(twTop(box), 480);
    EXPECT_EQ(twWidth(box), 3015);
    EXPECT_EQ(twHeight(box), 315);
    // The right edge is left plus width, 120 + 3015, and the bottom 480 + 315. QRect::right()
    // counts differently: it would give 8 + 201 - 1 = 208 pixels, one short of this edge.
    EXPECT_EQ(twRight(box), 3135);
    EXPECT_EQ(twBottom(box), 795);

    // Each setter changes one measure.
    struct Case {
        const char* what;
        std::function<void()> action;
        QRect geometry;
    };
    // Each case starts from the geometry the one before it left: "left" moves x to 600 / 15 = 40,
    // and "top" still expects 40. Moving or removing a case changes what the later ones must
    // expect. Zero is a valid height, and a position may be negative.
    const std::vector<Case> cases = {
        {"left", [&] { setTwLeft(box, 600); }, QRect(40, 32, 201, 21)},
        {"top", [&] { setTwTop(box, 45); }, QRect(40, 3, 201, 21)},
        {"width", [&] { setTwWidth(box, 1500); }, QRect(40, 3, 100, 21)},
        {"height", [&] { setTwHeight(box, 0); }, QRect(40, 3, 100, 0)},
        {"negative left", [&] { setTwLeft(box, -45); }, QRect(-3, 3, 100, 0)},
    };
    for (const Case& c : cases) {
        c.action();
        EXPECT_EQ(box->geometry(), c.geometry) << c.what;
    }

    // A negative size is the original's "Invalid property value", and the control keeps its size.
    for (const auto& set : {setTwWidth, setTwHeight}) {
        try {
            set(box, -15);
            FAIL() << "a negative size was taken";
        } catch (const platform::RuntimeError& e) {
            EXPECT_EQ(e.number(), platform::errors::InvalidPropertyValue);
            // The error names the control by its object name, so a message can say which one was
            // at fault.
            EXPECT_EQ(e.source(), "txtName");
        }
    }
    EXPECT_EQ(box->geometry(), QRect(-3, 3, 100, 0));

    auto* label = make<QLabel>(&window, "lblName", "Name:");
    placeAt(label, 150, 60);
    // 150 / 15 = 10 and 60 / 15 = 4. No size is passed, so the label takes the one its own hint
    // asks for.
    EXPECT_EQ(label->pos(), QPoint(10, 4));
    EXPECT_EQ(label->size(), label->sizeHint());
}

TEST(Build, DescribeGivesTheErrorText) {
    struct Case {
        const char* what;
        std::function<void()> thrower;
        QString text;
    };
    // The throws are wrapped in lambdas so that they happen inside the try block below. A
    // RuntimeError with its own description shows that, one without it shows the text for its
    // number, and the bytes of a standard exception are read as UTF-8.
    const std::vector<Case> cases = {
        {"run-time error", [] { throw platform::RuntimeError(platform::errors::FileNotFound); }, "File not found"},
        {"own description", [] { throw platform::RuntimeError(1000, "Kein Zugriff auf „x“", "src"); },
         "Kein Zugriff auf „x“"},
        {"standard exception in UTF-8", [] { throw std::runtime_error("Größe falsch"); }, "Größe falsch"},
    };
    for (const Case& c : cases) {
        try {
            c.thrower();
            // Reached only when the case threw nothing.
            FAIL() << c.what;
        } catch (const std::exception& e) {
            EXPECT_EQ(describe(e), c.text) << c.what;
        }
    }
}
