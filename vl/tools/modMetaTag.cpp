#include "vl/tools/modMetaTag.h"

#include "platform/RuntimeError.h"
#include "vl/foundation/clsConnect.h"
#include "vl/tools/PageFile.h"

#include <QList>
#include <algorithm>

namespace vl::modMetaTag {

namespace {

constexpr auto CI = Qt::CaseInsensitive;
const QString kCrLf = QStringLiteral("\r\n");

struct Range {
    qsizetype begin;
    qsizetype end; // past the last character
};

// The text with every script block ("<script" through "</script>", or to the end without one) made
// blank, character for character, so that positions stay those of the text and no tag inside a
// script is found.
QString blankScripts(const QString& text) {
    QString search = text;
    qsizetype pos = 0;
    while ((pos = search.indexOf(QLatin1String("<script"), pos, CI)) >= 0) {
        const qsizetype close = search.indexOf(QLatin1String("</script>"), pos + 7, CI);
        const qsizetype end = close < 0 ? search.size() : close + 9;
        std::fill(search.begin() + pos, search.begin() + end, QChar(u'\0'));
        pos = end;
    }
    return search;
}

// The text without its script blocks.
QString withoutScripts(const QString& text) {
    QString search = blankScripts(text);
    search.remove(QChar(u'\0'));
    return search;
}

bool isLineBlank(QChar c) {
    return c == u' ' || c == u'\t';
}

// Cuts sorted by their start, merged where only blanks lie between them; a cut that is all of its line
// but blanks grows to the whole line and its line break, so that no empty line is left in its place.
QList<Range> wholeLines(const QString& text, const QList<Range>& cuts) {
    QList<Range> merged;
    for (const Range& cut : cuts) {
        if (!merged.isEmpty()) {
            Range& last = merged.last();
            if (cut.begin <= last.end) {
                last.end = std::max(last.end, cut.end);
                continue;
            }
            qsizetype between = last.end;
            while (between < cut.begin && isLineBlank(text.at(between)))
                ++between;
            if (between == cut.begin) {
                last.end = std::max(last.end, cut.end);
                continue;
            }
        }
        merged.append(cut);
    }
    for (Range& cut : merged) {
        qsizetype begin = cut.begin;
        while (begin > 0 && isLineBlank(text.at(begin - 1)))
            --begin;
        if (begin > 0 && text.at(begin - 1) != u'\n' && text.at(begin - 1) != u'\r')
            continue;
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
                continue; // something else stands on the line after the cut
            }
        }
        cut = {begin, end};
    }
    return merged;
}

void addRecord(MetaTagCollection& tags, const QString& name, const QString& content,
               const QString& asWritten = QString()) {
    try {
        clsMetaTag tag(name, content);
        tag.AsWritten = asWritten;
        tag.ContentRead = content;
        tags.add(std::move(tag), name);
    } catch (const platform::RuntimeError&) {
        // A second tag of a name: the first one stays.
    }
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

QString ReadableText(const QString& pageText, PageCharset charset) {
    return DecodeEntities(FromPageText(pageText, charset));
}

namespace {

// The length of the entity reference ("&nbsp;", "&#233;", "&#xE9;") that starts at `i`, or 0.
qsizetype EntityReferenceLength(QStringView text, qsizetype i) {
    qsizetype j = i + 1;
    const bool numeric = j < text.size() && text.at(j) == u'#';
    if (numeric)
        ++j;
    const bool hex = numeric && j < text.size() && (text.at(j) == u'x' || text.at(j) == u'X');
    if (hex)
        ++j;
    const qsizetype start = j;
    while (j < text.size() && j - start < 32) {
        const QChar c = text.at(j);
        const char16_t u = c.unicode();
        const bool digit = u >= u'0' && u <= u'9';
        const bool hexLetter = (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
        const bool letter = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
        const bool fits = numeric ? digit || (hex && hexLetter) : digit || letter;
        if (!fits)
            break;
        ++j;
    }
    if (j == start || j >= text.size() || text.at(j) != u';')
        return 0;
    return j + 1 - i;
}

} // namespace

QString EscapeText(const QString& value) {
    // An entity reference the reader leaves as it is ("&nbsp;", "&#233;") goes back as it is: escaping its
    // "&" would change the text of the user's page each time the editor writes it.
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c == u'<') {
            out += QLatin1String("&lt;");
        } else if (c == u'&') {
            const qsizetype length = EntityReferenceLength(value, i);
            const QString reference = value.mid(i, length);
            if (length > 0 && DecodeEntities(reference) == reference) {
                out += reference;
                i += length - 1;
            } else {
                out += QLatin1String("&amp;");
            }
        } else {
            out += c;
        }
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

namespace {

// The value of an attribute as the tag spells it, line breaks included.
std::optional<QString> attributeAsWritten(QStringView tag, QLatin1String name) {
    const qsizetype n = tag.size();
    const auto blank = [&](qsizetype i) { return tag.at(i).isSpace(); };
    qsizetype i = tag.startsWith(u'<') ? 1 : 0;
    while (i < n && !blank(i) && tag.at(i) != u'/') // the element's name
        ++i;
    while (i < n) {
        while (i < n && (blank(i) || tag.at(i) == u'/'))
            ++i;
        const qsizetype nameStart = i;
        while (i < n && !blank(i) && tag.at(i) != u'=' && tag.at(i) != u'/')
            ++i;
        if (i == nameStart) { // a stray "="
            ++i;
            continue;
        }
        const QStringView attribute = tag.mid(nameStart, i - nameStart);
        qsizetype j = i;
        while (j < n && blank(j))
            ++j;
        QString value;
        if (j < n && tag.at(j) == u'=') {
            ++j;
            while (j < n && blank(j))
                ++j;
            if (j < n && (tag.at(j) == u'"' || tag.at(j) == u'\'')) {
                const qsizetype close = tag.indexOf(tag.at(j), j + 1);
                const qsizetype end = close < 0 ? n : close;
                value = tag.mid(j + 1, end - j - 1).toString();
                i = close < 0 ? n : close + 1;
            } else {
                qsizetype k = j;
                while (k < n && !blank(k))
                    ++k;
                value = tag.mid(j, k - j).toString();
                i = k;
            }
        }
        if (attribute.compare(name, CI) == 0)
            return value;
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> AttributeValue(QStringView tag, QLatin1String name) {
    std::optional<QString> value = attributeAsWritten(tag, name);
    if (value) {
        value->remove(u'\r');
        value->remove(u'\n');
    }
    return value;
}

bool IsReadMetaTag(const QString& tagText) {
    return !AttributeValue(tagText, QLatin1String("name")).value_or(QString()).isEmpty() ||
           AttributeValue(tagText, QLatin1String("http-equiv")).has_value();
}

bool IsCharsetDeclaration(const QString& tagText) {
    QStringView tag(tagText);
    if (tag.endsWith(u'>'))
        tag.chop(1);
    if (!AttributeValue(tag, QLatin1String("name")).value_or(QString()).isEmpty())
        return false;
    return AttributeValue(tag, QLatin1String("charset")).has_value() ||
           AttributeValue(tag, QLatin1String("http-equiv"))
                   .value_or(QString())
                   .trimmed()
                   .compare(QLatin1String("content-type"), CI) == 0;
}

MetaTagCollection ParseHeadMetaTags(const QString& head, PageCharset charset) {
    const clsConnect connect;
    const QString text = withoutScripts(head);
    MetaTagCollection tags;
    const qsizetype titleAt = text.indexOf(QLatin1String("<title>"), 0, CI);
    if (titleAt >= 0) {
        const QString title = ReadableText(
            connect.GetRankingElement(text, QStringLiteral("<title>"), QStringLiteral("</title>")), charset);
        // The page's own text only for a closed title: an unclosed one is written closed.
        const qsizetype titleClose = text.indexOf(QLatin1String("</title>"), titleAt + 7, CI);
        const QString asWritten =
            titleClose < 0 ? QString() : FromPageText(text.mid(titleAt + 7, titleClose - titleAt - 7), charset);
        if (!title.isEmpty())
            addRecord(tags, QStringLiteral("Title"), title, asWritten);
    }
    int httpEquiv = 0;
    qsizetype pos = 0;
    while (true) {
        const qsizetype meta = text.indexOf(QLatin1String("<META"), pos, CI);
        if (meta < 0)
            break;
        const qsizetype close = text.indexOf(u'>', meta);
        const QString tag = (close < 0 ? text.mid(meta) : text.mid(meta, close - meta)).trimmed();
        const QString name = AttributeValue(tag, QLatin1String("name")).value_or(QString());
        if (!name.isEmpty()) {
            const QString content = attributeAsWritten(tag, QLatin1String("content")).value_or(QString());
            QString read = content;
            read.remove(u'\r');
            read.remove(u'\n');
            addRecord(tags, ReadableText(name, charset), ReadableText(read, charset), FromPageText(content, charset));
        } else if (AttributeValue(tag, QLatin1String("http-equiv"))) {
            addRecord(tags, QStringLiteral("HTTP-EQUIV") + QString::number(httpEquiv++),
                      FromPageText(tag + u'>', charset));
        }
        if (close < 0)
            break;
        pos = close + 1;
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

// True for a record still holding what was read from its page: it goes back as the page spelled it.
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

// The head text; `withoutCharset` leaves out the records that declare a character set, for a page that
// keeps a declaration of its own.
QString headLines(const MetaTagCollection& tags, const QString& lineEnd, bool withoutCharset) {
    QString out;
    for (const clsMetaTag& tag : tags) {
        if (tag.Content.isEmpty())
            continue;
        if (withoutCharset && isHttpEquivRecord(tag) && IsCharsetDeclaration(tag.Content))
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

// A head without its title element and read META tags. A charset declaration is never cut: browsers
// look for it near the top, so it keeps its place. `afterCharset` is where the first one ends when it
// stands before everything that was cut (-1 otherwise); `declaresCharset` tells whether there is one.
struct StrippedHead {
    QString kept;
    qsizetype afterCharset = -1;
    bool declaresCharset = false;
};

std::optional<StrippedHead> stripHead(const QString& head) {
    const QString search = blankScripts(head);
    QList<Range> cuts;
    const qsizetype title = search.indexOf(QLatin1String("<title>"), 0, CI);
    if (title >= 0) {
        const qsizetype close = search.indexOf(QLatin1String("</title>"), title + 7, CI);
        if (close >= 0) {
            cuts.append({title, close + 8});
        } else {
            // Never past the head's end: without "</head>" the rest of the page would go.
            if (!search.endsWith(QLatin1String("</head>"), CI))
                return std::nullopt;
            cuts.append({title, search.size() - 7});
        }
    }
    Range charset{-1, -1};
    qsizetype pos = 0;
    while (true) {
        const qsizetype meta = search.indexOf(QLatin1String("<META"), pos, CI);
        if (meta < 0)
            break;
        const qsizetype close = search.indexOf(u'>', meta);
        if (close < 0)
            break; // a tag without its end stays: cutting it would take the rest of the head
        const QString tag = search.mid(meta, close - meta);
        if (tag.indexOf(u'<', 1) >= 0) {
            // Another tag begins before this one ends ("</head>", say): cutting to its ">" would take
            // that tag too, so the broken one stays.
            pos = meta + 5;
            continue;
        }
        const QString tagText = tag.trimmed();
        if (IsCharsetDeclaration(tagText)) {
            if (charset.begin < 0)
                charset = {meta, close + 1};
        } else if (IsReadMetaTag(tagText)) {
            cuts.append({meta, close + 1});
        }
        pos = close + 1;
    }
    std::sort(cuts.begin(), cuts.end(), [](const Range& a, const Range& b) { return a.begin < b.begin; });
    StrippedHead stripped;
    stripped.declaresCharset = charset.begin >= 0;
    // Nothing before it is cut, so it ends at the same place in the kept text.
    if (stripped.declaresCharset && (cuts.isEmpty() || charset.end <= cuts.first().begin))
        stripped.afterCharset = charset.end;
    cuts = wholeLines(head, cuts);
    QString& kept = stripped.kept;
    kept.reserve(head.size());
    qsizetype at = 0;
    for (const Range& cut : cuts) {
        if (cut.end <= at)
            continue; // inside a cut already made (a META tag within an unclosed title)
        if (cut.begin > at)
            kept += QStringView(head).mid(at, cut.begin - at);
        at = cut.end;
    }
    kept += QStringView(head).mid(at);
    return stripped;
}

} // namespace

QString HeadText(const MetaTagCollection& tags, const QString& lineEnd) {
    return headLines(tags, lineEnd, false);
}

std::optional<QString> StripHeadMetaTags(const QString& head) {
    std::optional<StrippedHead> stripped = stripHead(head);
    if (!stripped)
        return std::nullopt;
    return std::move(stripped->kept);
}

QString HeadSection(const QString& pageText) {
    const qsizetype start = pageText.indexOf(QLatin1String("<head>"), 0, CI);
    if (start < 0)
        return {};
    const qsizetype close = pageText.indexOf(QLatin1String("</head>"), start + 6, CI);
    return close < 0 ? pageText.mid(start) : pageText.mid(start, close + 7 - start);
}

QString PageLineEnd(const QString& pageText) {
    const qsizetype at = pageText.indexOf(u'\n');
    const qsizetype cr = pageText.indexOf(u'\r');
    if (cr >= 0 && (at < 0 || cr < at))
        return cr + 1 < pageText.size() && pageText.at(cr + 1) == u'\n' ? kCrLf : QStringLiteral("\r");
    return at < 0 ? kCrLf : QStringLiteral("\n");
}

namespace {

// The records with content, as they would be written.
QList<clsMetaTag> writtenRecords(const MetaTagCollection& tags) {
    QList<clsMetaTag> out;
    for (const clsMetaTag& tag : tags)
        if (!tag.Content.isEmpty())
            out.append(tag);
    return out;
}

bool sameRecords(const QList<clsMetaTag>& a, const QList<clsMetaTag>& b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i].Name.compare(b[i].Name, CI) != 0 || a[i].Content != b[i].Content)
            return false;
    return true;
}

} // namespace

PageEdit EditPageHead(const QString& pageText, const MetaTagCollection& tags, PageCharset charset) {
    PageEdit edit;
    const QString lineEnd = PageLineEnd(pageText);
    const QList<clsMetaTag> records = writtenRecords(tags);
    const qsizetype start = pageText.indexOf(QLatin1String("<head>"), 0, CI);
    if (start >= 0) {
        const qsizetype close = pageText.indexOf(QLatin1String("</head>"), start + 6, CI);
        const qsizetype end = close < 0 ? pageText.size() : close + 7;
        const QString head = pageText.mid(start, end - start);
        // Nothing to change: the page keeps its bytes, its own spelling of the tags included.
        if (sameRecords(writtenRecords(ParseHeadMetaTags(head, charset)), records)) {
            edit.text = pageText;
            return edit;
        }
        const std::optional<StrippedHead> stripped = stripHead(head);
        if (!stripped) {
            edit.outcome = PageEditOutcome::UnclosedTitle;
            return edit;
        }
        const QString lines = ToPageText(headLines(tags, lineEnd, stripped->declaresCharset), charset);
        // The new lines follow the head tag, or a charset declaration that stood before the edited tags,
        // on the next line: after its own line break when it has one, else after one of the page's.
        const qsizetype at = stripped->afterCharset >= 0 ? stripped->afterCharset : 6;
        QString rest = stripped->kept.mid(at);
        QString lineBreakBefore = lineEnd;
        for (const QLatin1String lineBreak : {QLatin1String("\r\n"), QLatin1String("\n"), QLatin1String("\r")}) {
            if (rest.startsWith(lineBreak)) {
                lineBreakBefore = lineBreak;
                rest.remove(0, lineBreak.size());
                break;
            }
        }
        edit.text = pageText.left(start) + stripped->kept.left(at) + lineBreakBefore + lines + rest + pageText.mid(end);
    } else {
        // A head tag with attributes is not the head this editor writes into; adding a second head
        // after "<HTML>" would leave the page with two.
        qsizetype other = 0;
        while ((other = pageText.indexOf(QLatin1String("<head"), other, CI)) >= 0) {
            const qsizetype next = other + 5;
            if (next < pageText.size() && (pageText.at(next).isSpace() || pageText.at(next) == u'/')) {
                edit.outcome = PageEditOutcome::NoHead;
                return edit;
            }
            other = next;
        }
        const qsizetype html = pageText.indexOf(QLatin1String("<HTML>"), 0, CI);
        if (html < 0) {
            edit.outcome = PageEditOutcome::NoHead;
            return edit;
        }
        if (records.isEmpty()) {
            edit.text = pageText;
            return edit;
        }
        const QString lines = ToPageText(HeadText(tags, lineEnd), charset);
        edit.text = pageText.left(html + 6) + QStringLiteral(" <Head>") + lineEnd + lines + QStringLiteral("</Head>") +
                    lineEnd + pageText.mid(html + 6);
    }
    edit.outcome = edit.text == pageText ? PageEditOutcome::Unchanged : PageEditOutcome::Changed;
    return edit;
}

} // namespace vl::modMetaTag
