#include "lumora/engine/Email.h"
#include "lumora/engine/Settings.h"
#include "lumora/windows/Editor.h"
#include "lumora/windows/ScrollBar.h"
#include "lumora/windows/Undos.h"

#include "platform/MessageBox.h"
#include "platform/ui/DialogSeam.h"
#include "tests/support/OrvelTest.h"

#include <gtest/gtest.h>

// The edits of an email being written and their undo and redo steps, by plain calls on an email.
namespace lumora {
namespace {

using platform::ui::DialogSeam;

class EditorEditsTest : public orvel::test::OrvelTest {
protected:
    void SetUp() override {
        OrvelTest::SetUp();
        Email_Clear(email);
        email.state = kStateWriting;
        Email_SetSubject(email, QString(), kSubjectAsIs);
        Email_SetText(email, QString());
        general.underlineSpelling = 0;
        Editor_ResetCaret();
    }

    // The body holds `text`; the selection runs from `anchor` to `end` (the caret).
    void body(const QString& text, int anchor, int end) {
        Email_SetText(email, text);
        Editor_SetActiveField(kFieldBody);
        Editor_SetSelectionAnchor(anchor);
        Editor_SetCaret(end);
    }
    void type(const QString& text) {
        for (const QChar c : text)
            Editor_TypeChar(email, nullptr, general, QString(), &undos, bar, c.unicode());
    }
    void key(int mode, int times = 1) {
        for (int i = 0; i < times; ++i)
            Editor_Delete(email, nullptr, general, QString(), &undos, bar, mode);
    }
    void paste(const QString& text) { Editor_Paste(email, nullptr, general, QString(), &undos, bar, text, kUndoPaste); }
    // Icon records never reach the window here.
    void undo() {
        Undos_Undo([](int, std::intptr_t) { return std::intptr_t(0); }, undos, email);
    }
    void redo() {
        Redos_Redo([](int, std::intptr_t) { return std::intptr_t(0); }, undos, email);
    }
    void expectSelection(int anchor, int caret) {
        EXPECT_EQ(Editor_GetSelectionAnchor(), anchor);
        EXPECT_EQ(Editor_GetCaret(), caret);
        EXPECT_EQ(Editor_GetSelectionEnd(), caret);
    }

    Email email;
    GeneralSettings general;
    ScrollBar bar;
    Undos undos;
};

TEST_F(EditorEditsTest, TypingIsOneStepUntilTheCaretMoves) {
    body("", 0, 0);
    type("abc");
    EXPECT_EQ(email.body, "abc");
    expectSelection(3, 3);
    EXPECT_EQ(email.modified, 1);
    ASSERT_EQ(undos.undo.size(), 1u);
    undo();
    EXPECT_EQ(email.body, "");
    expectSelection(0, 0);

    // Two letters, a click elsewhere, a third: Undo takes only the third.
    type("ab");
    Editor_SetSelectionAnchor(0);
    Editor_SetCaret(0);
    type("c");
    EXPECT_EQ(email.body, "cab");
    undo();
    EXPECT_EQ(email.body, "ab");
}

TEST_F(EditorEditsTest, EnterAndBackspaceTakeCrLfAsOne) {
    body("ab", 2, 2);
    Editor_Enter(email, nullptr, general, QString(), &undos, bar);
    EXPECT_EQ(email.body, "ab\r\n");
    expectSelection(4, 4);
    ASSERT_EQ(undos.undo.size(), 1u);

    Undos_Clear(undos);
    key(kDeleteBackward);
    EXPECT_EQ(email.body, "ab");
    key(kDeleteBackward);
    EXPECT_EQ(email.body, "a");
    // One record holding the letter, CR and LF.
    ASSERT_EQ(undos.undo.size(), 1u);
    EXPECT_EQ(undos.undo.back().text, "b\r\n");
    undo();
    EXPECT_EQ(email.body, "ab\r\n");
    expectSelection(4, 4);

    // Delete on a CR takes its LF with it; three Deletes at one caret are one step, in order.
    body("x\r\nabc", 1, 1);
    Undos_Clear(undos);
    key(kDeleteForward, 3);
    EXPECT_EQ(email.body, "xc");
    ASSERT_EQ(undos.undo.size(), 1u);
    EXPECT_EQ(undos.undo.back().text, "\r\nab");
    undo();
    EXPECT_EQ(email.body, "x\r\nabc");
    expectSelection(1, 1);

    // At the ends nothing goes and nothing is recorded.
    body("ab", 0, 0);
    Undos_Clear(undos);
    key(kDeleteBackward);
    body("ab", 2, 2);
    key(kDeleteForward);
    EXPECT_EQ(email.body, "ab");
    EXPECT_TRUE(undos.undo.empty());
}

TEST_F(EditorEditsTest, TypingOverARightToLeftSelectionUndoesAndRedoes) {
    body("hello world", 11, 6);
    type("X");
    EXPECT_EQ(email.body, "hello X");
    expectSelection(7, 7);
    undo();
    EXPECT_EQ(email.body, "hello world");
    // The selection is back with its anchor on the right.
    expectSelection(11, 6);
    // Redo replaces the selection again, and Undo brings it back once more.
    redo();
    EXPECT_EQ(email.body, "hello X");
    expectSelection(7, 7);
    undo();
    EXPECT_EQ(email.body, "hello world");
    expectSelection(11, 6);
}

TEST_F(EditorEditsTest, DeletingCuttingAndPastingUndoAndRedo) {
    struct Case {
        const char* name;
        int anchor;
        int end;
        int op; // 0 delete the selection, 1 cut, 2 paste "ZZ"
        const char* after;
        int type;
    };
    const Case cases[] = {
        {"delete selection", 2, 5, 0, "ab f", kUndoDeleteSelection},
        {"cut", 5, 2, 1, "ab f", kUndoCut},
        {"paste over selection", 2, 5, 2, "abZZ f", kUndoPaste},
        {"paste at caret", 3, 3, 2, "abcZZde f", kUndoPaste},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        body("abcde f", c.anchor, c.end);
        Undos_Clear(undos);
        if (c.op == 0)
            key(kDeleteForward);
        else if (c.op == 1)
            Editor_Cut(email, nullptr, general, QString(), &undos, bar);
        else
            paste("ZZ");
        EXPECT_EQ(email.body, c.after);
        ASSERT_EQ(undos.undo.size(), 1u);
        EXPECT_EQ(undos.undo.back().type, c.type);
        undo();
        EXPECT_EQ(email.body, "abcde f");
        expectSelection(c.anchor, c.end);
        redo();
        EXPECT_EQ(email.body, c.after);
        undo();
        EXPECT_EQ(email.body, "abcde f");
    }
}

// A pasted text's lines end as typed ones do, in CR LF, whatever ends them on the clipboard; one undo takes the
// whole paste back.
TEST_F(EditorEditsTest, PastedLineBreaksBecomeCrLf) {
    body("ab", 1, 1);
    Undos_Clear(undos);
    paste("x\ny\rz\r\n\nw");
    EXPECT_EQ(email.body.toStdString(), "ax\r\ny\r\nz\r\n\r\nwb");
    expectSelection(13, 13);
    undo();
    EXPECT_EQ(email.body, "ab");
    redo();
    EXPECT_EQ(email.body.toStdString(), "ax\r\ny\r\nz\r\n\r\nwb");
}

TEST_F(EditorEditsTest, PasteAsQuotation) {
    struct Case {
        QString text;
        QString quoted;
    };
    const QString longLine = QString("word ").repeated(16).trimmed();
    const Case cases[] = {
        // Two one-letter lines: no CR is doubled.
        {"a\r\nb", "> a\r\n> b"},
        {"a\n\rb", "> a\r\n> b"},
        // A line ended by CR alone is a line too.
        {"a\rb\r\rc", "> a\r\n> b\r\n> \r\n> c"},
        {"x", "> x"},
        // A long line breaks before the word that reaches column 76.
        {longLine, "> " + QString("word ").repeated(14) + "\r\n> word word"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        body("", 0, 0);
        Editor_PasteAsQuotation(email, nullptr, general, QString(), &undos, bar, c.text, kUndoPaste);
        EXPECT_EQ(email.body, c.quoted);
        expectSelection(int(c.quoted.size()), int(c.quoted.size()));
    }
}

TEST_F(EditorEditsTest, DragAndDropUndoesAndRedoesOnce) {
    // The drop caret is placed by a point: one line of 10-pixel characters.
    const auto dropAt = [this](int index) {
        for (int i = 0; i <= int(email.body.size()); ++i)
            email.bodyLayout[std::size_t(i)] = {i * 10, 0, i * 10 + 10, 20};
        Editor_PlaceDropCaret(email, index * 10, 5);
        return Editor_GetCaret() == index;
    };
    body("one two three", 4, 8);
    ASSERT_TRUE(dropAt(13));
    Editor_DropSelection(email, nullptr, general, QString(), &undos, bar);
    EXPECT_EQ(email.body, "one threetwo ");
    expectSelection(13, 13);
    undo();
    EXPECT_EQ(email.body, "one two three");
    expectSelection(4, 8);
    redo();
    EXPECT_EQ(email.body, "one threetwo ");
    // Its redo recorded nothing: a second Undo has nothing to take back.
    EXPECT_TRUE(undos.undo.empty());
    undo();
    EXPECT_EQ(email.body, "one threetwo ");

    // Dropped before the selection.
    body("one two three", 8, 13);
    ASSERT_TRUE(dropAt(0));
    Editor_DropSelection(email, nullptr, general, QString(), &undos, bar);
    EXPECT_EQ(email.body, "threeone two ");
    undo();
    EXPECT_EQ(email.body, "one two three");
    expectSelection(8, 13);
}

TEST_F(EditorEditsTest, ANewEditEmptiesTheRedoStack) {
    body("", 0, 0);
    type("ab");
    undo();
    ASSERT_EQ(undos.redo.size(), 1u);
    type("c");
    EXPECT_TRUE(undos.redo.empty());
    redo();
    EXPECT_EQ(email.body, "c");
    // A redo itself keeps what is left to redo.
    Editor_SetSelectionAnchor(0);
    Editor_SetCaret(0);
    type("d");
    EXPECT_EQ(email.body, "dc");
    undo();
    undo();
    EXPECT_EQ(email.body, "");
    ASSERT_EQ(undos.redo.size(), 2u);
    redo();
    EXPECT_EQ(email.body, "c");
    EXPECT_EQ(undos.redo.size(), 1u);
    redo();
    EXPECT_EQ(email.body, "dc");
}

TEST_F(EditorEditsTest, StepsOutlivingTheirTextStayInsideIt) {
    body("", 0, 0);
    type("abcdef");
    // Another, shorter text in the field since.
    body("xy", 0, 0);
    undo();
    EXPECT_EQ(email.body, "");
    expectSelection(0, 0);
    // Redo puts back what Undo took out of the text as it was then.
    redo();
    EXPECT_EQ(email.body, "xy");

    body("0123456789", 9, 9);
    Undos_Clear(undos);
    key(kDeleteBackward);
    body("0", 0, 0);
    undo();
    EXPECT_EQ(email.body, "08");
    expectSelection(2, 2);
    redo();
    EXPECT_EQ(email.body, "0");
}

TEST_F(EditorEditsTest, TheStacksKeepTheNewestThousandSteps) {
    for (int i = 0; i < int(kMaxUndoSteps) + 5; ++i)
        Undos_AddSelectIcon(undos, i);
    ASSERT_EQ(undos.undo.size(), kMaxUndoSteps);
    EXPECT_EQ(undos.undo.front().emailId, 5);
    EXPECT_EQ(undos.undo.back().emailId, int(kMaxUndoSteps) + 4);
}

TEST_F(EditorEditsTest, IconStepsGoToTheWindowAndComeBack) {
    QList<std::pair<int, std::intptr_t>> sent;
    const UndoIconsSender window = [&sent](int kind, std::intptr_t value) {
        sent.append({kind, value});
        return std::intptr_t(kind == kUndoChangeFolder ? 7 : 42);
    };
    Undos_AddChangeFolder(undos, 3);
    Undos_AddSelectIcon(undos, 9);
    Undos_Undo(window, undos, email);
    Undos_Undo(window, undos, email);
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0], std::make_pair(int(kUndoSelectIcon), std::intptr_t(9)));
    EXPECT_EQ(sent[1], std::make_pair(int(kUndoChangeFolder), std::intptr_t(3)));
    // The answers are what redo sends back.
    Redos_Redo(window, undos, email);
    Redos_Redo(window, undos, email);
    EXPECT_EQ(sent[2], std::make_pair(int(kUndoChangeFolder), std::intptr_t(7)));
    EXPECT_EQ(sent[3], std::make_pair(int(kUndoSelectIcon), std::intptr_t(42)));
    EXPECT_EQ(undos.undo.size(), 2u);

    // Moves and deletes leave nothing to redo.
    Undos_AddMoveIcons(undos, {4, 5}, 2, "In", "Done");
    Undos_Undo(window, undos, email);
    EXPECT_EQ(sent.last(), std::make_pair(int(kUndoMoveIcons), std::intptr_t(-1)));
    EXPECT_TRUE(undos.redo.empty());
}

TEST_F(EditorEditsTest, MenuTextsNameTheTopRecord) {
    EXPECT_EQ(Undos_MenuText(undos), "Undo\tCtrl+Z");
    EXPECT_EQ(Redos_MenuText(undos), "Redo\tCtrl+Y");
    Undos_AddDeleteIcons(undos, {1}, 1);
    EXPECT_EQ(Undos_MenuText(undos), "&Undo delete icon\tCtrl+Z");
    Undos_AddMoveIcons(undos, {1, 2}, 2, "In", "Done");
    EXPECT_EQ(Undos_MenuText(undos), "&Undo move icons\tCtrl+Z");
    Undos_AddSelectIcon(undos, 1);
    EXPECT_EQ(Undos_MenuText(undos), "&Undo select new icon\tCtrl+Z");
    undo();
    EXPECT_EQ(Redos_MenuText(undos), "&Redo select icon\tCtrl+Y");
    body("ab", 2, 2);
    key(kDeleteBackward);
    EXPECT_EQ(Undos_MenuText(undos), "&Undo backspace\tCtrl+Z");
    undo();
    EXPECT_EQ(Redos_MenuText(undos), "&Redo backspace\tCtrl+Y");
    Editor_SetSelectionAnchor(0);
    Editor_SetCaret(1);
    Editor_DropSelection(email, nullptr, general, QString(), &undos, bar);
    EXPECT_EQ(Undos_MenuText(undos), "&Undo drag and drop\tCtrl+Z");
}

TEST_F(EditorEditsTest, UnknownStepsAndUneditableEmailsSaySo) {
    UndoRecord odd;
    odd.type = 99;
    undos.undo.push_back(odd);
    DialogSeam::queueButton(platform::vbOK);
    undo();
    ASSERT_EQ(DialogSeam::shown().size(), 1);
    EXPECT_EQ(DialogSeam::lastShown().text, "Didn't recognize the Undo type");
    EXPECT_EQ(DialogSeam::lastShown().title, "Undos_Undo()");
    // The record stays.
    EXPECT_EQ(undos.undo.size(), 1u);

    Undos_Clear(undos);
    body("abc", 3, 3);
    key(kDeleteBackward);
    email.state = kStateRead;
    email.modified = 0;
    DialogSeam::queueButton(platform::vbOK);
    undo();
    EXPECT_EQ(DialogSeam::lastShown().text, "Tried to Undo on an email that's not editable!");
    EXPECT_EQ(DialogSeam::lastShown().title, "Lumora Email");
    // A step left over from another email changes nothing of this one, and goes.
    EXPECT_EQ(email.body, "ab");
    EXPECT_EQ(email.modified, 0);
    EXPECT_TRUE(undos.undo.empty());
    EXPECT_TRUE(undos.redo.empty());
    Redos_AddRemoval(undos, kFieldBody, 0, 1, kUndoBackspace);
    DialogSeam::queueButton(platform::vbOK);
    redo();
    EXPECT_EQ(DialogSeam::lastShown().text, "Tried to Cut on an email that's not editable!");
    EXPECT_EQ(email.body, "ab");
    EXPECT_TRUE(undos.redo.empty());
}

TEST_F(EditorEditsTest, BadInputNeverCutsNorOverflowsTheText) {
    // NUL and control characters stay in the text as they are.
    body("", 0, 0);
    const QString controls = QString("a") + QChar(0) + "b" + QChar(1) + QChar(27) + "c";
    paste(controls);
    EXPECT_EQ(email.body, controls);
    EXPECT_GE(email.bodyCapacity, email.body.size() + 1);
    EXPECT_GE(email.bodyLayout.size(), std::size_t(email.bodyCapacity));
    undo();
    EXPECT_EQ(email.body, "");

    // Every character goes in whole.
    paste(QStringLiteral(u"€中é😀"));
    EXPECT_EQ(email.body, QStringLiteral(u"€中é😀"));

    // A very long line goes in whole.
    body("", 0, 0);
    paste(QString(1 << 20, u'x'));
    EXPECT_EQ(email.body.size(), 1 << 20);
    EXPECT_GE(email.bodyLayout.size(), std::size_t(email.body.size() + 1));

    // 50 MB is refused with a box, and nothing changes.
    body("keep", 4, 4);
    Undos_Clear(undos);
    const QString huge(50 * 1024 * 1024, u'y');
    for (int quote = 0; quote < 2; ++quote) {
        DialogSeam::queueButton(platform::vbOK);
        if (quote)
            Editor_PasteAsQuotation(email, nullptr, general, QString(), &undos, bar, huge, kUndoPaste);
        else
            paste(huge);
        EXPECT_TRUE(DialogSeam::lastShown().text.startsWith("Sorry, but that text is too long to paste"));
        EXPECT_EQ(email.body, "keep");
        EXPECT_TRUE(undos.undo.empty());
    }

    // A full body takes no more typing.
    body(QString(kMaxEditedBodyLength, u'z'), kMaxEditedBodyLength, kMaxEditedBodyLength);
    type("a");
    EXPECT_EQ(email.body.size(), kMaxEditedBodyLength);
    EXPECT_TRUE(undos.undo.empty());
}

TEST_F(EditorEditsTest, TheSubjectStaysOneLine) {
    Editor_SetActiveField(kFieldSubject);
    Editor_SetSelectionAnchor(0);
    Editor_SetCaret(0);
    paste("a\r\nb");
    EXPECT_EQ(email.subject, "a  b");
    EXPECT_GE(email.subjectLayout.size(), std::size_t(email.subject.size() + 1));
    // Tab and Enter in the subject go to the body's start, changing nothing.
    type("\t");
    EXPECT_EQ(Editor_GetActiveField(), kFieldBody);
    expectSelection(0, 0);
    Editor_SetActiveField(kFieldSubject);
    Editor_Enter(email, nullptr, general, QString(), &undos, bar);
    EXPECT_EQ(Editor_GetActiveField(), kFieldBody);
    EXPECT_EQ(email.subject, "a  b");
    EXPECT_EQ(email.body, "");
}

} // namespace
} // namespace lumora
