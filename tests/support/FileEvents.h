#pragma once

#include <QByteArray>
#include <QString>

// Counts what happens to one file, as the kernel reports it (inotify on the file's folder): how often it
// was opened and how often another file was renamed over it. Tests use it to show that an operation
// reads a file once, or replaces it in one write.
namespace orvel::test {

class FileEvents {
public:
    explicit FileEvents(const QString& path);
    ~FileEvents();
    FileEvents(const FileEvents&) = delete;
    FileEvents& operator=(const FileEvents&) = delete;

    struct Counts {
        int opened = 0;
        int renamedOver = 0;
    };
    // The events since the watch began or since the last call.
    Counts take();

private:
    int m_fd = -1;
    QByteArray m_name;
};

} // namespace orvel::test
