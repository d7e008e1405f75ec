/*
 * Turns typed or header-field address text into name and address pairs, and builds the threading
 * lines of replies and outgoing drafts. The address parser walks the text once, gathering one
 * entry in several forms at the same time, and a finishing step picks the form to use at each
 * separator and at the end. Threading runs as a chain: a field's value is unfolded, its
 * well-formed ids are taken out, and these are capped and folded into new header lines. Nothing is
 * kept between calls.
 */
#include "lumora/engine/AddressList.h"

#include "lumora/engine/Strings.h"

namespace lumora {

namespace {

constexpr qsizetype kAddressListMaxIdChars = 250;
// A long thread keeps its first id and its newest ones: the header stays a reasonable size.
constexpr qsizetype kAddressListMaxReferences = 20;
constexpr qsizetype kAddressListFoldWidth = 76;

// Line breaks and runs of blanks become single spaces, so a name that ran over a folded header
// line comes out on one line.
QString addressListSimplified(const QString& text) {
    return text.simplified();
}

// One entry of a list as read so far.
struct AddressListEntry {
    QString phrase;  // the display name, quotes taken off
    QString angle;   // what stood between "<" and ">"
    QString comment; // the first comment
    QString raw;     // the entry without its comments
    bool hasAngle = false;
};

// Ends the current entry and resets it for the next. Text in angle brackets wins over the bare
// text, even when empty: "Jane <>" has no address, so the name takes its place and the entry stays
// visible to the caller.
void addressListFinish(QList<MailAddress>& out, AddressListEntry& entry) {
    MailAddress a;
    if (entry.hasAngle) {
        a.address = entry.angle.trimmed();
        a.name = addressListSimplified(entry.phrase);
    } else {
        const QString raw = entry.raw.trimmed();
        if (raw.contains(u'@') && (raw.contains(u' ') || raw.contains(u'\t'))) {
            // "Jane jane@x.example": the address found in the words, as typed before.
            Util_SplitNameAndAddress(a.name, a.address, raw);
        } else {
            a.address = raw;
            a.name = addressListSimplified(entry.comment);
        }
    }
    if (a.name.isEmpty())
        a.name = a.address;
    if (!a.address.isEmpty() || !a.name.isEmpty()) {
        if (a.address.isEmpty())
            a.address = a.name; // refused later, as an address without "@"
        out.append(a);
    }
    entry = AddressListEntry();
}

bool addressListIsIdChar(QChar c) {
    return c.unicode() > 32 && c.unicode() < 127 && c != u'<' && c != u'>';
}

// The lines "Name: id id ...", folded between ids so that no line passes the fold width.
QString addressListFoldedField(const QString& name, const QStringList& ids) {
    QString out = name + u':';
    qsizetype lineLength = out.size();
    for (const QString& id : ids) {
        // The 1 is the blank before the id, which after a fold also marks the continuation line.
        // The second condition keeps the first id beside the field name however long it is. With
        // "References:" (11) and ids of 30 characters, two fit (73) and the third starts a new
        // line.
        if (lineLength + 1 + id.size() > kAddressListFoldWidth && lineLength > name.size() + 1) {
            out += QStringLiteral("\r\n");
            lineLength = 0;
        }
        out += u' ' + id;
        lineLength += 1 + id.size();
    }
    return out + QStringLiteral("\r\n");
}

QString addressListThreadFields(const QStringList& inReplyTo, QStringList references) {
    // With 25 ids, the first and those from index 6 on remain: 1 + 19 = 20.
    if (references.size() > kAddressListMaxReferences)
        references =
            QStringList{references.first()} + references.mid(references.size() - kAddressListMaxReferences + 1);
    QString out;
    if (!inReplyTo.isEmpty())
        out += addressListFoldedField(QStringLiteral("In-Reply-To"), inReplyTo);
    if (!references.isEmpty())
        out += addressListFoldedField(QStringLiteral("References"), references);
    return out;
}

} // namespace

QList<MailAddress> AddressList_Parse(QStringView text) {
    QList<MailAddress> out;
    AddressListEntry entry;
    bool quoted = false;
    bool escaped = false;
    int commentDepth = 0;
    QString comment;
    bool inAngle = false;
    // Quotes, comments and angle brackets are handled first and each skips the rest of the loop,
    // so a separator inside them is plain text. Text that ends inside a quote or bracket still
    // yields its entry; an unclosed comment is dropped.
    for (const QChar c : text) {
        if (quoted) {
            if (escaped) {
                escaped = false;
                entry.phrase += c;
                entry.raw += c;
            } else if (c == u'\\') {
                escaped = true;
            } else if (c == u'"') {
                quoted = false;
                // The raw text keeps the quotes while the phrase loses them.
                entry.raw += c;
            } else {
                entry.phrase += c;
                entry.raw += c;
            }
            continue;
        }
        if (commentDepth > 0) {
            if (escaped) {
                escaped = false;
                comment += c;
            } else if (c == u'\\') {
                escaped = true;
            } else if (c == u'(') {
                ++commentDepth;
                comment += c;
            } else if (c == u')') {
                // Only the outermost ")" ends the comment: "(a (b) c)" gives "a (b) c".
                if (--commentDepth == 0) {
                    if (entry.comment.isEmpty())
                        entry.comment = comment;
                    comment.clear();
                    // The blank keeps the words on either side of the comment apart.
                    entry.raw += u' ';
                } else {
                    comment += c;
                }
            } else {
                comment += c;
            }
            continue;
        }
        if (inAngle) {
            if (c == u'>')
                inAngle = false;
            else
                entry.angle += c;
            continue;
        }
        if (c == u'"') {
            quoted = true;
            entry.raw += c;
        } else if (c == u'(') {
            commentDepth = 1;
        } else if (c == u'<') {
            inAngle = true;
            entry.hasAngle = true;
            // A later bracket pair in the same entry replaces the earlier one.
            entry.angle.clear();
        } else if (c == u',' || c == u';') {
            addressListFinish(out, entry);
        } else if (c == u':' && !entry.hasAngle) {
            entry = AddressListEntry(); // a group's name
        } else {
            entry.phrase += c;
            entry.raw += c;
        }
    }
    addressListFinish(out, entry);
    return out;
}

bool Address_IsSendable(QStringView address) {
    const qsizetype at = address.lastIndexOf(u'@');
    // Rejects both a missing "@" (-1) and an empty local part (0).
    if (at <= 0 || at + 1 >= address.size())
        return false;
    for (const QChar c : address) {
        const char16_t u = c.unicode();
        if (u <= 32 || (u >= 127 && u <= 160) || QStringView(u"<>(),;:\"\\").contains(c))
            return false;
    }
    return true;
}

// A blank line does not stop the search, so the text passed must be the header block without the
// body.
QString HeaderBlock_FieldValue(QStringView headerText, QStringView name) {
    QString value;
    bool inField = false;
    for (QStringView line : headerText.split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (inField) {
            if (!line.isEmpty() && (line[0] == u' ' || line[0] == u'\t')) {
                // The leading blank stays, so values on neighbouring lines do not run together.
                value += line;
                continue;
            }
            break;
        }
        // The length test comes first because it guards the index of the colon.
        if (line.size() > name.size() && line[name.size()] == u':' &&
            line.left(name.size()).compare(name, Qt::CaseInsensitive) == 0) {
            inField = true;
            value = line.mid(name.size() + 1).toString();
        }
    }
    return value.trimmed();
}

QStringList Thread_MessageIds(QStringView value) {
    QStringList ids;
    qsizetype from = 0;
    for (;;) {
        const qsizetype open = value.indexOf(u'<', from);
        if (open < 0)
            break;
        const qsizetype close = value.indexOf(u'>', open + 1);
        if (close < 0)
            break;
        const QStringView inner = value.sliced(open + 1, close - open - 1);
        bool good = !inner.isEmpty() && inner.size() <= kAddressListMaxIdChars;
        for (const QChar c : inner)
            good = good && addressListIsIdChar(c);
        // "<a <b@c>": the id is the innermost pair.
        const qsizetype inside = inner.lastIndexOf(u'<');
        if (inside < 0 && good)
            ids.append(value.sliced(open, close - open + 1).toString());
        // For "<a <b@c>" the inner "<" is at 2, so the search resumes at index 3 and finds
        // "<b@c>".
        from = inside >= 0 ? open + 1 + inside : close + 1;
    }
    return ids;
}

QString Thread_ReplyFields(QStringView originalHeaderText) {
    const QStringList own = Thread_MessageIds(HeaderBlock_FieldValue(originalHeaderText, u"Message-ID"));
    if (own.isEmpty())
        return {};
    QStringList references = Thread_MessageIds(HeaderBlock_FieldValue(originalHeaderText, u"References"));
    // Several ids in In-Reply-To do not tell which one is the parent, so only a single one is
    // used.
    if (references.isEmpty()) {
        const QStringList parent = Thread_MessageIds(HeaderBlock_FieldValue(originalHeaderText, u"In-Reply-To"));
        if (parent.size() == 1)
            references = parent;
    }
    // The original's own id goes last, so the cap on references cannot drop it.
    references.append(own.first());
    return addressListThreadFields({own.first()}, references);
}

// Reading the ids and writing them afresh leaves out stray text and renews the folding. Each line
// is written only if its own field gave an id, so a draft with neither gives an empty string.
QString Thread_OutgoingFields(QStringView draftHeaderText) {
    QStringList inReplyTo = Thread_MessageIds(HeaderBlock_FieldValue(draftHeaderText, u"In-Reply-To"));
    if (inReplyTo.size() > 1)
        inReplyTo = inReplyTo.mid(0, 1);
    return addressListThreadFields(inReplyTo,
                                   Thread_MessageIds(HeaderBlock_FieldValue(draftHeaderText, u"References")));
}

} // namespace lumora
