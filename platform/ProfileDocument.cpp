#include "platform/ProfileDocument.h"

#include "platform/Text.h"
#include "platform/TextFile.h"

#include <QByteArrayView>
#include <QChar>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <cstring>
#include <vector>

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

// A name as it is stored: through the text table, without blanks around it.
QByteArray nameBytes(const QString& name) {
    return trimBlanks(text::encode(name)).toByteArray();
}

// A name looked for, with what every comparison needs of it found once.
struct SoughtName {
    explicit SoughtName(QByteArrayView name) : bytes(name), ascii(text::isAscii(name)) {}
    QByteArrayView bytes;
    bool ascii;
};

// Case-blind comparison of a name as stored (UTF-8, or Windows-1252 in a file of an earlier run) with one looked
// for. ASCII is compared byte by byte and only a name with other characters is decoded; a name of fewer bytes
// than an ASCII name has fewer characters, so it is rejected at once. This is what keeps a lookup in a large
// file fast.
bool sameName(QByteArrayView a, const SoughtName& sought) {
    const QByteArrayView b = sought.bytes;
    const auto decoded = [&] { return text::decode(a).compare(text::decode(b), Qt::CaseInsensitive) == 0; };
    if (a.size() != b.size()) {
        if (sought.ascii && (a.size() < b.size() || text::isAscii(a)))
            return false;
        return decoded();
    }
    const auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; };
    for (qsizetype i = 0; i < a.size(); ++i) {
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        if ((x | y) >= 0x80)
            return decoded();
        // Everything before is ASCII, so these are the i-th characters of both names.
        if (lower(x) != lower(y))
            return false;
    }
    return true;
}

QByteArrayView unquote(QByteArrayView v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.sliced(1, v.size() - 2);
    return v;
}

// Counted in characters: a character is never cut in two, nor parted from its combining marks.
QString cutToBuffer(const QString& value, int bufferChars) {
    return text::cutChars(value, qMax(0, bufferChars - 1));
}

// A list of names as a NUL-separated buffer of `bufferChars` characters holds it (see the header).
// Counted in characters, as a value is.
QStringList listInBuffer(const QStringList& names, int bufferChars) {
    qsizetype needed = 1;
    for (const QString& n : names)
        needed += text::charCount(n) + 1;
    if (needed <= bufferChars)
        return names;
    QStringList kept;
    qsizetype room = qMax(0, bufferChars - 2);
    for (const QString& n : names) {
        if (room <= 0)
            break;
        kept.append(text::cutChars(n, room));
        room -= text::charCount(n) + 1;
    }
    return kept;
}

// Finds the first section called `section`. On success `header` is its header line and `reader` is
// positioned on the line after it.
bool findSection(LineReader& reader, QByteArrayView section, Line& header) {
    const SoughtName sought(section);
    while (reader.nextHeader(header))
        if (sameName(header.name, sought))
            return true;
    return false;
}

QStringList namesInSection(const QByteArray& bytes, QByteArrayView section) {
    LineReader reader(bytes);
    Line line;
    QStringList keys;
    if (!findSection(reader, section, line))
        return keys;
    while (reader.next(line) && line.kind != Line::Header)
        if (line.kind == Line::Key)
            keys.append(text::decode(line.name));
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
        return QStringLiteral("the section name \"%1\" holds a line break or \"]\"").arg(text::decode(section));
    if (key && (hasBreak(*key) || key->contains('=') || key->startsWith('[')))
        return QStringLiteral("the key \"%1\" holds a line break or \"=\", or begins with \"[\"")
            .arg(text::decode(*key));
    if (key && value && hasBreak(*value))
        return QStringLiteral("the value of key \"%1\" holds a line break").arg(text::decode(*key));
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
    const std::optional<SoughtName> soughtKey = key ? std::optional(SoughtName(*key)) : std::nullopt;
    qsizetype sectionEnd = bytes.size();
    while (reader.next(line)) {
        if (line.kind == Line::Header) {
            sectionEnd = line.begin;
            break;
        }
        if (line.kind != Line::Key)
            continue;
        anchor = line;
        if (soughtKey && !match && sameName(line.name, *soughtKey))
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

// A name's hash key: the name decoded and case folded, in UTF-8. Two names have the same key exactly when
// sameName() holds for them; an ASCII name folds byte by byte.
QByteArray foldedName(QByteArrayView name) {
    if (!text::isAscii(name))
        return text::encode(text::decode(name).toCaseFolded());
    QByteArray key(name.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char c = name[i];
        key[i] = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    }
    return key;
}

// The value as a lookup hands it out.
QString readValue(QByteArrayView value, int bufferChars) {
    return cutToBuffer(text::decode(unquote(value)), bufferChars);
}

// The default as a lookup hands it out: the platform drops its trailing blanks.
QString readDefault(const QString& defaultValue, int bufferChars) {
    qsizetype end = defaultValue.size();
    while (end > 0 && (defaultValue[end - 1] == u' ' || defaultValue[end - 1] == u'\t'))
        --end;
    return cutToBuffer(defaultValue.left(end), bufferChars);
}

} // namespace

// Where the first section of each name and the first key of each name within it stand.
struct ProfileDocument::Index {
    struct Span {
        qsizetype begin = 0;
        qsizetype size = 0;
    };
    QHash<QByteArray, int> sections;           // folded section name -> entry in `keys`
    std::vector<QHash<QByteArray, Span>> keys; // folded key -> value (blanks off, quotes on)
};

ProfileDocument::ProfileDocument() : m_readError(QStringLiteral("no file name given")) {}
ProfileDocument::~ProfileDocument() = default;
ProfileDocument::ProfileDocument(ProfileDocument&&) noexcept = default;
ProfileDocument& ProfileDocument::operator=(ProfileDocument&&) noexcept = default;

ProfileDocument::ProfileDocument(const QString& path, QString* error) : ProfileDocument() {
    load(path, error);
}

bool ProfileDocument::load(const QString& path, QString* error) {
    *this = ProfileDocument();
    m_path = path;
    if (path.isEmpty())
        return fail(error, m_readError);
    QString readError;
    if (auto bytes = readFileBytes(path, &readError)) {
        m_bytes = std::move(*bytes);
        m_onDisk = m_bytes;
        m_exists = m_readable = true;
        return true;
    }
    if (QFileInfo::exists(path)) {
        m_readError = QStringLiteral("cannot read %1: %2").arg(path, readError);
        return fail(error, m_readError);
    }
    m_readable = true;
    m_readError.clear();
    return true;
}

const ProfileDocument::Index& ProfileDocument::index() const {
    if (m_index)
        return *m_index;
    auto index = std::make_unique<Index>();
    LineReader reader(m_bytes);
    Line line;
    int current = -1; // the entry of the section the lines belong to; -1 before the first header or in a repeat
    while (reader.next(line)) {
        if (line.kind == Line::Header) {
            const QByteArray name = foldedName(line.name);
            if (index->sections.contains(name)) {
                current = -1;
            } else {
                current = int(index->keys.size());
                index->sections.insert(name, current);
                index->keys.emplace_back();
            }
        } else if (line.kind == Line::Key && current >= 0) {
            QHash<QByteArray, Index::Span>& keys = index->keys[size_t(current)];
            const QByteArray name = foldedName(line.name);
            if (!keys.contains(name))
                keys.insert(name, {line.value.data() - m_bytes.constData(), line.value.size()});
        }
    }
    m_index = std::move(index);
    return *m_index;
}

QString ProfileDocument::value(const QString& section, const QString& key, const QString& defaultValue,
                               int bufferChars) const {
    if (!m_bytes.isEmpty()) {
        const QByteArray sectionName = nameBytes(section);
        const QByteArray keyName = nameBytes(key);
        if (m_index || ++m_lookups > 1) {
            const Index& idx = index();
            const auto s = idx.sections.constFind(foldedName(sectionName));
            if (s != idx.sections.cend()) {
                const auto& keys = idx.keys[size_t(*s)];
                const auto k = keys.constFind(foldedName(keyName));
                if (k != keys.cend())
                    return readValue(QByteArrayView(m_bytes).sliced(k->begin, k->size), bufferChars);
            }
        } else {
            LineReader reader(m_bytes);
            Line line;
            if (findSection(reader, sectionName, line)) {
                const SoughtName sought(keyName);
                while (reader.next(line) && line.kind != Line::Header)
                    if (line.kind == Line::Key && sameName(line.name, sought))
                        return readValue(line.value, bufferChars);
            }
        }
    }
    return readDefault(defaultValue, bufferChars);
}

QStringList ProfileDocument::sectionNames(int bufferChars) const {
    QStringList names;
    LineReader reader(m_bytes);
    Line line;
    while (reader.nextHeader(line))
        if (!line.name.isEmpty())
            names.append(text::decode(line.name));
    return listInBuffer(names, bufferChars);
}

QStringList ProfileDocument::sectionKeys(const QString& section, int bufferChars) const {
    QStringList keys = namesInSection(m_bytes, nameBytes(section));
    keys.removeAll(QString());
    return listInBuffer(keys, bufferChars);
}

bool ProfileDocument::write(const QString& section, const std::optional<QString>& key,
                            const std::optional<QString>& value, QString* error) {
    if (!m_readable)
        return fail(error, m_readError);
    const QByteArray sectionName = nameBytes(section);
    const std::optional<QByteArray> keyName = key ? std::optional(nameBytes(*key)) : std::nullopt;
    const std::optional<QByteArray> valueBytes = value ? std::optional(text::encode(*value)) : std::nullopt;
    if (const QString why = refusal(sectionName, keyName, valueBytes); !why.isEmpty())
        return fail(error, QStringLiteral("cannot write to %1: %2").arg(m_path, why));
    QByteArray out = edited(m_bytes, sectionName, keyName, valueBytes);
    if (!out.isSharedWith(m_bytes)) {
        m_bytes = std::move(out);
        m_index.reset();
        m_lookups = 0;
    }
    return true;
}

void ProfileDocument::clear() {
    m_bytes.clear();
    m_index.reset();
    m_lookups = 0;
}

bool ProfileDocument::commit(QString* error) {
    if (!m_readable)
        return fail(error, m_readError);
    if (!m_exists && !QFileInfo(m_path).absoluteDir().exists())
        return fail(error, QStringLiteral("cannot write %1: its folder does not exist").arg(m_path));
    if (m_bytes == m_onDisk && (m_exists || m_bytes.isEmpty()))
        return true;
    QString writeError;
    if (!writeFileAtomic(m_path, m_bytes, &writeError))
        return fail(error, QStringLiteral("cannot write %1: %2").arg(m_path, writeError));
    m_onDisk = m_bytes;
    m_exists = true;
    return true;
}

} // namespace platform
