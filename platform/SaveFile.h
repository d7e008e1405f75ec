#pragma once

#include <QFile>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <sys/types.h>

// The new copy a save writes beside a file before it takes the file's place. Its name carries a marker that
// users never type, so that a sweep of stopped saves' leftovers removes only copies that a save made, never a
// user's own "Event.dat.backup".
namespace platform {

// What stands between the file's name and six random letters or digits in the name of its new copy.
inline constexpr char kSaveCopyMarker[] = ".orvel-save~";

// A name for a new copy of the file named `fileName` (a name, not a path): the name (cut, at a character, so
// that the whole stays within a file name's 255 bytes), kSaveCopyMarker and six random letters or digits.
QString makeSaveCopyName(QStringView fileName);
// True for a name that makeSaveCopyName can give for `fileName`.
bool isSaveCopyName(QStringView name, QStringView fileName);
// The start of the file name that a new copy's name was made from (the whole name unless it was cut), or ""
// when `name` is not such a name.
QString saveCopyNameOf(QStringView name);

// Creates a new, empty copy beside the file at `path` (a name made by makeSaveCopyName, never one that exists)
// with `mode` (less the process's umask) and gives its descriptor, opened for writing, and its path; -1 with
// errno set when it cannot be made.
int createSaveCopy(const QString& path, mode_t mode, QString* copyPath);

// A whole-file write in the manner of QSaveFile: the bytes go to a new copy beside the file (unnamed while it
// is written where the file system allows it, else named by makeSaveCopyName), and commit() makes the copy
// durable and renames it over the file. Until then the old file is untouched; a copy not committed is removed.
// A file that is a symbolic link is replaced where the link points. The file keeps its permissions; a new
// one gets those of a new file. fileName() is the file's path, as given.
class SaveFile : public QFile {
public:
    explicit SaveFile(const QString& path);
    ~SaveFile() override;
    SaveFile(const SaveFile&) = delete;
    SaveFile& operator=(const SaveFile&) = delete;

    // Only writing (with or without Unbuffered or Text) is taken.
    bool open(OpenMode mode) override;
    QString fileName() const override { return m_path; }
    // Writes what is buffered, makes the copy durable and renames it over the file. False, with
    // errorString() and errno saying why, when a write failed or a step does; the copy is gone then.
    bool commit();
    // Drops the copy; the file stays as it was.
    void cancelWriting();

protected:
    qint64 writeData(const char* data, qint64 size) override;

private:
    // A save is ended by commit() or cancelWriting(), never by a plain close.
    void close() override;
    bool fail(int error, const QString& what);
    void removeCopy();

    QString m_path;   // as given
    QString m_target; // where the rename goes: the path, or where its link points
    QString m_copy;   // the named copy, "" while it has no name
    bool m_writeFailed = false;
    int m_writeErrno = 0;
};

// A new copy younger than this may be another program's write in flight; an older one is a stopped write's.
inline constexpr int kSaveLeftoverAgeSeconds = 60;
// Removes from `folder` the new copies that stopped saves left: regular files (never a link or a folder), at
// least kSaveLeftoverAgeSeconds old, whose names makeSaveCopyName gives for a file name that `ours` accepts.
// Every other file stays, whatever its name. Gives the paths removed; one that cannot be removed is passed
// over.
QStringList removeSaveLeftovers(const QString& folder, const std::function<bool(const QString& fileName)>& ours);

} // namespace platform
