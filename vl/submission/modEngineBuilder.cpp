// The engine builder's add-URL form extraction and query template.

#include "vl/submission/modEngineBuilder.h"

#include "platform/Conversion.h"
#include "vl/foundation/modDSSock.h"
#include "vl/foundation/modLog.h"

#include <QStringList>
#include <QStringView>
#include <initializer_list>
#include <utility>

namespace vl {

namespace {

using platform::textIndexOf;

// The line break that ends each item of the source text; getFieldValue also cuts one off the end
// of a value.
const QString kCrLf = QStringLiteral("\r\n");
const QString kFormEnd = QStringLiteral("=============================");

// The old routines held positions in 16 bits; longer texts failed there, and the logs say so.
constexpr qsizetype kMaxPosition = 32767;

// The placeholder for each field name the builder recognises (compared whole, without case).
const QList<std::pair<QString, QStringList>>& placeholderTable() {
    // Built on the first call and kept. Each name stands under one placeholder only, so the order
    // of the rows decides nothing; a name added twice would always give the earlier row, because
    // fieldValueFor returns the first hit.
    static const QList<std::pair<QString, QStringList>> table = {
        {QStringLiteral("<TITLE>"), {QStringLiteral("title")}},
        {QStringLiteral("<CATEGORY>"), {QStringLiteral("section"), QStringLiteral("category")}},
        {QStringLiteral("<URL>"), {QStringLiteral("url")}},
        {QStringLiteral("<NAME>"),
         {QStringLiteral("name"), QStringLiteral("contact name"), QStringLiteral("fullname")}},
        {QStringLiteral("<COMPANY>"), {QStringLiteral("company")}},
        {QStringLiteral("<EMAIL>"), {QStringLiteral("email"), QStringLiteral("contact email")}},
        {QStringLiteral("<KEYWORD>"), {QStringLiteral("keywords"), QStringLiteral("keyword")}},
        {QStringLiteral("<DESCRIPTION>"),
         {QStringLiteral("description"), QStringLiteral("comment"), QStringLiteral("descr")}},
        {QStringLiteral("<PASSWORD>"), {QStringLiteral("password")}},
        {QStringLiteral("<PHONE>"), {QStringLiteral("phone"), QStringLiteral("telephone")}},
        {QStringLiteral("<FAX>"), {QStringLiteral("fax")}},
        {QStringLiteral("<CITY>"), {QStringLiteral("city"), QStringLiteral("suburb")}},
        {QStringLiteral("<STATE>"), {QStringLiteral("state")}},
        {QStringLiteral("<COUNTRY>"), {QStringLiteral("country")}},
        {QStringLiteral("<POSTCODE>"), {QStringLiteral("postcode"), QStringLiteral("zip"), QStringLiteral("zipcode")}},
        {QStringLiteral("<LANGUAGE>"), {QStringLiteral("language")}},
        // The submission fills "<address>" with the contact's address, so the field gets it too.
        {QStringLiteral("<ADDRESS>"), {QStringLiteral("address")}},
    };
    return table;
}

void appendLine(QString& out, QStringView line) {
    out += line;
    out += kCrLf;
}

// Searches one text (without case) from starts that never move back, as the form reader's do: an
// occurrence not yet passed, or a search that found nothing, is not searched for again. Repeated
// searches for a missing closing tag so stay linear.
class ForwardFinder {
public:
    // Keeps views, not copies, so the text and the needle must outlive the finder.
    ForwardFinder(QStringView text, QStringView needle) : m_text(text), m_needle(needle) {}

    qsizetype from(qsizetype start) {
        // The last answer still holds when the start has not moved back and the hit is not yet
        // passed. After a search from 10 that found 50, a start of 30 returns 50 at once, while 51
        // or 5 searches anew. A miss from 10 answers every later start.
        if (m_searched && start >= m_start && (m_at < 0 || m_at >= start))
            return m_at;
        m_searched = true;
        m_start = start;
        m_at = textIndexOf(m_text, m_needle, start);
        return m_at;
    }

private:
    QStringView m_text;
    QStringView m_needle;
    bool m_searched = false;
    qsizetype m_start = 0;
    qsizetype m_at = -1;
};

// Looks at the first and last character only, so a literal of the same shape counts as a
// placeholder too and BuildQuery leaves it unencoded.
bool isPlaceholder(const QString& value) {
    return value.startsWith(u'<') && value.endsWith(u'>');
}

} // namespace

// The key set and the rows must change together, because the duplicate test asks the set alone.
// getFields and setQueryData ignore the result and rely on the refusal to keep the first value of
// a repeated name. "Name" and "name" are two keys.
bool FieldList::addItem(const QString& sFieldName, const QString& sValue) {
    if (contains(sFieldName))
        return false;
    m_keys.insert(sFieldName);
    m_rows.append(FieldRow{sFieldName, sFieldName, sValue});
    return true;
}

bool FieldList::contains(const QString& key) const {
    return m_keys.contains(key);
}

QString getDataFromHTML(const QString& sData) {
    const QStringView page(sData);
    // A view into sData, which outlives every finder and slice below, so that only the lines put
    // out are copied.
    ForwardFinder formOpen(page, u"<form ");
    qsizetype form = formOpen.from(0);
    if (form < 0)
        return sData;

    ForwardFinder formClose(page, u"</form>");
    ForwardFinder tagClose(page, u">");
    QString out;
    while (form >= 0) {
        // The opening tag goes out first, because getFields takes the method and action from the
        // first "<form" it meets in the source text.
        const qsizetype tagEnd = tagClose.from(form);
        if (tagEnd >= 0)
            appendLine(out, page.mid(form, tagEnd - form + 1));

        // A form without "</form>" reaches to the next form, so that no element is copied for every
        // unclosed form before it.
        qsizetype next;
        qsizetype end;
        const qsizetype close = formClose.from(form);
        // The form ends with the first "</form>" after it, 7 characters long, and the next form is
        // looked for from there. A "<form " opened before that closing tag is therefore no form of
        // its own; its elements are listed once, under the outer one.
        if (close >= 0) {
            end = close + 7;
            next = formOpen.from(close);
        } else {
            // Starting 5 characters on skips this form's own "<form", which would otherwise be
            // found again and keep the loop from ending.
            next = formOpen.from(form + 5);
            end = next >= 0 ? next : page.size();
        }
        // The element finders below work on this slice, so their positions count from the form's
        // start, not the page's.
        const QStringView text = page.mid(form, end - form);

        // Pass by pass: one input, one textarea, one select, each kind from where its own search stopped.
        ForwardFinder inputs(text, u"<input");
        ForwardFinder inputEnds(text, u">");
        ForwardFinder textareas(text, u"<textarea");
        ForwardFinder textareaEnds(text, u"</textarea>");
        ForwardFinder selects(text, u"<select");
        ForwardFinder selectEnds(text, u"</select");
        qsizetype inputFrom = 0;
        qsizetype textareaFrom = 0;
        qsizetype selectFrom = 0;
        bool inputsLeft = true;
        bool textareasLeft = true;
        bool selectsLeft = true;
        // Each pass takes at most one element of each kind, so the output is not in page order:
        // input A, input B, select S come out as A, S, B. The loop ends because every hit moves
        // its start forward and a miss clears its flag for good.
        while (inputsLeft || textareasLeft || selectsLeft) {
            if (inputsLeft) {
                const qsizetype at = inputs.from(inputFrom);
                inputsLeft = at >= 0;
                if (inputsLeft) {
                    const qsizetype tagEnd = inputEnds.from(at);
                    if (tagEnd >= 0) {
                        appendLine(out, text.mid(at, tagEnd - at + 1));
                        inputFrom = tagEnd;
                    } else {
                        // Nothing is put out for an unclosed element; one step forward keeps the
                        // next pass from finding the same one again.
                        inputFrom = at + 1;
                    }
                }
            }
            if (textareasLeft) {
                const qsizetype at = textareas.from(textareaFrom);
                textareasLeft = at >= 0;
                if (textareasLeft) {
                    const qsizetype closeAt = textareaEnds.from(at);
                    if (closeAt >= 0) {
                        // 11 is the length of "</textarea>", so the line holds the element with
                        // its text and closing tag.
                        appendLine(out, text.mid(at, closeAt + 11 - at));
                        textareaFrom = closeAt;
                    } else {
                        textareaFrom = at + 1;
                    }
                }
            }
            if (selectsLeft) {
                const qsizetype at = selects.from(selectFrom);
                selectsLeft = at >= 0;
                if (selectsLeft) {
                    // "</select", its ">" and one character more: the line keeps what follows the tag.
                    const qsizetype closeAt = selectEnds.from(at);
                    if (closeAt >= 0) {
                        // "</select" has 8 characters, so 10 takes two more: for
                        // "</select></form>" the line ends in "</select><". At the end of the
                        // slice mid simply gives what is left.
                        appendLine(out, text.mid(at, closeAt + 10 - at));
                        selectFrom = closeAt;
                    } else {
                        selectFrom = at + 1;
                    }
                }
            }
        }
        // Written for a form without elements too, so the number of these lines is the number of
        // forms.
        out += kFormEnd + kCrLf;
        form = next;
    }
    return out;
}

// Takes one attribute by position, without parsing the tag. For name="url" size=20> the search for
// the end starts at the "r", stops at the closing quote and leaves "url with its opening quote,
// which is then removed. For name=url> neither a quote nor a blank follows, so the ">" ends the
// value; callers therefore pass the tag with its ">".
QString getFieldValue(const QString& sFieldData, const QString& sFieldType) {
    if (sFieldData.size() > kMaxPosition) {
        WriteErrorLog(QStringLiteral("getFieldValue_Error: Overflow"));
        return {};
    }
    const QStringView tag(sFieldData);
    const qsizetype word = textIndexOf(tag, sFieldType);
    if (word < 0 || sFieldType.isEmpty())
        return {};
    const qsizetype equals = tag.indexOf(u'=', word);
    if (equals < 0)
        return {};
    // The end is looked for from three characters past the "=": a quoted value of one character is
    // whole, and the closing quote of an empty one is passed over.
    const qsizetype from = equals + 3;
    qsizetype end = from < tag.size() ? tag.indexOf(u'"', from) : -1;
    if (end < 0 && from < tag.size())
        end = tag.indexOf(u' ', from);
    if (end < 0 && from < tag.size())
        end = tag.indexOf(u'>', from);
    if (end < 0)
        return {};

    QString value = platform::Trim(tag.mid(equals + 1, end - equals - 1));
    // At most one line break and then one quote at each end are removed; what stands inside the
    // value stays.
    if (value.endsWith(kCrLf))
        value.chop(2);
    if (value.startsWith(u'"'))
        value.remove(0, 1);
    if (value.endsWith(u'"')) {
        // Removing the closing quote can uncover blanks that stood before it, hence the second
        // trim.
        value.chop(1);
        value = platform::Trim(value);
    }
    return value;
}

// A known name wins over the field's own value: a hidden field named "url" gives "<URL>", not what
// its "value" attribute holds. Other hidden fields keep their value, because the engine expects it
// back as sent.
QString fieldValueFor(const QString& fieldName, const QString& tag) {
    for (const auto& [placeholder, names] : placeholderTable()) {
        for (const QString& name : names) {
            if (platform::textEquals(fieldName, name))
                return placeholder;
        }
    }
    if (textIndexOf(tag, u"hidden") >= 0)
        return getFieldValue(tag, QStringLiteral("value"));
    return {};
}

// Reads the method and action from the first form only, then walks tag by tag to the end of the
// text. The walk does not stop at "</form>", so the named fields of later forms join the same
// list.
FormFields getFields(const QString& source) {
    FormFields result;
    const QStringView text(source);
    const qsizetype form = textIndexOf(text, u"<form");
    if (form < 0)
        return result;

    const qsizetype formEnd = text.indexOf(u'>', form);
    if (formEnd >= 0) {
        // The text after the "<" up to and including the ">", which getFieldValue needs as the
        // last possible end of an unquoted value.
        const QString tag = text.mid(form + 1, formEnd - form).toString();
        result.FormFound = true;
        // A missing or unknown method counts as GET.
        result.Method = textIndexOf(getFieldValue(tag, QStringLiteral("method")), u"post") >= 0 ? QStringLiteral("POST")
                                                                                                : QStringLiteral("GET");
        result.Action = getFieldValue(tag, QStringLiteral("ACTION"));
    }

    // Starts at the form, so fields before it are left out. When the form tag itself has no ">",
    // the first round meets it again and reports the failure.
    qsizetype pos = form;
    while (true) {
        const qsizetype open = text.indexOf(u'<', pos);
        if (open < 0)
            break;
        const qsizetype close = text.indexOf(u'>', open);
        if (close < 0) {
            result.Complete = false;
            // Positions in the message count from 1: a "<" at index 0 is reported as position 1.
            result.Error = QStringLiteral("a \"<\" at position %1 has no \">\" after it").arg(open + 1);
            WriteErrorLog(QStringLiteral("GetFields_Error: ") + result.Error);
            break;
        }
        // Five characters tell the three kinds apart, which is why the longer two are cut to
        // "texta" and "selec". A closing tag begins with "/" and so does not match.
        const QStringView kind = text.mid(open + 1, 5);
        if (platform::textEquals(kind, u"input") || platform::textEquals(kind, u"texta") ||
            platform::textEquals(kind, u"selec")) {
            const QString tag = text.mid(open + 1, close - open).toString();
            const QString name = getFieldValue(tag, QStringLiteral("name"));
            // An element without a name is not sent by a form and gets no row. Of several with one
            // name, such as radio buttons, the first gives the row.
            if (!name.isEmpty())
                result.Fields.addItem(name, fieldValueFor(name, tag));
        }
        pos = close;
    }
    return result;
}

QString BuildQuery(const QList<FieldRow>& rows) {
    QStringList pairs;
    pairs.reserve(rows.size());
    // Uses the Text, which may have been edited, not the Key. Rows read back with setQueryData are
    // therefore keyed by the edited name.
    for (const FieldRow& row : rows)
        pairs.append(row.Text + u'=' + (isPlaceholder(row.Value) ? row.Value : EncodeQueryValue(row.Value)));
    return pairs.join(u'&');
}

FieldList setQueryData(const QString& sQueryData) {
    FieldList list;
    if (sQueryData.size() > kMaxQueryTemplate) {
        WriteErrorLog(QStringLiteral("setQueryData_Error: Overflow"));
        return list;
    }
    // Splitting comes before decoding, so that an encoded "&" inside a value does not cut it in
    // two. "a=1&b&=2&a=3" gives the rows "a" and "" only: "b" has no "=", and the second "a" is
    // refused by addItem.
    for (const QString& piece : sQueryData.split(u'&')) {
        const qsizetype equals = piece.indexOf(u'=');
        if (equals < 0)
            continue;
        list.addItem(piece.left(equals), DecodeQueryValue(piece.mid(equals + 1)));
    }
    return list;
}

} // namespace vl
