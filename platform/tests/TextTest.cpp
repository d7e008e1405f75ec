#include "platform/Text.h"

#include "tests/support/TextSamples.h"

#include <gtest/gtest.h>

namespace {

using orvel::test::TextSample;
using orvel::test::textSamples;

TEST(Text, EveryScriptGoesThroughTheTableWhole) {
    for (const TextSample& s : textSamples()) {
        const QByteArray bytes = platform::text::encode(s.text);
        EXPECT_EQ(bytes, s.text.toUtf8()) << s.name;
        EXPECT_EQ(platform::text::decode(bytes), s.text) << s.name;
        EXPECT_EQ(platform::text::encode(platform::text::decode(bytes)), bytes) << s.name;
        EXPECT_EQ(platform::text::encodedSize(s.text), bytes.size()) << s.name;
    }
}

TEST(Text, BytesOfAnEarlierRunReadAsWindows1252) {
    const QByteArray old = orvel::test::earlierRunBytes();
    EXPECT_EQ(platform::text::decode(old), orvel::test::earlierRunText());
    QString out = QStringLiteral("x");
    platform::text::appendDecoded(out, old);
    EXPECT_EQ(out, QStringLiteral("x") + orvel::test::earlierRunText());
}

TEST(Text, ACutKeepsWholeCharacters) {
    const QByteArray bytes = QStringLiteral(u"aé日😀").toUtf8(); // 1 + 2 + 3 + 4 bytes
    struct Case {
        qsizetype max;
        qsizetype kept;
    };
    for (const Case c : {Case{0, 0}, Case{1, 1}, Case{2, 1}, Case{3, 3}, Case{4, 3}, Case{5, 3}, Case{6, 6}, Case{7, 6},
                         Case{9, 6}, Case{10, 10}, Case{20, 10}}) {
        EXPECT_EQ(platform::text::wholePrefix(bytes, c.max), c.kept) << c.max;
        EXPECT_EQ(platform::text::encodeCut(QStringLiteral(u"aé日😀"), c.max), bytes.left(c.kept)) << c.max;
        EXPECT_EQ(platform::text::cutToBytes(QStringLiteral(u"aé日😀"), c.max).toUtf8(), bytes.left(c.kept)) << c.max;
    }
    for (const Case c :
         {Case{1, 1}, Case{2, 1}, Case{3, 3}, Case{4, 3}, Case{5, 3}, Case{6, 6}, Case{9, 6}, Case{10, 10}})
        EXPECT_EQ(platform::text::completePrefix(bytes.left(c.max)), c.kept) << c.max;
    // Single-byte text of an earlier run is cut where asked.
    EXPECT_EQ(platform::text::wholePrefix(QByteArray("Caf\xE9\xE9\xE9"), 4), 4);
}

TEST(Text, AFileOfAnEarlierRunWithLinesAppendedSinceReadsLineByLine) {
    const QString czech = QStringLiteral(u"Jiří Černý");
    const QByteArray mixed = orvel::test::earlierRunBytes() + "\r\n" + czech.toUtf8() + "\r\n";
    EXPECT_EQ(platform::text::decodeLines(mixed), orvel::test::earlierRunText() + "\r\n" + czech + "\r\n");
    EXPECT_EQ(platform::text::decodeLines(czech.toUtf8()), czech);
}

TEST(Text, ACapInCharactersKeepsASurrogatePairWhole) {
    const QString text = QStringLiteral(u"a😀b");
    EXPECT_EQ(platform::text::leftChars(text, 1), QStringLiteral("a"));
    EXPECT_EQ(platform::text::leftChars(text, 2), QStringLiteral(u"a😀"));
    EXPECT_EQ(platform::text::leftChars(text, 3), text);
    EXPECT_EQ(platform::text::leftChars(text, 9), text);
    EXPECT_EQ(platform::text::leftChars(text, 0), QString());
}

} // namespace
