#include "platform/PrivateProfile.h"

#include "platform/Cp1252.h"
#include "platform/TextFile.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDir>
#include <QFileInfo>
#include <cstring>

namespace platform {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

QByteArrayView trimBlanks(QByteArrayView v) {
    qsizetype b = 0;
    qsizetype e = v.size();
    while (b < e && isBlank(v[b]))
        ++b;
    while (e > b && isBlank(v[e - 1]))
        --e;
    return v.sliced(b, e - b);
}

// One line of the file, as byte offsets into it.
struct Line {
    enum Kind { Other, Header, Key };
    Kind kind = Other;
    qsizetype begin = 0;  // first byte
    qsizetype end = 0;    // end of the text, before CR LF or LF
    qsizetype next = 0;   // first byte of the next line; == end when the line has no terminator
    QByteArrayView name;  // section name or key, without blanks
    QByteArrayView value; // Key only: the value without blanks (quotes still on)
};

// Reads lines one at a time, so that a lookup can stop at its match.
class LineReader {
public:
    explicit LineReader(QByteArrayView bytes) : m_bytes(bytes) {}

    // Skips to the next header line. Looking for "[" rather than going line by line is what keeps a
    // lookup in a large file fast.
    bool nextHeader(Line& line) {
        const char* data = m_bytes.data();
        const qsizetype size = m_bytes.size();
        qsizetype from = m_pos;
        while (from < size) {
            const void* hit = std::memchr(data + from, '[', size_t(size - from));
            if (!hit)
                break;
            const qsizetype at = static_cast<const char*>(hit) - data;
            qsizetype lineStart = at;
            while (lineStart > m_pos && isBlank(data[lineStart - 1]))
                --lineStart;
            if (lineStart == 0 || data[lineStart - 1] == '\n') {
                m_pos = lineStart;
                return next(line);
            }
            from = at + 1;
        }
        m_pos = size;
        return false;
    }

    bool next(Line& line) {
        if (m_pos >= m_bytes.size())
            return false;
        const char* data = m_bytes.data();
        const qsizetype size = m_bytes.size();
        line.begin = m_pos;
        const void* lf = std::memchr(data + m_pos, '\n', size_t(size - m_pos));
        if (lf) {
            const qsizetype at = static_cast<const char*>(lf) - data;
            line.end = (at > m_pos && data[at - 1] == '\r') ? at - 1 : at;
            line.next = at + 1;
        } else {
            line.end = size;
            line.next = size;
        }
        m_pos = line.next;
        classify(line);
        return true;
    }

private:
    void classify(Line& line) const {
        const QByteArrayView text = m_bytes.sliced(line.begin, line.end - line.begin);
        line.kind = Line::Other;
        line.name = {};
        line.value = {};
        qsizetype i = 0;
        while (i < text.size() && isBlank(text[i]))
            ++i;
        if (i < text.size() && text[i] == '[') {
            const QByteArrayView rest = text.sliced(i + 1);
            const qsizetype close = rest.indexOf(']');
            line.kind = Line::Header;
            line.name = trimBlanks(close < 0 ? rest : rest.first(close));
            return;
        }
        const qsizetype eq = text.indexOf('=');
        if (eq < 0)
            return;
        line.kind = Line::Key;
        line.name = trimBlanks(text.first(eq));
        line.value = trimBlanks(text.sliced(eq + 1));
    }

    QByteArrayView m_bytes;
    qsizetype m_pos = 0;
};

bool isAscii(QByteArrayView v) {
    for (const char c : v)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// A name as it would reach the 8-bit platform call: through the code page, without blanks around it.
QByteArray nameBytes(const QString& name) {
    return trimBlanks(cp1252::encode(name)).toByteArray();
}

// Case-blind comparison of two Windows-1252 names. Case folding keeps one character per byte, so a
// length mismatch rejects at once; this is what keeps a lookup in a large file fast.
bool sameName(QByteArrayView a, QByteArrayView b) {
    if (a.size() != b.size())
        return false;
    if (isAscii(a) && isAscii(b))
        return a.compare(b, Qt::CaseInsensitive) == 0;
    return cp1252::decode(a).compare(cp1252::decode(b), Qt::CaseInsensitive) == 0;
}

QByteArrayView unquote(QByteArrayView v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.sliced(1, v.size() - 2);
    return v;
}

QString cutToBuffer(const QString& text, int bufferChars) {
    return text.left(qMax(0, bufferChars - 1));
}

// A list of names as a NUL-separated buffer of `bufferChars` characters holds it (see the header).
QStringList listInBuffer(const QStringList& names, int bufferChars) {
    qsizetype needed = 1;
    for (const QString& n : names)
        needed += n.size() + 1;
    if (needed <= bufferChars)
        return names;
    QStringList kept;
    qsizetype room = qMax(0, bufferChars - 2);
    for (const QString& n : names) {
        if (room <= 0)
            break;
        kept.append(n.left(room));
        room -= n.size() + 1;
    }
    return kept;
}

// Finds the first section called `section`. On success `header` is its header line and `reader` is
// positioned on the line after it.
bool findSection(LineReader& reader, QByteArrayView section, Line& header) {
    while (reader.nextHeader(header))
        if (sameName(header.name, section))
            return true;
    return false;
}

std::optional<QByteArray> readExisting(const QString& path) {
    if (path.isEmpty())
        return std::nullopt;
    return readFileBytes(path);
}

QStringList namesInSection(const QByteArray& bytes, QByteArrayView section) {
    LineReader reader(bytes);
    Line line;
    QStringList keys;
    if (!findSection(reader, section, line))
        return keys;
    while (reader.next(line) && line.kind != Line::Header)
        if (line.kind == Line::Key)
            keys.append(cp1252::decode(line.name));
    return keys;
}

bool fail(QString* error, const QString& message) {
    if (error)
        *error = message;
    return false;
}

// Why a name or value cannot be written, or "" when it can.
QString refusal(QByteArrayView section, const std::optional<QByteArray>& key, const std::optional<QByteArray>& value) {
    const auto hasBreak = [](QByteArrayView v) { return v.contains('\r') || v.contains('\n'); };
    if (hasBreak(section) || section.contains(']'))
        return QStringLiteral("the section name \"%1\" holds a line break or \"]\"").arg(cp1252::decode(section));
    if (key && (hasBreak(*key) || key->contains('=') || key->startsWith('[')))
        return QStringLiteral("the key \"%1\" holds a line break or \"=\", or begins with \"[\"")
            .arg(cp1252::decode(*key));
    if (key && value && hasBreak(*value))
        return QStringLiteral("the value of key \"%1\" holds a line break").arg(cp1252::decode(*key));
    return {};
}

// True when the last line of `bytes` (which ends in a line break) holds nothing but blanks.
bool endsInBlankLine(QByteArrayView bytes) {
    const QByteArrayView body = bytes.first(bytes.size() - 1);
    QByteArrayView last = body.sliced(body.lastIndexOf('\n') + 1);
    if (last.endsWith('\r'))
        last.chop(1);
    return trimBlanks(last).isEmpty();
}

// The file's bytes after the edit.
QByteArray edited(const QByteArray& bytes, QByteArrayView section, const std::optional<QByteArray>& key,
                  const std::optional<QByteArray>& value) {
    LineReader reader(bytes);
    Line header;
    if (!findSection(reader, section, header)) {
        if (!key || !value)
            return bytes; // nothing to delete
        QByteArray out = bytes;
        if (!out.isEmpty()) {
            if (!out.endsWith('\n'))
                out += "\r\n";
            if (!endsInBlankLine(out))
                out += "\r\n";
        }
        out += '[' + section.toByteArray() + "]\r\n" + *key + '=' + *value + "\r\n";
        return out;
    }

    // The section runs from its header to the next header or the end of the file.
    Line line;
    Line anchor = header; // the line a new key goes after
    std::optional<Line> match;
    qsizetype sectionEnd = bytes.size();
    while (reader.next(line)) {
        if (line.kind == Line::Header) {
            sectionEnd = line.begin;
            break;
        }
        if (line.kind != Line::Key)
            continue;
        anchor = line;
        if (key && !match && sameName(line.name, *key))
            match = line;
    }

    QByteArray out = bytes;
    if (!key)
        return out.remove(header.begin, sectionEnd - header.begin);
    if (match) {
        if (!value)
            return out.remove(match->begin, match->next - match->begin);
        const QByteArray text = match->name.toByteArray() + '=' + *value;
        return out.replace(match->begin, match->end - match->begin, text);
    }
    if (!value)
        return out;
    QByteArray text = *key + '=' + *value + "\r\n";
    if (anchor.next == anchor.end) // the anchor is the file's last line and has no line break
        text.prepend("\r\n");
    return out.insert(anchor.next, text);
}

} // namespace

QString readProfileString(const QString& path, const QString& section, const QString& key, const QString& defaultValue,
                          int bufferChars) {
    if (const auto bytes = readExisting(path)) {
        LineReader reader(*bytes);
        Line line;
        const QByteArray sectionName = nameBytes(section);
        const QByteArray keyName = nameBytes(key);
        if (findSection(reader, sectionName, line)) {
            while (reader.next(line) && line.kind != Line::Header)
                if (line.kind == Line::Key && sameName(line.name, keyName))
                    return cutToBuffer(cp1252::decode(unquote(line.value)), bufferChars);
        }
    }
    // The platform drops a default's trailing blanks.
    qsizetype end = defaultValue.size();
    while (end > 0 && (defaultValue[end - 1] == u' ' || defaultValue[end - 1] == u'\t'))
        --end;
    return cutToBuffer(defaultValue.left(end), bufferChars);
}

QStringList readSectionNames(const QString& path, int bufferChars) {
    const auto bytes = readExisting(path);
    if (!bytes)
        return {};
    QStringList names;
    LineReader reader(*bytes);
    Line line;
    while (reader.nextHeader(line))
        if (!line.name.isEmpty())
            names.append(cp1252::decode(line.name));
    return listInBuffer(names, bufferChars);
}

QStringList readSectionKeys(const QString& path, const QString& section, int bufferChars) {
    const auto bytes = readExisting(path);
    if (!bytes)
        return {};
    QStringList keys = namesInSection(*bytes, nameBytes(section));
    keys.removeAll(QString());
    return listInBuffer(keys, bufferChars);
}

bool writeProfileString(const QString& path, const QString& section, const std::optional<QString>& key,
                        const std::optional<QString>& value, QString* error) {
    if (path.isEmpty())
        return fail(error, QStringLiteral("no file name given"));
    const QByteArray sectionName = nameBytes(section);
    const std::optional<QByteArray> keyName = key ? std::optional(nameBytes(*key)) : std::nullopt;
    const std::optional<QByteArray> valueBytes = value ? std::optional(cp1252::encode(*value)) : std::nullopt;
    if (const QString why = refusal(sectionName, keyName, valueBytes); !why.isEmpty())
        return fail(error, QStringLiteral("cannot write to %1: %2").arg(path, why));

    const QFileInfo info(path);
    QByteArray bytes;
    const bool exists = info.exists();
    if (exists) {
        QString readError;
        const auto current = readFileBytes(path, &readError);
        if (!current)
            return fail(error, QStringLiteral("cannot read %1: %2").arg(path, readError));
        bytes = *current;
    } else if (!info.absoluteDir().exists()) {
        return fail(error, QStringLiteral("cannot write %1: its folder does not exist").arg(path));
    }

    const QByteArray out = edited(bytes, sectionName, keyName, valueBytes);
    if (out == bytes && (exists || out.isEmpty()))
        return true;
    QString writeError;
    if (!writeFileAtomic(path, out, &writeError))
        return fail(error, QStringLiteral("cannot write %1: %2").arg(path, writeError));
    return true;
}

} // namespace platform
