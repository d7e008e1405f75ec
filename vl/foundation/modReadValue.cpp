/*
 * Looks up one text of a language file by reading and scanning the file afresh on each call.
 * ReadValue loads it through ReadLanguageFile, cuts out the section with LanguageSectionText and
 * walks its lines to the first matching key. Only ReadValue catches errors and logs them; a direct
 * caller of ReadLanguageFile must handle what it throws.
 */
#include "vl/foundation/modReadValue.h"

#include "platform/Conversion.h"
#include "platform/RuntimeError.h"
#include "platform/Text.h"
#include "platform/TextFile.h"
#include "vl/foundation/modLog.h"

#include <QFileInfo>
#include <QStringList>

namespace vl {

QString ReadLanguageFile(const QString& file) {
    const QFileInfo info(file);
    if (!info.exists())
        return {};
    const std::optional<QByteArray> bytes = platform::readFileBytes(file);
    if (!bytes) {
        // What the run time raised for opening a folder, or a file the user may not read.
        throw platform::RuntimeError(info.isDir() ? platform::errors::PathFileAccessError
                                                  : platform::errors::PermissionDenied);
    }
    return platform::text::decodeFile(*bytes);
}

std::optional<QString> LanguageSectionText(const QString& fileText, const QString& section) {
    const QString header = u'[' + section + u']';
    const qsizetype at = platform::textIndexOf(fileText, header);
    if (at < 0)
        return std::nullopt;
    const qsizetype begin = at + header.size();
    const qsizetype bracket = fileText.indexOf(u'[', begin);
    // The closing bracket is kept: in "[A]x=1[B]", section A begins at 3, the bracket is at 6, and
    // the result is "x=1[".
    return bracket < 0 ? fileText.mid(begin) : fileText.mid(begin, bracket + 1 - begin);
}

QString ReadValue(const QString& file, const QString& section, const QString& key) {
    try {
        const std::optional<QString> text = LanguageSectionText(ReadLanguageFile(file), section);
        if (!text)
            return {};
        for (const QString& line : platform::splitLines(*text)) {
            // The first "=" divides key from text, so "a = b=c" gives "b=c" for key "a".
            const qsizetype equals = line.indexOf(u'=');
            if (equals < 0)
                continue;
            if (platform::textEquals(platform::Trim(line.left(equals)), key))
                return platform::Trim(line.mid(equals + 1));
        }
        return {};
    } catch (const platform::RuntimeError& e) {
        WriteErrorLog("ReadValue error: " + e.description());
    } catch (const std::exception& e) {
        WriteErrorLog("ReadValue error: " + QString::fromUtf8(e.what()));
    }
    return {};
}

} // namespace vl
