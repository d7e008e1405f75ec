/*
 * Keeps each registry root as a text file, with a parsed copy of it cached in this process. Reads
 * go through load(), which parses the file again only when its identity has changed, and then look
 * up case-folded paths and names in the cached Store. Writes go through modify(), which takes the
 * lock file, loads the newest state, lets a callback edit a copy and replaces the file only if the
 * callback reports a change. parse() and serialize() must stay exact counterparts, because every
 * change rewrites the whole file. A pointer into the cached store is good only until the next load
 * or change of that root.
 */
#include "platform/Registry.h"

#include "platform/Folders.h"

#include "platform/Text.h"
#include "platform/TextFile.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QStringDecoder>

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

qsizetype RegistryValue::dataSize() const {
    switch (type) {
    case RegistryType::String:
        return text::encodedSize(text) + 1;
    case RegistryType::Binary:
        return bytes.size();
    case RegistryType::DWord:
        return 4;
    }
    return 0;
}

namespace registry {
namespace {

const QString kFormatLine = QStringLiteral("Orvel registry store 1");

QString storeFolder() {
    return registryFolder();
}

// The enumerators count from 0 to 2 and index g_cache and g_refused directly, so a further root
// needs both arrays enlarged.
int rootIndex(RegistryRoot root) {
    return static_cast<int>(root);
}

// Reads errno as it stands, so it has to be called before any other call that may overwrite it.
QString errnoText() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

// ---- in-memory store ----------------------------------------------------------------------------

struct StoredValue {
    QString name;
    // The name case-folded once at insertion; lookups compare this form, while `name` keeps the
    // case that is written to the file.
    QString folded;
    RegistryValue value;
};

// The list keeps the order of first writing and the hash gives quick lookup. Both must change
// together, which is why values are added and removed through append() and remove().
struct StoredKey {
    QString path; // with the case of its first writing
    QList<StoredValue> values;
    QHash<QString, qsizetype> index; // folded value name -> position in `values`

    const StoredValue* find(const QString& folded) const {
        const auto it = index.constFind(folded);
        return it == index.cend() ? nullptr : &values[*it];
    }
    StoredValue* find(const QString& folded) {
        const auto it = index.constFind(folded);
        return it == index.cend() ? nullptr : &values[*it];
    }
    // The caller makes sure with find() that the folded name is not present yet; a second one
    // would take over the index entry and leave the earlier value unreachable.
    void append(const StoredValue& value) {
        index.insert(value.folded, values.size());
        values.append(value);
    }
    bool remove(const QString& folded) {
        const auto it = index.constFind(folded);
        if (it == index.cend())
            return false;
        values.removeAt(*it);
        // Every value behind the removed one moves up a place, so the positions are rebuilt. With
        // a, b, c at 0, 1, 2, removing b puts c at 1.
        index.clear();
        for (qsizetype i = 0; i < values.size(); ++i)
            index.insert(values[i].folded, i);
        return true;
    }
};

struct Store {
    // A parent's folded path is a prefix of its children's, so the map's sort order puts parents
    // before children. serialize() and subKeys() both rely on that order.
    QMap<QString, StoredKey> keys; // case-folded path -> key; the root is "" and always present
    QString damage;                // first line that could not be read, empty when the file is sound

    Store() { keys.insert(QString(), StoredKey()); }
};

// Splits a key path at "\" dropping empty pieces. Control characters would break the line format.
std::optional<QStringList> splitPath(const QString& path, QString* error) {
    // A path without any names gives an empty list, which stands for the root and is not an error.
    QStringList names = path.split(u'\\', Qt::SkipEmptyParts);
    for (const QString& name : names) {
        for (QChar c : name) {
            if (c.unicode() < 0x20 || c.unicode() == 0x7F) {
                if (error)
                    *error = QStringLiteral("invalid key name in \"%1\": control characters are not allowed").arg(path);
                return std::nullopt;
            }
        }
    }
    return names;
}

// Must give the same string that addKey() builds name by name, since callers use it to fetch the
// key addKey() has just ensured.
QString foldedPath(const QStringList& names) {
    return names.join(u'\\').toCaseFolded();
}

// Adds the key and its missing parents; returns whether it was there already.
bool addKey(Store& store, const QStringList& names) {
    QString folded;
    QString path;
    // Stays true for an empty list, because the root is always there.
    bool existed = true;
    for (const QString& name : names) {
        const QString foldedName = name.toCaseFolded();
        const QString childFolded = folded.isEmpty() ? foldedName : folded + u'\\' + foldedName;
        auto it = store.keys.find(childFolded);
        if (it == store.keys.end()) {
            existed = false;
            StoredKey key;
            key.path = path.isEmpty() ? name : path + u'\\' + name;
            it = store.keys.insert(childFolded, key);
        }
        folded = childFolded;
        // Continues from the stored spelling, not the caller's. If "Software" exists, adding
        // "SOFTWARE\New" stores the path "Software\New", so a parent is spelled alike in all its
        // children.
        path = it->path;
    }
    return existed;
}

// ---- file format --------------------------------------------------------------------------------

QString quoted(const QString& text) {
    QString out;
    out.reserve(text.size() + 2);
    out += u'"';
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const char16_t u = c.unicode();
        if (u == u'\\')
            out += QStringLiteral("\\\\");
        else if (u == u'"')
            out += QStringLiteral("\\\"");
        else if (u == u'\r')
            out += QStringLiteral("\\r");
        else if (u == u'\n')
            out += QStringLiteral("\\n");
        else if (u == u'\t')
            out += QStringLiteral("\\t");
        else if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += c;
            out += text[++i];
        } else if (u < 0x20 || u == 0x7F || c.isSurrogate())
            out += QStringLiteral("\\u%1").arg(int(u), 4, 16, QChar(u'0'));
        else
            out += c;
    }
    out += u'"';
    return out;
}

// Reads a quoted text starting at `pos` (on the opening quote); moves `pos` past the closing quote.
std::optional<QString> unquote(QStringView line, qsizetype& pos) {
    if (pos >= line.size() || line[pos] != u'"')
        return std::nullopt;
    QString out;
    for (qsizetype i = pos + 1; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c == u'"') {
            pos = i + 1;
            return out;
        }
        if (c != u'\\') {
            out += c;
            continue;
        }
        // A backslash as the last character has nothing to escape, so the text is unterminated.
        if (++i >= line.size())
            return std::nullopt;
        switch (line[i].unicode()) {
        case u'\\':
            out += u'\\';
            break;
        case u'"':
            out += u'"';
            break;
        case u'r':
            out += u'\r';
            break;
        case u'n':
            out += u'\n';
            break;
        case u't':
            out += u'\t';
            break;
        case u'u': {
            bool ok = false;
            const uint code = line.mid(i + 1, 4).toUInt(&ok, 16);
            // `i` is on the "u", so the four digits end at i + 4. That position must lie inside
            // the line, because mid() would otherwise quietly return fewer digits.
            if (!ok || i + 4 >= line.size())
                return std::nullopt;
            out += QChar(char16_t(code));
            i += 4;
            break;
        }
        default:
            return std::nullopt;
        }
    }
    return std::nullopt;
}

QString formatValue(const StoredValue& v) {
    // The default value has an empty name and is written as a bare @. A value really named "@" is
    // quoted, so the two cannot be confused.
    QString line = v.name.isEmpty() ? QStringLiteral("@") : quoted(v.name);
    line += u'=';
    switch (v.value.type) {
    case RegistryType::String:
        line += QStringLiteral("sz:") + quoted(v.value.text);
        break;
    case RegistryType::DWord:
        // Padded with zeros to eight digits: 42 becomes 0000002a.
        line += QStringLiteral("dword:%1").arg(v.value.number, 8, 16, QChar(u'0'));
        break;
    case RegistryType::Binary: {
        line += QStringLiteral("hex:");
        // Gives two digits per byte with commas between them, the form parseData() insists on.
        // Empty data leaves just "hex:", which reads back as an empty binary value.
        const QByteArray hex = v.value.bytes.toHex(',');
        line += QString::fromLatin1(hex);
        break;
    }
    }
    return line;
}

QByteArray serialize(const Store& store) {
    QStringList lines{kFormatLine};
    for (auto it = store.keys.cbegin(); it != store.keys.cend(); ++it) {
        // The root always exists, so it needs a section only when it has values. Other keys are
        // written even when empty, or they would vanish at the next load.
        if (it.key().isEmpty() && it->values.isEmpty())
            continue;
        lines += QString();
        lines += u'[' + it->path + u']';
        for (const auto& v : it->values)
            lines += formatValue(v);
    }
    return joinLines(lines).toUtf8();
}

std::optional<RegistryValue> parseData(QStringView data) {
    RegistryValue value;
    if (data.startsWith(u"sz:")) {
        qsizetype pos = 3;
        auto text = unquote(data, pos);
        // The closing quote must be the last character; anything after it makes the whole value
        // unreadable instead of being dropped at the next save.
        if (!text || pos != data.size())
            return std::nullopt;
        value.type = RegistryType::String;
        value.text = *text;
        return value;
    }
    if (data.startsWith(u"dword:")) {
        const QStringView digits = data.mid(6);
        bool ok = false;
        const uint number = digits.toUInt(&ok, 16);
        // toUInt() would accept a sign, so signs are ruled out separately. Fewer than eight digits
        // are accepted: "dword:2a" reads as 42.
        if (!ok || digits.isEmpty() || digits.size() > 8 || digits.startsWith(u'+') || digits.startsWith(u'-'))
            return std::nullopt;
        value.type = RegistryType::DWord;
        value.number = number;
        return value;
    }
    if (data.startsWith(u"hex:")) {
        const QStringView list = data.mid(4);
        value.type = RegistryType::Binary;
        if (list.isEmpty())
            return value;
        for (QStringView piece : list.split(u',')) {
            bool ok = false;
            const uint byte = piece.toUInt(&ok, 16);
            // Exactly two characters per piece keep the number within one byte. An empty piece, as
            // in "01,,02", fails too.
            if (!ok || piece.size() != 2)
                return std::nullopt;
            value.bytes.append(char(byte));
        }
        return value;
    }
    return std::nullopt;
}

// Reads every line it can; the first line it cannot read is noted in Store::damage.
Store parse(const QByteArray& bytes) {
    Store store;
    if (bytes.isEmpty())
        return store; // nothing in it that could be lost
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(bytes);
    const QStringList lines = splitLines(text);
    // Only the first problem is kept, since that is where mending has to start. Indexes count from
    // 0 and the message counts from 1.
    auto noteDamage = [&store](qsizetype index, const QString& why) {
        if (store.damage.isEmpty())
            store.damage = QStringLiteral("line %1: %2").arg(index + 1).arg(why);
    };
    // Reading goes on after a decoding error, so intact keys are still served, but the damage note
    // keeps modify() from writing the replaced characters back.
    if (decoder.hasError())
        noteDamage(0, QStringLiteral("the file is not UTF-8 text"));
    if (lines.isEmpty() || lines.first() != kFormatLine) {
        noteDamage(0, QStringLiteral("not a registry store (the first line is not \"%1\")").arg(kFormatLine));
        return store;
    }
    StoredKey* current = nullptr;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (line.isEmpty())
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            // Cleared before the path is checked. If the header is bad, the values below it are
            // then skipped and not added to the key before it.
            current = nullptr;
            QString error;
            // Only the outer brackets are taken off, so a key name may itself contain "]": "[a]b]"
            // gives the name "a]b".
            const auto names = splitPath(line.mid(1, line.size() - 2), &error);
            if (!names) {
                noteDamage(i, error);
                continue;
            }
            // The result is ignored: a key listed twice is not damage, and the values of both
            // sections gather in the one key.
            addKey(store, *names);
            current = &store.keys[foldedPath(*names)];
            continue;
        }
        if (!current) {
            noteDamage(i, QStringLiteral("a value outside of any key"));
            continue;
        }
        StoredValue value;
        qsizetype pos = 0;
        if (line.startsWith(u"@=")) {
            // Leaves `pos` on the "=", just as unquote() does after a quoted name, so the check
            // below serves both forms.
            pos = 1;
        } else {
            auto name = unquote(line, pos);
            // An empty quoted name is refused because the default value has its own spelling, "@".
            if (!name || name->isEmpty()) {
                noteDamage(i, QStringLiteral("unreadable value name"));
                continue;
            }
            value.name = *name;
        }
        if (pos >= line.size() || line[pos] != u'=') {
            noteDamage(i, QStringLiteral("\"=\" expected after the value name"));
            continue;
        }
        auto data = parseData(QStringView(line).mid(pos + 1));
        if (!data) {
            noteDamage(i, QStringLiteral("unreadable value data"));
            continue;
        }
        value.folded = value.name.toCaseFolded();
        // The first of two equal names wins, compared without case. The second is noted as damage,
        // since saving would silently drop it.
        if (current->find(value.folded)) {
            noteDamage(i, QStringLiteral("the value \"%1\" appears twice").arg(value.name));
            continue;
        }
        value.value = *data;
        current->append(value);
    }
    return store;
}

// ---- the file and its cache ---------------------------------------------------------------------

struct Cache {
    QString file;
    bool valid = false;
    bool exists = false;
    struct stat st {};
    // The loaded file stays open so that its inode number cannot be given to a later replacement
    // of the file: a different inode then always means a different file.
    int fd = -1;
    Store store;

    // Also destroys the parsed keys, so pointers to keys or values taken from this store must not
    // be used afterwards.
    void reset() {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
        valid = false;
        exists = false;
        store = Store();
    }
};

std::array<Cache, 3> g_cache;
// Set by setWritesRefused() for this process only; modify() checks it before touching the disk.
std::array<bool, 3> g_refused{};

// The change time is compared as well as the modification time, because a program can set the
// latter back after an edit but not the former.
bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

QString storeFile(RegistryRoot root) {
    return storeFolder() + u'/' + storeFileName(root);
}

// Brings the cache of `root` up to date with its file. Null with `error` set when the file exists
// but cannot be read.
const Store* load(RegistryRoot root, QString* error) {
    Cache& cache = g_cache[rootIndex(root)];
    const QString file = storeFile(root);
    const QByteArray native = QFile::encodeName(file);
    struct stat st {};
    const bool present = ::stat(native.constData(), &st) == 0;
    // Only ENOENT means that there is no store yet. Any other error, such as a folder without
    // access, must not pass for an empty store, or the next write would replace the real one.
    if (!present && errno != ENOENT) {
        cache.reset();
        if (error)
            *error = QStringLiteral("cannot read the registry store %1: %2").arg(file, errnoText());
        return nullptr;
    }
    // The path is compared as well, so a store cached from one registry folder is not served for
    // another.
    if (cache.valid && cache.file == file && cache.exists == present && (!present || sameFile(cache.st, st)))
        return &cache.store;

    // From here on every failure leaves the cache invalid, so the next call tries the file again.
    cache.reset();
    cache.file = file;
    if (!present) {
        cache.valid = true;
        return &cache.store;
    }
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    // The file may have been replaced since the stat() above. Taking the details from the open
    // descriptor makes them describe the very bytes that are read below.
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        if (error)
            *error = QStringLiteral("cannot read the registry store %1: %2").arg(file, errnoText());
        if (fd >= 0)
            ::close(fd);
        return nullptr;
    }
    // Something other than a file in its place (a folder) is unreadable, never an empty store.
    if (!S_ISREG(st.st_mode)) {
        if (error)
            *error = QStringLiteral("cannot read the registry store %1: it is not a file").arg(file);
        ::close(fd);
        return nullptr;
    }
    QFile in;
    QByteArray bytes;
    // The QFile must not close the descriptor, which the cache goes on holding. The error is
    // tested after readAll(), because a failed read can still return part of the file.
    if (!in.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle) ||
        (bytes = in.readAll(), in.error() != QFileDevice::NoError)) {
        if (error)
            *error = QStringLiteral("cannot read the registry store %1: %2").arg(file, in.errorString());
        ::close(fd);
        return nullptr;
    }
    cache.fd = fd;
    cache.st = st;
    cache.exists = true;
    cache.valid = true;
    cache.store = parse(bytes);
    // A damaged store is returned like a sound one; callers that care look at `damage`.
    return &cache.store;
}

QString damageText(RegistryRoot root, const Store& store) {
    return QStringLiteral("the registry store %1 is damaged (%2)").arg(storeFile(root), store.damage);
}

// Holds an exclusive lock for its lifetime. The lock is on a file of its own because each save
// renames a new file over the store, and a lock on the store would stay with the replaced one.
class LockFile {
public:
    explicit LockFile(const QString& path) {
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd < 0)
            return;
        int rc;
        do {
            // Waits until the other holder is done. A signal can interrupt the wait, which is no
            // failure, so it is taken up again.
            rc = ::flock(m_fd, LOCK_EX);
        } while (rc != 0 && errno == EINTR);
        if (rc != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~LockFile() {
        if (m_fd >= 0)
            ::close(m_fd); // closing releases the lock
    }
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;
    bool locked() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

QString refusedText(RegistryRoot root) {
    return QStringLiteral("access denied: writing under %1 is not allowed").arg(rootName(root));
}

// Runs `change` on a fresh copy of the store while holding the lock and writes the result when it
// reports a change. `change` returns false (with an error) to abandon the change.
bool modify(RegistryRoot root, const std::function<bool(Store&, bool& changed, QString* error)>& change,
            QString* error) {
    if (g_refused[rootIndex(root)]) {
        if (error)
            *error = refusedText(root);
        return false;
    }
    const QString folder = storeFolder();
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("cannot create the registry folder %1").arg(folder);
        return false;
    }
    const QString file = storeFile(root);
    LockFile lock(file + QStringLiteral(".lock"));
    if (!lock.locked()) {
        if (error)
            *error = QStringLiteral("cannot lock the registry store %1: %2").arg(file, errnoText());
        return false;
    }
    // Loaded only now that the lock is held, so the edit builds on the last write of any other
    // process and cannot undo it.
    const Store* current = load(root, error);
    if (!current)
        return false;
    // Lines that could not be read are not in the store, so writing it back would erase them for
    // good.
    if (!current->damage.isEmpty()) {
        if (error)
            *error = damageText(root, *current) + QStringLiteral("; it is left unchanged until it is mended");
        return false;
    }
    // The edit works on a copy, so an abandoned or failed change leaves the cached store as it was
    // read. Qt's containers share their data until one side is altered, which keeps the copy
    // cheap.
    Store next = *current;
    bool changed = false;
    if (!change(next, changed, error))
        return false;
    // Setting a value to what it already holds ends here as a success, without a rewrite that
    // would make other processes read the file again.
    if (!changed)
        return true;
    QString writeError;
    if (!writeFileAtomic(file, serialize(next), &writeError)) {
        if (error)
            *error = QStringLiteral("cannot write the registry store %1: %2").arg(file, writeError);
        g_cache[rootIndex(root)].reset();
        return false;
    }
    // Still under the lock, so the file is the one just written: keep `next` instead of parsing it again.
    Cache& cache = g_cache[rootIndex(root)];
    // `current` points into this cache entry, so it is of no use from here on.
    cache.reset();
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
    // If the new file cannot be opened here, the save has still succeeded. The cache just stays
    // invalid and the next load() reads the file.
    if (fd >= 0 && ::fstat(fd, &cache.st) == 0) {
        cache.fd = fd;
        cache.file = file;
        cache.exists = true;
        cache.valid = true;
        cache.store = std::move(next);
    } else if (fd >= 0) {
        ::close(fd);
    }
    return true;
}

// Sets one value in a loaded store; `changed` becomes true when the store differs afterwards.
void putValue(Store& store, const QStringList& names, const QString& name, const RegistryValue& value, bool& changed) {
    addKey(store, names);
    // operator[] would insert a key with an empty path if none were found, so addKey() has to come
    // first.
    StoredKey& key = store.keys[foldedPath(names)];
    const QString folded = name.toCaseFolded();
    if (StoredValue* v = key.find(folded)) {
        // Keeps a change reported by an earlier write of the same batch, even when this one is
        // equal to what is stored.
        changed = changed || !(v->value == value);
        // Only the data is replaced. Writing "COUNT" over "Count" keeps the name "Count" and its
        // place in the order.
        v->value = value;
        return;
    }
    key.append({name, folded, value});
    changed = true;
}

bool setValue(RegistryRoot root, const QString& path, const QString& name, const RegistryValue& value, QString* error) {
    const auto names = splitPath(path, error);
    if (!names)
        return false;
    return modify(
        root,
        [&](Store& store, bool& changed, QString*) {
            putValue(store, *names, name, value, changed);
            return true;
        },
        error);
}

const StoredKey* findKey(const Store& store, const QString& path) {
    const auto names = splitPath(path, nullptr);
    // A path with control characters cannot name a stored key, so it counts as missing.
    if (!names)
        return nullptr;
    const auto it = store.keys.constFind(foldedPath(*names));
    return it == store.keys.cend() ? nullptr : &*it;
}

} // namespace

QString rootName(RegistryRoot root) {
    switch (root) {
    case RegistryRoot::CurrentUser:
        return QStringLiteral("HKEY_CURRENT_USER");
    case RegistryRoot::LocalMachine:
        return QStringLiteral("HKEY_LOCAL_MACHINE");
    case RegistryRoot::ClassesRoot:
        return QStringLiteral("HKEY_CLASSES_ROOT");
    }
    return {};
}

QString storeFileName(RegistryRoot root) {
    return rootName(root) + QStringLiteral(".txt");
}

bool keyExists(RegistryRoot root, const QString& path) {
    const Store* store = load(root, nullptr);
    // An unreadable store answers false here, the same as a missing key.
    return store && findKey(*store, path);
}

bool createKey(RegistryRoot root, const QString& path, bool* existed, QString* error) {
    const auto names = splitPath(path, error);
    if (!names)
        return false;
    if (existed)
        *existed = false;
    if (g_refused[rootIndex(root)]) {
        // Opening an existing key needs no write.
        if (keyExists(root, path)) {
            if (existed)
                *existed = true;
            return true;
        }
        if (error)
            *error = refusedText(root);
        return false;
    }
    bool had = false;
    const bool ok = modify(
        root,
        [&](Store& store, bool& changed, QString*) {
            // Whether the key existed is decided under the lock, so when two programs create the
            // same key at once only one of them is told that it is new.
            had = addKey(store, *names);
            changed = !had;
            return true;
        },
        error);
    if (ok && existed)
        *existed = had;
    return ok;
}

RegistryRead queryValue(RegistryRoot root, const QString& path, const QString& name, qsizetype maxBytes) {
    RegistryRead read;
    const Store* store = load(root, &read.error);
    if (!store) {
        read.status = RegistryStatus::Failed;
        return read;
    }
    if (!store->damage.isEmpty())
        read.error = damageText(root, *store);
    const StoredKey* key = findKey(*store, path);
    const StoredValue* value = key ? key->find(name.toCaseFolded()) : nullptr;
    if (!value) {
        read.status = RegistryStatus::Missing;
        return read;
    }
    read.value = value->value;
    // The string "abc" needs 4 bytes with its NUL, so a limit of 3 gives TooLong and 4 gives Ok. A
    // negative limit switches the check off.
    read.status = maxBytes >= 0 && read.value.dataSize() > maxBytes ? RegistryStatus::TooLong : RegistryStatus::Ok;
    return read;
}

QString readString(RegistryRoot root, const QString& path, const QString& name, const QString& fallback,
                   qsizetype maxBytes) {
    const RegistryRead read = queryValue(root, path, name, maxBytes);
    // The type is tested because a number or binary value has an empty `text`, which would
    // otherwise be returned in place of the fallback.
    if (read.status != RegistryStatus::Ok || read.value.type != RegistryType::String)
        return fallback;
    return read.value.text;
}

quint32 readDWord(RegistryRoot root, const QString& path, const QString& name, quint32 fallback) {
    const RegistryRead read = queryValue(root, path, name);
    if (read.status != RegistryStatus::Ok || read.value.type != RegistryType::DWord)
        return fallback;
    return read.value.number;
}

bool setString(RegistryRoot root, const QString& path, const QString& name, const QString& text, QString* error) {
    RegistryValue value;
    value.type = RegistryType::String;
    value.text = text;
    return setValue(root, path, name, value, error);
}

bool setDWord(RegistryRoot root, const QString& path, const QString& name, quint32 number, QString* error) {
    RegistryValue value;
    value.type = RegistryType::DWord;
    value.number = number;
    return setValue(root, path, name, value, error);
}

bool setBinary(RegistryRoot root, const QString& path, const QString& name, const QByteArray& bytes, QString* error) {
    RegistryValue value;
    value.type = RegistryType::Binary;
    value.bytes = bytes;
    return setValue(root, path, name, value, error);
}

bool setValues(RegistryRoot root, const QList<RegistryWrite>& writes, QString* error) {
    // Every path is checked before anything changes.
    QList<QStringList> paths;
    paths.reserve(writes.size());
    for (const RegistryWrite& w : writes) {
        const auto names = splitPath(w.path, error);
        if (!names)
            return false;
        paths.append(*names);
    }
    // The writes are applied in order to one copy, so the last of several to the same name wins.
    // An empty batch changes nothing and writes nothing.
    return modify(
        root,
        [&](Store& store, bool& changed, QString*) {
            for (qsizetype i = 0; i < writes.size(); ++i)
                putValue(store, paths[i], writes[i].name, writes[i].value, changed);
            return true;
        },
        error);
}

bool deleteValue(RegistryRoot root, const QString& path, const QString& name, QString* error) {
    const auto names = splitPath(path, error);
    if (!names)
        return false;
    const QString folded = name.toCaseFolded();
    return modify(
        root,
        [&](Store& store, bool& changed, QString*) {
            const auto it = store.keys.find(foldedPath(*names));
            // The key itself stays, even when this was its last value.
            if (it != store.keys.end())
                changed = it->remove(folded);
            return true;
        },
        error);
}

bool deleteKey(RegistryRoot root, const QString& path, QString* error) {
    const auto names = splitPath(path, error);
    if (!names)
        return false;
    // Without this check the prefix below would be a lone "\", which does not describe the root's
    // sub-keys.
    if (names->isEmpty()) {
        if (error)
            *error = QStringLiteral("the root %1 itself cannot be deleted").arg(rootName(root));
        return false;
    }
    const QString folded = foldedPath(*names);
    // The trailing separator confines the match to real descendants: deleting "Soft" takes
    // "soft\a" along but leaves "software" alone.
    const QString childPrefix = folded + u'\\';
    return modify(
        root,
        [&](Store& store, bool& changed, QString*) {
            changed = store.keys.removeIf(
                          [&](const auto& it) { return it.key() == folded || it.key().startsWith(childPrefix); }) > 0;
            return true;
        },
        error);
}

QStringList subKeys(RegistryRoot root, const QString& path) {
    QStringList names;
    const Store* store = load(root, nullptr);
    const StoredKey* key = store ? findKey(*store, path) : nullptr;
    if (!key)
        return names;
    const auto parent = splitPath(path, nullptr);
    // Dereferenced without a check because findKey() has already split the same path successfully.
    const QString folded = foldedPath(*parent);
    const QString prefix = folded.isEmpty() ? QString() : folded + u'\\';
    // Keys with a common prefix stand together in the map, so the walk starts at the first of them
    // and stops at the first that differs. For the root the prefix is empty and the walk covers
    // the whole map.
    for (auto it = store->keys.lowerBound(prefix); it != store->keys.cend() && it.key().startsWith(prefix); ++it) {
        // Another separator after the prefix means a deeper level. Under "software\", "software\a"
        // is listed and "software\a\b" is skipped. The empty key is the root itself.
        if (it.key().isEmpty() || it.key().indexOf(u'\\', prefix.size()) >= 0)
            continue;
        // The name comes from the stored path, which has the original case, and not from the
        // folded map key.
        names += it->path.mid(it->path.lastIndexOf(u'\\') + 1);
    }
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return names;
}

// An unreadable store gives an empty list, just like a key without values.
QStringList valueNames(RegistryRoot root, const QString& path) {
    QStringList names;
    const Store* store = load(root, nullptr);
    if (const StoredKey* key = store ? findKey(*store, path) : nullptr)
        for (const auto& v : key->values)
            names += v.name;
    return names;
}

void setWritesRefused(RegistryRoot root, bool refused) {
    g_refused[rootIndex(root)] = refused;
}

} // namespace registry
} // namespace platform
