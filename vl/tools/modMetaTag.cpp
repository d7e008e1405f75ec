#include "vl/tools/modMetaTag.h"

#include "vl/tools/PageFile.h"
#include "vl/tools/PageHead.h"

#include <QList>
#include <algorithm>

namespace vl::modMetaTag {

namespace {

constexpr auto CI = Qt::CaseInsensitive;
const QString kCrLf = QStringLiteral("\r\n");

bool isLineBlank(QChar c) {
    return c == u' ' || c == u'\t';
}

// A cut of [begin, end) that is all of its line but blanks grows to the whole line and its line break, so
// that no empty line is left in its place; otherwise it stays as it is.
ByteRange wholeLine(const QString& text, ByteRange cut) {
    qsizetype begin = cut.begin;
    while (begin > 0 && isLineBlank(text.at(begin - 1)))
        --begin;
    if (begin > 0 && text.at(begin - 1) != u'\n' && text.at(begin - 1) != u'\r')
        return cut;
    qsizetype end = cut.end;
    while (end < text.size() && isLineBlank(text.at(end)))
        ++end;
    if (end < text.size()) {
        if (text.at(end) == u'\r') {
            ++end;
            if (end < text.size() && text.at(end) == u'\n')
                ++end;
        } else if (text.at(end) == u'\n') {
            ++end;
        } else {
            return cut; // something else stands on the line after the cut
        }
    }
    return {begin, end};
}

QString withoutLineBreaks(QString text) {
    text.remove(u'\r');
    text.remove(u'\n');
    return text;
}

// The editor's field an element holds: "Title" for the title, the NAME of a META tag; "" for others.
QString fieldOf(const HeadElement& element) {
    if (element.kind == HeadElement::Kind::Title)
        return QStringLiteral("Title");
    if (element.kind != HeadElement::Kind::Meta)
        return {};
    const HeadAttribute* name = element.attribute(QStringLiteral("name"));
    return name ? name->value : QString();
}

// An element's value as the editor shows it: the title's text without line breaks and outer blanks, a
// META tag's CONTENT without line breaks.
QString valueOf(const HeadElement& element) {
    if (element.kind == HeadElement::Kind::Title)
        return withoutLineBreaks(element.text).trimmed();
    const HeadAttribute* content = element.attribute(QStringLiteral("content"));
    return content ? withoutLineBreaks(content->value) : QString();
}

bool isCharsetDeclaration(const HeadElement& element) {
    if (element.kind != HeadElement::Kind::Meta || !fieldOf(element).isEmpty())
        return false;
    if (element.attribute(QStringLiteral("charset")))
        return true;
    const HeadAttribute* equiv = element.attribute(QStringLiteral("http-equiv"));
    return equiv && equiv->value.trimmed().compare(QLatin1String("content-type"), CI) == 0;
}

// The first element of the page that holds `field` (the title only for "Title", a META tag otherwise).
const HeadElement* elementOf(const PageHeadMap& map, const QString& field) {
    const bool title = field.compare(QLatin1String("Title"), CI) == 0;
    for (const HeadElement& element : map.elements) {
        if ((element.kind == HeadElement::Kind::Title) != title)
            continue;
        if (title || fieldOf(element).compare(field, CI) == 0)
            return &element;
    }
    return nullptr;
}

// The raw text of an attribute value without its quotes.
QString unquoted(const QString& pageText, const HeadAttribute& attribute) {
    QString raw = pageText.mid(attribute.rawValue.begin, attribute.rawValue.end - attribute.rawValue.begin);
    if (attribute.quote != 0) {
        raw.remove(0, 1);
        if (raw.endsWith(QChar::fromLatin1(attribute.quote)))
            raw.chop(1);
    }
    return raw;
}

} // namespace

// Each entity of the small set that the writer produces (and its common spellings) as its character.
QString DecodeEntities(const QString& text) {
    if (!text.contains(u'&'))
        return text;
    static const QList<QPair<QLatin1String, QChar>> entities{
        {QLatin1String("&amp;"), u'&'},   {QLatin1String("&lt;"), u'<'},  {QLatin1String("&gt;"), u'>'},
        {QLatin1String("&quot;"), u'"'},  {QLatin1String("&#34;"), u'"'}, {QLatin1String("&#39;"), u'\''},
        {QLatin1String("&apos;"), u'\''}, {QLatin1String("&#38;"), u'&'}, {QLatin1String("&#60;"), u'<'},
        {QLatin1String("&#62;"), u'>'},
    };
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        bool replaced = false;
        if (text.at(i) == u'&') {
            for (const auto& [entity, character] : entities) {
                if (QStringView(text).mid(i).startsWith(entity, CI)) {
                    out.append(character);
                    i += entity.size();
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced)
            out.append(text.at(i++));
    }
    return out;
}

QString EscapeText(const QString& value) {
    // Every "&": one that the page kept would begin a character reference where the user typed one ("&#65;"
    // typed is to read back "&#65;", not "A"); a lone one reads the same either way.
    QString out;
    out.reserve(value.size());
    for (const QChar c : value) {
        if (c == u'<')
            out += QLatin1String("&lt;");
        else if (c == u'&')
            out += QLatin1String("&amp;");
        else
            out += c;
    }
    return out;
}

QString EscapeAttribute(const QString& value) {
    // ">" too: a reader of these heads ends a tag at its first ">", quoted or not.
    QString out = EscapeText(value);
    out.replace(u'>', QLatin1String("&gt;"));
    out.replace(u'"', QLatin1String("&quot;"));
    return out;
}

MetaTagCollection ParseHeadMetaTags(const QString& pageText, PageCharset charset, PageReadError* error) {
    if (MarkupCharset(charset) != charset)
        return ParseHeadMetaTags(PageText(PageAsUtf8(PageBytes(pageText), charset)), MarkupCharset(charset), error);
    const PageHeadMap map = LocatePageHead(PageBytes(pageText), charset);
    if (error)
        *error = map.error;
    MetaTagCollection tags;
    const auto add = [&tags](const QString& name, const QString& content, const QString& asWritten) {
        if (tags.contains(name)) {
            ++tags.item(name).Count; // a second tag of a name: the first one is the record
            return;
        }
        clsMetaTag tag(name, content);
        tag.AsWritten = asWritten;
        tag.ContentRead = content;
        tags.add(std::move(tag), name);
    };
    // The title first: a META tag named "Title" is no title.
    for (const HeadElement& element : map.elements) {
        if (element.kind != HeadElement::Kind::Title)
            continue;
        const QString title = valueOf(element);
        if (title.isEmpty())
            continue;
        // The page's own text only for a closed title: an unclosed one is written closed.
        const QString asWritten =
            element.hasEndTag
                ? FromPageText(pageText.mid(element.inner.begin, element.inner.end - element.inner.begin), charset)
                : QString();
        add(QStringLiteral("Title"), title, asWritten);
    }
    int httpEquiv = 0;
    for (const HeadElement& element : map.elements) {
        if (element.kind != HeadElement::Kind::Meta)
            continue;
        const QString name = fieldOf(element);
        if (!name.isEmpty()) {
            if (name.compare(QLatin1String("Title"), CI) == 0 && tags.contains(name))
                continue;
            const HeadAttribute* content = element.attribute(QStringLiteral("content"));
            add(name, valueOf(element),
                content && content->rawValue.isValid() ? FromPageText(unquoted(pageText, *content), charset)
                                                       : QString());
        } else if (element.attribute(QStringLiteral("http-equiv"))) {
            const ByteRange tag = element.startTag;
            add(QStringLiteral("HTTP-EQUIV") + QString::number(httpEquiv++),
                FromPageText(pageText.mid(tag.begin, tag.end - tag.begin), charset), QString());
        }
    }
    return tags;
}

void SetMetaTagValue(MetaTagCollection& tags, const QString& name, const QString& value) {
    if (tags.contains(name)) {
        tags.item(name).Content = value;
        return;
    }
    if (tags.isEmpty())
        tags.add(clsMetaTag{name, value}, name);
    else
        tags.add(clsMetaTag{name, value}, name, platform::Before{1});
}

void MoveMetaTagToTop(MetaTagCollection& tags, const QString& name) {
    if (!tags.contains(name) || tags.item(name).Content.isEmpty())
        return;
    clsMetaTag record = tags.item(name);
    tags.remove(name);
    if (tags.isEmpty())
        tags.add(std::move(record), name);
    else
        tags.add(std::move(record), name, platform::Before{1});
}

void UpdateMetaTagCol(MetaTagCollection& tags, const MetaTagFields& fields) {
    SetMetaTagValue(tags, QStringLiteral("charset"), fields.charset);
    SetMetaTagValue(tags, QStringLiteral("Author"), fields.author);
    SetMetaTagValue(tags, QStringLiteral("Robots"), fields.robots);
    SetMetaTagValue(tags, QStringLiteral("Description"), fields.description);
    SetMetaTagValue(tags, QStringLiteral("Keywords"), fields.keywords);
    SetMetaTagValue(tags, QStringLiteral("Title"), fields.title);
}

void ReorderMetaTagCol(MetaTagCollection& tags) {
    MoveMetaTagToTop(tags, QStringLiteral("Description"));
    MoveMetaTagToTop(tags, QStringLiteral("Keywords"));
    MoveMetaTagToTop(tags, QStringLiteral("Title"));
}

namespace {

bool isHttpEquivRecord(const clsMetaTag& tag) {
    return tag.Name.contains(QLatin1String("HTTP-EQUIV"), CI);
}

// True for a record still holding what was read from its page: it is shown as the page spelled it.
bool asRead(const clsMetaTag& tag) {
    return !tag.AsWritten.isEmpty() && tag.Content == tag.ContentRead;
}

// A CONTENT value as the page spelled it, in quotes that cannot end it early.
QString quotedAsWritten(const QString& value) {
    if (!value.contains(u'"'))
        return u'"' + value + u'"';
    if (!value.contains(u'\''))
        return u'\'' + value + u'\'';
    // Both quotes in an unquoted value: only the double quotes change, to the entity that reads as them.
    return u'"' + QString(value).replace(u'"', QLatin1String("&quot;")) + u'"';
}

// The head text, one line per record with content.
QString headLines(const MetaTagCollection& tags, const QString& lineEnd) {
    QString out;
    for (const clsMetaTag& tag : tags) {
        if (tag.Content.isEmpty())
            continue;
        if (isHttpEquivRecord(tag))
            out += tag.Content;
        else if (tag.Name.compare(QLatin1String("Title"), CI) == 0)
            out += QStringLiteral("<title>") + (asRead(tag) ? tag.AsWritten : EscapeText(tag.Content)) +
                   QStringLiteral("</title>");
        else
            out += QStringLiteral("<META NAME=\"") + EscapeAttribute(tag.Name) + QStringLiteral("\" CONTENT=") +
                   (asRead(tag) ? quotedAsWritten(tag.AsWritten) : u'"' + EscapeAttribute(tag.Content) + u'"') + u'>';
        out += lineEnd;
    }
    return out;
}

} // namespace

QString HeadText(const MetaTagCollection& tags, const QString& lineEnd) {
    return headLines(tags, lineEnd);
}

QString PageLineEnd(const QString& pageText) {
    const qsizetype at = pageText.indexOf(u'\n');
    const qsizetype cr = pageText.indexOf(u'\r');
    if (cr >= 0 && (at < 0 || cr < at))
        return cr + 1 < pageText.size() && pageText.at(cr + 1) == u'\n' ? kCrLf : QStringLiteral("\r");
    return at < 0 ? kCrLf : QStringLiteral("\n");
}

namespace {

struct Splice {
    qsizetype begin;
    qsizetype end;
    QString with;
};

const QStringList kFieldOrder{QStringLiteral("Title"),  QStringLiteral("Keywords"), QStringLiteral("Description"),
                              QStringLiteral("Robots"), QStringLiteral("Author"),   QStringLiteral("charset")};
const QStringList kTopFields{QStringLiteral("Title"), QStringLiteral("Keywords"), QStringLiteral("Description")};

bool isTitle(const QString& field) {
    return field.compare(QLatin1String("Title"), CI) == 0;
}

// Whether a field's value is the one the page holds. A robots directive and a charset name mean the same
// in any case: the lists offer them in upper case, and choosing one the page holds in lower case is no
// change of its bytes.
bool sameValue(const QString& field, const QString& value, const QString& held) {
    const bool anyCase =
        field.compare(QLatin1String("Robots"), CI) == 0 || field.compare(QLatin1String("charset"), CI) == 0;
    return value.compare(held, anyCase ? CI : Qt::CaseSensitive) == 0;
}

// A CONTENT value in the page's bytes, quoted as the page quoted the one it replaces.
QString contentValue(const QString& value, char quote, PageCharset charset) {
    if (quote == '\'') {
        QString escaped = EscapeText(value);
        escaped.replace(u'>', QLatin1String("&gt;"));
        escaped.replace(u'\'', QLatin1String("&#39;"));
        return u'\'' + ToPageMarkup(escaped, charset) + u'\'';
    }
    if (quote == 0 && !value.isEmpty()) {
        // Left unquoted while nothing in it would end or break an unquoted value.
        static const QString kBreaking = QStringLiteral(" \t\r\n\f\"'=<>`");
        if (std::none_of(value.begin(), value.end(), [](QChar c) { return kBreaking.contains(c); }))
            return ToPageMarkup(EscapeText(value), charset);
    }
    return u'"' + ToPageMarkup(EscapeAttribute(value), charset) + u'"';
}

// An element the page lacks, in the editor's own form.
QString newElement(const QString& field, const QString& value, PageCharset charset) {
    if (isTitle(field))
        return QStringLiteral("<title>") + ToPageMarkup(EscapeText(value), charset) + QStringLiteral("</title>");
    return QStringLiteral("<META NAME=\"") + ToPageMarkup(EscapeAttribute(field), charset) +
           QStringLiteral("\" CONTENT=") + contentValue(value, '"', charset) + u'>';
}

// The element's text with its value made `value`; every other byte of it stays.
QString changedElement(const QString& pageText, const HeadElement& element, const QString& value, PageCharset charset) {
    const ByteRange whole = element.whole;
    QString text = pageText.mid(whole.begin, whole.end - whole.begin);
    if (element.kind == HeadElement::Kind::Title) {
        text.replace(element.inner.begin - whole.begin, element.inner.end - element.inner.begin,
                     ToPageMarkup(EscapeText(value), charset));
        return text;
    }
    const HeadAttribute* content = element.attribute(QStringLiteral("content"));
    if (content && content->rawValue.isValid()) {
        text.replace(content->rawValue.begin - whole.begin, content->rawValue.end - content->rawValue.begin,
                     contentValue(value, content->quote, charset));
        return text;
    }
    // No value to replace: one goes after the tag's last attribute, spelled in the case of its NAME.
    qsizetype after = 0;
    for (const HeadAttribute& attribute : element.attributes)
        after = std::max(after, attribute.whole.end);
    const HeadAttribute* name = element.attribute(QStringLiteral("name"));
    const QString nameAsWritten = pageText.mid(name->whole.begin, 4);
    const QString word =
        nameAsWritten == nameAsWritten.toUpper() ? QStringLiteral("CONTENT") : QStringLiteral("content");
    const qsizetype at = after - whole.begin;
    if (content) // written without "=": the value follows the name
        text.insert(at, u'=' + contentValue(value, '"', charset));
    else
        text.insert(at, u' ' + word + u'=' + contentValue(value, '"', charset));
    return text;
}

// Where new elements go: after a charset declaration that stands before every element of the editor's
// fields (browsers look for it in the first 1,024 bytes, so nothing may push it down), else right
// after the head tag; -1 without a head tag.
qsizetype insertionPoint(const PageHeadMap& map) {
    if (map.headTagEnd < 0)
        return -1;
    for (const HeadElement& element : map.elements) {
        if (isCharsetDeclaration(element))
            return element.whole.end;
        if (!fieldOf(element).isEmpty())
            break;
    }
    return map.headTagEnd;
}

// True when, with `added` fields put at `at`, the title, keywords and description that the page will
// hold stand first from there, in that order.
bool onTop(const PageHeadMap& map, qsizetype at, const QStringList& added, const QStringList& removed) {
    QStringList order;
    for (const QString& field : kTopFields)
        if (added.contains(field))
            order << field;
    for (const HeadElement& element : map.elements) {
        if (element.whole.begin < at)
            continue;
        const QString field = fieldOf(element);
        const auto top = std::find_if(kTopFields.begin(), kTopFields.end(),
                                      [&field](const QString& name) { return name.compare(field, CI) == 0; });
        // Only the first element of a field is the field's; a later one is any other tag.
        const bool holdsField =
            top != kTopFields.end() && elementOf(map, *top) == &element && !removed.contains(*top, CI);
        order << (holdsField ? *top : QString());
    }
    QStringList wanted;
    for (const QString& field : kTopFields)
        if (order.contains(field))
            wanted << field;
    return order.mid(0, wanted.size()) == wanted;
}

} // namespace

PageEdit EditPageHead(const QByteArray& page, const QList<FieldValue>& fields, bool reorder, PageCharset charset) {
    if (MarkupCharset(charset) != charset) {
        // In the page's UTF-8 form, and back: every code unit outside the values changed stays.
        PageEdit edit = EditPageHead(PageAsUtf8(page, charset), fields, reorder, MarkupCharset(charset));
        if (edit.outcome == PageEditOutcome::Changed)
            edit.bytes = PageFromUtf8(edit.bytes, charset);
        return edit;
    }
    PageEdit edit;
    const PageHeadMap map = LocatePageHead(page, charset);
    if (map.error != PageReadError::None) {
        edit.outcome = PageEditOutcome::HeadTooLarge;
        return edit;
    }
    const QString text = PageText(page);
    const QString lineEnd = PageLineEnd(text);
    const qsizetype at = insertionPoint(map);

    // What each field comes to: unchanged, changed in place, removed or added.
    QHash<QString, QString> wanted; // by field, for those the caller gives
    for (const FieldValue& field : fields)
        wanted.insert(field.name.toLower(), field.value);
    QStringList added;
    QStringList removed;
    for (const QString& field : kFieldOrder) {
        const auto found = wanted.constFind(field.toLower());
        if (found == wanted.constEnd())
            continue;
        const HeadElement* element = elementOf(map, field);
        if (!element && !found->isEmpty())
            added << field;
        else if (element && found->isEmpty() && !valueOf(*element).isEmpty())
            removed << field;
    }
    const bool move = reorder && !onTop(map, at, added, removed);

    QList<Splice> splices;
    QHash<QString, QString> top; // the text of each element going to the top, by field
    for (const QString& field : kFieldOrder) {
        const auto found = wanted.constFind(field.toLower());
        const HeadElement* element = elementOf(map, field);
        const bool moved = move && element && kTopFields.contains(field) && !removed.contains(field);
        if (!element) {
            if (added.contains(field))
                top.insert(field, newElement(field, *found, charset));
            continue;
        }
        const bool changed = found != wanted.constEnd() && !sameValue(field, *found, valueOf(*element));
        if (!changed && !moved)
            continue;
        if (element->kind == HeadElement::Kind::Title && !element->hasEndTag) {
            // Its text runs to the end of the page: nothing can be put in its place safely.
            edit.outcome = PageEditOutcome::UnclosedTitle;
            return edit;
        }
        if (removed.contains(field)) {
            const ByteRange cut = wholeLine(text, element->whole);
            splices.append({cut.begin, cut.end, QString()});
            continue;
        }
        const QString elementText = changed ? changedElement(text, *element, *found, charset)
                                            : text.mid(element->whole.begin, element->whole.end - element->whole.begin);
        if (moved) {
            const ByteRange cut = wholeLine(text, element->whole);
            splices.append({cut.begin, cut.end, QString()});
            top.insert(field, elementText);
        } else {
            splices.append({element->whole.begin, element->whole.end, elementText});
        }
    }

    QStringList lines;
    for (const QString& field : kFieldOrder)
        if (top.contains(field))
            lines << top.value(field);
    if (!lines.isEmpty()) {
        const QString block = lines.join(lineEnd) + lineEnd;
        if (at >= 0) {
            // The new lines begin on the line after the head tag (or the declaration): after its own line
            // break when it has one, else after one of the page's.
            QString lineBreak;
            for (const QLatin1String end : {QLatin1String("\r\n"), QLatin1String("\n"), QLatin1String("\r")}) {
                if (QStringView(text).mid(at).startsWith(end)) {
                    lineBreak = end;
                    break;
                }
            }
            if (lineBreak.isEmpty())
                splices.append({at, at, lineEnd + block});
            else
                splices.append({at, at + lineBreak.size(), lineBreak + block});
        } else if (map.htmlTagEnd >= 0) {
            splices.append({map.htmlTagEnd, map.htmlTagEnd,
                            QStringLiteral(" <Head>") + lineEnd + block + QStringLiteral("</Head>") + lineEnd});
        } else {
            edit.outcome = PageEditOutcome::NoHead;
            return edit;
        }
    }

    // From the end of the page back, so that each splice's place is still the page's; a cut and an
    // insertion at one place: the cut first, so that the insertion stands before what follows it.
    std::sort(splices.begin(), splices.end(),
              [](const Splice& a, const Splice& b) { return a.begin != b.begin ? a.begin > b.begin : a.end > b.end; });
    QString result = text;
    for (const Splice& splice : splices)
        result.replace(splice.begin, splice.end - splice.begin, splice.with);
    edit.outcome = result == text ? PageEditOutcome::Unchanged : PageEditOutcome::Changed;
    edit.bytes = PageBytes(result);
    return edit;
}

} // namespace vl::modMetaTag
