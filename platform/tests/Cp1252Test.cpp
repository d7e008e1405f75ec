#include "platform/Cp1252.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(Cp1252, EveryByteRoundTrips) {
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString text = cp1252::decode(all);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(cp1252::encode(text), all);
}

TEST(Cp1252, KnownCharacters) {
    struct Case {
        QString text;
        QByteArray bytes;
    };
    const Case cases[] = {
        {QString::fromUtf8("€"), QByteArray("\x80")},  {QString::fromUtf8("é"), QByteArray("\xE9")},
        {QString::fromUtf8("…"), QByteArray("\x85")},  {QString::fromUtf8("Ÿ"), QByteArray("\x9F")},
        {QString::fromUtf8("ÿ"), QByteArray("\xFF")},  {QString::fromUtf8("Ω"), QByteArray("?")}, // outside the table
        {QString::fromUtf8("a😀b"), QByteArray("a?b")}, // a surrogate pair is one character
    };
    for (const auto& c : cases)
        EXPECT_EQ(cp1252::encode(c.text), c.bytes) << c.text.toStdString();
    EXPECT_TRUE(cp1252::canEncode(QString::fromUtf8("Grüße €?")));
    EXPECT_FALSE(cp1252::canEncode(QString::fromUtf8("Ω")));
}

// The appending decoder checks eight bytes at a time for the page's own range: a byte of that range at any
// place of a block, or in the tail after the last whole block, still becomes its character.
TEST(Cp1252, AppendKeepsWhatWasThereAndDecodesEveryByteWhereverItStands) {
    for (int b = 0; b < 256; ++b) {
        for (int at = 0; at < 19; ++at) {
            QByteArray bytes(19, 'a');
            bytes[at] = char(b);
            QString out = QStringLiteral("kept");
            cp1252::appendDecoded(out, bytes);
            QString expected = QStringLiteral("kept");
            for (const char c : bytes)
                expected.append(cp1252::decodeByte(static_cast<unsigned char>(c)));
            ASSERT_EQ(out, expected) << "byte " << b << " at " << at;
        }
    }
}

// ASCII is copied in blocks of sixteen: a character from the table, or a surrogate pair, at any place of a block
// or across two comes out as it does alone, and the ASCII around it is kept.
TEST(Cp1252, EncodesWhateverStandsAtAnyPlaceOfABlock) {
    const QString others[] = {QString::fromUtf8("é"), QString::fromUtf8("€"), QString::fromUtf8("Ω"),
                              QString::fromUtf8("😀")};
    const QByteArray encoded[] = {"\xE9", "\x80", "?", "?"};
    for (int k = 0; k < 4; ++k) {
        for (int at = 0; at < 40; ++at) {
            const QString text = QString(at, u'a') + others[k] + QString(40 - at, u'b');
            const QByteArray expected = QByteArray(at, 'a') + encoded[k] + QByteArray(40 - at, 'b');
            ASSERT_EQ(cp1252::encode(text), expected) << k << " at " << at;
        }
    }
}
