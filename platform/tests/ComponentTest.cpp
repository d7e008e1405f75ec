/*
 * Checks the two kinds of value that cross a component boundary: identifiers, converted between
 * text and fields, and texts, handed over as an allocated block and taken back.
 */
#include "platform/Component.h"

#include <QList>
#include <QPair>
#include <gtest/gtest.h>

using namespace platform::com;

namespace {

TEST(ComponentTest, GuidsReadAndWriteTheirTextForm) {
    // Parsed at compile time; the lower-case digits are accepted here and written back as capitals
    // below.
    constexpr Guid id = makeGuid("{3335a333-A789-11CE-86F8-0020AFD8C6DB}");
    static_assert(id.data1 == 0x3335A333 && id.data2 == 0xA789 && id.data3 == 0x11CE && id.data4[0] == 0x86 &&
                  id.data4[7] == 0xDB);
    EXPECT_EQ(guidToString(id), "{3335A333-A789-11CE-86F8-0020AFD8C6DB}");
    EXPECT_EQ(guidFromString(u"{1fba04ee-3024-11d2-8f1f-0000f87abd16}"),
              makeGuid("{1FBA04EE-3024-11D2-8F1F-0000F87ABD16}"));
    EXPECT_NE(makeGuid("{00000000-0000-0000-C000-000000000046}"), makeGuid("{00000001-0000-0000-C000-000000000046}"));

    // Each text breaks one rule: braces, hex digits, hyphen places or length. The one lacking a
    // hyphen has an extra digit, so its length alone would pass.
    for (const char16_t* bad : {u"", u"3335A333-A789-11CE-86F8-0020AFD8C6DB", u"{3335A333-A789-11CE-86F8-0020AFD8C6DB",
                                u"{3335A333-A789-11CE-86F8-0020AFD8C6DG}", u"{3335A333A789-11CE-86F8-0020AFD8C6DB0}",
                                u"{3335A333-A789-11CE-86F8-0020AFD8C6DB}x", u"{3335A333-A789-11CE-86F8-0020AFD8C6Dé}"})
        EXPECT_FALSE(guidFromString(bad)) << QString::fromUtf16(bad).toStdString();
}

TEST(ComponentTest, TextsCrossTheBoundaryWhole) {
    for (const QString& text : {QString(), QStringLiteral("http://example.org/ä€"), QString(5000, QLatin1Char('x'))}) {
        ComText handed = allocText(text);
        // Counted in UTF-16 units: the second text has 21, though its UTF-8 form takes 24 bytes.
        EXPECT_EQ(handed.length, quint32(text.size()));
        EXPECT_EQ(takeText(handed), text);
        // Taking the text clears the handle, so no pointer to the block is left in it.
        EXPECT_EQ(handed.data, nullptr);
    }
}

} // namespace
