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

PageHeadMap LocatePageHead(const QByteArray& page, PageCharset charset) {
    PageHeadMap map;
    const ParserInput input(page, charset);
    const std::unique_ptr<GumboOutput, OutputDeleter> output(
        gumbo_parse_with_options(&kGumboDefaultOptions, input.utf8().constData(), std::size_t(input.utf8().size())));
    if (!output || !output->root || output->root->type != GUMBO_NODE_ELEMENT)
        return map;
    const GumboElement& html = output->root->v.element;
    if (written(html.original_tag))
        map.htmlTagEnd = input.range(html.original_tag).end;
    for (unsigned i = 0; i < html.children.length; ++i) {
        const auto* child = static_cast<const GumboNode*>(html.children.data[i]);
        if (child->type != GUMBO_NODE_ELEMENT || child->v.element.tag != GUMBO_TAG_HEAD)
            continue;
        if (written(child->v.element.original_tag))
            map.headTagEnd = input.range(child->v.element.original_tag).end;
        for (unsigned j = 0; j < child->v.element.children.length; ++j)
            collect(static_cast<const GumboNode*>(child->v.element.children.data[j]), input, map.elements);
        break;
    }
    return map;
}

} // namespace vl
