/*
 * Tests the SHA-1 class against published digests and Python's hashlib, and checks that the digest
 * does not depend on how a message is cut into pieces. A hash object goes through Init, Calc for
 * the data and Done before its digest is read, as raw bytes or as Base64 text.
 */
#include "quilk/THash_SHA1.h"
#include "quilk/tests/PythonReference.h"

#include <QByteArray>
#include <QList>
#include <QPair>

using quilk::THash_SHA1;
using quilk::TStringFormat_MIME64;

namespace {

// Takes the whole message in one Calc call on a new object; the test with pieces uses this result
// as its reference.
QByteArray sha1(const QByteArray& message) {
    THash_SHA1 hash;
    hash.Init();
    hash.Calc(message);
    hash.Done();
    return hash.Digest();
}

// Python's digests (hex, one per line) of the messages, which travel hex-encoded one per line.
QList<QByteArray> pythonDigests(const QList<QByteArray>& messages) {
    QByteArray input;
    for (const QByteArray& message : messages)
        input += message.toHex() + '\n';
    const QByteArray output = runPython("import sys, hashlib\n"
                                        "for line in sys.stdin.read().split('\\n')[:-1]:\n"
                                        "    print(hashlib.sha1(bytes.fromhex(line)).hexdigest())\n",
                                        input);
    // Trimming removes the last line feed, so the split gives exactly one digest per message.
    QList<QByteArray> digests = output.trimmed().split('\n');
    return digests;
}

// Gives 7, 138, 13 and so on. As 131 is odd, the values repeat only after 256 bytes, so
// neighbouring 64-byte blocks differ and a swapped block would change the digest.
QByteArray bytePattern(int size) {
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 131 + 7) & 0xff);
    return bytes;
}

TEST(THash_SHA1Test, PublishedVectorsOfTheStandard) {
    const QList<QPair<QByteArray, QByteArray>> cases = {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {QByteArray(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
    };
    for (const auto& [message, digest] : cases)
        EXPECT_EQ(sha1(message).toHex(), digest) << message.left(60).toStdString();
}

TEST(THash_SHA1Test, AgreesWithPythonAroundBlockAndPaddingBorders) {
    // Padding needs one byte and an 8-byte length: 55 + 9 = 64 just fills a block, 56 needs a
    // second one. The same border lies between 119 and 120.
    QList<QByteArray> messages;
    for (int size : {1, 54, 55, 56, 57, 63, 64, 65, 119, 120, 127, 128, 129, 1000})
        messages << bytePattern(size);
    messages << QByteArray("\x80\xff\x00\x01", 4);
    const QList<QByteArray> expected = pythonDigests(messages);
    ASSERT_EQ(expected.size(), messages.size());
    for (int i = 0; i < messages.size(); ++i)
        EXPECT_EQ(sha1(messages[i]).toHex(), expected[i]) << "message of " << messages[i].size() << " bytes";
}

TEST(THash_SHA1Test, PiecesCrossingBlockBordersGiveTheWholeDigest) {
    const QByteArray message = bytePattern(700);
    const QByteArray whole = sha1(message);
    // Where the pieces add up to less than 700 bytes, as 63 + 2 + 63 = 128, the call after the
    // loop feeds the rest.
    const QList<QList<int>> splits = {
        {1, 63, 64, 65, 7, 500}, {63, 2, 63}, {64, 64, 64}, {100, 0, -5, 600}, {13, 13, 13, 13, 13, 13, 13, 605}};
    for (const QList<int>& pieces : splits) {
        THash_SHA1 hash;
        hash.Init();
        int at = 0;
        for (int size : pieces) {
            hash.Calc(message.constData() + at, size); // 0 and below feed nothing
            // A size of -5 must not move the position back, or bytes would be fed twice.
            at += qMax(0, size);
        }
        hash.Calc(message.constData() + at, message.size() - at);
        hash.Done();
        EXPECT_EQ(hash.Digest(), whole);
    }
}

TEST(THash_SHA1Test, Base64TextMatchesTheStandardForm) {
    THash_SHA1 hash;
    hash.Init();
    hash.Calc(QByteArray("abc"));
    hash.Done();
    const QString text = hash.DigestStr(TStringFormat_MIME64);
    EXPECT_EQ(text, "qZk+NkcGgWq6PiVxeFDCbJzQ2J0=");
    // The 20 digest bytes give 18 / 3 * 4 = 24 characters, and the last two bytes three more and
    // one "=".
    EXPECT_EQ(text.size(), 28);
    EXPECT_TRUE(text.endsWith("=") && !text.endsWith("=="));
    EXPECT_EQ(hash.DigestStr(0x1065), "") << "an unknown text form gives nothing";
}

} // namespace
