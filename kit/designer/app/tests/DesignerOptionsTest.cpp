/*
 * Stores a set of designer options under the current user's registry key, reads it back and checks
 * the names, order, types and values. sample() gives the values that the tests write or compare
 * with. Reading goes value by value in the fixed order of kOrder and reports how many it took, so
 * the damage tests can tell from that count where it stopped. Fields past that point keep what the
 * caller had in them.
 */
#include "kit/designer/app/DesignerOptions.h"
#include "platform/Registry.h"
#include "tests/support/OrvelTest.h"

#include <gtest/gtest.h>

using namespace kit;
using platform::RegistryRoot;
namespace registry = platform::registry;

namespace {

class DesignerOptionsTest : public orvel::test::OrvelTest {};

// A name's index here is also the count reported when reading stops at it: MainTop has index 5, so
// five values come before it.
const char* const kOrder[] = {"ShapeColor",   "HelperColor", "SoundsOn",   "MessageSoundsOn", "MainLeft",
                              "MainTop",      "PropLeft",    "PropTop",    "SelectLeft",      "SelectTop",
                              "SelectHeight", "HookingLeft", "HookingTop", "HookingHeight",   "HookingWidth",
                              "Filename",     "Graphicname", "Soundname"};

DesignerOptions sample() {
    DesignerOptions o;
    o.ShapeColor = 0x00FF00;
    o.HelperColor = 0x123456;
    o.SoundsOn = false;
    o.MessageSoundsOn = true;
    o.MainLeft = -40; // a window partly off the screen's left edge
    o.MainTop = 12;
    o.PropLeft = 300;
    o.PropTop = 162;
    o.SelectLeft = 120;
    o.SelectTop = 12;
    o.SelectHeight = 250;
    o.HookingLeft = 20;
    o.HookingTop = 12;
    o.HookingHeight = 310;
    o.HookingWidth = 200;
    o.Filename = "\\Projects\\Mine.XF";
    o.Graphicname = "/home/u/pic.bmp";
    o.Soundname = "/home/u/click.wav";
    return o;
}

TEST_F(DesignerOptionsTest, TheEighteenValuesAreWrittenInOrderWithTheirTypesAndReadBack) {
    ASSERT_TRUE(WriteDesignerOptions(sample()));
    const QStringList names = registry::valueNames(RegistryRoot::CurrentUser, kOptionsKey);
    ASSERT_EQ(names.size(), kOptionValueCount);
    for (int i = 0; i < kOptionValueCount; ++i)
        EXPECT_EQ(names[i], kOrder[i]);
    // The key is spelled out instead of using kOptionsKey, so moving the constant elsewhere fails
    // here even though writing and reading would still agree.
    EXPECT_EQ(registry::queryValue(RegistryRoot::CurrentUser, "Software\\Ostrafel", "SoundsOn").value.type,
              platform::RegistryType::DWord);
    // A negative position is stored as its 32-bit two's complement: -40 is 0x100000000 - 0x28 =
    // 0xFFFFFFD8. The read below must turn it back into -40.
    EXPECT_EQ(registry::readDWord(RegistryRoot::CurrentUser, "Software\\Ostrafel", "MainLeft", 0), 0xFFFFFFD8u);
    EXPECT_EQ(registry::readString(RegistryRoot::CurrentUser, "Software\\Ostrafel", "Filename", "?"),
              "\\Projects\\Mine.XF");

    DesignerOptions read;
    int count = 0;
    ASSERT_TRUE(ReadDesignerOptions(read, &count));
    EXPECT_EQ(count, kOptionValueCount);
    const DesignerOptions s = sample();
    EXPECT_EQ(read.ShapeColor, s.ShapeColor);
    EXPECT_EQ(read.HelperColor, s.HelperColor);
    EXPECT_FALSE(read.SoundsOn);
    EXPECT_TRUE(read.MessageSoundsOn);
    EXPECT_EQ(read.MainLeft, -40);
    EXPECT_EQ(read.MainTop, 12);
    EXPECT_EQ(read.PropLeft, 300);
    EXPECT_EQ(read.SelectHeight, 250);
    EXPECT_EQ(read.HookingWidth, 200);
    EXPECT_EQ(read.Soundname, s.Soundname);
}

TEST_F(DesignerOptionsTest, WithoutTheKeyNothingIsRead) {
    DesignerOptions o = sample();
    // Starts at -1, so the 0 expected below proves that the count is set even when the key is
    // missing.
    int count = -1;
    EXPECT_FALSE(ReadDesignerOptions(o, &count));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(o.MainLeft, -40);
}

TEST_F(DesignerOptionsTest, AMissingOrMistypedValueEndsTheReadingThere) {
    const struct {
        const char* broken;
        bool asString; // otherwise deleted
        int expectedCount;
    } cases[] = {
        {"MainTop", false, 5},
        {"SelectLeft", true, 8},
        {"Filename", false, 15},
        {"SoundsOn", true, 2},
    };
    for (const auto& c : cases) {
        // Writing the whole set again restores what the previous round deleted or retyped.
        ASSERT_TRUE(WriteDesignerOptions(sample()));
        if (c.asString)
            registry::setString(RegistryRoot::CurrentUser, kOptionsKey, c.broken, "1");
        else
            registry::deleteValue(RegistryRoot::CurrentUser, kOptionsKey, c.broken);
        DesignerOptions o; // the values in force
        int count = 0;
        ASSERT_TRUE(ReadDesignerOptions(o, &count));
        EXPECT_EQ(count, c.expectedCount) << c.broken;
        // MainLeft has index 4, so it has been read only if the count is above 4; the SoundsOn
        // case stops at 2.
        if (c.expectedCount > 4) {
            EXPECT_EQ(o.MainLeft, -40) << c.broken;
        }
        // Soundname comes last in the order, so none of the cases reaches it and it keeps its
        // default.
        EXPECT_TRUE(o.Soundname.isEmpty()) << c.broken;
    }
}

TEST_F(DesignerOptionsTest, AnyNonZeroFlagReadsAsOn) {
    ASSERT_TRUE(WriteDesignerOptions(sample()));
    registry::setDWord(RegistryRoot::CurrentUser, kOptionsKey, "SoundsOn", 7);
    DesignerOptions o;
    // Set to false first, so that true can only come from the stored 7.
    o.SoundsOn = false;
    ASSERT_TRUE(ReadDesignerOptions(o));
    EXPECT_TRUE(o.SoundsOn);
}

} // namespace
