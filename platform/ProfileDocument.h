#pragma once

#include "platform/PrivateProfile.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

// One private-profile file held in memory for one operation: read once, looked up and edited many
// times, written once. The lookups and edits follow exactly the rules of PrivateProfile.h, whose
// one-key functions are this document used for a single lookup or edit.
//
// A save of several keys goes through one document so that the file on disk is always wholly the old
// one or wholly the new one, whatever stops the program half way, and so that a large file is not
// read and rewritten once per key.
namespace platform {

class ProfileDocument {
public:
    ProfileDocument();
    ~ProfileDocument();
    ProfileDocument(const ProfileDocument&) = delete;
    ProfileDocument& operator=(const ProfileDocument&) = delete;
    ProfileDocument(ProfileDocument&&) noexcept;
    ProfileDocument& operator=(ProfileDocument&&) noexcept;

    // Reads `path` once. A missing file gives an empty document that commit() creates. A file that is
    // there but cannot be read gives false and `error`; the document then reads as empty and refuses
    // to commit, so that the file is never replaced by what was not read.
    explicit ProfileDocument(const QString& path, QString* error = nullptr);
    bool load(const QString& path, QString* error = nullptr);

    const QString& path() const { return m_path; }
    // The file was read (or was missing and may be created).
    bool isReadable() const { return m_readable; }

    // As readProfileString, from the document's bytes.
    QString value(const QString& section, const QString& key, const QString& defaultValue = {},
                  int bufferChars = kProfileValueBuffer) const;
    // As readSectionNames and readSectionKeys.
    QStringList sectionNames(int bufferChars = kProfileSectionListBuffer) const;
    QStringList sectionKeys(const QString& section, int bufferChars) const;

    // As writeProfileString, in memory: no value deletes the key, no key deletes the section. A name or
    // value that would break the file's structure is refused with `error` and changes nothing.
    bool write(const QString& section, const std::optional<QString>& key, const std::optional<QString>& value,
               QString* error = nullptr);
    bool setValue(const QString& section, const QString& key, const QString& value, QString* error = nullptr) {
        return write(section, key, value, error);
    }
    bool removeKey(const QString& section, const QString& key, QString* error = nullptr) {
        return write(section, key, std::nullopt, error);
    }
    bool removeSection(const QString& section, QString* error = nullptr) {
        return write(section, std::nullopt, std::nullopt, error);
    }

    // Drops what was read: the next commit() replaces the file with what is written after this.
    void clear();

    // The bytes the file holds after commit().
    const QByteArray& bytes() const { return m_bytes; }
    // The edits changed the bytes since the load or the last commit.
    bool isModified() const { return m_bytes != m_onDisk; }

    // Writes the whole document in one atomic replacement (a temporary file renamed over the old one).
    // Nothing is written when nothing changed. A missing file is created, but not a missing folder. On
    // failure the file on disk is untouched, the edits stay in the document, `error` says why and false
    // is returned.
    bool commit(QString* error = nullptr);

private:
    struct Index;
    const Index& index() const;

    QString m_path;
    QByteArray m_bytes;
    QByteArray m_onDisk; // the file's bytes as last read or written
    bool m_exists = false;
    bool m_readable = false;
    QString m_readError;
    // Built at the second lookup, so that a single lookup costs no more than a scan that stops at its
    // match; dropped at every edit.
    mutable std::unique_ptr<Index> m_index;
    mutable int m_lookups = 0;
};

} // namespace platform
