/*
 * Pins down how a sender's address becomes a country or region text and a flag position, and how
 * the country table answers lookups by key and by index. Each test runs a small table or loop and
 * compares exact text or cell numbers, so a changed spelling or order in the country table shows
 * up here. No state is shared between the tests.
 */
#include "lumora/engine/Countries.h"

#include <gtest/gtest.h>

using namespace lumora;

namespace {

// A known ending decides alone and in any letter case, so .gov stays "USA" at 600 minutes.
// Otherwise the UTC offset picks the region, and part hours fall toward zero: -330 gives the text
// of -300, and -1 that of 0. An address with nothing before its dot, or no dot, gives "Unknown"
// without trying the offset.
TEST(Countries, CountryOrRegionOfASender) {
    struct Case {
        const char* address;
        int minutes;
        const char* result;
    } const cases[] = {
        {"someone@shop.co.uk", 0, "United Kingdom"},
        {"someone@shop.gb", 0, "Great Britain"},
        {"someone@firma.DE", 0, "Germany"},
        {"x@y.ie", 0, "Republic Of Ireland"},
        {"x@y.ba", 0, "Bosnia & Herzogovinia"},
        {"x@y.aq", 0, "Antartica"},
        {"x@y.zw", 0, "Zimbabwe"},
        {"x@y.ae", 0, "United Arab Emirates"},
        {"x@y.ru", 0, "Russia Federation"},
        {"student@uni.edu", 0, "USA"},
        {"x@army.MIL", 0, "USA"},
        {"x@y.gov", 600, "USA"},
        {"x@y.com", 60, "Western Europe or Africa"},
        {"x@y.com", -300, "Eastern USA, Canada or South America"},
        {"x@y.com", -330, "Eastern USA, Canada or South America"},
        {"x@y.com", -1, "Europe or Africa"},
        {"x@y.com", 180, "Europe or Africa"},
        {"x@y.com", -660, "Samoa or Alaska"},
        {"x@y.com", 660, "Central Pacific"},
        {"x@y.com", 720, "Unknown"},
        {"x@y.com", -720, "Unknown"},
        {"x@y.museum", 540, "Japan, Korea or Australia"},
        {"x@y.qq", 0, "Europe or Africa"},
        {".uk", 0, "Unknown"},
        {"nodot", 0, "Unknown"},
        {"", 0, "Unknown"},
        {kSupportAddress, -300, "United Kingdom"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Geo_GetCountry(QString::fromLatin1(c.address), c.minutes), c.result) << c.address << " " << c.minutes;
}

// Cell 0,0 stands for no flag, which .gb also gets although it has a country name.
TEST(Countries, FlagPictures) {
    struct Case {
        const char* address;
        int column, row;
    } const cases[] = {
        {"a@b.af", 0, 6},   {"a@b.ar", 0, 11},  {"a@b.am", 1, 6},  {"a@b.ae", 11, 6},  {"a@shop.co.uk", 11, 7},
        {"a@b.us", 11, 8},  {"a@b.zw", 11, 11}, {"a@b.DE", 5, 7},  {"a@b.edu", 11, 8}, {"a@b.GOV", 11, 8},
        {"a@b.mil", 11, 8}, {"a@b.gb", 0, 0},   {"a@b.com", 0, 0}, {".de", 0, 0},      {"de", 0, 0},
        {"a@bxde", 0, 0},   {"a@b.Zw", 11, 11},
    };
    for (const auto& c : cases) {
        const FlagPicture f = Geo_GetFlagPicture(QString::fromLatin1(c.address));
        EXPECT_EQ(f.column, c.column) << c.address;
        EXPECT_EQ(f.row, c.row) << c.address;
    }
}

// A key matches only whole and with its dot, in any letter case.
TEST(Countries, CountryNamesByKey) {
    struct Case {
        const char* key;
        const char* name;
    } const cases[] = {
        {".UK", "United Kingdom"},
        {".tp", "East Timor"},
        {".fx", "France, Metropolitan"},
        {".xx", ""},
        {"uk", ""},
        {".ukk", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Geo_GetCountryName(QString::fromLatin1(c.key)), c.name) << c.key;
}

// Indexes just outside the table give an empty key.
TEST(Countries, KeysInTheTablesOrder) {
    EXPECT_EQ(Geo_GetCountryKey(0), ".ae");
    EXPECT_EQ(Geo_GetCountryKey(kCountryCount - 1), ".zw");
    EXPECT_EQ(Geo_GetCountryKey(-1), "");
    EXPECT_EQ(Geo_GetCountryKey(kCountryCount), "");
    // Every key names its country.
    for (int i = 0; i < kCountryCount; ++i)
        EXPECT_FALSE(Geo_GetCountryName(Geo_GetCountryKey(i)).isEmpty()) << i;
}

} // namespace
