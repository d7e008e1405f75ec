#pragma once

#include <gumbo.h>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstring>
#include <ostream>

// A report read by an HTML5 parser, as a browser or a mail reader reads it: the parser's error count,
// the elements written without their end tag, every link, and the links of the value cell that follows a
// label cell.
namespace vl::test {

struct HtmlLink {
    QString href;
    QString text;
    bool operator==(const HtmlLink&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const HtmlLink& link) {
    return out << '"' << link.text.toStdString() << "\" -> " << link.href.toStdString();
}

class ParsedHtml {
public:
    // The reports keep their page in quirks mode (no document type); the parser is given one so that it
    // does not count its absence among the errors.
    explicit ParsedHtml(const QString& html) {
        const QByteArray bytes = "<!DOCTYPE html>" + html.toUtf8();
        GumboOutput* output = gumbo_parse_with_options(&kGumboDefaultOptions, bytes.constData(), bytes.size());
        m_errors = int(output->errors.length);
        walk(output->root, false);
        gumbo_destroy_output(&kGumboDefaultOptions, output);
    }

    int errors() const { return m_errors; }
    // "<tag> at <offset>" of each element that is neither void nor closed by its own end tag.
    const QStringList& unclosed() const { return m_unclosed; }
    const QList<HtmlLink>& links() const { return m_links; }
    // The links inside the cell that follows the first cell whose text is `label`.
    QList<HtmlLink> linksAfterLabel(const QString& label) const {
        for (const Cell& cell : m_cells)
            if (cell.labelBefore == label)
                return cell.links;
        return {};
    }
    // The text of the cell that follows the first cell whose text is `label`; null when there is none.
    QString textAfterLabel(const QString& label) const {
        for (const Cell& cell : m_cells)
            if (cell.labelBefore == label)
                return cell.text;
        return {};
    }

private:
    struct Cell {
        QString labelBefore;
        QString text;
        QList<HtmlLink> links;
    };

    static bool isVoid(const char* name) {
        for (const char* v : {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "param",
                              "source", "track", "wbr"})
            if (std::strcmp(name, v) == 0)
                return true;
        return false;
    }

    static QString textOf(const GumboNode* node) {
        if (node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE || node->type == GUMBO_NODE_CDATA)
            return QString::fromUtf8(node->v.text.text);
        if (node->type != GUMBO_NODE_ELEMENT)
            return {};
        QString text;
        for (unsigned i = 0; i < node->v.element.children.length; ++i)
            text += textOf(static_cast<const GumboNode*>(node->v.element.children.data[i]));
        return text;
    }

    void walk(const GumboNode* node, bool inCell) {
        if (node->type != GUMBO_NODE_ELEMENT)
            return;
        const GumboElement& element = node->v.element;
        const char* name = gumbo_normalized_tagname(element.tag);
        const bool written = !(node->parse_flags & GUMBO_INSERTION_BY_PARSER) && element.tag != GUMBO_TAG_UNKNOWN;
        if (written && !isVoid(name) && element.original_end_tag.length == 0)
            m_unclosed << QStringLiteral("<%1> at %2").arg(QLatin1String(name)).arg(element.start_pos.offset);
        if (element.tag == GUMBO_TAG_A) {
            const GumboAttribute* href = gumbo_get_attribute(&element.attributes, "href");
            const HtmlLink link{href ? QString::fromUtf8(href->value) : QString(), textOf(node).trimmed()};
            m_links << link;
            if (inCell && !m_cells.isEmpty())
                m_cells.last().links << link;
        }
        if (element.tag == GUMBO_TAG_TD && !inCell) {
            const QString text = textOf(node).trimmed();
            m_cells << Cell{m_lastCellText, text, {}};
            m_lastCellText = text;
            inCell = true;
        }
        for (unsigned i = 0; i < element.children.length; ++i)
            walk(static_cast<const GumboNode*>(element.children.data[i]), inCell);
    }

    int m_errors = 0;
    QStringList m_unclosed;
    QList<HtmlLink> m_links;
    QList<Cell> m_cells;
    QString m_lastCellText;
};

} // namespace vl::test
