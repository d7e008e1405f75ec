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

void addRecord(MetaTagCollection& tags, const QString& name, const QString& content) {
    try {
        tags.add(clsMetaTag{name, content}, name);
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

QString ReadableText(const QString& pageText) {
    return DecodeEntities(FromPageText(pageText));
}

QString EscapeText(const QString& value) {
    QString out = value;
    out.replace(u'&', QLatin1String("&amp;"));
    out.replace(u'<', QLatin1String("&lt;"));
    return out;
}

QString EscapeAttribute(const QString& value) {
    // ">" too: a reader of these heads ends a tag at its first ">", quoted or not.
    QString out = EscapeText(value);
    out.replace(u'>', QLatin1String("&gt;"));
    out.replace(u'"', QLatin1String("&quot;"));
    return out;
}

bool IsReadMetaTag(const QString& tagText) {
    const clsConnect connect;
    return !connect.FindValue(tagText, QStringLiteral("NAME")).isEmpty() ||
           tagText.contains(QLatin1String("HTTP-EQUIV"), CI);
}

MetaTagCollection ParseHeadMetaTags(const QString& head) {
    const clsConnect connect;
    const QString text = withoutScripts(head);
    MetaTagCollection tags;
    if (text.contains(QLatin1String("<title>"), CI)) {
        const QString title =
            ReadableText(connect.GetRankingElement(text, QStringLiteral("<title>"), QStringLiteral("</title>")));
        if (!title.isEmpty())
            addRecord(tags, QStringLiteral("Title"), title);
    }
    int httpEquiv = 0;
    qsizetype pos = 0;
    while (true) {
        const qsizetype meta = text.indexOf(QLatin1String("<META"), pos, CI);
        if (meta < 0)
            break;
        const qsizetype close = text.indexOf(u'>', meta);
        const QString tag = (close < 0 ? text.mid(meta) : text.mid(meta, close - meta)).trimmed();
        const QString name = connect.FindValue(tag, QStringLiteral("NAME"));
        if (!name.isEmpty()) {
            const QString readable = ReadableText(name);
            addRecord(tags, readable, ReadableText(connect.FindValue(tag, QStringLiteral("Content"))));
        } else if (tag.contains(QLatin1String("HTTP-EQUIV"), CI)) {
            addRecord(tags, QStringLiteral("HTTP-EQUIV") + QString::number(httpEquiv++), FromPageText(tag + u'>'));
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

QString HeadText(const MetaTagCollection& tags) {
    QString out;
    for (const clsMetaTag& tag : tags) {
        if (tag.Content.isEmpty())
            continue;
        if (tag.Name.contains(QLatin1String("HTTP-EQUIV"), CI))
            out += tag.Content;
        else if (tag.Name.compare(QLatin1String("Title"), CI) == 0)
            out += QStringLiteral("<title>") + EscapeText(tag.Content) + QStringLiteral("</title>");
        else
            out += QStringLiteral("<META NAME=\"") + EscapeAttribute(tag.Name) + QStringLiteral("\" CONTENT=\"") +
                   EscapeAttribute(tag.Content) + QStringLiteral("\">");
        out += kCrLf;
    }
    return out;
}

std::optional<QString> StripHeadMetaTags(const QString& head) {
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
        if (IsReadMetaTag(tag.trimmed()))
            cuts.append({meta, close + 1});
        pos = close + 1;
    }
    std::sort(cuts.begin(), cuts.end(), [](const Range& a, const Range& b) { return a.begin < b.begin; });
    QString kept;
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
    return kept;
}

QString HeadSection(const QString& pageText) {
    const qsizetype start = pageText.indexOf(QLatin1String("<head>"), 0, CI);
    if (start < 0)
        return {};
    const qsizetype close = pageText.indexOf(QLatin1String("</head>"), start + 6, CI);
    return close < 0 ? pageText.mid(start) : pageText.mid(start, close + 7 - start);
}

PageEdit EditPageHead(const QString& pageText, const QString& headText) {
    PageEdit edit;
    const QString lines = ToPageText(headText);
    const qsizetype start = pageText.indexOf(QLatin1String("<head>"), 0, CI);
    if (start >= 0) {
        const qsizetype close = pageText.indexOf(QLatin1String("</head>"), start + 6, CI);
        const qsizetype end = close < 0 ? pageText.size() : close + 7;
        const std::optional<QString> stripped = StripHeadMetaTags(pageText.mid(start, end - start));
        if (!stripped) {
            edit.outcome = PageEditOutcome::UnclosedTitle;
            return edit;
        }
        edit.text =
            pageText.left(start) + QStringLiteral("<head>") + kCrLf + lines + stripped->mid(6) + pageText.mid(end);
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
        edit.text = pageText.left(html + 6) + QStringLiteral(" <Head>") + kCrLf + lines + QStringLiteral("</Head>") +
                    kCrLf + pageText.mid(html + 6);
    }
    edit.outcome = edit.text == pageText ? PageEditOutcome::Unchanged : PageEditOutcome::Changed;
    return edit;
}

} // namespace vl::modMetaTag
