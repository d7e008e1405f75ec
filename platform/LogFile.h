#pragma once

#include <QString>
#include <QStringView>

namespace platform {

// An append-only log kept open between entries. Each entry is written, followed by CR LF, with one
// write on a descriptor opened for appending, so entries from several processes never interleave.
// When the file is deleted or replaced behind the log's back, the next entry opens it anew. An entry
// cut off part way (a full disk, a size limit) leaves the file inside a line: the log's next entry then
// starts with a line end of its own, so it never runs on from the broken one.
class LogFile {
public:
    explicit LogFile(QString path = {});
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    void setPath(const QString& path);
    QString path() const { return m_path; }

    // Appends `entry` (UTF-8) and CR LF. False when the file cannot be opened or written.
    bool append(QStringView entry);
    void close();

private:
    bool ensureOpen();
    QString m_path;
    int m_fd = -1;
    bool m_cutOff = false; // this log's last entry was cut off
};

} // namespace platform
