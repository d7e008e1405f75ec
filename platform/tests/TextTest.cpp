/*
 * Checks the conversions between QString and stored bytes: text is written as UTF-8, and read as
 * UTF-8 or, for bytes of an earlier run, as Windows-1252. Sizes and cuts are checked too, with
 * limits in bytes or in characters, and so is the limit put on an edit. Many tests walk a table of
 * cases and print the case on failure. The last one compares the byte cuts with a simple reference
 * cut built on encode, first for fixed texts with unpaired surrogates and then for random ones.
 * The tests share no state, so their order does not matter.
 */
#include "platform/Text.h"

#include "tests/support/TextSamples.h"

#include <gtest/gtest.h>

#include <random>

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
    // Not empty at the start, to show that appendDecoded adds to the string and does not replace
    // it.
    QString out = QStringLiteral("x");
    platform::text::appendDecoded(out, old);
    EXPECT_EQ(out, QStringLiteral("x") + orvel::test::earlierRunText());
}

TEST(Text, ACutKeepsWholeCharacters) {
    // The characters end after bytes 1, 3, 6 and 10, so besides 0 these are the lengths a cut may
    // keep. With a limit of 5, 日 would still need byte 6 and is left out, which gives 3.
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
    // Here the function gets bytes that are already cut and must tell from them alone that the
    // last character is unfinished, while wholePrefix above is given the whole text and a limit.
    // Of the first 9 bytes it keeps 6, because 😀 has three of its four.
    for (const Case c :
         {Case{1, 1}, Case{2, 1}, Case{3, 3}, Case{4, 3}, Case{5, 3}, Case{6, 6}, Case{9, 6}, Case{10, 10}})
        EXPECT_EQ(platform::text::completePrefix(bytes.left(c.max)), c.kept) << c.max;
    // Single-byte text of an earlier run is cut where asked.
    EXPECT_EQ(platform::text::wholePrefix(QByteArray("Caf\xE9\xE9\xE9"), 4), 4);
}

TEST(Text, AFileOfAnEarlierRunWithLinesAppendedSinceReadsLineByLine) {
    // Windows-1252 has no ř and no Č, so this line can match only if it is read as UTF-8 although
    // the line before it is not.
    const QString czech = QStringLiteral(u"Jiří Černý");
    const QByteArray mixed = orvel::test::earlierRunBytes() + "\r\n" + czech.toUtf8() + "\r\n";
    EXPECT_EQ(platform::text::decodeLines(mixed), orvel::test::earlierRunText() + "\r\n" + czech + "\r\n");
    // Text without a line end comes back without one.
    EXPECT_EQ(platform::text::decodeLines(czech.toUtf8()), czech);
}

TEST(Text, ACapInCharactersKeepsASurrogatePairWhole) {
    // Four UTF-16 units but three characters, as 😀 takes two units. A cap of 2 therefore keeps
    // three units, and a cap of 3 keeps the whole text.
    const QString text = QStringLiteral(u"a😀b");
    EXPECT_EQ(platform::text::leftChars(text, 1), QStringLiteral("a"));
    EXPECT_EQ(platform::text::leftChars(text, 2), QStringLiteral(u"a😀"));
    EXPECT_EQ(platform::text::leftChars(text, 3), text);
    EXPECT_EQ(platform::text::leftChars(text, 9), text);
    EXPECT_EQ(platform::text::leftChars(text, 0), QString());
}

// Every limit counts characters as a private-profile value reads back, and a cut keeps each character whole
// with its combining marks.
TEST(Text, ACutInCharactersEndsAtAGraphemeBoundary) {
    const QString emoji = QStringLiteral(u"😀");
    const QString cjk = QStringLiteral(u"\U00020000");
    const QString accented = QStringLiteral(u"e\u0301"); // e and a combining acute accent
    const QString flag = QStringLiteral(u"🇩🇪");          // two regional indicators, one grapheme
    struct Case {
        const char* name;
        QString text;
        // Code points in the whole text, neither UTF-16 units nor graphemes: 😀 counts 1, while an
        // e with its combining accent counts 2.
        qsizetype count;
        qsizetype max;
        QString kept;
    };
    // The limit is counted in code points but the cut falls between graphemes, so fewer than max
    // may be kept. In "flag across the limit" four letters and one regional indicator would make
    // exactly 5, but half a flag is not kept and 4 remain.
    const Case cases[] = {
        {"emoji at the limit", emoji.repeated(5), 5, 5, emoji.repeated(5)},
        {"emoji past the limit", emoji.repeated(6), 6, 5, emoji.repeated(5)},
        {"CJK beyond the plane past the limit", cjk.repeated(3), 3, 2, cjk.repeated(2)},
        {"letters then an emoji at the limit", QString(4, u'a') + emoji, 5, 5, QString(4, u'a') + emoji},
        {"letters then an emoji past the limit", QString(5, u'a') + emoji, 6, 5, QString(5, u'a')},
        {"accent at the limit", QString(3, u'a') + accented, 5, 5, QString(3, u'a') + accented},
        {"accent just past the limit", QString(4, u'a') + accented, 6, 5, QString(4, u'a')},
        {"flag across the limit", QString(4, u'a') + flag, 6, 5, QString(4, u'a')},
        {"nothing kept", emoji, 1, 0, QString()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::text::charCount(c.text), c.count) << c.name;
        const QString kept = platform::text::cutChars(c.text, c.max);
        EXPECT_EQ(kept, c.kept) << c.name;
        EXPECT_EQ(platform::text::encode(kept), c.kept.toUtf8()) << c.name; // nothing written as "?"
    }
}

// A box's edit past its limit loses the end of what was put in, never the text that was there, and never
// half a character.
TEST(Text, AnEditPastTheLimitLosesTheEndOfWhatWasPutIn) {
    const QString emoji = QStringLiteral(u"😀");
    const QString cjk = QStringLiteral(u"\U00020000");
    struct Case {
        const char* name;
        QString before;
        QString after;
        // A position in after, in UTF-16 units: 😀 moves it by 2 although it uses up just one of
        // maxChars.
        qsizetype cursor;
        qsizetype maxChars;
        // Limit on the encoded size; -1 sets none, and the case is then held by maxChars alone.
        qsizetype maxBytes;
        // An accent typed after an e that was there goes alone and the e stays. When e and accent
        // are put in together and only the e would fit, both go.
        QString kept;
        qsizetype keptCursor;
    };
    // In "paste in the middle" the old "ab" and "cd" take 4 of the 5 characters, so one of the
    // three pasted ones fits and the cursor goes from 8 back to 4, right behind it. Under the
    // limit of 9 bytes two emoji take 8: a third would make 12 and is refused, while "x" makes
    // exactly 9. A text that was over the limit before the edit is itself cut to its first five
    // characters.
    const Case cases[] = {
        {"emoji typed at the limit", QString(4, u'a'), QString(4, u'a') + emoji, 6, 5, -1, QString(4, u'a') + emoji, 6},
        {"emoji typed past the limit", QString(5, u'a'), QString(5, u'a') + emoji, 7, 5, -1, QString(5, u'a'), 5},
        {"paste in the middle", "abcd", "ab" + cjk.repeated(3) + "cd", 8, 5, -1, "ab" + cjk + "cd", 4},
        {"accent typed at the limit", QString(4, u'a') + "e", QString(4, u'a') + QStringLiteral(u"e\u0301"), 6, 5, -1,
         QString(4, u'a') + "e", 5},
        {"pasted letter and accent across the limit", "abc", QStringLiteral(u"abcde\u0301"), 6, 5, -1, "abcd", 4},
        {"text set longer than the limit", "", emoji.repeated(8), 16, 5, -1, emoji.repeated(5), 10},
        {"a longer text keeps its first characters", emoji.repeated(9), emoji.repeated(9) + "x", 0, 5, -1,
         emoji.repeated(5), 0},
        {"bytes: emoji typed past them", emoji.repeated(2), emoji.repeated(3), 6, 5, 9, emoji.repeated(2), 4},
        {"bytes: letters still fit", emoji.repeated(2), emoji.repeated(2) + "x", 5, 5, 9, emoji.repeated(2) + "x", 5},
    };
    for (const Case& c : cases) {
        const platform::text::LimitedEdit edit =
            platform::text::limitEdit(c.before, c.after, c.cursor, c.maxChars, c.maxBytes);
        EXPECT_EQ(edit.text, c.kept) << c.name;
        EXPECT_EQ(edit.cursor, c.keptCursor) << c.name;
    }
}

TEST(Text, AByteOrderMarkIsDroppedOnlyAtTheStartOfAWholeFile) {
    // "ï»¿" is the mark's bytes read in a file that is not UTF-8 as a whole.
    struct Case {
        const char* name;
        QByteArray bytes;
        // A single field keeps the mark as text, since a U+FEFF at its start may belong to the
        // value.
        const char16_t* field; // decode
        // One mark at the start goes and a second one stays. This holds in a file of an earlier
        // run too, where the rest is still read as Windows-1252.
        const char16_t* file;  // decodeFile
        // Each line settles its own encoding here. In a mixed file a later line that is valid
        // UTF-8 keeps its mark as U+FEFF, while the other two readers show ï»¿ because an \xE9
        // elsewhere spoils the whole as UTF-8.
        const char16_t* lines; // decodeLines
    };
    // Some literals are split after \xBF because a hex escape swallows all hex digits that follow:
    // "\xBFa" would be one escape, not a byte and a letter.
    const Case cases[] = {
        {"a UTF-8 text that begins with one", "\xEF\xBB\xBFx\xC3\xA9", u"\uFEFFxé", u"xé", u"xé"},
        {"two at the start",
         "\xEF\xBB\xBF\xEF\xBB\xBF"
         "a",
         u"\uFEFF\uFEFFa", u"\uFEFFa", u"\uFEFFa"},
        {"the mark alone", "\xEF\xBB\xBF", u"\uFEFF", u"", u""},
        {"one inside",
         "a\xEF\xBB\xBF"
         "b",
         u"a\uFEFFb", u"a\uFEFFb", u"a\uFEFFb"},
        {"one at the start of a line of a mixed file",
         "a\n\xEF\xBB\xBF"
         "b\n\xE9",
         u"a\nï»¿b\né", u"a\nï»¿b\né", u"a\n\uFEFFb\né"},
        {"a file of an earlier run that begins with one",
         "\xEF\xBB\xBF"
         "caf\xE9\n",
         u"ï»¿café\n", u"café\n", u"café\n"},
        {"a mixed file that begins with one and has another",
         "\xEF\xBB\xBF"
         "a\n\xEF\xBB\xBF"
         "b\n\xE9",
         u"ï»¿a\nï»¿b\né", u"a\nï»¿b\né", u"a\n\uFEFFb\né"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::text::decode(c.bytes), QStringView(c.field).toString()) << c.name;
        QString appended = QStringLiteral("x");
        platform::text::appendDecoded(appended, c.bytes);
        EXPECT_EQ(appended, QStringLiteral("x") + QStringView(c.field).toString()) << c.name;
        EXPECT_EQ(platform::text::decodeFile(c.bytes), QStringView(c.file).toString()) << c.name;
        EXPECT_EQ(platform::text::decodeLines(c.bytes), QStringView(c.lines).toString()) << c.name;
    }
}

// A document from outside in UTF-16 reads by its byte-order mark, in either byte order; without one, or
// when what follows the mark is no UTF-16 text, it reads as any file does.
TEST(Text, ADocumentReadsByItsUtf16Mark) {
    // Arrays that contain zero bytes are given a length, as a QByteArray built from a bare pointer
    // ends at the first zero. In the 5-byte case the "h" lacks its second byte, and the 6-byte one
    // ends in a high surrogate without its partner; both fall back to one character per byte, and
    // the mark itself then reads as ÿþ.
    const struct {
        const char* name;
        QByteArray bytes;
        QString read;
    } cases[] = {
        {"little endian", QByteArray("\xFF\xFE<\0\xE9\0\x3D\xD8\x00\xDE", 10), QStringLiteral(u"<é😀")},
        {"big endian", QByteArray("\xFE\xFF\0<\0\xE9\xD8\x3D\xDE\x00", 10), QStringLiteral(u"<é😀")},
        {"UTF-8", "\xEF\xBB\xBF<\xC3\xA9", QStringLiteral(u"<é")},
        {"an odd count of bytes", QByteArray("\xFF\xFE<\0h", 5), QString::fromUtf16(u"ÿþ<\0h", 5)},
        {"half a pair", QByteArray("\xFF\xFE<\0\x3D\xD8", 6), QString::fromUtf16(u"ÿþ<\0=Ø", 6)},
        {"the code page", "caf\xE9", QStringLiteral(u"café")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::text::decodeDocument(c.bytes), c.read) << c.name;
}

// Sizes, cuts and round trips agree with what encode writes, for text an editor or a damaged store may hand
// over: an unpaired surrogate is written as "?", one byte.
TEST(Text, TheSizeOfATextIsWhatEncodeWrites) {
    // The reference for cutToBytes and encodeCut: it encodes one prefix after another, from the
    // longest down, and takes the first that fits.
    const auto prefixCut = [](QStringView text, qsizetype maxBytes) {
        for (qsizetype i = text.size(); i > 0; --i) {
            // For "a😀" and a limit of 4 the whole text needs 5 bytes. The prefix of two units must
            // be passed over: its lone high surrogate would be written as "?", so its 2 bytes
            // would seem to fit. The answer is "a".
            if (i < text.size() && text[i].isLowSurrogate() && text[i - 1].isHighSurrogate())
                continue; // would split a pair
            if (platform::text::encode(text.first(i)).size() <= maxBytes)
                return text.first(i).toString();
        }
        // Any character takes at least one byte, so a limit of 0 ends up here, as does an empty
        // text.
        return QString();
    };
    // A failed ASSERT leaves this lambda, not the test, so the remaining cases are still run.
    const auto check = [&](const QString& text, const std::string& name) {
        const QByteArray bytes = platform::text::encode(text);
        ASSERT_EQ(platform::text::encodedSize(text), bytes.size()) << name;
        // Goes up to the full size, where nothing may be cut, and so meets every limit that falls
        // inside a character.
        for (qsizetype max = 0; max <= bytes.size(); ++max) {
            ASSERT_EQ(platform::text::cutToBytes(text, max), prefixCut(text, max)) << name << " cut to " << max;
            ASSERT_EQ(platform::text::encodeCut(text, max), platform::text::encode(prefixCut(text, max)))
                << name << " cut to " << max;
        }
    };
    struct Case {
        const char* name;
        QString text;
    };
    const QChar high(char16_t(0xD83D));
    const QChar low(char16_t(0xDE00));
    const Case cases[] = {
        {"a high surrogate alone", QString(high)},
        {"a low surrogate alone", QString(low)},
        {"a high surrogate between letters", QStringLiteral(u"a") + high + QChar(u'b')},
        {"a high surrogate before a pair", QString(high) + high + low},
        {"a pair the wrong way round", QString(low) + high},
        {"a pair and a low surrogate", QStringLiteral(u"😀") + low},
        {"a high surrogate at the end", QStringLiteral(u"aé日") + high},
    };
    for (const Case& c : cases)
        check(c.text, c.name);

    // Strings drawn from every width of character, unpaired surrogates and the byte-order mark among them.
    const char16_t units[] = {u'a', u'~', 0xE9, 0x7FF, 0x800, 0x65E5, 0xFEFF, 0xFFFD, 0xD83D, 0xDE00, 0xDBFF, 0xDC00};
    // The fixed seed repeats the same strings from run to run with the same standard library, so
    // the round named in a failure can be found again.
    std::mt19937 random(20240611);
    // The upper bound is inclusive, hence the - 1.
    std::uniform_int_distribution<int> pick(0, int(std::size(units)) - 1);
    // A length of 0 is drawn as well, which puts the empty text through the same checks.
    std::uniform_int_distribution<int> length(0, 12);
    for (int round = 0; round < 2000; ++round) {
        QString text;
        for (int n = length(random); n > 0; --n)
            text.append(QChar(units[pick(random)]));
        const std::string name = "round " + std::to_string(round);
        check(text, name);
        const QByteArray bytes = platform::text::encode(text);
        // Every character but an unpaired surrogate comes back, a U+FEFF at the start too.
        QString expected;
        // Builds the text as it should read back: a pair is copied whole, with i++ stepping over
        // its low half, and a surrogate without a partner becomes "?". High, high, low thus gives
        // "?" and then one pair.
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
                expected.append(text.sliced(i++, 2));
            else
                expected.append(text[i].isSurrogate() ? QChar(u'?') : text[i]);
        }
        EXPECT_EQ(platform::text::decode(bytes), expected) << name;
        // The text may have changed on the way, but its bytes may not: "?" encodes to the same
        // byte that stood for the unpaired surrogate.
        EXPECT_EQ(platform::text::encode(platform::text::decode(bytes)), bytes) << name;
    }
}

} // namespace
