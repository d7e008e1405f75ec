#include "vl/tools/PageHead.h"

#include "platform/Cp1252.h"
#include "vl/foundation/CharacterReferences.h"
#include "vl/tools/HeadScanner.h"

#include <gumbo.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace vl {

namespace {

const QByteArray kParserSkipsMark = QByteArrayLiteral("\xEF\xBB\xBF");

// The pieces of the page the parser is given (HeadScanner.h), one after the other in UTF-8, and the way
// back from the parser's places to the page's.
class ParserInput {
public:
    ParserInput(const QByteArray& page, PageCharset charset, const std::vector<ScanPiece>& pieces)
        : m_page(page), m_charset(charset) {
        m_segments.reserve(pieces.size());
        for (const ScanPiece& piece : pieces) {
            Segment segment{m_utf8.size(), piece.begin, piece.end, false};
            if (piece.blank()) {
                m_utf8.append(' ');
            } else if (charset == PageCharset::Utf8) {
                m_utf8.append(page.constData() + piece.begin, piece.end - piece.begin);
            } else {
                // Each byte of the code page is one character, one to three bytes in UTF-8.
                for (qsizetype i = piece.begin; i < piece.end; ++i) {
                    const char16_t u = platform::cp1252::decodeByte(static_cast<unsigned char>(page.at(i))).unicode();
                    if (u < 0x80) {
                        m_utf8.append(char(u));
                        continue;
                    }
                    segment.counted = true;
                    if (u < 0x800) {
                        m_utf8.append(char(0xC0 | (u >> 6)));
                        m_utf8.append(char(0x80 | (u & 0x3F)));
                    } else {
                        m_utf8.append(char(0xE0 | (u >> 12)));
                        m_utf8.append(char(0x80 | ((u >> 6) & 0x3F)));
                        m_utf8.append(char(0x80 | (u & 0x3F)));
                    }
                }
            }
            m_segments.push_back(segment);
        }
    }

    const QByteArray& utf8() const { return m_utf8; }
    qsizetype pageSize() const { return m_page.size(); }
    // The readable text of the page's bytes in `range`.
    QString text(ByteRange range) const {
        const QByteArrayView bytes = QByteArrayView(m_page).sliced(range.begin, range.end - range.begin);
        return m_charset == PageCharset::Utf8 ? QString::fromUtf8(bytes) : platform::cp1252::decode(bytes);
    }

    ByteRange range(const GumboStringPiece& piece) const {
        const qsizetype begin = piece.data - m_utf8.constData();
        const qsizetype end = begin + qsizetype(piece.length);
        return {pageOffset(begin, segmentAt(begin, false)), pageOffset(end, segmentAt(end, true))};
    }

private:
    struct Segment {
        qsizetype parser; // where it begins in the parser's text; it ends where the next one begins
        qsizetype page;
        qsizetype pageEnd;
        bool counted; // Western text beyond ASCII: a place in it is the number of characters before it
    };

    // The segment a place begins (or, for `ending`, ends) something in.
    const Segment* segmentAt(qsizetype at, bool ending) const {
        const auto after = ending ? std::lower_bound(m_segments.begin(), m_segments.end(), at,
                                                     [](const Segment& s, qsizetype p) { return s.parser < p; })
                                  : std::upper_bound(m_segments.begin(), m_segments.end(), at,
                                                     [](qsizetype p, const Segment& s) { return p < s.parser; });
        return after == m_segments.begin() ? nullptr : &*(after - 1);
    }
    qsizetype pageOffset(qsizetype at, const Segment* segment) const {
        if (!segment)
            return m_segments.empty() ? 0 : m_segments.front().page;
        if (segment->page == segment->pageEnd)
            return segment->page; // a blank of the parser's own
        if (!segment->counted)
            return std::min(segment->page + (at - segment->parser), segment->pageEnd);
        qsizetype characters = 0;
        for (qsizetype i = segment->parser; i < at && i < m_utf8.size(); ++i)
            characters += (static_cast<unsigned char>(m_utf8.at(i)) & 0xC0) != 0x80;
        return std::min(segment->page + characters, segment->pageEnd);
    }

    const QByteArray& m_page;
    PageCharset m_charset;
    QByteArray m_utf8;
    std::vector<Segment> m_segments;
};

struct OutputDeleter {
    void operator()(GumboOutput* output) const { gumbo_destroy_output(&kGumboDefaultOptions, output); }
};

bool written(const GumboStringPiece& piece) {
    return piece.data != nullptr && piece.length > 0;
}

HeadElement element(const GumboElement& source, const ParserInput& input) {
    HeadElement out;
    if (source.tag == GUMBO_TAG_TITLE && source.tag_namespace == GUMBO_NAMESPACE_HTML)
        out.kind = HeadElement::Kind::Title;
    else if (source.tag == GUMBO_TAG_META)
        out.kind = HeadElement::Kind::Meta;
    out.startTag = input.range(source.original_tag);
    out.whole = out.startTag;
    out.hasEndTag = written(source.original_end_tag);
    if (out.hasEndTag) {
        const ByteRange endTag = input.range(source.original_end_tag);
        out.whole.end = endTag.end;
        if (out.kind == HeadElement::Kind::Title)
            out.inner = {out.startTag.end, endTag.begin};
    }
    // The parser was given no text and no value (HeadScanner.h): they are read from the page, as the
    // tokenizer reads them.
    if (out.kind == HeadElement::Kind::Title)
        out.text = DecodeCharacterReferences(
            input.text(out.hasEndTag ? out.inner : ByteRange{out.startTag.end, input.pageSize()}), false);
    for (unsigned i = 0; i < source.attributes.length; ++i) {
        const auto* attribute = static_cast<const GumboAttribute*>(source.attributes.data[i]);
        HeadAttribute a;
        a.name = QString::fromUtf8(attribute->name);
        const ByteRange name = input.range(attribute->original_name);
        a.whole = name;
        // An attribute without a value has the parser point its value at its name.
        const bool hasValue =
            written(attribute->original_value) &&
            attribute->original_value.data >= attribute->original_name.data + attribute->original_name.length;
        if (hasValue) {
            a.rawValue = input.range(attribute->original_value);
            a.whole.end = a.rawValue.end;
            const char first = attribute->original_value.data[0];
            if (first == '"' || first == '\'')
                a.quote = first;
            QString raw = input.text(a.rawValue);
            if (a.quote != 0)
                raw = raw.mid(1, raw.size() - 2);
            a.value = DecodeCharacterReferences(raw, true);
        }
        out.attributes.append(std::move(a));
    }
    return out;
}

void collect(const GumboNode* node, const ParserInput& input, QList<HeadElement>& out) {
    if (node->type != GUMBO_NODE_ELEMENT)
        return; // text, comments and a template's inert contents hold no head elements
    const GumboElement& source = node->v.element;
    if (written(source.original_tag))
        out.append(element(source, input));
    if (source.tag == GUMBO_TAG_TITLE)
        return;
    for (unsigned i = 0; i < source.children.length; ++i)
        collect(static_cast<const GumboNode*>(source.children.data[i]), input, out);
}

} // namespace

const HeadAttribute* HeadElement::attribute(const QString& name) const {
    for (const HeadAttribute& a : attributes)
        if (a.name == name)
            return &a;
    return nullptr;
}

namespace {

class ParsedHead {
public:
    ParsedHead(const QByteArray& page, PageCharset charset, const std::vector<ScanPiece>& pieces)
        : m_input(page, charset, pieces) {
        // The page's faults as HTML are of no use here, and each fault the parser keeps holds a copy of its
        // open elements. None is kept (the parse goes on all the same).
        GumboOptions options = kGumboDefaultOptions;
        options.max_errors = 0;
        m_output.reset(
            gumbo_parse_with_options(&options, m_input.utf8().constData(), std::size_t(m_input.utf8().size())));
    }

    const ParserInput& input() const { return m_input; }
    const GumboElement* html() const {
        if (!m_output || !m_output->root || m_output->root->type != GUMBO_NODE_ELEMENT)
            return nullptr;
        return &m_output->root->v.element;
    }
    const GumboElement* child(GumboTag tag) const {
        const GumboElement* root = html();
        for (unsigned i = 0; root && i < root->children.length; ++i) {
            const auto* node = static_cast<const GumboNode*>(root->children.data[i]);
            if (node->type == GUMBO_NODE_ELEMENT && node->v.element.tag == tag)
                return &node->v.element;
        }
        return nullptr;
    }

private:
    ParserInput m_input;
    std::unique_ptr<GumboOutput, OutputDeleter> m_output;
};

// The first title of the HTML namespace under `node` in the tree's order (not in a template's contents).
const GumboElement* firstTitle(const GumboNode* node) {
    if (node->type != GUMBO_NODE_ELEMENT)
        return nullptr;
    const GumboElement& element = node->v.element;
    if (element.tag == GUMBO_TAG_TITLE && element.tag_namespace == GUMBO_NAMESPACE_HTML)
        return written(element.original_tag) ? &element : nullptr;
    for (unsigned i = 0; i < element.children.length; ++i)
        if (const GumboElement* found = firstTitle(static_cast<const GumboNode*>(element.children.data[i])))
            return found;
    return nullptr;
}

PageHeadMap headOf(const ParsedHead& parsed) {
    PageHeadMap map;
    const GumboElement* html = parsed.html();
    if (!html)
        return map;
    const ParserInput& input = parsed.input();
    if (written(html->original_tag))
        map.htmlTagEnd = input.range(html->original_tag).end;
    if (const GumboElement* head = parsed.child(GUMBO_TAG_HEAD)) {
        if (written(head->original_tag))
            map.headTagEnd = input.range(head->original_tag).end;
        for (unsigned i = 0; i < head->children.length; ++i)
            collect(static_cast<const GumboNode*>(head->children.data[i]), input, map.elements);
    }
    const bool titled = std::any_of(map.elements.begin(), map.elements.end(),
                                    [](const HeadElement& e) { return e.kind == HeadElement::Kind::Title; });
    if (titled)
        return map;
    for (unsigned i = 0; i < html->children.length; ++i) {
        const auto* node = static_cast<const GumboNode*>(html->children.data[i]);
        if (node->type == GUMBO_NODE_ELEMENT && node->v.element.tag == GUMBO_TAG_HEAD)
            continue;
        if (const GumboElement* title = firstTitle(node)) {
            map.elements.append(element(*title, input));
            break;
        }
    }
    return map;
}

} // namespace

PageHeadMap LocatePageHead(const QByteArray& page, PageCharset charset) {
    // The mark is no text of the page: to the parser it would be a character before "<html>".
    const qsizetype from =
        charset == PageCharset::Utf8 && page.startsWith(kParserSkipsMark) ? kParserSkipsMark.size() : 0;
    const HeadScan scan = ScanPageHead(page, from, kMaxHeadTags, charset == PageCharset::Utf8);
    if (scan.headTags > kMaxHeadTags) {
        PageHeadMap refused;
        refused.error = PageReadError::HeadTooLarge;
        return refused;
    }
    const ParsedHead parsed(page, charset, scan.pieces);
    PageHeadMap map = headOf(parsed);
    map.parsedBytes = parsed.input().utf8().size();
    return map;
}

} // namespace vl
