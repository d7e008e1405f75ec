#include "vl/foundation/modBase64Encode.h"
#include "platform/ui/DialogSeam.h"
#include "platform/ui/Dialogs.h"
#include "tests/support/OrvelTest.h"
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

TEST_F(modBase64EncodeTest, HighCharactersAreTheirWindows1252Byte) {
    // "é" is 0xE9 and "€" is 0x80 in the code page; UTF-8 would give other bytes.
    EXPECT_EQ(Base64Encode(QString::fromUtf8("é")), "6Q==");
    EXPECT_EQ(Base64Encode(QString::fromUtf8("€")), "gA==");
    EXPECT_EQ(Base64Encode(QString::fromUtf8("pässwörd€")),
              QString::fromLatin1(QByteArray("p\xe4ssw\xf6rd\x80").toBase64()));
}

TEST_F(modBase64EncodeTest, CharacterOutsideTheCodePageDropsOnlyItsPiece) {
    const QString first(54, u'a');
    const QString second = QString(20, u'b') + QChar(0x4E2D) + QString(33, u'b');
    const QString third = QStringLiteral("xyz");
    ASSERT_EQ(second.size(), 54);

    using platform::ui::DialogSeam;
    DialogSeam::queueButton(platform::vbOK);
    EXPECT_EQ(Base64EncodeChunk(second), "");
    // The failed piece contributes nothing; the pieces around it are encoded as usual.
    DialogSeam::queueButton(platform::vbOK);
    EXPECT_EQ(Base64Encode(first + second + third),
              QString::fromLatin1((first + third).toLatin1().toBase64()).left(72) + "eHl6");

    // Each failure is shown, without the text that may be a password.
    ASSERT_EQ(DialogSeam::shown().size(), 2);
    for (const auto& box : DialogSeam::shown()) {
        EXPECT_EQ(box.title, "Encode");
        EXPECT_EQ(box.icon, platform::ui::MsgBoxIcon::Exclamation);
        EXPECT_EQ(box.text, "Invalid procedure call or argument");
    }
}
