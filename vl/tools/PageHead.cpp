#include "vl/tools/PageHead.h"

#include "platform/Cp1252.h"

#include <gumbo.h>

#include <memory>
#include <vector>

namespace vl {

namespace {

const QByteArray kParserSkipsMark = QByteArrayLiteral("\xEF\xBB\xBF");

// The page as the parser takes it, UTF-8, and the way back from its offsets to the page's own.
class ParserInput {
public:
    ParserInput(const QByteArray& page, PageCharset charset) {
        if (charset == PageCharset::Utf8) {
            // The mark is no text of the page: to the parser it would be a character before "<html>".
            m_base = page.startsWith(kParserSkipsMark) ? kParserSkipsMark.size() : 0;
            m_utf8 = page.mid(m_base);
            return;
        }
        // Each byte of the code page is one character, one to three bytes in UTF-8.
        m_utf8.reserve(page.size());
        m_origin.reserve(std::size_t(page.size()) + 1);
        for (qsizetype i = 0; i < page.size(); ++i) {
            const char16_t u = platform::cp1252::decodeByte(static_cast<unsigned char>(page.at(i))).unicode();
            if (u < 0x80) {
                m_utf8.append(char(u));
                m_origin.push_back(quint32(i));
            } else if (u < 0x800) {
                m_utf8.append(char(0xC0 | (u >> 6)));
                m_utf8.append(char(0x80 | (u & 0x3F)));
                m_origin.insert(m_origin.end(), 2, quint32(i));
            } else {
                m_utf8.append(char(0xE0 | (u >> 12)));
                m_utf8.append(char(0x80 | ((u >> 6) & 0x3F)));
                m_utf8.append(char(0x80 | (u & 0x3F)));
                m_origin.insert(m_origin.end(), 3, quint32(i));
            }
        }
        m_origin.push_back(quint32(page.size()));
    }

    const QByteArray& utf8() const { return m_utf8; }

    // The page's offset of a place in the parser's text.
    qsizetype offset(const char* at) const {
        const qsizetype inner = at - m_utf8.constData();
        if (m_origin.empty())
            return m_base + inner;
        return m_origin[std::size_t(inner)];
    }
    ByteRange range(const GumboStringPiece& piece) const {
        return {offset(piece.data), offset(piece.data + piece.length)};
    }

private:
    QByteArray m_utf8;
    // Pages are at most kMaxPageBytes, so an offset fits in 32 bits. Empty for a UTF-8 page: there the
    // offsets differ only by the mark.
    std::vector<quint32> m_origin;
    qsizetype m_base = 0;
};

struct OutputDeleter {
    void operator()(GumboOutput* output) const { gumbo_destroy_output(&kGumboDefaultOptions, output); }
};

bool written(const GumboStringPiece& piece) {
    return piece.data != nullptr && piece.length > 0;
}

QString titleText(const GumboElement& element) {
    QString text;
    for (unsigned i = 0; i < element.children.length; ++i) {
        const auto* child = static_cast<const GumboNode*>(element.children.data[i]);
        if (child->type == GUMBO_NODE_TEXT || child->type == GUMBO_NODE_WHITESPACE || child->type == GUMBO_NODE_CDATA)
            text += QString::fromUtf8(child->v.text.text);
    }
    return text;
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
    if (out.kind == HeadElement::Kind::Title)
        out.text = titleText(source);
    for (unsigned i = 0; i < source.attributes.length; ++i) {
        const auto* attribute = static_cast<const GumboAttribute*>(source.attributes.data[i]);
        HeadAttribute a;
        a.name = QString::fromUtf8(attribute->name);
        a.value = QString::fromUtf8(attribute->value);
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

// The attribute of the start tag put after a prefix of the page to learn whether the parser reads that
// place as markup: a body tag read there gives the body this attribute.
const QByteArray kProbeName = QByteArrayLiteral("data-head-end-probe");
const QByteArray kProbe = "<body " + kProbeName + '>';
// Probes tried before the whole page is parsed.
constexpr int kMaxProbes = 64;

class ParsedHead {
public:
    ParsedHead(const QByteArray& text, PageCharset charset) : m_input(text, charset) {
        // The page's faults as HTML are of no use here, and each fault the parser keeps holds a copy of its
        // open elements: a page ending in thousands of unclosed ones would take gigabytes. None is kept
        // (the parse goes on all the same).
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
    // True when the probe put at the end was read as a start tag: the prefix ends outside every comment,
    // script, style, title, template and tag.
    bool probeRead() const {
        const GumboElement* body = child(GUMBO_TAG_BODY);
        if (!body)
            return false;
        for (unsigned i = 0; i < body->attributes.length; ++i)
            if (kProbeName == static_cast<const GumboAttribute*>(body->attributes.data[i])->name)
                return true;
        return false;
    }

private:
    ParserInput m_input;
    std::unique_ptr<GumboOutput, OutputDeleter> m_output;
};

bool isAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The places where a start tag of an element that has no place in a head may begin ("<div", "<body"):
// the head has ended by then if the place is markup at all. Only candidates: the parser decides.
QList<qsizetype> headEndCandidates(const QByteArray& page) {
    static const QList<QByteArray> kHeadNames{"html", "head",     "title",    "base",  "basefont", "bgsound", "link",
                                              "meta", "noscript", "noframes", "style", "script",   "template"};
    QList<qsizetype> out;
    for (qsizetype i = page.indexOf('<'); i >= 0 && out.size() < kMaxProbes; i = page.indexOf('<', i + 1)) {
        qsizetype j = i + 1;
        if (j >= page.size() || !isAsciiLetter(page.at(j)))
            continue;
        while (j < page.size() && (isAsciiLetter(page.at(j)) || (page.at(j) >= '0' && page.at(j) <= '9')))
            ++j;
        if (!kHeadNames.contains(page.mid(i + 1, j - i - 1).toLower()))
            out.append(i);
    }
    return out;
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
    return map;
}

} // namespace

PageHeadMap LocatePageHead(const QByteArray& page, PageCharset charset) {
    // Only the head is wanted: the parser is given the page up to where its body begins, for a body of
    // thousands of unclosed elements costs the parser time and memory out of all proportion. Each
    // candidate place is tried with a probe tag after it; the first place the parser reads the probe at
    // is markup, and nothing after it belongs to the head. Without such a place, the whole page.
    std::unique_ptr<ParsedHead> parsed;
    for (const qsizetype at : headEndCandidates(page)) {
        auto probed = std::make_unique<ParsedHead>(page.left(at) + kProbe, charset);
        if (probed->probeRead()) {
            parsed = std::move(probed);
            break;
        }
    }
    if (!parsed)
        parsed = std::make_unique<ParsedHead>(page, charset);
    return headOf(*parsed);
}

} // namespace vl
