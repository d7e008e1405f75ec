/*
 * Drives the registry that keeps a text file per root, and checks both what its calls return and
 * the exact bytes they leave on disk. A typical test writes through the `reg` functions, swaps the
 * store file for a copy of itself so that the next read has to parse it, then reads the values
 * back. Other tests put a prepared file in its place first, to see how foreign, damaged or
 * hand-written text is taken. The ORVEL_TEST_CHILD bodies run in separate processes and report
 * through their exit code, which lets a test check sharing and locking between processes. Refusing
 * writes is a switch per root that lasts until it is cleared, so the fixture clears it after each
 * test.
 */
#include "platform/Registry.h"

#include "platform/TextFile.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/OrvelTest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <functional>
#include <memory>
#include <vector>

using namespace platform;
namespace reg = platform::registry;

namespace {

constexpr auto HKCU = RegistryRoot::CurrentUser;
constexpr auto HKLM = RegistryRoot::LocalMachine;
constexpr auto HKCR = RegistryRoot::ClassesRoot;

const QString kPrefs = QStringLiteral("Software\\Korrindale\\Orvel Submission V7\\Preference");

class RegistryTest : public orvel::test::OrvelTest {
protected:
    // Runs even when a failed ASSERT left the test body early, so a root that a test had set to
    // refuse writes cannot make the tests after it fail.
    void TearDown() override {
        for (auto root : {HKCU, HKLM, HKCR})
            reg::setWritesRefused(root, false);
        OrvelTest::TearDown();
    }

    // The file carries the root's long name, so "HKEY_CURRENT_USER" gives
    // registry/HKEY_CURRENT_USER.txt below the test's root folder.
    QString storePath(const QString& rootName) const { return root() + "/registry/" + rootName + ".txt"; }

    // Puts `bytes` in place of the store file by rename, as another process would.
    void replaceStore(const QString& rootName, const QByteArray& bytes) const {
        const QString path = storePath(rootName);
        // Writing this file brings the registry folder into being, which the rename below needs
        // when a test calls this before anything was stored.
        writeFile("root/registry/.keep", {});
        // A failed ASSERT leaves only this helper; the calling test records the failure and runs
        // on.
        ASSERT_TRUE(writeFileAtomic(path, bytes));
    }
    // Makes the next read parse the file again.
    void rereadStore(const QString& rootName) const { replaceStore(rootName, readFile(storePath(rootName))); }
};

// Leaves the type as RegistryValue sets it up, and the tests rely on that being String.
RegistryValue stringValue(const QString& text) {
    RegistryValue v;
    v.text = text;
    return v;
}

} // namespace

// Arguments are the key, the value name and the text. The exit code is the only verdict the parent
// gets on the write: 0 for stored, 1 for refused.
ORVEL_TEST_CHILD(registrySetString) {
    return reg::setString(HKCU, args.value(0), args.value(1), args.value(2)) ? 0 : 1;
}

// The fallback differs from the text the parent expects, so a value that is absent fails the
// comparison instead of passing by accident.
ORVEL_TEST_CHILD(registryExpectString) {
    return reg::readString(HKCU, args.value(0), args.value(1), QStringLiteral("<missing>")) == args.value(2) ? 0 : 1;
}

// Does 40 separate writes into one shared key and stops at the first that fails. The prefix keeps
// each writer's names apart, so a name missing afterwards means a lost write, not one overwritten
// on purpose.
ORVEL_TEST_CHILD(registryWriteMany) {
    for (int i = 0; i < 40; ++i)
        if (!reg::setDWord(HKCU, QStringLiteral("Software\\Shared"), args.value(0) + QString::number(i), quint32(i)))
            return 1;
    return 0;
}

TEST_F(RegistryTest, StoreFileIsTheDocumentedText) {
    ASSERT_TRUE(reg::setString(HKCU, "Software\\Korrindale", "", "the default"));
    // One string holds quotes, a backslash, CR, LF, a tab and a control character, so each escape
    // form of the store shows up in a single line.
    ASSERT_TRUE(reg::setString(HKCU, "Software\\Korrindale", "Name", "a \"q\" \\ b\r\nc\td\x01"));
    ASSERT_TRUE(reg::setDWord(HKCU, "Software\\Korrindale", "Count", 42));
    // The length is passed because the data ends in a zero byte; without it the array would stop
    // before that byte.
    ASSERT_TRUE(reg::setBinary(HKCU, "Software\\Korrindale\\Sub", "Blob", QByteArray("\x01\xff\x00", 3)));
    ASSERT_TRUE(reg::setBinary(HKCU, "Software\\Korrindale\\Sub", "Empty", {}));
    ASSERT_TRUE(
        reg::setString(HKCU, "Software\\Korrindale\\Sub", QString::fromUtf8("Grüße €"), QString::fromUtf8("ünï")));

    const QByteArray expected = "Orvel registry store 1\r\n"
                                "\r\n"
                                "[Software]\r\n"
                                "\r\n"
                                "[Software\\Korrindale]\r\n"
                                "@=sz:\"the default\"\r\n"
                                "\"Name\"=sz:\"a \\\"q\\\" \\\\ b\\r\\nc\\td\\u0001\"\r\n"
                                "\"Count\"=dword:0000002a\r\n"
                                "\r\n"
                                "[Software\\Korrindale\\Sub]\r\n"
                                "\"Blob\"=hex:01,ff,00\r\n"
                                "\"Empty\"=hex:\r\n"
                                "\"Grüße €\"=sz:\"ünï\"\r\n";
    EXPECT_EQ(readFile(storePath("HKEY_CURRENT_USER")), expected);
}

TEST_F(RegistryTest, ABatchIsWrittenWholeOrNotAtAll) {
    ASSERT_TRUE(reg::setString(HKCU, kPrefs, "Proxy", "old"));
    // Keeps the exact bytes, so that a batch that is half applied, or a file merely rewritten,
    // would show.
    const QByteArray before = readFile(storePath("HKEY_CURRENT_USER"));
    RegistryValue text;
    text.text = "new";
    RegistryValue number;
    number.type = RegistryType::DWord;
    number.number = 7;

    // A path that cannot name a key refuses the whole batch before anything changes.
    QString error;
    // The valid entry comes first on purpose: code that applied entries one after the other would
    // already have changed Proxy when it met the bad key.
    EXPECT_FALSE(reg::setValues(HKCU, {{kPrefs, "Proxy", text}, {"Software\\bad\nname", "x", number}}, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(readFile(storePath("HKEY_CURRENT_USER")), before);

    // Both entries now land, including one whose key and parent key did not exist before the
    // batch.
    EXPECT_TRUE(reg::setValues(HKCU, {{kPrefs, "Proxy", text}, {"Software\\New\\Key", "Count", number}}, &error))
        << error.toStdString();
    EXPECT_EQ(reg::readString(HKCU, kPrefs, "Proxy", "-"), "new");
    EXPECT_EQ(reg::readDWord(HKCU, "Software\\New\\Key", "Count", 0), 7u);

    // A refused root writes nothing of it.
    reg::setWritesRefused(HKCU, true);
    text.text = "refused";
    EXPECT_FALSE(reg::setValues(HKCU, {{kPrefs, "Proxy", text}}));
    reg::setWritesRefused(HKCU, false);
    // Read after writes are allowed again, to show that the refused batch was dropped and not kept
    // back for later.
    EXPECT_EQ(reg::readString(HKCU, kPrefs, "Proxy", "-"), "new");
}

// Sends each value type through the file and back with contents that are easy to lose: empty data,
// characters that need escaping, the ends of the number range and each possible byte.
TEST_F(RegistryTest, ValuesSurviveTheFile) {
    struct Case {
        const char* name;
        RegistryValue value;
    };
    auto dword = [](quint32 n) {
        RegistryValue v;
        v.type = RegistryType::DWord;
        v.number = n;
        return v;
    };
    auto binary = [](const QByteArray& b) {
        RegistryValue v;
        v.type = RegistryType::Binary;
        v.bytes = b;
        return v;
    };
    QByteArray allBytes;
    // 4096 bytes are 16 rounds of the values 0 to 255, so each byte value appears and the line in
    // the store is long as well.
    for (int i = 0; i < 4096; ++i)
        allBytes.append(char(i % 256));
    // The lone surrogate 0xD800 has no valid UTF-8 form, so it survives only if the store escapes
    // it. The string with a NUL inside would be cut to "a" by code that treats it as a C string.
    const Case cases[] = {
        {"empty", stringValue("")},
        {"plain", stringValue("C:\\Program Files\\Orvel\\vl.exe \\1")},
        {"escapes", stringValue(QString::fromUtf8("\"q\" \\ \r\n \t \x01 \x7f [x] = @ , 😀 €"))},
        {"lone surrogate", stringValue(QString(QChar(0xD800)) + "x")},
        {"nul inside", stringValue(QString("a") + QChar(0) + "b")},
        {"zero", dword(0)},
        {"one", dword(1)},
        {"max", dword(0xFFFFFFFFu)},
        {"no bytes", binary({})},
        {"every byte", binary(allBytes)},
    };
    // The cases are all written before any is read, so they share one key in one file and a badly
    // escaped value would also spoil its neighbours.
    for (const auto& c : cases) {
        QString error;
        bool ok = false;
        switch (c.value.type) {
        case RegistryType::String:
            ok = reg::setString(HKCU, kPrefs, c.name, c.value.text, &error);
            break;
        case RegistryType::DWord:
            ok = reg::setDWord(HKCU, kPrefs, c.name, c.value.number, &error);
            break;
        case RegistryType::Binary:
            ok = reg::setBinary(HKCU, kPrefs, c.name, c.value.bytes, &error);
            break;
        }
        ASSERT_TRUE(ok) << c.name << ": " << error.toStdString();
    }
    // Without this the reads below could be answered from what this process holds in memory and
    // would prove nothing about the file.
    rereadStore("HKEY_CURRENT_USER");
    for (const auto& c : cases) {
        const RegistryRead read = reg::queryValue(HKCU, kPrefs, c.name);
        ASSERT_EQ(read.status, RegistryStatus::Ok) << c.name;
        EXPECT_TRUE(read.value == c.value) << c.name;
        EXPECT_TRUE(read.error.isEmpty()) << c.name;
    }
    EXPECT_EQ(reg::readDWord(HKCU, kPrefs, "max", 7), 0xFFFFFFFFu);
    // The typed readers do not convert: a value of another type gives the caller's default, just
    // as a missing one does.
    EXPECT_EQ(reg::readDWord(HKCU, kPrefs, "plain", 7), 7u) << "a string is not a DWORD";
    EXPECT_EQ(reg::readString(HKCU, kPrefs, "one", "fallback"), "fallback") << "a DWORD is not a string";
}

TEST_F(RegistryTest, NamesWithoutCaseKeepTheirFirstSpelling) {
    ASSERT_TRUE(reg::setString(HKCU, "Software\\Korrindale\\Prefs", "ProxyServer", "first"));
    // The path differs in case and has a backslash at both ends, yet it must reach the same key
    // and value and only replace the text.
    ASSERT_TRUE(reg::setString(HKCU, "\\SOFTWARE\\korrindale\\PREFS\\", "PROXYSERVER", "second"));
    ASSERT_TRUE(reg::setString(HKCU, "software\\Korrindale\\prefs\\NewKey", "x", "y"));

    EXPECT_EQ(reg::readString(HKCU, "software\\KORRINDALE\\prefs", "proxyserver", "-"), "second");
    // The second write changed the text to "second" but not the name, which stays as it was first
    // spelled. The same holds for the keys checked below.
    EXPECT_EQ(reg::valueNames(HKCU, "Software\\Korrindale\\Prefs"), QStringList{"ProxyServer"});
    EXPECT_EQ(reg::subKeys(HKCU, ""), QStringList{"Software"});
    EXPECT_EQ(reg::subKeys(HKCU, "SOFTWARE\\KORRINDALE"), QStringList{"Prefs"});
    EXPECT_EQ(reg::subKeys(HKCU, "Software\\Korrindale\\Prefs"), QStringList{"NewKey"});
    EXPECT_TRUE(reg::keyExists(HKCU, "SOFTWARE\\KORRINDALE\\PREFS\\NEWKEY"));
    EXPECT_FALSE(reg::keyExists(HKLM, "Software\\Korrindale")) << "roots are separate";
}

TEST_F(RegistryTest, DefaultValueIsTheValueWithoutName) {
    const QString command = "mailto\\shell\\open\\command";
    ASSERT_TRUE(reg::setString(HKCR, command, "", "/opt/orvel/lumora %1"));
    // In the file the value without a name is a bare @ while this one is written in quotes.
    // Reading the store again shows that the two do not collapse into one.
    ASSERT_TRUE(reg::setString(HKCR, command, "@", "a value named @"));
    rereadStore("HKEY_CLASSES_ROOT");
    EXPECT_EQ(reg::readString(HKCR, command, "", "-"), "/opt/orvel/lumora %1");
    EXPECT_EQ(reg::readString(HKCR, command, "@", "-"), "a value named @");
    EXPECT_EQ(reg::valueNames(HKCR, command), (QStringList{"", "@"}));
}

TEST_F(RegistryTest, CreateKeyReportsWhetherItExisted) {
    // Starts as true so that the check below passes only if the call really sets it to false.
    bool existed = true;
    ASSERT_TRUE(reg::createKey(HKLM, "Software\\Microsoft\\Windows\\CurrentVersion\\Run", &existed));
    EXPECT_FALSE(existed);
    EXPECT_TRUE(reg::keyExists(HKLM, "Software\\Microsoft")) << "parents are created on the way";
    ASSERT_TRUE(reg::createKey(HKLM, "SOFTWARE\\microsoft\\windows\\currentversion\\run", &existed));
    EXPECT_TRUE(existed);
    // Parents made on the way to a deeper key count as existing keys in their own right.
    ASSERT_TRUE(reg::createKey(HKLM, "Software\\Microsoft", &existed));
    EXPECT_TRUE(existed);
    EXPECT_FALSE(reg::keyExists(HKLM, "Software\\Microsoft\\Windows\\CurrentVersion\\Run\\Other"));

    // A key without values is nothing but a section line in the file, so only a fresh parse shows
    // that it was saved.
    rereadStore("HKEY_LOCAL_MACHINE");
    EXPECT_TRUE(reg::keyExists(HKLM, "Software\\Microsoft\\Windows\\CurrentVersion\\Run")) << "empty keys are kept";
}

// The limit counts UTF-8 bytes and the closing NUL, not characters. A text that is too long is
// still stored whole; only a read that passes a buffer size, or goes through readString, turns it
// away.
TEST_F(RegistryTest, StringsNeedingMoreThanTheBufferReadAsMissing) {
    struct Case {
        const char* what;
        QString text;
        RegistryStatus status;
    };
    // With room for 1,024 bytes, 341 euro signs take 341 * 3 = 1,023 bytes and fit with the NUL,
    // while 342 take 1,026 and do not. 255 emoji take 255 * 4 = 1,020 bytes and fit; 256 take
    // 1,024 and leave no room for the NUL.
    const Case cases[] = {
        {"empty", "", RegistryStatus::Ok},
        {"1,023 bytes and NUL fill the buffer", QString(1023, 'a'), RegistryStatus::Ok},
        {"1,024 bytes leave no room for NUL", QString(1024, 'a'), RegistryStatus::TooLong},
        {"1,100 bytes", QString(1100, 'x'), RegistryStatus::TooLong},
        {"a euro sign is three bytes", QString(341, QChar(0x20AC)), RegistryStatus::Ok},
        {"342 euro signs are 1,026 bytes", QString(342, QChar(0x20AC)), RegistryStatus::TooLong},
        {"a surrogate pair is four bytes", QString::fromUtf8("😀").repeated(255), RegistryStatus::Ok},
        {"256 emoji are 1,024 bytes", QString::fromUtf8("😀").repeated(256), RegistryStatus::TooLong},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(reg::setString(HKCU, kPrefs, "Text", c.text)) << c.what;
        const RegistryRead read = reg::queryValue(HKCU, kPrefs, "Text", reg::kStringBufferBytes);
        EXPECT_EQ(read.status, c.status) << c.what;
        // readString applies the same limit on its own and hides the reason: the caller gets the
        // default, never a shortened text. Only queryValue tells TooLong from Missing.
        EXPECT_EQ(reg::readString(HKCU, kPrefs, "Text", "the default"),
                  c.status == RegistryStatus::Ok ? c.text : QString("the default"))
            << c.what;
    }
    // The last case left a text of 1,024 bytes here, so Ok shows that the write did not cut or
    // refuse it.
    EXPECT_EQ(reg::queryValue(HKCU, kPrefs, "Text").status, RegistryStatus::Ok) << "no limit without a buffer";

    // Binary data has no closing NUL, so 4,096 bytes fill the buffer exactly and 4,097 are the
    // first to be too many.
    ASSERT_TRUE(reg::setBinary(HKCU, kPrefs, "Blob", QByteArray(4096, 'b')));
    EXPECT_EQ(reg::queryValue(HKCU, kPrefs, "Blob", reg::kBinaryBufferBytes).status, RegistryStatus::Ok);
    ASSERT_TRUE(reg::setBinary(HKCU, kPrefs, "Blob", QByteArray(4097, 'b')));
    EXPECT_EQ(reg::queryValue(HKCU, kPrefs, "Blob", reg::kBinaryBufferBytes).status, RegistryStatus::TooLong);
}

TEST_F(RegistryTest, MissingKeysAndValuesReadAsMissing) {
    EXPECT_EQ(reg::queryValue(HKCU, kPrefs, "Nothing").status, RegistryStatus::Missing) << "no store file yet";
    EXPECT_FALSE(QFile::exists(storePath("HKEY_CURRENT_USER"))) << "reading creates nothing";
    ASSERT_TRUE(reg::setString(HKCU, kPrefs, "Something", "x"));
    EXPECT_EQ(reg::queryValue(HKCU, kPrefs, "Nothing").status, RegistryStatus::Missing);
    // A value is looked up in the named key only; one of the same name in the parent key is not
    // found instead.
    EXPECT_EQ(reg::queryValue(HKCU, kPrefs + "\\Deeper", "Something").status, RegistryStatus::Missing);
    EXPECT_EQ(reg::readString(HKCU, "Software\\Nowhere", "Something", "default"), "default");
    EXPECT_TRUE(reg::subKeys(HKCU, "Software\\Nowhere").isEmpty());
    EXPECT_TRUE(reg::keyExists(HKLM, "")) << "the root always exists";
}

TEST_F(RegistryTest, DeleteValueAndKeyWithItsSubKeys) {
    const QString uninstall = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
    ASSERT_TRUE(reg::setString(HKLM, uninstall + "\\Browser", "DisplayName", "Browser"));
    ASSERT_TRUE(reg::setString(HKLM, uninstall + "\\Browser", "UninstallString", "/opt/Uninstall"));
    ASSERT_TRUE(reg::setDWord(HKLM, uninstall + "\\Browser\\Deeper\\Deepest", "n", 1));
    // This name and the next begin with "Browser" too. Deleting that key must compare whole path
    // parts, or a plain prefix match would take these siblings along.
    ASSERT_TRUE(reg::setString(HKLM, uninstall + "\\Browser2", "DisplayName", "Other"));
    ASSERT_TRUE(reg::setString(HKLM, uninstall + "\\Browser 3", "DisplayName", "Third"));

    QString error;
    EXPECT_TRUE(reg::deleteValue(HKLM, uninstall + "\\BROWSER", "displayname", &error)) << error.toStdString();
    EXPECT_EQ(reg::valueNames(HKLM, uninstall + "\\Browser"), QStringList{"UninstallString"});
    EXPECT_TRUE(reg::deleteValue(HKLM, uninstall + "\\Browser", "DisplayName")) << "a missing value is no failure";
    EXPECT_TRUE(reg::deleteValue(HKLM, "No\\Such\\Key", "x")) << "a missing key is no failure";

    // Takes the key in another spelling and everything below it, down to Deeper\Deepest.
    EXPECT_TRUE(reg::deleteKey(HKLM, uninstall + "\\browser", &error)) << error.toStdString();
    rereadStore("HKEY_LOCAL_MACHINE");
    EXPECT_FALSE(reg::keyExists(HKLM, uninstall + "\\Browser"));
    EXPECT_FALSE(reg::keyExists(HKLM, uninstall + "\\Browser\\Deeper\\Deepest"));
    // The space sorts before the digit 2, which puts "Browser 3" ahead of "Browser2".
    EXPECT_EQ(reg::subKeys(HKLM, uninstall), (QStringList{"Browser 3", "Browser2"})) << "siblings stay";
    EXPECT_EQ(reg::readString(HKLM, uninstall + "\\Browser2", "DisplayName", "-"), "Other");
    EXPECT_TRUE(reg::deleteKey(HKLM, uninstall + "\\Browser")) << "a missing key is no failure";

    // A lone backslash names the root itself once the separators are stripped. A root cannot be
    // deleted, and the error has to say which root was meant.
    EXPECT_FALSE(reg::deleteKey(HKLM, "\\", &error));
    EXPECT_TRUE(error.contains("HKEY_LOCAL_MACHINE")) << error.toStdString();
    EXPECT_TRUE(reg::keyExists(HKLM, uninstall));
}

TEST_F(RegistryTest, SubKeysSortedAndValuesInWritingOrder) {
    for (const char* name : {"zeta", "Alpha", "beta", "Gamma"})
        ASSERT_TRUE(reg::createKey(HKCU, QString("Software\\Vovivero\\") + name));
    // A grandchild must not appear in the list below, which holds direct sub keys only.
    ASSERT_TRUE(reg::createKey(HKCU, "Software\\Vovivero\\beta\\child"));
    // The order ignores case: sorting by character code would put "Gamma" before "beta".
    EXPECT_EQ(reg::subKeys(HKCU, "Software\\Vovivero"), (QStringList{"Alpha", "beta", "Gamma", "zeta"}));

    for (const char* name : {"txtName", "Address", "zip", "City"})
        ASSERT_TRUE(reg::setString(HKCU, "Software\\Vovivero\\beta", name, name));
    // Rewriting a value under another spelling keeps both its place and its first name, so
    // "Address" stays second in the list below.
    ASSERT_TRUE(reg::setString(HKCU, "Software\\Vovivero\\beta", "ADDRESS", "rewritten"));
    rereadStore("HKEY_CURRENT_USER");
    EXPECT_EQ(reg::valueNames(HKCU, "Software\\Vovivero\\beta"), (QStringList{"txtName", "Address", "zip", "City"}));
}

TEST_F(RegistryTest, RefusedRootWritesNothingAndSaysSo) {
    const QString run = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
    ASSERT_TRUE(reg::setString(HKLM, run, "VLScheduler", "/opt/orvel/scheduler \\1"));
    const QByteArray before = readFile(storePath("HKEY_LOCAL_MACHINE"));
    reg::setWritesRefused(HKLM, true);

    using Write = std::function<bool(QString*)>;
    // Each way of changing the store is wrapped in the same signature, so one loop can check that
    // every one of them fails and names the root. A new writing function should get a row here.
    const std::pair<const char*, Write> writes[] = {
        {"setString", [&](QString* e) { return reg::setString(HKLM, run, "VLScheduler", "other", e); }},
        {"setDWord", [&](QString* e) { return reg::setDWord(HKLM, run, "n", 1, e); }},
        {"setBinary", [&](QString* e) { return reg::setBinary(HKLM, run, "b", "x", e); }},
        {"new key", [&](QString* e) { return reg::createKey(HKLM, run + "\\New", nullptr, e); }},
        {"deleteValue", [&](QString* e) { return reg::deleteValue(HKLM, run, "VLScheduler", e); }},
        {"deleteKey", [&](QString* e) { return reg::deleteKey(HKLM, run, e); }},
    };
    for (const auto& [what, write] : writes) {
        QString error;
        EXPECT_FALSE(write(&error)) << what;
        EXPECT_TRUE(error.contains("HKEY_LOCAL_MACHINE")) << what << ": " << error.toStdString();
    }
    // The same bytes as before show that none of the six calls touched the file, not even to
    // rewrite it with equal contents.
    EXPECT_EQ(readFile(storePath("HKEY_LOCAL_MACHINE")), before);
    EXPECT_EQ(reg::readString(HKLM, run, "VLScheduler", "-"), "/opt/orvel/scheduler \\1");

    bool existed = false;
    // The refusal concerns changes, not calls: createKey still succeeds here because the key is
    // already there, while the new key in the table above was turned down.
    EXPECT_TRUE(reg::createKey(HKLM, run, &existed)) << "opening an existing key writes nothing";
    EXPECT_TRUE(existed);
    EXPECT_TRUE(reg::setString(HKCU, run, "VLScheduler", "x")) << "other roots still take writes";

    reg::setWritesRefused(HKLM, false);
    EXPECT_TRUE(reg::setString(HKLM, run, "VLScheduler", "other"));
}

TEST_F(RegistryTest, InvalidKeyNamesAreRefused) {
    QString error;
    EXPECT_FALSE(reg::setString(HKCU, "Software\\Bad\nName", "v", "x", &error));
    EXPECT_FALSE(error.isEmpty());
    // A tab is refused just like a line break, and neither refused call may leave a store file
    // behind.
    EXPECT_FALSE(reg::createKey(HKCU, QString("Tab\tKey"), nullptr, &error));
    EXPECT_FALSE(QFile::exists(storePath("HKEY_CURRENT_USER")));
}

TEST_F(RegistryTest, ValueWrittenByAnotherProcessIsSeenAtOnce) {
    ASSERT_TRUE(reg::setString(HKCU, kPrefs, "LastProject", "Mine"));
    ASSERT_EQ(reg::readString(HKCU, kPrefs, "LastProject", "-"), "Mine"); // now cached here

    // "Your" is as long as "Mine", so the file keeps its size and a cache that compared sizes
    // alone would go on returning the old text.
    for (const char* value : {"Your", "Theirs", "Mine"}) { // the same length as before, longer, shorter
        const auto child = orvel::test::runChild("registrySetString", {kPrefs, "lastproject", value});
        ASSERT_TRUE(child.finished && child.exitCode == 0) << child.output.toStdString();
        EXPECT_EQ(reg::readString(HKCU, kPrefs, "LastProject", "-"), value);
    }

    // This write must start from what the child last stored, not from an older copy in memory, and
    // must be on disk when the call returns, since the next child reads it from there.
    ASSERT_TRUE(reg::setString(HKCU, kPrefs, "LastWebSite", "example.com"));
    const auto child = orvel::test::runChild("registryExpectString", {kPrefs, "LastWebSite", "example.com"});
    EXPECT_TRUE(child.finished && child.exitCode == 0) << child.output.toStdString();
    EXPECT_EQ(reg::readString(HKCU, kPrefs, "LastProject", "-"), "Mine") << "the child's writes are kept";
}

// Three processes change one file at the same time. Each write has to read, change and replace the
// store as one step, or a writer would put back a state that lacks what another had just added.
TEST_F(RegistryTest, ConcurrentWritersLoseNothing) {
    std::vector<std::unique_ptr<QProcess>> children;
    for (const char* prefix : {"a", "b"})
        children.push_back(orvel::test::startChild("registryWriteMany", {prefix}));
    // Runs while the children are still writing, which is why they are started without waiting for
    // them.
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(reg::setDWord(HKCU, "Software\\Shared", "p" + QString::number(i), quint32(i)));
    for (auto& child : children) {
        ASSERT_TRUE(child->waitForFinished(60000));
        EXPECT_EQ(child->exitCode(), 0) << child->readAll().toStdString();
    }
    // Three writers with 40 names each make 120; any smaller number means that one writer undid
    // another's work.
    EXPECT_EQ(reg::valueNames(HKCU, "Software\\Shared").size(), 120);
    // The fallback 999 lies outside the written numbers 0 to 39, so a missing value cannot pass
    // for a stored one.
    for (const char* prefix : {"a", "b", "p"})
        for (int i = 0; i < 40; ++i)
            EXPECT_EQ(reg::readDWord(HKCU, "Software\\Shared", prefix + QString::number(i), 999), quint32(i));
}

// Damage in a store must not cost the user the rest of it: what can be read is still returned
// along with an error, while writes are refused so that the unreadable part is not lost in a
// rewrite.
TEST_F(RegistryTest, DamagedStoreKeepsItsValuesAndIsNotOverwritten) {
    struct Case {
        const char* what;
        QByteArray file;
        const char* line; // the line the error names
        bool goodValueReadable;
    };
    const QByteArray good = "[Software\\Keep]\r\n\"Good\"=sz:\"kept\"\r\n";
    const Case cases[] = {
        {"bad data", "Orvel registry store 1\r\n" + good + "\"Bad\"=sz:\"unterminated\r\n", "line 4", true},
        {"unknown type", "Orvel registry store 1\r\n" + good + "\"Bad\"=qword:1\r\n", "line 4", true},
        {"bad escape", "Orvel registry store 1\r\n" + good + "\"Bad\"=sz:\"\\q\"\r\n", "line 4", true},
        {"no key", "Orvel registry store 1\r\n\"Bad\"=dword:1\r\n" + good, "line 2", true},
        {"twice", "Orvel registry store 1\r\n" + good + "\"GOOD\"=sz:\"again\"\r\n", "line 4", true},
        {"not UTF-8", "Orvel registry store 1\r\n" + good + "\"B\xff\"=dword:1\r\n", "line 1", true},
        {"foreign file", "REGEDIT4\r\n" + good, "line 1", false},
    };
    for (const auto& c : cases) {
        replaceStore("HKEY_CURRENT_USER", c.file);
        // Status and error are separate answers: the status can be Ok for this value while the
        // error still reports damage elsewhere in the file.
        const RegistryRead read = reg::queryValue(HKCU, "Software\\Keep", "Good");
        EXPECT_EQ(read.status, c.goodValueReadable ? RegistryStatus::Ok : RegistryStatus::Missing) << c.what;
        if (c.goodValueReadable) {
            EXPECT_EQ(read.value.text, "kept") << c.what;
        }
        EXPECT_TRUE(read.error.contains(c.line)) << c.what << ": " << read.error.toStdString();

        QString error;
        EXPECT_FALSE(reg::setString(HKCU, "Software\\Keep", "New", "x", &error)) << c.what;
        // The message must name both the file and the line, so that someone can find the place and
        // mend it by hand.
        EXPECT_TRUE(error.contains(storePath("HKEY_CURRENT_USER")) && error.contains(c.line))
            << c.what << ": " << error.toStdString();
        EXPECT_FALSE(reg::deleteKey(HKCU, "Software\\Keep")) << c.what;
        EXPECT_EQ(readFile(storePath("HKEY_CURRENT_USER")), c.file) << c.what;
    }

    // The refusal is not remembered; it ends as soon as a sound file stands in place of the
    // damaged one.
    replaceStore("HKEY_CURRENT_USER", "Orvel registry store 1\r\n" + good);
    EXPECT_TRUE(reg::setString(HKCU, "Software\\Keep", "New", "x")) << "a mended file takes writes again";
    EXPECT_EQ(reg::readString(HKCU, "Software\\Keep", "Good", "-"), "kept");
}

TEST_F(RegistryTest, HandWrittenStoreIsRead) {
    // LF line ends, a missing parent key, "@" as a quoted name and short hex numbers are all accepted.
    replaceStore("HKEY_CURRENT_USER", "Orvel registry store 1\n"
                                      "[Software\\Ostrafel]\n"
                                      "\"ShapeColor\"=dword:ff\n"
                                      "@=sz:\"default\"\n");
    // The digits are read as hex at any length up to eight, so ff is 255 without the zeros the
    // store itself writes.
    EXPECT_EQ(reg::readDWord(HKCU, "Software\\Ostrafel", "ShapeColor", 0), 255u);
    EXPECT_EQ(reg::readString(HKCU, "Software\\Ostrafel", "", "-"), "default");
    // The file has no section for Software; the key exists because a deeper one names it.
    EXPECT_EQ(reg::subKeys(HKCU, ""), QStringList{"Software"});
    EXPECT_TRUE(reg::queryValue(HKCU, "Software\\Ostrafel", "ShapeColor").error.isEmpty());
}

// A key with tens of thousands of values is loaded in one pass (names looked up by their folded
// spelling, not compared one by one) and keeps every value, its order and its lookups without case.
TEST_F(RegistryTest, KeyWithManyValuesLoadsAndChanges) {
    const int count = 80000;
    QByteArray file = "Orvel registry store 1\r\n[Software\\Many]\r\n";
    // The numbers are written in hex without padding; the last one, 79999, becomes 1387f.
    for (int i = 0; i < count; ++i)
        file += "\"Value" + QByteArray::number(i) + "\"=dword:" + QByteArray::number(i, 16) + "\r\n";
    replaceStore("HKEY_CURRENT_USER", file);

    EXPECT_EQ(reg::readDWord(HKCU, "Software\\Many", "VALUE79999", 0), 79999u);
    const QStringList names = reg::valueNames(HKCU, "Software\\Many");
    ASSERT_EQ(names.size(), count);
    EXPECT_EQ(names.first(), "Value0");
    EXPECT_EQ(names.last(), "Value79999");

    // One value is removed, one changed and one added, so the count ends where it began: 80000 - 1
    // + 1.
    ASSERT_TRUE(reg::deleteValue(HKCU, "Software\\Many", "value5"));
    ASSERT_TRUE(reg::setDWord(HKCU, "Software\\Many", "Value6", 1));
    ASSERT_TRUE(reg::setDWord(HKCU, "Software\\Many", "Extra", 2));
    rereadStore("HKEY_CURRENT_USER");
    EXPECT_EQ(reg::queryValue(HKCU, "Software\\Many", "Value5").status, RegistryStatus::Missing);
    EXPECT_EQ(reg::readDWord(HKCU, "Software\\Many", "value6", 0), 1u);
    EXPECT_EQ(reg::readDWord(HKCU, "Software\\Many", "Value7", 0), 7u);
    EXPECT_EQ(reg::readDWord(HKCU, "Software\\Many", "EXTRA", 0), 2u);
    const QStringList after = reg::valueNames(HKCU, "Software\\Many");
    ASSERT_EQ(after.size(), count);
    // Deleting Value5 closes the gap: Value6 moves up to index 5 and Value7 to index 6, while
    // changing Value6 did not move it to the end.
    EXPECT_EQ(after.mid(4, 3), (QStringList{"Value4", "Value6", "Value7"}));
    EXPECT_EQ(after.last(), "Extra");

    // A name given twice is still found as damage.
    replaceStore("HKEY_CURRENT_USER", file + "\"VALUE12\"=dword:1\r\n");
    EXPECT_TRUE(reg::queryValue(HKCU, "Software\\Many", "Value1").error.contains(QString("line %1").arg(count + 3)));
}

// A folder in place of the store file is an unreadable store, never an empty one.
TEST_F(RegistryTest, FolderInPlaceOfTheStoreIsUnreadable) {
    ASSERT_TRUE(QDir().mkpath(storePath("HKEY_CURRENT_USER")));
    const RegistryRead read = reg::queryValue(HKCU, kPrefs, "Proxy");
    // Failed, unlike Missing, tells the caller that the store could not be read, so its default
    // must not be taken for the user's setting.
    EXPECT_EQ(read.status, RegistryStatus::Failed);
    EXPECT_TRUE(read.error.contains(storePath("HKEY_CURRENT_USER"))) << read.error.toStdString();
    QString error;
    EXPECT_FALSE(reg::setString(HKCU, kPrefs, "Proxy", "x", &error));
    EXPECT_FALSE(error.isEmpty());
    // The refused write must not have moved or replaced the folder to make room for a new file.
    EXPECT_TRUE(QFileInfo(storePath("HKEY_CURRENT_USER")).isDir());
}
