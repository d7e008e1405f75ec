/*
 * Hands INI reads and writes to the platform's profile functions and reshapes the results for
 * callers: trailing blanks cut, success as text, an empty list as no list.
 */
#include "vl/foundation/modIni.h"

#include "platform/PrivateProfile.h"
#include "vl/foundation/modGlobals.h"

namespace vl {

namespace {
QString withoutTrailingBlanks(QString value) {
    // Only spaces at the end go: "a b  " gives "a b", while a trailing tab stays and stops the
    // loop.
    while (value.endsWith(u' '))
        value.chop(1);
    return value;
}
} // namespace

QString ReadIniValue(const QString& file, const QString& section, const QString& key) {
    return withoutTrailingBlanks(
        platform::readProfileString(file, section, key, QString(), platform::kProfileValueBuffer));
}

QString ReadIniValue(const platform::ProfileDocument& file, const QString& section, const QString& key) {
    return withoutTrailingBlanks(file.value(section, key, QString(), platform::kProfileValueBuffer));
}

QString WriteIniValue(const QString& file, const QString& section, const std::optional<QString>& key,
                      const std::optional<QString>& value) {
    return platform::writeProfileString(file, section, key, value) ? QStringLiteral("1") : QStringLiteral("0");
}

std::optional<QStringList> GetIniSections(const QString& file) {
    QStringList names = platform::readSectionNames(file, platform::kProfileSectionListBuffer);
    // Done before the test below, so a list of nothing but empty names also counts as none.
    names.removeAll(QString());
    if (names.isEmpty())
        return std::nullopt;
    return names;
}

QString GetWindowsFolder() {
    return WindowsFolder();
}

QString TrimAtNull(const QString& text) {
    const qsizetype at = text.indexOf(QChar(0));
    // A NUL at position 0 gives an empty text.
    return at < 0 ? text : text.left(at);
}

} // namespace vl
