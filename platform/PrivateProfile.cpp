/*
 * Wraps ProfileDocument in single calls: a read queries a temporary document, a write loads, edits
 * and commits one.
 */
#include "platform/PrivateProfile.h"

#include "platform/ProfileDocument.h"

namespace platform {

// One lookup or one edit is a document used once: one engine for both.

QString readProfileString(const QString& path, const QString& section, const QString& key, const QString& defaultValue,
                          int bufferChars) {
    // An unreadable file leaves the document empty, so it gives the default without an error, as a
    // missing one does.
    return ProfileDocument(path).value(section, key, defaultValue, bufferChars);
}

QStringList readSectionNames(const QString& path, int bufferChars) {
    return ProfileDocument(path).sectionNames(bufferChars);
}

QStringList readSectionKeys(const QString& path, const QString& section, int bufferChars) {
    return ProfileDocument(path).sectionKeys(section, bufferChars);
}

bool writeProfileString(const QString& path, const QString& section, const std::optional<QString>& key,
                        const std::optional<QString>& value, QString* error) {
    ProfileDocument document;
    // A failed load or refused edit stops the chain before commit(), so the file stays untouched.
    return document.load(path, error) && document.write(section, key, value, error) && document.commit(error);
}

} // namespace platform
