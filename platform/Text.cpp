#include "platform/Text.h"

#include "platform/Cp1252.h"

#include <QTextBoundaryFinder>

namespace platform::text {

QByteArray encode(QStringView text) {
    return text.toUtf8();
}

namespace {

constexpr QByteArrayView kByteOrderMark("\xEF\xBB\xBF");

// Qt's UTF-8 decoder drops a byte-order mark at the start of what it is given; here it is a character of the
// text, as anywhere else.
void appendUtf8(QString& out, QByteArrayView bytes) {
    for (; bytes.startsWith(kByteOrderMark); bytes = bytes.sliced(kByteOrderMark.size()))
        out.append(QChar(0xFEFF));
    out.append(QString::fromUtf8(bytes));
}

QString fromUtf8(QByteArrayView bytes) {
    if (!bytes.startsWith(kByteOrderMark))
        return QString::fromUtf8(bytes);
    QString out;
    appendUtf8(out, bytes);
    return out;
}

QByteArrayView withoutByteOrderMark(QByteArrayView file) {
    return file.startsWith(kByteOrderMark) ? file.sliced(kByteOrderMark.size()) : file;
}

} // namespace

QString decode(QByteArrayView bytes) {
    // Most stored text is ASCII, which reads alike either way and needs no check of the whole.
    if (isAscii(bytes))
        return QString::fromLatin1(bytes.data(), bytes.size());
    if (bytes.isValidUtf8())
        return fromUtf8(bytes);
    return cp1252::decode(bytes);
}

void appendDecoded(QString& out, QByteArrayView bytes) {
    if (isAscii(bytes))
        out.append(QLatin1StringView(bytes.data(), bytes.size()));
    else if (bytes.isValidUtf8())
        appendUtf8(out, bytes);
    else
        cp1252::appendDecoded(out, bytes);
}

QString decodeFile(QByteArrayView bytes) {
    return decode(withoutByteOrderMark(bytes));
}

QString decodeDocument(QByteArrayView bytes) {
    const bool little = bytes.startsWith(QByteArrayView("\xFF\xFE"));
    if ((!little && !bytes.startsWith(QByteArrayView("\xFE\xFF"))) || bytes.size() % 2 != 0)
        return decodeFile(bytes);
    QString text(bytes.size() / 2 - 1, Qt::Uninitialized);
    QChar* out = text.data();
    for (qsizetype i = 2; i < bytes.size(); i += 2) {
        const auto first = static_cast<unsigned char>(bytes[i]), second = static_cast<unsigned char>(bytes[i + 1]);
        *out++ = QChar(char16_t(little ? first | second << 8 : first << 8 | second));
    }
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isLowSurrogate())
            return decodeFile(bytes);
        if (text[i].isHighSurrogate() && (++i >= text.size() || !text[i].isLowSurrogate()))
            return decodeFile(bytes);
    }
    return text;
}

QString decodeLines(QByteArrayView bytes) {
    bytes = withoutByteOrderMark(bytes);
    if (isAscii(bytes))
        return QString::fromLatin1(bytes.data(), bytes.size());
    if (bytes.isValidUtf8())
        return fromUtf8(bytes);
    QString out;
    out.reserve(bytes.size());
    qsizetype from = 0;
    while (from < bytes.size()) {
        const qsizetype nl = bytes.indexOf('\n', from);
        const qsizetype end = nl < 0 ? bytes.size() : nl + 1;
        appendDecoded(out, bytes.sliced(from, end - from));
        from = end;
    }
    return out;
}

QString leftChars(const QString& text, qsizetype maxChars) {
    if (text.size() <= maxChars)
        return text; // shared, not copied
    qsizetype i = 0;
    for (qsizetype n = 0; n < maxChars && i < text.size(); ++n)
        i += (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ? 2 : 1;
    return text.first(i);
}

qsizetype charCount(QStringView text) {
    qsizetype n = text.size();
    for (qsizetype i = 0; i + 1 < text.size(); ++i)
        if (text[i].isHighSurrogate() && text[i + 1].isLowSurrogate()) {
            --n;
            ++i;
        }
    return n;
}

namespace {

// The text's index where its first `maxChars` characters end (a surrogate pair counts as one).
qsizetype charsEnd(QStringView text, qsizetype maxChars) {
    qsizetype i = 0;
    for (qsizetype n = 0; n < maxChars && i < text.size(); ++n)
        i += (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ? 2 : 1;
    return i;
}

// The last grapheme boundary of `text` at or before `index` and not before `floor`; `floor` itself when
// there is none between them.
qsizetype boundaryAtOrBefore(const QString& text, qsizetype index, qsizetype floor) {
    if (index >= text.size())
        return text.size();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(index);
    if (finder.isAtBoundary())
        return index;
    const qsizetype previous = finder.toPreviousBoundary();
    return previous < floor ? floor : previous;
}

} // namespace

QString cutChars(const QString& text, qsizetype maxChars) {
    if (text.size() <= maxChars)
        return text; // shared, not copied
    const qsizetype end = charsEnd(text, qMax<qsizetype>(0, maxChars));
    if (end >= text.size())
        return text;
    return text.first(boundaryAtOrBefore(text, end, 0));
}

LimitedEdit limitEdit(const QString& before, const QString& after, qsizetype cursor, qsizetype maxChars,
                      qsizetype maxBytes) {
    cursor = qBound<qsizetype>(0, cursor, after.size());
    const auto fits = [&](QStringView text) {
        return charCount(text) <= maxChars && (maxBytes < 0 || encodedSize(text) <= maxBytes);
    };
    if (fits(after))
        return {after, cursor};
    // What the edit put in: from where the text first differs from before up to the cursor; a surrogate pair
    // the two texts share half of counts as put in.
    qsizetype same = 0;
    const qsizetype most = qMin(qMin(before.size(), after.size()), cursor);
    while (same < most && before[same] == after[same])
        ++same;
    if (same > 0 && same < after.size() && after[same - 1].isHighSurrogate() && after[same].isLowSurrogate())
        --same;
    const QString rest = after.sliced(cursor);
    if (!fits(QString(after.first(same) + rest))) {
        QString kept = cutChars(after, maxChars);
        while (!kept.isEmpty() && !fits(kept))
            kept = kept.first(boundaryAtOrBefore(kept, kept.size() - 1, 0));
        return {kept, qMin(cursor, kept.size())};
    }
    const qsizetype room = maxChars - charCount(QStringView(after).first(same)) - charCount(rest);
    qsizetype keep = same + charsEnd(QStringView(after).sliced(same, cursor - same), room);
    // The cut may stop where the edit began: the text is then as it was.
    keep = boundaryAtOrBefore(after, keep, same);
    while (keep > same && !fits(QString(after.first(keep) + rest)))
        keep = boundaryAtOrBefore(after, keep - 1, same);
    return {after.first(keep) + rest, keep};
}

namespace {

// The length of the UTF-8 sequence that starts with `lead`, or 0 when `lead` cannot start one.
int sequenceLength(unsigned char lead) {
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

} // namespace

qsizetype wholePrefix(QByteArrayView bytes, qsizetype maxBytes) {
    if (maxBytes <= 0)
        return 0;
    if (bytes.size() <= maxBytes)
        return bytes.size();
    // Step back from the cut over continuation bytes to the lead byte of the character that is cut, and keep
    // it only when its whole sequence fits.
    qsizetype start = maxBytes;
    int back = 0;
    while (start > 0 && back < 3 && (static_cast<unsigned char>(bytes[start]) & 0xC0) == 0x80) {
        --start;
        ++back;
    }
    if (back == 0)
        return maxBytes;
    const int len = sequenceLength(static_cast<unsigned char>(bytes[start]));
    if (len <= back)
        return maxBytes; // not a sequence that the cut splits: bytes of another code page
    return start;
}

qsizetype completePrefix(QByteArrayView bytes) {
    const qsizetype size = bytes.size();
    for (qsizetype back = 1; back <= 4 && back <= size; ++back) {
        const auto b = static_cast<unsigned char>(bytes[size - back]);
        if ((b & 0xC0) == 0x80)
            continue; // a continuation byte: look further back for its lead
        return sequenceLength(b) > back ? size - back : size;
    }
    return size;
}

QByteArray encodeCut(QStringView text, qsizetype maxBytes) {
    QByteArray bytes = encode(text);
    bytes.truncate(wholePrefix(bytes, maxBytes));
    return bytes;
}

qsizetype encodedSize(QStringView text) {
    qsizetype n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u < 0x80)
            n += 1;
        else if (u < 0x800)
            n += 2;
        else if (QChar::isHighSurrogate(u) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
            n += 4;
            ++i;
        } else if (QChar::isSurrogate(u))
            n += 1; // encoded as '?'
        else
            n += 3;
    }
    return n;
}

QString cutToBytes(QStringView text, qsizetype maxBytes) {
    qsizetype n = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const char16_t u = text[i].unicode();
        int width = 3;
        int chars = 1;
        if (u < 0x80)
            width = 1;
        else if (u < 0x800)
            width = 2;
        else if (QChar::isHighSurrogate(u) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
            width = 4;
            chars = 2;
        } else if (QChar::isSurrogate(u))
            width = 1; // encoded as '?'
        if (n + width > maxBytes)
            break;
        n += width;
        i += chars;
    }
    return text.left(i).toString();
}

} // namespace platform::text
