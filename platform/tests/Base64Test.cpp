#include "platform/Base64.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(Base64, EncodeGivesPaddedGroupsOnOneLine) {
    const struct {
        QByteArray in, out;
    } cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {QByteArray(1, char(255)), "/w=="},
        {QByteArray("\0\xfb\xff", 3), "APv/"}, // the last two letters of the alphabet, a zero byte first
        // 57 bytes make 76 characters: still one line, no line break where a mail body would put one.
        {QByteArray(57, 'x'), QByteArray(57, 'x').toBase64()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(base64::encode(c.in), c.out) << c.in.toHex().toStdString();
}

TEST(Base64, DecodeReadsGroupsOfFourAndNeverFails) {
    const struct {
        QByteArray in, out;
    } cases[] = {
        {"", ""},
        {"YWJj", "abc"},
        {"YQ==", "a"},
        {"YWI=", "ab"},
        {"SGVsbG8=", "Hello"},
        {"APv/", QByteArray("\0\xfb\xff", 3)},
        // A short last group is completed with zero values.
        {"YQ", QByteArray("a\0\0", 3)},
        {"YWJjZA", QByteArray("abcd\0\0", 6)},
        // A character outside the alphabet counts 0 and keeps its place: no skipping, no error.
        {"Y!!!", QByteArray("`\0\0", 3)},
        {"YW\r\nYWJj", QByteArray("a`\0abc", 6)},
        {QByteArray("\0\xff\x80 ", 4), QByteArray(3, '\0')},
        // Each "=" drops a byte from the end of its group, wherever it stands; three or four leave nothing.
        {"Y=Jj", QByteArray("`\x02", 2)},
        {"Y===YWJj", "abc"},
        {"====", ""},
        {"YQ==YWI=", "aab"},
        {"=", QByteArray(2, '\0')}, // a group of zero values, less one byte for its "="
    };
    for (const auto& c : cases)
        EXPECT_EQ(base64::decode(c.in), c.out) << c.in.toHex().toStdString();
}

TEST(Base64, RoundTripsEveryByteAndAppends) {
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all.append(char(i));
    for (qsizetype n = 0; n <= all.size(); ++n) {
        const QByteArray part = all.left(n);
        const QByteArray text = base64::encode(part);
        ASSERT_EQ(text, part.toBase64()) << n;
        ASSERT_EQ(base64::decode(text), part) << n;
    }
    QByteArray out = "x";
    EXPECT_EQ(base64::decodeAppend(out, "YWJj"), 3);
    EXPECT_EQ(out, "xabc");
    EXPECT_EQ(base64::decodeAppend(out, "YQ=="), 1);
    EXPECT_EQ(out, "xabca");
}

TEST(Base64, DecodeStaysInsideItsRoom) {
    // decodeInto writes at most 3 bytes per started group of 4, whatever the text holds.
    for (const QByteArray& text : {QByteArray("Q"), QByteArray("QUJD"), QByteArray("QUJDRA"), QByteArray("!!!!!"),
                                   QByteArray("QUJD====="), QByteArray(4001, 'Z')}) {
        const qsizetype room = (text.size() + 3) / 4 * 3;
        QByteArray buffer(room + 8, '#');
        char* end = base64::decodeInto(buffer.data(), text);
        EXPECT_LE(end - buffer.data(), room) << text.left(20).toStdString();
        EXPECT_EQ(buffer.right(8), QByteArray(8, '#'));
    }
}
