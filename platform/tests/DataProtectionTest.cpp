/*
 * Checks that protectText seals a text under a key file in the test's root and that unprotectText
 * opens it again, and checks the SHA-256 digest. Protecting creates the key on first use and reads
 * it afterwards; unprotecting only reads it. The two report failure differently: protectText
 * returns an empty string and fills in an error text, while unprotectText returns an empty string
 * for whatever it cannot open. Tests that need another key point ORVEL_ROOT elsewhere or overwrite
 * the key file.
 */
#include "platform/DataProtection.h"
#include "platform/Digest.h"

#include "tests/support/ChildProcess.h"
#include "tests/support/OrvelTest.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <memory>
#include <sys/stat.h>
#include <vector>

using namespace platform;

namespace {

// Builds on the shared fixture for a root directory and its file helpers, and adds only the place
// where the key is expected.
class DataProtectionTest : public orvel::test::OrvelTest {
protected:
    QString keyPath() const { return root() + "/protect.key"; }
};

} // namespace

// Protects args[1] and writes the result to the file args[0].
ORVEL_TEST_CHILD(protectToFile) {
    const QString sealed = protectText(args.value(1));
    QFile out(args.value(0));
    // A sealed value is never empty on success, even for an empty text, so emptiness means
    // failure. The parent process sees it as exit code 1.
    if (sealed.isEmpty() || !out.open(QIODevice::WriteOnly))
        return 1;
    // Loses nothing, because a sealed value consists of printable ASCII characters.
    out.write(sealed.toLatin1());
    return 0;
}

// The texts cover the cases where length or encoding could go wrong: nothing at all, characters
// beyond ASCII and beyond 16 bits, a zero character in the middle, and 5000 characters.
TEST_F(DataProtectionTest, RoundTrip) {
    const QString texts[] = {
        "",
        "secret",
        QString::fromUtf8("pässwörd € 😀"),
        QString("a") + QChar(0) + "b",
        QString(127, 'p'),
        QString(5000, 'x'),
    };
    for (const QString& plain : texts) {
        QString error;
        const QString sealed = protectText(plain, &error);
        ASSERT_FALSE(sealed.isEmpty()) << error.toStdString();
        EXPECT_TRUE(sealed.startsWith(kProtectedMarker));
        EXPECT_TRUE(isProtectedText(sealed));
        // contains("") is true for any string, so the empty text must be left out, and a very
        // short one could turn up among the encoded characters by chance.
        if (plain.size() > 3) {
            EXPECT_FALSE(sealed.contains(plain));
        }
        EXPECT_EQ(unprotectText(sealed), plain);
    }
}

// Two sealed values therefore do not show whether their texts are equal, and both must still open.
TEST_F(DataProtectionTest, SameTextProtectsDifferentlyEachTime) {
    const QString a = protectText("secret");
    const QString b = protectText("secret");
    EXPECT_NE(a, b) << "every protection takes a fresh nonce";
    EXPECT_EQ(unprotectText(a), "secret");
    EXPECT_EQ(unprotectText(b), "secret");
}

// The order matters: unprotecting runs first, while no key exists, and only the protectText call
// after it may create the file.
TEST_F(DataProtectionTest, KeyFileIsTheUsersAloneAndKept) {
    EXPECT_FALSE(QFile::exists(keyPath()));
    EXPECT_EQ(unprotectText(QString(kProtectedMarker) + "AAAA"), "");
    EXPECT_FALSE(QFile::exists(keyPath())) << "unprotecting creates no key";

    const QString sealed = protectText("secret");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(keyPath()).constData(), &st), 0);
    // The mask keeps the set-id and sticky bits along with the permissions, so the mode must be
    // exactly read and write for the owner.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(st.st_size, 32);
    const QByteArray key = readFile(keyPath());

    protectText("again");
    EXPECT_EQ(readFile(keyPath()), key) << "a later use reads the key, it makes no new one";
    // Hidden files are listed too, so a temporary file with a leading dot would also show up.
    EXPECT_EQ(QDir(root()).entryList(QDir::Files | QDir::Hidden), QStringList{"protect.key"}) << "no temporary left";
    EXPECT_EQ(unprotectText(sealed), "secret");
}

TEST_F(DataProtectionTest, AnotherKeyReadsAsEmpty) {
    const QString sealed = protectText("secret");
    ASSERT_FALSE(sealed.isEmpty());

    // Another user's root: its own key.
    const QString otherRoot = tempPath("other");
    QDir().mkpath(otherRoot);
    // The root is looked up again on the next call, so from here on the key comes from the other
    // directory.
    qputenv("ORVEL_ROOT", QFile::encodeName(otherRoot));
    EXPECT_EQ(unprotectText(sealed), "") << "no key there";
    // Creates a key in the other root, so the next check meets a wrong key instead of a missing
    // one.
    ASSERT_FALSE(protectText("theirs").isEmpty());
    EXPECT_EQ(unprotectText(sealed), "") << "a different key there";
    qputenv("ORVEL_ROOT", QFile::encodeName(root()));
    EXPECT_EQ(unprotectText(sealed), "secret");

    // The same root with its key replaced (another machine's copy of the files).
    writeFile("root/protect.key", QByteArray(32, '\x5a'));
    // The replacement has the valid size of 32 bytes, so it is its content that fails to open the
    // value.
    EXPECT_EQ(unprotectText(sealed), "");
}

// Damage of any of these kinds gives an empty string, with no exception and no partly readable
// text.
TEST_F(DataProtectionTest, DamagedValuesReadAsEmpty) {
    const QString sealed = protectText("a password of some length");
    ASSERT_FALSE(sealed.isEmpty());
    const qsizetype markerSize = QString(kProtectedMarker).size();
    QString flipped = sealed;
    // Writing B over an A, and A over anything else, makes sure that the character really changes.
    flipped[markerSize + 20] = flipped[markerSize + 20] == u'A' ? u'B' : u'A';
    QString lastFlipped = sealed;
    // Base64 padding takes at most the last two characters, so the third from the end is still
    // data.
    lastFlipped[sealed.size() - 3] = lastFlipped[sealed.size() - 3] == u'A' ? u'B' : u'A';

    const std::pair<const char*, QString> cases[] = {
        {"a changed character in the nonce or text", flipped},
        {"a changed character in the tag", lastFlipped},
        {"truncated", sealed.left(sealed.size() - 4)},
        {"cut to the marker", QString(kProtectedMarker)},
        {"shorter than nonce and tag", QString(kProtectedMarker) + "AAAAAAAA"},
        {"not Base64", sealed + "*"},
        {"not Latin-1", sealed.left(sealed.size() - 1) + QChar(0x20AC)},
        {"without the marker", sealed.mid(markerSize)},
        {"plain text", "secret"},
        {"empty", ""},
    };
    for (const auto& [what, text] : cases)
        EXPECT_EQ(unprotectText(text), "") << what;
    // The untouched value still opens, so the failures above come from the damage and not from a
    // lost key.
    EXPECT_EQ(unprotectText(sealed), "a password of some length");
}

// Sizes 0, 31 and 33 all miss the required 32. The file must stay as it is, since a new key would
// make everything sealed under the old one unreadable; the error names the path so that the user
// can find it.
TEST_F(DataProtectionTest, KeyFileOfWrongSizeIsAnErrorAndStays) {
    for (const QByteArray& bad : {QByteArray(), QByteArray(31, 'k'), QByteArray(33, 'k')}) {
        const QString path = writeFile("root/protect.key", bad);
        QString error;
        EXPECT_EQ(protectText("secret", &error), "") << bad.size();
        EXPECT_TRUE(error.contains(path)) << error.toStdString();
        EXPECT_EQ(readFile(path), bad) << "never replaced";
    }
}

// The marker must be complete, in capitals and at the very first character; leading blanks already
// make the text a plain one.
TEST_F(DataProtectionTest, MarkerTellsProtectedFromPlain) {
    for (const char* plain : {"", "secret", "{DP", "DP1}abc", "  {DP1}", "{dp1}lower"})
        EXPECT_FALSE(isProtectedText(plain)) << plain;
    EXPECT_TRUE(isProtectedText(protectText("x")));
}

TEST_F(DataProtectionTest, ProtectedPasswordFitsAnIniValue) {
    // A value read back from a private-profile file holds at most 559 characters.
    for (const QString& password : {QString(127, 'p'), QString(127, QChar(0x20AC)), QString(127, QChar(0xFF))}) {
        const QString sealed = protectText(password);
        EXPECT_LT(sealed.size(), 559);
        // Blanks, quotes, brackets and semicolons can carry meaning in an INI file or be trimmed
        // when it is read, so none may occur in the value.
        for (QChar c : sealed)
            EXPECT_TRUE(c.unicode() > 0x20 && c.unicode() < 0x7F && c != u'"' && c != u'[' && c != u';');
        EXPECT_EQ(unprotectText(sealed), password);
    }
}

// All four children start before the first wait, with no key in the root yet, so they may race to
// create it. Each value must open with the one key left on disk; a child that had sealed with a
// key of its own would fail here.
TEST_F(DataProtectionTest, ProcessesCreatingTheKeyAtOnceShareOne) {
    std::vector<std::unique_ptr<QProcess>> children;
    for (int i = 0; i < 4; ++i)
        children.push_back(orvel::test::startChild(
            "protectToFile", {tempPath("out" + QString::number(i)), "secret " + QString::number(i)}));
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(children[i]->waitForFinished(30000));
        ASSERT_EQ(children[i]->exitCode(), 0) << children[i]->readAll().toStdString();
        const QString sealed = QString::fromLatin1(readFile(tempPath("out" + QString::number(i))));
        EXPECT_EQ(unprotectText(sealed), "secret " + QString::number(i));
    }
}

// The digest is the standard one, whichever library computes it: the published vectors, and a text of a megabyte
// (longer than any one block the library handles at once).
TEST(Digest, Sha256MatchesThePublishedVectors) {
    struct Case {
        QByteArray input;
        QByteArray hex;
    };
    const QList<Case> cases = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {QByteArray(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Case& c : cases) {
        // Only the first 20 bytes go into the trace, which keeps the input of a megabyte out of
        // the failure message.
        SCOPED_TRACE(c.input.left(20).toStdString());
        EXPECT_EQ(sha256(c.input).toHex(), c.hex);
    }
}
