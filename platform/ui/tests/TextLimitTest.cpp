#include "platform/ui/TextLimit.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace platform::ui;

namespace {

// One key press as the keyboard or an input method gives it: an emoji comes as one text of two units.
void type(QWidget* box, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
    QCoreApplication::sendEvent(box, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, text);
    QCoreApplication::sendEvent(box, &release);
}

const QString kEmoji = QStringLiteral(u"😀");
const QString kCjk = QStringLiteral(u"\U00020000");
const QString kAccent = QStringLiteral(u"\u0301");

} // namespace

// Typing counts characters, not UTF-16 units: an emoji or a CJK character beyond the Basic Multilingual Plane
// goes in whole while the box has room for one character, and nothing goes in past the limit, neither half a
// character nor a combining mark for the last letter.
TEST(TextLimit, TypingStopsAtTheLimitInCharacters) {
    QWidget window;
    auto* line = new QLineEdit(&window);
    auto* area = new QPlainTextEdit(&window);
    limitCharacters(line, 5);
    limitCharacters(area, 5);
    EXPECT_EQ(characterLimit(line), 5);
    const auto text = [&](QWidget* box) { return box == line ? line->text() : area->toPlainText(); };
    for (QWidget* box : {static_cast<QWidget*>(line), static_cast<QWidget*>(area)}) {
        SCOPED_TRACE(box == line ? "line" : "area");
        for (const QString& key : {QStringLiteral("a"), QStringLiteral("b"), kCjk, QStringLiteral("e"), kEmoji})
            type(box, key);
        EXPECT_EQ(text(box), "ab" + kCjk + "e" + kEmoji);
        type(box, kEmoji);
        type(box, QStringLiteral("z"));
        EXPECT_EQ(text(box), "ab" + kCjk + "e" + kEmoji);
        QTest::keyClick(box, Qt::Key_Backspace);
        type(box, kAccent); // the mark joins the "e" at the end
        EXPECT_EQ(text(box), "ab" + kCjk + "e" + kAccent);
        type(box, kAccent);
        EXPECT_EQ(text(box), "ab" + kCjk + "e" + kAccent);
        QTest::keyClick(box, Qt::Key_Home);
        type(box, kEmoji); // text after the cursor is never pushed out
        EXPECT_EQ(text(box), "ab" + kCjk + "e" + kAccent);
    }
    // Text the program sets keeps its first characters.
    line->setText(kEmoji.repeated(7));
    EXPECT_EQ(line->text(), kEmoji.repeated(5));
    area->setPlainText(kEmoji.repeated(7));
    EXPECT_EQ(area->toPlainText(), kEmoji.repeated(5));
}

// A box for a value kept in a form that grows with its bytes takes characters only as far as they fit.
TEST(TextLimit, ABoxLimitedInBytesTooTakesWholeCharactersWithinThem) {
    QLineEdit line;
    limitCharacters(&line, 5, 9);
    line.insert(kEmoji.repeated(5));
    EXPECT_EQ(line.text(), kEmoji.repeated(2)); // 8 bytes
    line.insert(QStringLiteral("xyz"));
    EXPECT_EQ(line.text(), kEmoji.repeated(2) + "x");
}
