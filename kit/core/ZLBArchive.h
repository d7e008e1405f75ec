#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>

// The kit's file archive: files packed as zlib streams (or unchanged when that is not smaller), a
// registry of 532-byte entries and a 36-byte trailer with a CRC-32 over everything before it. All
// numbers are 32-bit little-endian; archives stay below 2 GiB.
//
// Entry (532 bytes): 0 name (length byte + up to 255 bytes of UTF-8, whole characters, rest zero), 256 folder
// (same form, "\" separators with a trailing "\", or all zero), 512 unpacked size, 516 stored size,
// 520 offset of the data stream, 524 CRC-32 of the file, 528 stored flag (1 = bytes unchanged),
// 529 compression level (TFileCompressionLevel, 0 for stored bytes), 530 two zero bytes.
// Trailer (36 bytes): 0 CRC-32 of all bytes before the trailer, 4 entry count, 8 the number 1,
// 12 registry size (0 when the registry is stored unchanged), 16 registry offset, 20 registry flag
// (1 = zlib stream), 21 fifteen zero bytes.
//
// Every failure raises kit::KitError with one of the texts below.
namespace kit {

namespace detail {
// Which file, in which state: device, inode, size and modification time.
struct FileIdentity {
    quint64 device = 0, inode = 0;
    qint64 size = -1, mtimeNs = 0;
    bool operator==(const FileIdentity&) const = default;
};
} // namespace detail

enum class TFileCompressionLevel : quint8 { fcNone, fcFastest, fcDefault, fcMaximum };

struct TZLBEntry {
    static constexpr int kSize = 532;

    QByteArray FileName; // UTF-8 (Windows-1252 in an archive of an earlier run), at most 255 bytes
    QByteArray Folder;   // as FileName; empty when paths were not saved
    qint32 FileSize = 0;
    qint32 StoredSize = 0;
    qint32 Offset = 0;
    quint32 CRC = 0;
    quint8 Stored = 0;
    quint8 Level = 0;

    QString name() const;
    QString folder() const;
    QByteArray toBytes() const;
    static TZLBEntry fromBytes(const char* record);
};

class TZLBArchive {
public:
    // Entries an archive may hold; a registry that claims more is refused. Far above what a build packs.
    static constexpr int kMaxEntries = 65536;
    static constexpr int kTrailerSize = 36;

    TZLBArchive() = default;
    TZLBArchive(const TZLBArchive&) = delete;
    TZLBArchive& operator=(const TZLBArchive&) = delete;
    virtual ~TZLBArchive();

    TFileCompressionLevel CompressionLevel = TFileCompressionLevel::fcDefault;
    bool ExtractWithPath = false; // extraction recreates the saved folders below the destination
    bool CheckCRC = false;        // extraction compares each file's CRC-32 with its entry
    bool SavePaths = false;       // adding keeps the file's folder; folder listings include sub-folders
    bool RecursePaths = false;    // folder listings descend into sub-folders

    // Asked before an existing file is overwritten (replace starts false); without it files are replaced.
    std::function<void(const QString& fileName, bool& replace)> OnReplaceFile;
    std::function<void(const QString& fileName)> OnFileExtracted;
    std::function<void(TZLBArchive* sender)> OnArchiveOpened;
    std::function<void(const QString& message, int percentage)> OnProgress;

    bool IsNew() const { return m_isNew; }
    const QString& ArchiveName() const { return m_archiveName; }

    // A new archive; nothing is written until the first AddFile. "File already exists" when the file is
    // there. An empty name leaves no archive open.
    void CreateArchive(const QString& name);
    // Adds one file. The archive is rebuilt in a temporary file beside it and renamed over it, so a
    // failure leaves the archive on disk and the entry list as they were; it raises "No archive is
    // currently open", "File already exists", "Invalid file name (%s)", "Unable to open file (%s)",
    // "Unable to write file (%s)" or "File too large (%s)".
    void AddFile(const QString& path);
    // Reads an existing archive's registry; false only for an empty name. Raises "Archive file not
    // found", "Unable to open file (%s)", "The archive file appears to be corrupted" (CRC) or "Unable to
    // read archive file list" (a trailer or entry that does not fit the file).
    bool OpenArchive(const QString& name);
    // Writes every entry below `destination`, never outside it. Raises "No archive is currently open",
    // "Unable to open file (%s)", "Unable to create destination path" or "File (%d) is corrupt" (also
    // for an entry whose name or folder could leave the destination; such an archive writes nothing).
    void ExtractFiles(const QString& destination);
    void CloseArchive();

    // Index of the entry whose folder and name equal the path's (letter case ignored), or -1.
    int FindFile(const QString& path) const;
    int FileCount() const;
    TZLBEntry GetEntry(int index) const;

    // A new, empty, uniquely named file "ZLB..." that the call creates: beside the open archive, else
    // in the temporary folder.
    virtual QString TempFileName();
    // Appends the paths of the files in `folder` (sub-folders first when RecursePaths; sub-folder paths
    // too when SavePaths).
    virtual void ListFolder(const QString& folder, QStringList& list);

private:
    struct Trailer {
        quint32 crc = 0;
        qint32 count = 0;
        qint32 registrySize = 0;
        qint32 registryOffset = 0;
        quint8 registryFlag = 0;
    };
    using FileIdentity = detail::FileIdentity;
    // What we know of the file AddFile wrote last, so that reopening it need not read it again for its
    // CRC: it was computed while the bytes were written.
    struct Written {
        FileIdentity identity;
        quint32 crc = 0;
        quint32 dataCrc = 0;
    };

    bool openArchive(const QString& name);
    void progress(const QString& message, qint64 done, qint64 total);
    void checkOpen() const;
    QByteArray compress(const QByteArray& data, const QString& progressName);
    QByteArray registryBytes() const;

    bool m_isNew = false;
    QString m_archiveName;
    Trailer m_trailer;
    QList<TZLBEntry> m_entries;
    quint32 m_dataCrc = 0; // CRC-32 of the open archive's data area
    FileIdentity m_openedIdentity;
    Written m_written;
    bool m_destroying = false;
};

} // namespace kit
