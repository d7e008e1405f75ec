/*
 * Keeps many files in one archive file: a data area with the bodies one after another, a registry
 * of fixed-size entry records, and a short trailer with the CRC and the place of the registry. An
 * archive must be opened or created before files are found, added or extracted; opening checks the
 * CRC and each entry's bounds, and extraction relies on those checks. Adding a file writes a
 * complete new copy beside the archive, renames it over the old one and opens the result, so the
 * entries in memory come from the file on disk. CRCs and the file's identity are carried from one
 * step to the next to avoid reading the data area again. Between calls the object holds the
 * archive's name and entries but no open descriptor.
 */
#include "kit/core/ZLBArchive.h"

#include "kit/core/KitUtils.h"
#include "platform/ByteReader.h"
#include "platform/Folders.h"
#include "platform/SaveFile.h"
#include "platform/Text.h"
#include "platform/TextFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>
#include <zlib.h>

namespace kit {

namespace {

using detail::FileIdentity;

constexpr qint64 kCopyChunk = 1 << 20;    // bytes read at a time for CRCs and copies
constexpr qint64 kExtractChunk = 1 << 18; // bytes produced at a time when extracting
// Deflate never expands more than 1032:1; a claim beyond that cannot be a valid stream.
constexpr qint64 kMaxInflateRatio = 1032;

// Builds the exception without throwing it, so callers write `throw error(...)` and the compiler
// sees that the path ends there.
KitError error(const char* text) {
    return KitError(QString::fromLatin1(text));
}

KitError error(const char* text, const QString& arg) {
    return KitError(QString::fromLatin1(text).arg(arg));
}

// An owned file descriptor.
class Fd {
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { reset(); }
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    // Closes now and reports whether the close (which may flush) succeeded.
    bool close() {
        // The descriptor is given up before it is closed, so the destructor cannot close the same
        // number a second time, whatever the result.
        const int fd = std::exchange(m_fd, -1);
        return fd < 0 || ::close(fd) == 0;
    }
    // Takes ownership of `fd` and drops the old descriptor without reporting a failed close; use
    // close() where written data must be known to have arrived.
    void reset(int fd = -1) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd;
};

// Returns the raw descriptor or -1 with errno set by open; the caller hands it to an Fd. An open
// interrupted by a signal is tried again.
int openFile(const QString& path, int flags, mode_t mode = 0) {
    int fd;
    do
        fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

// Reads exactly `size` bytes or fails: reaching the end of the file early counts as failure. pread
// leaves the descriptor's own position alone, so calls may come in any order.
bool readAt(int fd, char* buffer, qint64 size, qint64 offset) {
    while (size > 0) {
        const ssize_t n = ::pread(fd, buffer, size_t(size), off_t(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        buffer += n;
        size -= n;
        offset += n;
    }
    return true;
}

// Feeding the previous result back in continues the sum: crcOf(crcOf(0, a), b) equals the CRC of a
// followed by b. Callers rely on this to work in chunks and to extend a known CRC.
quint32 crcOf(quint32 crc, const char* data, qint64 size) {
    return quint32(::crc32_z(crc, reinterpret_cast<const Bytef*>(data), size_t(size)));
}

// Lowest byte first whatever the machine's byte order: 0x12345678 is written as 78 56 34 12.
void writeLe32(char* p, quint32 value) {
    for (int i = 0; i < 4; ++i)
        p[i] = char((value >> (8 * i)) & 0xFF);
}

int zlibLevel(TFileCompressionLevel level) {
    switch (level) {
    case TFileCompressionLevel::fcNone:
        return 0;
    case TFileCompressionLevel::fcFastest:
        return 1;
    case TFileCompressionLevel::fcDefault:
        return Z_DEFAULT_COMPRESSION;
    case TFileCompressionLevel::fcMaximum:
        return 9;
    }
    // Reached just for a value outside the enumeration, which is treated as the default level.
    return Z_DEFAULT_COMPRESSION;
}

// A length byte and up to 255 bytes, the rest of the 256-byte field zero.
void writeShortString(char* field, const QByteArray& text) {
    const int length = int(std::min<qsizetype>(text.size(), 255));
    field[0] = char(length);
    std::memcpy(field + 1, text.constData(), size_t(length));
}

QByteArray readShortString(const char* field) {
    // The cast matters where char is signed: a length of 200 would otherwise be read as -56. A
    // length byte cannot exceed 255, so the copy stays within the 256-byte field.
    return QByteArray(field + 1, quint8(field[0]));
}

// The path as the archive stores folders: "\" separators.
QString storedForm(QString path) {
    path.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return path;
}

// Folder part (up to and including the last separator) and name part of a path given with "/" or "\".
std::pair<QString, QString> splitPath(const QString& path) {
    // Without a separator both searches give -1, so `cut` is 0 and the whole path is the name.
    // "a/b\c.txt" splits into "a/b\" and "c.txt".
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\'))) + 1;
    return {path.left(cut), path.mid(cut)};
}

// "c:\docs\" becomes "\docs\"; a folder without a colon comes back unchanged.
QString withoutDrive(const QString& folder) {
    const qsizetype colon = folder.indexOf(QLatin1Char(':'));
    return colon < 0 ? folder : folder.mid(colon + 1);
}

// A name that lands in the destination folder and nowhere else.
bool isSafeName(const QString& name) {
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('\\')) && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char(':')) &&
           !name.contains(QChar(0));
}

// A saved folder that stays below the destination: no drive, no "/" and no ".." part.
bool isSafeFolder(const QString& folder) {
    if (folder.contains(QLatin1Char(':')) || folder.contains(QLatin1Char('/')) || folder.contains(QChar(0)))
        return false;
    const QStringList parts = folder.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    // Parts are compared whole, so "a\..\b" is refused while a folder called "..a" passes. Empty
    // parts from leading or doubled separators are ignored, as they are when the folders are made.
    return !parts.contains(QLatin1String(".."));
}

// Asks the open descriptor rather than the path, so the answer belongs to the very file being read
// or written even if the name is given to another file meanwhile.
FileIdentity identityOf(int fd) {
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return {};
    return {quint64(st.st_dev), quint64(st.st_ino), qint64(st.st_size),
            qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

// Copies `size` bytes from the start of `from` to the end of `to`, in the kernel where it can.
bool copyPrefix(int from, int to, qint64 size) {
    off_t in = 0;
    qint64 left = size;
    while (left > 0) {
        // `from` is read at the explicit offset `in`, while `to` is written at its own position,
        // which moves along. A plain write afterwards therefore continues right behind the copy.
        const ssize_t n = ::copy_file_range(from, &in, to, nullptr, size_t(std::min(left, kCopyChunk * 64)), 0);
        if (n < 0 && errno == EINTR)
            continue;
        // Falling back is allowed only while nothing has been copied (`left == size`); a failure
        // later on is a real error.
        if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL) && left == size)
            break; // no kernel copy here: copy through a buffer below
        // Zero means that `from` ended before `size` bytes were copied.
        if (n <= 0)
            return false;
        left -= n;
    }
    std::vector<char> buffer(size_t(std::min(left, kCopyChunk)));
    // After a complete kernel copy `left` is 0 and this loop does not run; after the fallback it
    // starts at offset size - left = 0.
    while (left > 0) {
        const qint64 n = std::min<qint64>(left, qint64(buffer.size()));
        if (!readAt(from, buffer.data(), n, size - left) || !platform::writeAll(to, buffer.data(), n))
            return false;
        left -= n;
    }
    return true;
}

} // namespace

QString TZLBEntry::name() const {
    return platform::text::decode(FileName);
}

QString TZLBEntry::folder() const {
    return platform::text::decode(Folder);
}

// Record layout: name at 0, folder at 256, four 32-bit numbers from 512, then one byte each for
// Stored and Level at 528 and 529. fromBytes must use the same offsets.
QByteArray TZLBEntry::toBytes() const {
    QByteArray record(kSize, '\0');
    char* p = record.data();
    writeShortString(p, FileName);
    if (!Folder.isEmpty())
        writeShortString(p + 256, Folder);
    writeLe32(p + 512, quint32(FileSize));
    writeLe32(p + 516, quint32(StoredSize));
    writeLe32(p + 520, quint32(Offset));
    writeLe32(p + 524, CRC);
    p[528] = char(Stored);
    p[529] = char(Level);
    return record;
}

TZLBEntry TZLBEntry::fromBytes(const char* record) {
    TZLBEntry entry;
    entry.FileName = readShortString(record);
    entry.Folder = readShortString(record + 256);
    // The reader looks at the caller's memory without copying it, so `record` must stay valid,
    // with kSize bytes, until the numbers are read.
    platform::ByteReader in(QByteArray::fromRawData(record, kSize));
    entry.FileSize = in.i32At(512);
    entry.StoredSize = in.i32At(516);
    entry.Offset = in.i32At(520);
    entry.CRC = in.u32At(524);
    entry.Stored = in.u8At(528);
    entry.Level = in.u8At(529);
    return entry;
}

TZLBArchive::~TZLBArchive() {
    // Set before closing, because CloseArchive reports progress and a handler must not be called
    // on an object that is being destroyed.
    m_destroying = true;
    CloseArchive();
}

void TZLBArchive::progress(const QString& message, qint64 done, qint64 total) {
    if (!OnProgress || m_destroying)
        return;
    // Percentage rounded to the nearest whole number: 1 of 3 gives (200 + 3) / 6 = 33, 2 of 3
    // gives (400 + 3) / 6 = 67. A total of zero, used for plain status messages, gives 0 instead
    // of a division by zero.
    OnProgress(message, total <= 0 ? 0 : int((done * 200 + total) / (2 * total)));
}

void TZLBArchive::checkOpen() const {
    if (m_archiveName.isEmpty())
        throw error("No archive is currently open");
}

// Only remembers the name; the file itself comes into being with the first AddFile. An empty name
// just closes the current archive.
void TZLBArchive::CreateArchive(const QString& name) {
    CloseArchive();
    if (name.isEmpty())
        return;
    struct stat st;
    // lstat looks at the name itself, so a link whose target is missing also counts as existing.
    if (::lstat(QFile::encodeName(name).constData(), &st) == 0)
        throw error("File already exists");
    // Name and flag are set before the handler runs, so it may already call methods that need an
    // open archive.
    m_archiveName = name;
    m_isNew = true;
    if (OnArchiveOpened)
        OnArchiveOpened(this);
}

// Nothing has to be saved here, since each successful AddFile leaves a complete archive on disk.
// May be called with no archive open; CreateArchive and openArchive call it first to start from an
// empty state.
void TZLBArchive::CloseArchive() {
    m_entries.clear();
    m_isNew = false;
    m_trailer = {};
    m_dataCrc = 0;
    m_archiveName.clear();
    progress(QString(), 0, 0);
}

int TZLBArchive::FileCount() const {
    checkOpen();
    return int(m_entries.size());
}

TZLBEntry TZLBArchive::GetEntry(int index) const {
    // With no archive open the list is empty, so any index ends in this error.
    if (index < 0 || index >= m_entries.size())
        throw error("Index out of bounds");
    return m_entries[index];
}

// Folder and name are compared together, without regard to case, against the stored form. With
// SavePaths on, "c:/Docs/a.txt" is looked up as "\Docs\a.txt", the form in which AddFile stores
// it. Returns -1 when nothing matches.
int TZLBArchive::FindFile(const QString& path) const {
    checkOpen();
    auto [folder, name] = splitPath(path);
    folder = storedForm(folder);
    if (SavePaths)
        folder = withoutDrive(folder);
    const QString key = folder + name;
    for (int i = 0; i < m_entries.size(); ++i) {
        if (QString::compare(m_entries[i].folder() + m_entries[i].name(), key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Creates the file as well as naming it; the caller has to rename or delete it. Returns an empty
// string when it could not be created. Placing it beside the archive keeps both on one file
// system, which the final rename in AddFile needs.
QString TZLBArchive::TempFileName() {
    // The archive's new copy, beside it and named as every save's.
    const QString of = m_archiveName.isEmpty() ? platform::tempFolder() + QStringLiteral("ZLB") : m_archiveName;
    QString copy;
    const int fd = platform::createSaveCopy(of, 0600, &copy);
    if (fd < 0)
        return {};
    ::close(fd);
    return copy;
}

void TZLBArchive::ListFolder(const QString& folder, QStringList& list) {
    QString base = folder;
    // Trailing separators go, but a lone "/" stays, so the root folder can still be listed.
    while (base.size() > 1 && (base.endsWith(QLatin1Char('/')) || base.endsWith(QLatin1Char('\\'))))
        base.chop(1);
    // This folder's own entries are collected apart and appended last, so the contents of its
    // subfolders come before them in `list`.
    QStringList own;
    QDirIterator it(base, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        // A link to a folder is listed like a file and not entered, so a link pointing back up the
        // tree cannot cause endless recursion.
        if (info.isDir() && !info.isSymLink()) {
            if (RecursePaths)
                ListFolder(path, list);
            if (SavePaths)
                own << path;
        } else {
            own << path;
        }
    }
    list << own;
}

bool TZLBArchive::OpenArchive(const QString& name) {
    // Forgets the CRCs left by AddFile, so an archive opened by a caller is read and checked in
    // full. AddFile itself calls openArchive to keep them.
    m_written = {};
    return openArchive(name);
}

bool TZLBArchive::openArchive(const QString& name) {
    // The CRC of the file AddFile has just written is known; it is used once, for its reopening.
    const Written written = std::exchange(m_written, Written{});
    // From here on a failure leaves no archive open, not the previous one.
    CloseArchive();
    if (name.isEmpty())
        return false;
    struct stat st;
    if (::stat(QFile::encodeName(name).constData(), &st) != 0)
        throw error("Archive file not found");
    Fd fd(openFile(name, O_RDONLY));
    if (!fd.valid())
        throw error("Unable to open file (%1)", name);
    m_archiveName = name;

    const FileIdentity identity = identityOf(fd.get());
    const qint64 fileSize = identity.size;
    const qint64 dataEnd = fileSize - kTrailerSize;
    char trailer[kTrailerSize];
    // A file shorter than the trailer makes `dataEnd` negative and is refused before anything is
    // read at that offset.
    if (dataEnd < 0 || !readAt(fd.get(), trailer, kTrailerSize, dataEnd)) {
        m_archiveName.clear();
        throw error("The archive file appears to be corrupted");
    }
    platform::ByteReader in(QByteArray::fromRawData(trailer, kTrailerSize));
    // Trailer layout: CRC at 0, entry count at 4, registry size at 12, registry offset at 16,
    // packed flag at 20. The CRC covers everything in front of the trailer, data and registry
    // alike.
    Trailer t;
    t.crc = in.u32At(0);
    t.count = in.i32At(4);
    t.registrySize = in.i32At(12);
    t.registryOffset = in.i32At(16);
    t.registryFlag = in.u8At(20);

    quint32 crc = 0;
    quint32 dataCrc = 0;
    // Device, inode, size and time must all match what AddFile noted; then the CRCs it computed
    // while writing stand in for reading the file again.
    if (written.identity.size >= 0 && written.identity == identity) {
        crc = written.crc;
        dataCrc = written.dataCrc;
    } else {
        std::vector<char> buffer(size_t(std::min<qint64>(std::max<qint64>(dataEnd, 1), kCopyChunk)));
        for (qint64 done = 0; done < dataEnd;) {
            const qint64 n = std::min<qint64>(dataEnd - done, qint64(buffer.size()));
            if (!readAt(fd.get(), buffer.data(), n, done)) {
                m_archiveName.clear();
                throw error("The archive file appears to be corrupted");
            }
            // The data area's own CRC lets AddFile extend the file without reading it again.
            if (done <= t.registryOffset && t.registryOffset <= done + n)
                dataCrc = crcOf(crc, buffer.data(), t.registryOffset - done);
            // Must follow the step above, which needs the CRC up to the start of this chunk. With
            // 1 MiB chunks and a registry at 1500000, the second chunk starts at 1048576 and its
            // first 451424 bytes complete the data CRC.
            crc = crcOf(crc, buffer.data(), n);
            done += n;
        }
    }
    if (crc != t.crc) {
        m_archiveName.clear();
        throw error("The archive file appears to be corrupted");
    }

    // Whatever fails in this block, a handler's exception included, closes the archive and is
    // reported as one and the same error.
    try {
        // Everything the trailer and the entries claim must fit in the file before anything is used.
        if (t.count < 0 || t.count > kMaxEntries || t.registryOffset < 0 || t.registryOffset > dataEnd ||
            t.registrySize < 0 || qint64(t.registryOffset) + t.registrySize > dataEnd)
            throw error("Unable to read archive file list");
        const qint64 registryBytes = qint64(t.count) * TZLBEntry::kSize;
        const qint64 available = dataEnd - t.registryOffset;
        QByteArray registry;
        if (t.registryFlag == 1) {
            // Refuses an entry count that the bytes present could not unpack to, before any work
            // is done. The extra kMaxInflateRatio leaves some room for very short input.
            if (registryBytes > available * kMaxInflateRatio + kMaxInflateRatio)
                throw error("Unable to read archive file list");
            QByteArray input(available, Qt::Uninitialized);
            if (!readAt(fd.get(), input.data(), available, t.registryOffset))
                throw error("Unable to read archive file list");
            z_stream zs{};
            if (inflateInit(&zs) != Z_OK)
                throw error("Unable to read archive file list");
            zs.next_in = reinterpret_cast<Bytef*>(input.data());
            zs.avail_in = uInt(input.size());
            // The output grows with what the stream really yields, never with what the trailer claims.
            while (registry.size() < registryBytes) {
                const qsizetype have = registry.size();
                registry.resize(have + qsizetype(std::min<qint64>(registryBytes - have, 4096)));
                zs.next_out = reinterpret_cast<Bytef*>(registry.data() + have);
                zs.avail_out = uInt(registry.size() - have);
                const int result = ::inflate(&zs, Z_NO_FLUSH);
                // Cuts off the part of the piece that inflate did not fill, so the size is again
                // the number of bytes really unpacked.
                registry.resize(registry.size() - zs.avail_out);
                progress(QStringLiteral("Extracting archive registry"), registry.size(), registryBytes);
                if (result != Z_OK)
                    break; // the end of the stream, broken data, or input used up
            }
            ::inflateEnd(&zs);
            // Covers each way the loop can end early: a broken stream and one that is too short
            // both leave fewer bytes than the count asks for.
            if (registry.size() != registryBytes)
                throw error("Unable to read archive file list");
        } else {
            if (registryBytes > available)
                throw error("Unable to read archive file list");
            registry.resize(registryBytes);
            if (!readAt(fd.get(), registry.data(), registryBytes, t.registryOffset))
                throw error("Unable to read archive file list");
        }
        QList<TZLBEntry> entries;
        entries.reserve(t.count);
        for (qint32 i = 0; i < t.count; ++i) {
            TZLBEntry entry = TZLBEntry::fromBytes(registry.constData() + qsizetype(i) * TZLBEntry::kSize);
            // A body must end before the registry, and an entry stored as it is must have at least
            // FileSize bytes, because ExtractFiles reads that many from its offset. The sum is
            // made in 64 bits so that two large 32-bit values cannot wrap.
            const bool fits = entry.FileSize >= 0 && entry.StoredSize >= 0 && entry.Offset >= 0 &&
                              qint64(entry.Offset) + entry.StoredSize <= t.registryOffset &&
                              (entry.Stored == 0 || entry.FileSize <= entry.StoredSize);
            if (!fits)
                throw error("Unable to read archive file list");
            entries.append(std::move(entry));
        }
        // The members change only after all entries have passed, so a handler or a later call does
        // not see a half-filled list.
        m_trailer = t;
        m_entries = std::move(entries);
        m_dataCrc = dataCrc;
        m_openedIdentity = identity;
        if (OnArchiveOpened)
            OnArchiveOpened(this);
    } catch (...) {
        CloseArchive();
        throw error("Unable to read archive file list");
    }
    fd.reset();
    progress(m_archiveName, 0, 0);
    return true;
}

void TZLBArchive::ExtractFiles(const QString& destination) {
    checkOpen();
    // The archive is opened again by name, as no descriptor is kept after opening; the entries
    // used are those read at that time.
    Fd archive(openFile(m_archiveName, O_RDONLY));
    if (!archive.valid())
        throw error("Unable to open file (%1)", m_archiveName);

    // Every entry is checked before the first byte is written: an archive with one hostile entry
    // writes nothing.
    for (int i = 0; i < m_entries.size(); ++i) {
        if (!isSafeName(m_entries[i].name()) || (ExtractWithPath && !isSafeFolder(m_entries[i].folder())))
            throw error("File (%1) is corrupt", QString::number(i));
    }
    if (destination.isEmpty())
        throw error("Unable to create destination path");
    QString base = destination;
    // Repeated until none is left, because one pass turns "///" into "//" at best halfway.
    while (base.contains(QLatin1String("//")))
        base.replace(QLatin1String("//"), QLatin1String("/"));
    if (base.size() > 1 && base.endsWith(QLatin1Char('/')))
        base.chop(1);

    std::vector<char> in(kExtractChunk), out(kExtractChunk);
    for (int i = 0; i < m_entries.size(); ++i) {
        const TZLBEntry& entry = m_entries[i];
        const QString name = entry.name();
        // Made up front because several failures below, from a failed write to a wrong CRC, report
        // the same error for this entry.
        const KitError corrupt = error("File (%1) is corrupt", QString::number(i));

        // The destination is the caller's; the entry's own folders are made here one by one, and a
        // link among them is never followed.
        if (!QDir().mkpath(base) || !QFileInfo(base).isDir())
            throw error("Unable to create destination path");
        QString folder = base;
        if (ExtractWithPath) {
            for (const QString& part : entry.folder().split(QLatin1Char('\\'), Qt::SkipEmptyParts)) {
                folder += (folder.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) + part;
                const QByteArray encoded = QFile::encodeName(folder);
                struct stat st;
                if (::lstat(encoded.constData(), &st) != 0 && ::mkdir(encoded.constData(), 0777) != 0 &&
                    errno != EEXIST)
                    throw error("Unable to create destination path");
                // Looked up again after mkdir, which covers a folder made by someone else in
                // between. lstat describes a link itself, so a link fails the S_ISDIR test even if
                // it leads to a folder.
                if (::lstat(encoded.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
                    throw error("Unable to create destination path");
            }
        }
        const QString target = folder + (folder.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) + name;
        const QByteArray encodedTarget = QFile::encodeName(target);
        struct stat st;
        if (::lstat(encodedTarget.constData(), &st) == 0) {
            // Without a handler an existing target is replaced without asking.
            if (OnReplaceFile) {
                bool replace = false;
                OnReplaceFile(target, replace);
                if (!replace)
                    continue;
            }
        }

        // The entry is written to a new file beside the target and renamed over it once it checked out:
        // a corrupt entry never leaves a half-written file in place of the one it replaces.
        Fd file;
        QString partial;
        // O_EXCL makes an existing name fail, so no other file is ever written into; the next
        // number is then tried, up to 100 times. Errors other than an existing name end the search
        // at once, since another name would not help.
        for (int attempt = 0; attempt < 100 && !file.valid(); ++attempt) {
            partial = folder + (folder.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) +
                      QStringLiteral(".zlb%1-%2.part").arg(::getpid()).arg(attempt);
            file.reset(openFile(partial, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0666));
            if (!file.valid() && errno != EEXIST)
                break;
        }
        if (!file.valid())
            throw corrupt;
        // Deletes the partial file on each way out of this pass, exceptions included, until its
        // path is cleared after the rename.
        struct RemovePartial {
            QByteArray path;
            ~RemovePartial() {
                if (!path.isEmpty())
                    ::unlink(path.constData());
            }
        } removePartial{QFile::encodeName(partial)};
        const QString message = QStringLiteral("Extracting %1").arg(name);
        quint32 crc = 0;
        qint64 produced = 0;
        // Both branches below send their output through here, so writing, the CRC, the count and
        // the progress report stay in step. It may throw, also from a progress handler.
        auto put = [&](const char* data, qint64 n) {
            if (!platform::writeAll(file.get(), data, n))
                throw corrupt;
            if (CheckCRC)
                crc = crcOf(crc, data, n);
            produced += n;
            progress(message, produced, entry.FileSize);
        };
        if (entry.Stored) {
            // An entry of size 0 skips this loop and yields an empty file, whose CRC stays 0.
            while (produced < entry.FileSize) {
                const qint64 n = std::min<qint64>(entry.FileSize - produced, kExtractChunk);
                if (!readAt(archive.get(), out.data(), n, qint64(entry.Offset) + produced))
                    throw corrupt;
                put(out.data(), n);
            }
        } else {
            z_stream zs{};
            if (inflateInit(&zs) != Z_OK)
                throw corrupt;
            qint64 inputLeft = entry.StoredSize;
            qint64 inputAt = entry.Offset;
            bool ok = true;
            // Needed because `put` can throw: the inflate state is C memory that no destructor
            // frees.
            try {
                while (ok && produced < entry.FileSize) {
                    // Input is refilled only once the last piece is used up. Running out of stored
                    // bytes while output is still due means a broken entry.
                    if (zs.avail_in == 0) {
                        const qint64 n = std::min<qint64>(inputLeft, kExtractChunk);
                        if (n == 0 || !readAt(archive.get(), in.data(), n, inputAt)) {
                            ok = false;
                            break;
                        }
                        inputAt += n;
                        inputLeft -= n;
                        zs.next_in = reinterpret_cast<Bytef*>(in.data());
                        zs.avail_in = uInt(n);
                    }
                    // Inflating stops at the unpacked size whatever the stream holds beyond it.
                    zs.next_out = reinterpret_cast<Bytef*>(out.data());
                    zs.avail_out = uInt(std::min<qint64>(entry.FileSize - produced, kExtractChunk));
                    const uInt inBefore = zs.avail_in;
                    const int result = ::inflate(&zs, Z_NO_FLUSH);
                    const qint64 got = qint64(reinterpret_cast<char*>(zs.next_out) - out.data());
                    // Z_BUF_ERROR with no input left merely asks for more, which the next pass
                    // supplies; with input left it is an error.
                    if (result != Z_OK && result != Z_STREAM_END && !(result == Z_BUF_ERROR && zs.avail_in == 0))
                        ok = false;
                    else if (got == 0 && zs.avail_in == inBefore)
                        ok = false; // no progress: the stream is broken
                    if (got > 0)
                        put(out.data(), got);
                    // The stream ended before giving the size the entry claims, so the entry does
                    // not match its data.
                    if (result == Z_STREAM_END && produced < entry.FileSize)
                        ok = false;
                }
            } catch (...) {
                ::inflateEnd(&zs);
                throw;
            }
            ::inflateEnd(&zs);
            if (!ok)
                throw corrupt;
        }
        // The CRC belongs to the unpacked contents, so it can be compared only when all output has
        // been written.
        if (CheckCRC && crc != entry.CRC)
            throw corrupt;
        // A close can report a write error that came late, so it is checked before the target is
        // replaced.
        if (!file.close())
            throw corrupt;
        // A link in the way is replaced by the file; what it points to stays untouched.
        if (::rename(removePartial.path.constData(), encodedTarget.constData()) != 0)
            throw error("Unable to open file (%1)", target);
        // The partial name no longer exists after the rename; an empty path tells the destructor
        // to delete nothing.
        removePartial.path.clear();
        if (OnFileExtracted)
            OnFileExtracted(destination + name);
    }
    archive.reset();
    progress(m_archiveName, 0, 0);
}

// Returns a complete zlib stream for `data`. Every failure appears as std::bad_alloc, which
// AddFile handles in two ways: for a file's contents it gives up, for the registry it stores the
// plain bytes.
QByteArray TZLBArchive::compress(const QByteArray& data, const QString& progressName) {
    z_stream zs{};
    if (deflateInit(&zs, zlibLevel(CompressionLevel)) != Z_OK)
        throw std::bad_alloc();
    // deflateBound gives room for the worst case, so the output is set once and never enlarged in
    // the loop.
    QByteArray output(qsizetype(::deflateBound(&zs, uLong(data.size()))), Qt::Uninitialized);
    zs.next_out = reinterpret_cast<Bytef*>(output.data());
    zs.avail_out = uInt(output.size());
    // One call over everything unless someone watches the progress.
    const qint64 piece = (OnProgress && !progressName.isEmpty()) ? kCopyChunk : qint64(data.size());
    qint64 fed = 0;
    int result = Z_OK;
    // The body runs at least once, so empty data still gives a valid stream. When watched, 2.5 MiB
    // is fed as 1, 1 and 0.5 MiB, and only the last call carries Z_FINISH.
    do {
        const qint64 n = std::min<qint64>(qint64(data.size()) - fed, piece);
        zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()) + fed);
        zs.avail_in = uInt(n);
        fed += n;
        result = ::deflate(&zs, fed == data.size() ? Z_FINISH : Z_NO_FLUSH);
        if (!progressName.isEmpty())
            progress(QStringLiteral("Updating %1").arg(progressName), fed, data.size());
    } while (result == Z_OK && fed < data.size());
    ::deflateEnd(&zs);
    if (result != Z_STREAM_END)
        throw std::bad_alloc();
    output.resize(qsizetype(zs.total_out));
    return output;
}

void TZLBArchive::AddFile(const QString& path) {
    checkOpen();
    const qsizetype cut = path.lastIndexOf(QLatin1Char('/')) + 1;
    const QString folderPart = path.left(cut);
    const QString fileName = path.mid(cut);
    // A name the entry cannot hold, or that no extraction would write back, is refused first.
    if (!isSafeName(fileName))
        throw error("Invalid file name (%1)", path);
    // The lookup uses the same form in which the entry will be stored: with SavePaths off the
    // folder is dropped, so two files of equal name from different folders clash.
    if (FindFile((SavePaths ? folderPart : QString()) + fileName) >= 0)
        throw error("File already exists");

    const QString temp = TempFileName();
    if (temp.isEmpty())
        throw error("Unable to open file (%1)", QFileInfo(m_archiveName).absolutePath());
    const QByteArray encodedTemp = QFile::encodeName(temp);
    try {
        // Opened without O_CREAT because TempFileName has already made the file.
        Fd out(openFile(temp, O_RDWR));
        if (!out.valid())
            throw error("Unable to open file (%1)", temp);
        qint64 dataEnd = 0;
        quint32 crc = 0;
        mode_t mode = 0644;
        if (!m_isNew) {
            Fd old(openFile(m_archiveName, O_RDONLY));
            if (!old.valid())
                throw error("Unable to open file (%1)", m_archiveName);
            // Only the bodies are carried over: the new body takes the place of the old registry,
            // and a new registry is written behind it.
            dataEnd = m_trailer.registryOffset;
            struct stat st;
            if (::fstat(old.get(), &st) == 0)
                mode = st.st_mode & 07777;
            if (identityOf(old.get()) == m_openedIdentity) {
                if (!copyPrefix(old.get(), out.get(), dataEnd))
                    throw error("Unable to write file (%1)", m_archiveName);
                // The CRC of the copied bytes is known from opening, so adding a file need not
                // compute it again.
                crc = m_dataCrc;
            } else {
                // Changed on disk since it was opened: its data area is read again for its CRC.
                std::vector<char> buffer(size_t(std::min<qint64>(std::max<qint64>(dataEnd, 1), kCopyChunk)));
                for (qint64 done = 0; done < dataEnd;) {
                    const qint64 n = std::min<qint64>(dataEnd - done, qint64(buffer.size()));
                    if (!readAt(old.get(), buffer.data(), n, done))
                        throw error("Unable to open file (%1)", m_archiveName);
                    if (!platform::writeAll(out.get(), buffer.data(), n))
                        throw error("Unable to write file (%1)", temp);
                    crc = crcOf(crc, buffer.data(), n);
                    done += n;
                }
            }
        }
        ::fchmod(out.get(), mode);

        Fd source(openFile(path, O_RDONLY));
        struct stat sourceStat;
        if (!source.valid() || ::fstat(source.get(), &sourceStat) != 0 || !S_ISREG(sourceStat.st_mode))
            throw error("Unable to open file (%1)", path);
        // Offsets and sizes in the archive are signed 32-bit numbers, so the data area including
        // this file must stay within INT32_MAX.
        if (sourceStat.st_size > INT32_MAX - dataEnd)
            throw error("File too large (%1)", path);
        QByteArray data(qsizetype(sourceStat.st_size), Qt::Uninitialized);
        qint64 got = 0;
        while (got < data.size()) {
            const ssize_t n = ::read(source.get(), data.data() + got, size_t(data.size() - got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                throw error("Unable to open file (%1)", path);
            // The file became shorter after its size was taken; what was read is what gets stored,
            // and the size is corrected below.
            if (n == 0)
                break;
            got += n;
        }
        data.truncate(got);
        source.reset();

        const QByteArray stream = compress(data, path);
        TZLBEntry entry;
        entry.CRC = crcOf(0, data.constData(), data.size());
        entry.FileName = platform::text::encodeCut(fileName, 255);
        if (SavePaths)
            entry.Folder = platform::text::encodeCut(withoutDrive(storedForm(folderPart)), 255);
        entry.FileSize = qint32(data.size());
        entry.Offset = qint32(dataEnd);
        // The stream is used only if it is strictly smaller. An empty file packs to a few bytes,
        // more than 0, so it is stored plain; for the same reason a body is never larger than the
        // size checked above.
        const bool packed = stream.size() < data.size();
        const QByteArray& body = packed ? stream : data;
        entry.StoredSize = qint32(body.size());
        entry.Stored = packed ? 0 : 1;
        entry.Level = packed ? quint8(CompressionLevel) : 0;
        if (!platform::writeAll(out.get(), body.constData(), body.size()))
            throw error("Unable to write file (%1)", temp);
        crc = crcOf(crc, body.constData(), body.size());
        dataEnd += body.size();
        // Kept before the registry enters the sum: the next AddFile replaces the registry and
        // continues from this value.
        const quint32 dataCrc = crc;

        // Works on a copy, so that a failure further down leaves the entries in memory matching
        // the unchanged archive.
        QList<TZLBEntry> entries = m_entries;
        entries.append(entry);
        QByteArray registry;
        for (const TZLBEntry& e : std::as_const(entries))
            registry += e.toBytes();
        char trailer[kTrailerSize] = {};
        QByteArray packedRegistry;
        bool registryPacked = true;
        try {
            progress(QStringLiteral("Writing archive registry"), 0, 0);
            packedRegistry = compress(registry, QString());
        } catch (const std::bad_alloc&) {
            registryPacked = false;
        }
        const QByteArray& registryBody = registryPacked ? packedRegistry : registry;
        // Checked before the registry is written, since the trailer stores its offset and size in
        // 32 bits.
        if (dataEnd + registryBody.size() + kTrailerSize > INT32_MAX)
            throw error("File too large (%1)", path);
        if (!platform::writeAll(out.get(), registryBody.constData(), registryBody.size()))
            throw error("Unable to write file (%1)", temp);
        crc = crcOf(crc, registryBody.constData(), registryBody.size());
        writeLe32(trailer, crc);
        writeLe32(trailer + 4, quint32(entries.size()));
        writeLe32(trailer + 8, 1);
        writeLe32(trailer + 12, registryPacked ? quint32(registryBody.size()) : 0);
        writeLe32(trailer + 16, quint32(dataEnd));
        trailer[20] = registryPacked ? 1 : 0;
        if (!platform::writeAll(out.get(), trailer, kTrailerSize))
            throw error("Unable to write file (%1)", temp);

        // Taken after the last write, as writing changes size and time. Renaming changes none of
        // the four values compared, so openArchive will recognise the file under its final name.
        const FileIdentity identity = identityOf(out.get());
        if (!out.close())
            throw error("Unable to write file (%1)", temp);
        // The step that makes the change take effect: until here the old archive is untouched, and
        // the rename swaps in the new one as a whole.
        if (::rename(encodedTemp.constData(), QFile::encodeName(m_archiveName).constData()) != 0)
            throw error("Unable to write file (%1)", m_archiveName);
        m_written = {identity, crc, dataCrc};
    } catch (const KitError&) {
        ::unlink(encodedTemp.constData());
        throw;
    } catch (const std::bad_alloc&) {
        ::unlink(encodedTemp.constData());
        throw error("File too large (%1)", path);
    }
    // A copy is needed: openArchive takes its argument by reference and clears m_archiveName
    // first, so passing the member itself would hand it an empty name.
    const QString name = m_archiveName;
    openArchive(name);
}

} // namespace kit
