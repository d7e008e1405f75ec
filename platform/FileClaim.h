#pragma once

#include <QByteArrayView>
#include <QString>

namespace platform {

// A file that one process at a time works on (a kept mail another copy of the program could send too): an
// exclusive lock (flock) on it, held while the claim lives. Another process that shares the folder finds it
// held and leaves it alone. The lock goes with the process, however that ends; a rename keeps it on the file.
class FileClaim {
public:
    enum class Outcome { Claimed, HeldElsewhere, Gone, Failed };

    FileClaim() = default;
    ~FileClaim() { release(); }
    FileClaim(FileClaim&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    FileClaim& operator=(FileClaim&& other) noexcept;
    FileClaim(const FileClaim&) = delete;
    FileClaim& operator=(const FileClaim&) = delete;

    // Claims the file at `path` as it stands now. Not claimed: one another process holds (HeldElsewhere), one
    // that is no longer there or was replaced meanwhile (Gone), one that cannot be opened (Failed, `error`
    // saying why).
    static FileClaim claim(const QString& path, Outcome* outcome, QString* error = nullptr);
    // Writes `bytes` atomically to `path` as a new file of the user's alone (mode 0600), claimed before its
    // name appears (writeFileAtomicClaimed). Not claimed on failure, `error` saying why; the old file stays.
    static FileClaim write(const QString& path, QByteArrayView bytes, QString* error = nullptr);

    bool isClaimed() const { return m_fd >= 0; }
    void release();

private:
    explicit FileClaim(int fd) : m_fd(fd) {}
    int m_fd = -1;
};

} // namespace platform
