#include "vl/foundation/modBase64Encode.h"
#include "tests/support/OrvelTest.h"
#include "tests/support/TextSamples.h"
#include "vl/foundation/modLog.h"

#include <QByteArray>
#include <QFile>

using namespace vl;

class modBase64EncodeTest : public orvel::test::OrvelTest {
protected:
    void TearDown() override {
        CloseLogs();
        OrvelTest::TearDown();
    }
};

TEST_F(modBase64EncodeTest, StandardVectors) {
    const struct {
        QString in, out;
    } cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"user:secret", "dXNlcjpzZWNyZXQ="},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Base64Encode(c.in), c.out) << c.in.toStdString();
}

TEST_F(modBase64EncodeTest, LongTextIsOneLineAcrossPieces) {
    // 55 characters: one full piece of 54 (72 output characters) and a last piece of one.
    QString text;
    for (int i = 0; i < 55; ++i)
        text += QChar(u'a' + i % 26);
    const QString encoded = Base64Encode(text);
    EXPECT_EQ(encoded.size(), 76);
    EXPECT_EQ(encoded, QString::fromLatin1(text.toLatin1().toBase64()));
    EXPECT_TRUE(encoded.endsWith("=="));

    // Lengths around the piece boundary must give the same text as an encoding of the whole.
    for (int n : {53, 54, 56, 107, 108, 109, 1000}) {
        QString t;
        for (int i = 0; i < n; ++i)
            t += QChar(u'0' + i % 75);
        EXPECT_EQ(Base64Encode(t), QString::fromLatin1(t.toLatin1().toBase64())) << n;
    }
}

TEST_F(modBase64EncodeTest, EveryCharacterIsItsUtf8Bytes) {
    EXPECT_EQ(Base64Encode(QString::fromUtf8("é")), "w6k=");
    EXPECT_EQ(Base64Encode(QString::fromUtf8("€")), "4oKs");
    for (const orvel::test::TextSample& s : orvel::test::textSamples()) {
        // Long enough to cross the old 54-character pieces, whose padding would have fallen mid-line.
        const QString text = s.text.repeated(5);
        EXPECT_EQ(Base64Encode(text), QString::fromLatin1(text.toUtf8().toBase64())) << s.name;
        EXPECT_EQ(QByteArray::fromBase64(Base64Encode(text).toLatin1()), text.toUtf8()) << s.name;
    }
}
