/*
 * Stores values through RegistryAPI and reads them back, checking that a read which cannot be met
 * gives the caller's default. A missing or overlong value does so silently, while an unsupported
 * type or a refused write also leaves a line in the error log. The tests share one key, and
 * TearDown undoes the write refusal.
 */
#include "vl/foundation/RegistryAPI.h"
#include "tests/support/OrvelTest.h"
#include "vl/foundation/modLog.h"

#include <QFile>

using namespace RegistryAPI;

class RegistryAPITest : public orvel::test::OrvelTest {
protected:
    // Lifts the refusal even when a test stops early, and closes the logs before the base class
    // tears down.
    void TearDown() override {
        platform::registry::setWritesRefused(HKEY_CURRENT_USER, false);
        vl::CloseLogs();
        OrvelTest::TearDown();
    }
    const QString key = QStringLiteral("Software\\Korrindale\\Orvel Submission V7\\Preference");
};

TEST_F(RegistryAPITest, StringsReadThroughTheBufferLimit) {
    const struct {
        QString stored;
        QString expected;
    } cases[] = {
        {"", ""}, // an empty value is not a missing one
        {"proxy.local", "proxy.local"},
        {QString(1023, 'a'), QString(1023, 'a')}, // 1,023 bytes and the NUL fill the buffer exactly
        {QString(1024, 'a'), "DEFAULT"},          // one more does not fit: treated as missing
        {QString(1100, 'a'), "DEFAULT"},
    };
    for (const auto& c : cases) {
        SetRegistryValue(HKEY_CURRENT_USER, key, "Proxy", REG_SZ, c.stored);
        EXPECT_EQ(GetRegistryString(HKEY_CURRENT_USER, key, "Proxy", "DEFAULT"), c.expected) << c.stored.size();
    }
    EXPECT_EQ(GetRegistryString(HKEY_CURRENT_USER, key, "Missing", "DEFAULT"), "DEFAULT");
    EXPECT_EQ(GetRegistryString(HKEY_CURRENT_USER, "Software\\Nowhere", "Proxy", "DEFAULT"), "DEFAULT");
    // Absent and overlong values are ordinary results, so none of the reads above may have created
    // the error log.
    EXPECT_FALSE(QFile::exists(vl::ErrorLogPath()));
}

TEST_F(RegistryAPITest, NumbersAndBytes) {
    // The number is handed over as text and comes back as a number.
    SetRegistryValue(HKEY_CURRENT_USER, key, "Count", REG_DWORD, QString("42"));
    EXPECT_EQ(GetRegistryValue(HKEY_CURRENT_USER, key, "Count", REG_DWORD, 0).toUInt(), 42u);
    // The length is given because the second byte is zero; without it the array would end after
    // one byte.
    SetRegistryValue(HKEY_CURRENT_USER, key, "Blob", REG_BINARY, QByteArray("\x01\x00\x02", 3));
    EXPECT_EQ(GetRegistryValue(HKEY_CURRENT_USER, key, "Blob", REG_BINARY, {}).toByteArray(),
              QByteArray("\x01\x00\x02", 3));
    // The result tells whether the key was there already: false when this call creates it, true
    // the second time.
    EXPECT_FALSE(CreateRegistryKey(HKEY_CURRENT_USER, "Software\\New\\Key"));
    EXPECT_TRUE(CreateRegistryKey(HKEY_CURRENT_USER, "Software\\New\\Key"));
    DeleteRegistryValue(HKEY_CURRENT_USER, key, "Count");
    EXPECT_EQ(GetRegistryValue(HKEY_CURRENT_USER, key, "Count", REG_DWORD, 7).toUInt(), 7u);
}

TEST_F(RegistryAPITest, FailuresAreLoggedAndGiveTheDefault) {
    SetRegistryValue(HKEY_CURRENT_USER, key, "Proxy", REG_SZ, QString("x"));
    // The value exists, so it is the type 2 that brings the default here.
    EXPECT_EQ(GetRegistryValue(HKEY_CURRENT_USER, key, "Proxy", 2, "DEF").toString(), "DEF");
    platform::registry::setWritesRefused(HKEY_CURRENT_USER, true);
    SetRegistryValue(HKEY_CURRENT_USER, key, "Proxy", REG_SZ, QString("y"));
    // The refused write leaves the earlier "x" in place.
    EXPECT_EQ(GetRegistryString(HKEY_CURRENT_USER, key, "Proxy", ""), "x");
    const QByteArray log = readFile(vl::ErrorLogPath());
    // The log keeps the order of the calls: the failed read comes first, the refused write on a
    // later line.
    EXPECT_TRUE(log.startsWith("RegistryAPI_GetRegistryValue: Unsupported value type\r\n")) << log.toStdString();
    EXPECT_TRUE(log.contains("\r\nRegistryAPI_SetRegistryValue:  ")) << log.toStdString();
}
