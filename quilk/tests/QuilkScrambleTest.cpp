/*
 * Checks the site password derivation against an independent computation: the inputs go as lines
 * to a Python script that repeats the hash, and its printed lines are compared by index with what
 * scramblePassword returns. How text becomes the hashed bytes is tested too, through the same
 * comparison and directly against the code page encoder. The last test compares results of the
 * library only with each other, so it shows that each input matters, not that the output is right.
 */
#include "quilk/QuilkScramble.h"
#include "quilk/tests/PythonReference.h"

#include "platform/Cp1252.h"

#include <QByteArray>
#include <QList>

using quilk::scramblePassword;

namespace {

// One input set of the comparison. `marked` picks the "s1!" form; `wanted` is the length asked
// for, which the ordinary form replaces by 12 when it lies outside 1 to 12.
struct Case {
    QString master;
    QString site;
    bool marked;
    int wanted;
};

// The site password as Python computes it: SHA-1 of the master password 10,000 times, the salt and the
// site name, in Base64; then the ordinary or the marked form.
QList<QByteArray> pythonPasswords(const QList<Case>& cases) {
    // Hex keeps the separators unambiguous: a master password with a blank, such as "a b\tc",
    // would otherwise break the split into four fields.
    QByteArray input;
    for (const Case& c : cases)
        input += platform::cp1252::encode(c.master).toHex() + ' ' + platform::cp1252::encode(c.site).toHex() + ' ' +
                 (c.marked ? "1" : "0") + ' ' + QByteArray::number(c.wanted) + '\n';
    // One line is printed per case, marked or not, so line i belongs to case i. A wanted length of
    // 9 gives "s1" and 7 characters; a wanted length of 1 gives max(0, -1) = 0 characters after
    // "s1".
    return runPython("import sys, hashlib, base64, re\n"
                     "for line in sys.stdin.read().split('\\n')[:-1]:\n"
                     "    m, s, marked, wanted = line.split(' ')\n"
                     "    data = bytes.fromhex(m) * 10000 + b'(c) 1997 Dudi Vuvozi' + bytes.fromhex(s)\n"
                     "    text = base64.b64encode(hashlib.sha1(data).digest()).decode()\n"
                     "    wanted = int(wanted)\n"
                     "    if marked == '1':\n"
                     "        print('s1!' + text[:9])\n"
                     "        continue\n"
                     "    if wanted <= 0 or wanted > 12: wanted = 12\n"
                     "    print('s1' + re.sub('[^A-Za-z0-9]', 'x', text)[:max(0, wanted - 2)])\n",
                     input)
        .split('\n');
}

TEST(QuilkScrambleTest, PasswordsAgreeWithPython) {
    // As a master password this makes a hash input of 1,000 * 10,000 = 10,000,000 bytes before the
    // salt.
    const QString thousand = QString(1000, QLatin1Char('k'));
    const QList<Case> cases = {
        {"secret", "example.org", false, 0},
        {"secret", "example.org", false, 8},
        {"secret", "example.org", false, 9},
        {"secret", "example.org", false, 10},
        {"secret", "example.org", false, 12},
        {"secret", "example.org", false, 13},
        {"secret", "example.org", false, 1000},
        {"secret", "example.org", false, -4},
        {"secret", "example.org", false, 1},
        {"secret", "Example.org", false, 12},
        {"Secret", "example.org", false, 12},
        {"secret", "example.org", true, 8},
        {"secret", "example.org", true, 1000},
        {thousand, "example.org", false, 12},
        {"x", thousand, false, 9},
        {"pässwörd€", "bücher.de", false, 12},
        {"a b\tc", "localhost", false, 11},
        {"secret", "example.org:8080", false, 12},
    };
    const QList<QByteArray> expected = pythonPasswords(cases);
    // More entries than cases are accepted because print ends the last line with a line feed, and
    // a split there leaves an empty last piece.
    ASSERT_GE(expected.size(), cases.size());
    for (int i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        // A copy, because the call takes the length by reference and writes back the one it used.
        int wanted = c.wanted;
        const QString result =
            scramblePassword(platform::cp1252::encode(c.master), platform::cp1252::encode(c.site), c.marked, wanted);
        EXPECT_EQ(result, QString::fromLatin1(expected[i])) << "case " << i;
        if (c.marked) {
            // "s1!" and nine Base64 characters make 12, whether 8 or 1000 was asked for. Nothing
            // is replaced in this form, so "+" and "/" may occur and the character check below is
            // left to the ordinary form.
            EXPECT_EQ(result.size(), 12);
            EXPECT_EQ(wanted, c.wanted) << "the marked form leaves the wanted length alone";
        } else {
            // 0, -4, 13 and 1000 all become 12, while 1 stays 1.
            const int used = c.wanted >= 1 && c.wanted <= 12 ? c.wanted : 12;
            EXPECT_EQ(wanted, used) << "case " << i;
            // The prefix "s1" is not cut, so a length of 1 still gives two characters.
            EXPECT_EQ(result.size(), qMax(2, used)) << "case " << i;
            // isLetterOrNumber also accepts letters such as "ä", hence the second test for ASCII.
            for (QChar ch : result)
                EXPECT_TRUE(ch.isLetterOrNumber() && ch.unicode() < 128) << result.toStdString();
        }
    }
}

// Texts outside Windows-1252, their bytes chosen by Python too: a character the code page has as its byte,
// any other as its UTF-8 bytes.
TEST(QuilkScrambleTest, TextsOutsideWindows1252AgreeWithPython) {
    struct Text {
        QString master;
        QString site;
    };
    const QList<Text> texts = {
        {QStringLiteral(u"パスワード"), QStringLiteral(u"例え.jp")},
        {QStringLiteral(u"pässwörd€ Ωμέγα 😀 ?"), QStringLiteral(u"bücher.рф")},
        {QStringLiteral(u"αβγδεζ"), QStringLiteral(u"example.org")},
        {QStringLiteral(u"pässwörd€"), QStringLiteral(u"bücher.de")},
    };
    // The texts travel as UTF-8, which can hold every character; the script then picks the bytes
    // for each character itself.
    QByteArray input;
    for (const Text& t : texts)
        input += t.master.toUtf8().toHex() + ' ' + t.site.toUtf8().toHex() + '\n';
    // The choice is made per character, not per text: in one password "ä" goes in as the single
    // byte E4 and "Ω" as the two bytes CE A9.
    const QList<QByteArray> expected =
        runPython(
            "import sys, hashlib, base64, re\n"
            "def derivation(text):\n"
            "    out = b''\n"
            "    for ch in text:\n"
            "        try:\n"
            "            out += ch.encode('cp1252')\n"
            "        except UnicodeEncodeError:\n"
            "            out += ch.encode('utf-8')\n"
            "    return out\n"
            "for line in sys.stdin.read().split('\\n')[:-1]:\n"
            "    m, s = (derivation(bytes.fromhex(h).decode('utf-8')) for h in line.split(' '))\n"
            "    text = base64.b64encode(hashlib.sha1(m * 10000 + b'(c) 1997 Dudi Vuvozi' + s).digest()).decode()\n"
            "    print('s1' + re.sub('[^A-Za-z0-9]', 'x', text)[:10])\n",
            input)
            .split('\n');
    ASSERT_GE(expected.size(), texts.size());
    for (int i = 0; i < texts.size(); ++i) {
        int wanted = 12;
        EXPECT_EQ(scramblePassword(quilk::derivationBytes(texts[i].master), quilk::derivationBytes(texts[i].site),
                                   false, wanted),
                  QString::fromLatin1(expected[i]))
            << "text " << i;
    }
}

TEST(QuilkScrambleTest, TextWhollyInWindows1252GoesInAsItsBytes) {
    QString everyCharacter;
    for (int b = 1; b < 256; ++b)
        everyCharacter += platform::cp1252::decodeByte(uchar(b));
    // "a?b" holds a question mark that was really typed, which must stay that byte.
    for (const QString& text : {QStringLiteral(u"pässwörd€"), QStringLiteral("a?b"), everyCharacter})
        EXPECT_EQ(quilk::derivationBytes(text), platform::cp1252::encode(text)) << text.toStdString();
    // "€" has the code page byte 80, "Ω" takes two UTF-8 bytes and the emoji four: seven bytes in
    // all.
    EXPECT_EQ(quilk::derivationBytes(QStringLiteral(u"€Ω😀")), QByteArray("\x80\xCE\xA9\xF0\x9F\x98\x80"));
}

TEST(QuilkScrambleTest, CaseAndEveryByteOfBothInputsCount) {
    // 12 is within the range, so the calls leave it unchanged and one variable serves them all.
    int wanted = 12;
    const QString base = scramblePassword("secret", "example.org", false, wanted);
    EXPECT_NE(scramblePassword("secret", "Example.org", false, wanted), base);
    EXPECT_NE(scramblePassword("Secret", "example.org", false, wanted), base);
    // A trailing blank counts: neither input is trimmed.
    EXPECT_NE(scramblePassword("secret ", "example.org", false, wanted), base);
    EXPECT_NE(scramblePassword("secret", "example.org ", false, wanted), base);
    EXPECT_EQ(scramblePassword("secret", "example.org", false, wanted), base) << "the same inputs, the same password";
}

} // namespace
