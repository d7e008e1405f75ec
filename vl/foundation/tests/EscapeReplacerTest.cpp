#include "vl/foundation/EscapeReplacer.h"
#include "vl/foundation/clsConnect.h"
#include "vl/foundation/modDSSock.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace vl;

namespace {

// The decoders as they were written first, one replace-all of the whole text per escape: slow on long
// texts, but plainly what the decoders mean. The fast ones must give the same text for every input.

// The character a "%" and two hex digits stand for when it is one of `characters`; "" otherwise.
QString tableDecoded(const QString& piece, const QString& characters) {
    if (piece.size() != 3 || piece[0] != u'%')
        return {};
    bool ok = false;
    const int code = piece.mid(1).toInt(&ok, 16);
    return ok && code >= 0x20 && characters.contains(QChar(code)) ? QString(QChar(code)) : QString();
}

QString pageDecodedByReplaceAll(const QString& text) {
    static const QString characters = QStringLiteral("~.-!#$%^&()+`={}|[]\\_:';<>?,/");
    QString s = text;
    for (qsizetype percent = s.indexOf(u'%'); percent >= 0; percent = s.indexOf(u'%')) {
        const QString code = s.mid(percent, 3);
        s.replace(code, tableDecoded(code, characters), Qt::CaseInsensitive);
    }
    return s;
}

QString queryDecodedByReplaceAll(const QString& text) {
    static const QString characters = QStringLiteral("~!#$%^&)+`={('}|[]\\:\";<>?,/ .-_");
    QString out = text;
    for (qsizetype at = out.indexOf(u'%'); at >= 0; at = out.indexOf(u'%', at + 1)) {
        const QString piece = out.mid(at, 3);
        out.replace(piece, tableDecoded(piece, characters), Qt::CaseInsensitive);
    }
    return out;
}

// Short texts over an alphabet that makes escapes, decoded "%" signs and overlapping copies meet often.
QString randomText(QRandomGenerator& random) {
    static const QString alphabet = QStringLiteral("%%%%2557EeAaF1~x");
    QString text;
    const int length = int(random.bounded(14));
    for (int i = 0; i < length; ++i)
        text += alphabet[int(random.bounded(int(alphabet.size())))];
    return text;
}

} // namespace

TEST(EscapeReplacer, PageDecoderGivesWhatReplaceAllGives) {
    const clsConnect c;
    QRandomGenerator random(20261214);
    for (int i = 0; i < 30000; ++i) {
        const QString text = randomText(random);
        ASSERT_EQ(c.DecodedHTMLString(text), pageDecodedByReplaceAll(text)) << text.toStdString();
    }
}

TEST(EscapeReplacer, QueryDecoderGivesWhatReplaceAllGives) {
    QRandomGenerator random(1214);
    for (int i = 0; i < 30000; ++i) {
        const QString text = randomText(random);
        ASSERT_EQ(DecodeQueryValue(text), queryDecodedByReplaceAll(text)) << text.toStdString();
    }
}

// Texts with a hundred thousand different escapes, each of which once meant a pass over the whole text.
TEST(EscapeReplacer, ManyDifferentEscapesAreDecodedInOnePass) {
    const int count = 100000;
    QString unknown;
    QString known;
    for (int i = 0; i < count; ++i) {
        unknown += u'a' + QString(u'%') + QChar(char16_t(0x4E00 + i / 300)) + QChar(char16_t(0x4E00 + i % 300));
        known += QStringLiteral("b%7e%2F%25");
    }
    const QString expectedUnknown = QString(count, u'a');
    EXPECT_EQ(DecodeQueryValue(unknown), expectedUnknown);
    EXPECT_EQ(clsConnect().DecodedHTMLString(unknown), expectedUnknown);
    // Few different escapes: few passes of replace-all, which then gives the text to compare with. A
    // decoded "%" meets the next "b" and takes every "%b~" with it.
    const QString decoded = DecodeQueryValue(known);
    EXPECT_EQ(decoded, queryDecodedByReplaceAll(known));
    EXPECT_EQ(decoded, "b~/" + QString(count - 1, u'/'));
    EXPECT_EQ(clsConnect().DecodedHTMLString(known), pageDecodedByReplaceAll(known));
}

TEST(EscapeReplacer, PositionsFollowTheReplacements) {
    EscapeReplacer text(QStringLiteral("x%41y%41%2"));
    EXPECT_EQ(text.indexOfPercent(0), 1);
    EXPECT_EQ(text.codeAt(1), "%41");
    EXPECT_EQ(text.indexOfPercent(2), 5);
    EXPECT_EQ(text.codeAt(8), "%2");
    text.replaceAll(1, u'A');
    EXPECT_EQ(text.toString(), "xAyA%2");
    EXPECT_EQ(text.size(), 6);
    EXPECT_EQ(text.indexOfPercent(0), 4);
    text.replaceAll(4, std::nullopt);
    EXPECT_EQ(text.toString(), "xAyA");
    EXPECT_EQ(text.indexOfPercent(0), -1);
    EXPECT_EQ(text.indexOfPercent(9), -1);
}
