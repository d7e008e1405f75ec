#pragma once

#include <QString>
#include <QStringView>

#include <cstddef>

// Character references in page text as a browser's tokenizer reads them: "&amp;", "&eacute", "&#233;",
// "&#xE9;", the HTML standard's whole table of names, its legacy names without ";", and its rules for
// numbers (0, surrogates and numbers past Unicode read as U+FFFD; 0x80 to 0x9F as the Windows-1252 characters).
namespace vl {

// `text` with its character references decoded; line breaks (CR LF, CR) read as LF, as the tokenizer reads
// them. In an attribute value (`inAttribute`), a legacy name without ";" followed by "=" or a letter or
// digit stays as written ("&copy=" in a URL's query), as in browsers.
QString DecodeCharacterReferences(QStringView text, bool inAttribute);

namespace characterreferences {
struct NamedReference {
    const char* name;
    char32_t first;
    char32_t second; // 0 for a name of one code point
};
extern const NamedReference kNamedReferences[];
extern const std::size_t kNamedReferenceCount;
} // namespace characterreferences

} // namespace vl
