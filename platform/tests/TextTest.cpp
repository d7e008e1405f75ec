#include "platform/Text.h"

#include "platform/Cp1252.h"

#include <gtest/gtest.h>

namespace {

struct Sample {
    const char* name;
    QString text;
};

const std::vector<Sample>& samples() {
    static const std::vector<Sample> s = {
        {"Czech", QStringLiteral(u"Jiří Černý / Řeřicha čeká")},
        {"Polish", QStringLiteral(u"Zażółć gęślą jaźń")},
        {"Greek", QStringLiteral(u"Καλημέρα κόσμε")},
        {"Russian", QStringLiteral(u"Съешь же ещё этих мягких булок")},
        {"Japanese", QStringLiteral(u"日本語のテキスト")},
        {"Emoji", QStringLiteral(u"Grüße 😀 €5")},
    };
    return s;
}

TEST(Text, EveryScriptGoesThroughTheTableWhole) {
    for (const Sample& s : samples()) {
        const QByteArray bytes = platform::text::encode(s.text);
        EXPECT_EQ(bytes, s.text.toUtf8()) << s.name;
        EXPECT_EQ(platform::text::decode(bytes), s.text) << s.name;
        EXPECT_EQ(platform::text::encode(platform::text::decode(bytes)), bytes) << s.name;
        EXPECT_EQ(platform::text::encodedSize(s.text), bytes.size()) << s.name;
    }
}

TEST(Text, BytesOfAnEarlierRunReadAsWindows1252) {
    // "Café – 5€" as an earlier run wrote it: not UTF-8.
    const QByteArray old("Caf\xE9 \x96 5\x80");
    EXPECT_EQ(platform::text::decode(old), QStringLiteral(u"Café – 5€"));
    QString out = QStringLiteral("x");
    platform::text::appendDecoded(out, old);
    EXPECT_EQ(out, QStringLiteral(u"xCafé – 5€"));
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
    // Single-byte text of an earlier run is cut where asked.
    EXPECT_EQ(platform::text::wholePrefix(QByteArray("Caf\xE9\xE9\xE9"), 4), 4);
}

} // namespace
