// Character references read as a browser's tokenizer reads them.
#include "vl/foundation/CharacterReferences.h"

#include <gtest/gtest.h>

using namespace vl;

namespace {

TEST(CharacterReferences, ReadAsBrowsersReadThem) {
    const struct {
        const char* text;
        bool inAttribute;
        const char16_t* read;
    } cases[] = {
        {"Tom &amp; Jerry &lt;b&gt; &quot;x&quot; &#39;y&apos;", false, u"Tom & Jerry <b> \"x\" 'y'"},
        {"&eacute;&Eacute; &hearts; &rarr; &NotEqualTilde; &ThickSpace;", false, u"éÉ ♥ → ≂̸ \u205F\u200A"},
        {"&#233;&#xE9;&#XE9;&#x1F600; &#128512", false, u"ééé😀 😀"},
        // Numbers the standard reads otherwise: 0, surrogates and past Unicode as U+FFFD, 0x80 to 0x9F as
        // Windows-1252.
        {"&#0;&#xD800;&#x110000;&#99999999999999999999;&#x80;&#150;&#x81;", false, u"\uFFFD\uFFFD\uFFFD\uFFFD€–\u0081"},
        // Legacy names need no ";", and take the longest name that matches; others are no reference.
        {"&copy 2024 &notit; &notin; &ampx &amp;", false, u"© 2024 ¬it; ∉ &x &"},
        {"&unknown; &; & &# &#x; &#a", false, u"&unknown; &; & &# &#x; &#a"},
        // In an attribute a legacy name without ";" before "=" or a letter or digit stays: a URL's query.
        {"?a=1&copy=2&amp;b&copy;&copyx &copy", true, u"?a=1&copy=2&b©&copyx ©"},
        {"&copyx", false, u"©x"},
        {"one\r\ntwo\rthree\n", false, u"one\ntwo\nthree\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DecodeCharacterReferences(QString::fromUtf8(c.text), c.inAttribute), QString::fromUtf16(c.read))
            << c.text;
    }
}

} // namespace
