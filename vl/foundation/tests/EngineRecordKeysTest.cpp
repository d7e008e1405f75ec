/*
 * Checks how EngineRecordKey turns a key's spelling and the kind of engine file into an EngineKey,
 * or into nothing when that file does not read the key. Case is ignored and several spellings may
 * lead to one key.
 */
#include "vl/foundation/EngineRecordKeys.h"

#include <gtest/gtest.h>

using namespace vl;

// One table serves the three engine files; each reads its own share of the keys.
TEST(EngineRecordKeys, EachFileReadsItsOwnKeys) {
    constexpr auto D = EngineFile::EngineData;
    constexpr auto C = EngineFile::CustomEngines;
    constexpr auto M = EngineFile::ManualEngines;
    // The whole spelling has to match: "Name " with its blank is no key. The manual file knows
    // "Desciption" but not "Description", and SupportEngines is read from two of the files but not
    // from the custom one.
    const struct {
        const char* key;
        EngineFile file;
        std::optional<EngineKey> expected;
    } cases[] = {
        {"Name", D, EngineKey::Name},
        {"NAME", C, EngineKey::Name},
        {"name", M, EngineKey::Name},
        {"Type", M, EngineKey::EngineType},
        {"EngineType", C, EngineKey::EngineType},
        {"AdultSites", D, EngineKey::Adults},
        {"AdultOnlySite", C, EngineKey::AdultOnlySites},
        {"MaxDescr", C, EngineKey::MaxDescriptions},
        {"ResumitPeriod", D, EngineKey::ResubmitPeriod},
        {"LimitPerDay", D, EngineKey::LimitPerDay},
        {"SupportEngines", D, EngineKey::SupportEngines},
        {"SupportEngines", M, EngineKey::SupportEngines},
        {"Desciption", M, EngineKey::Description},
        {"LoginURL", M, EngineKey::LoginURL},
        // Keys of another file, and spellings no file has.
        {"SupportEngines", C, std::nullopt},
        {"SubType", C, std::nullopt},
        {"LoginURL", D, std::nullopt},
        {"BasicCost", C, std::nullopt},
        {"Country", M, std::nullopt},
        {"Method", M, std::nullopt},
        {"Description", M, std::nullopt},
        {"WebType", D, std::nullopt},
        {"Name ", D, std::nullopt},
        {"", M, std::nullopt},
    };
    // The file is printed as a number so that a failure tells rows with the same key apart.
    for (const auto& c : cases)
        EXPECT_EQ(EngineRecordKey(QString::fromLatin1(c.key), c.file), c.expected) << c.key << ' ' << int(c.file);
}
