/*
 * Moves whole text files between disk and QString, decoding after the read and encoding before the
 * write. The hourglass covers just the disk call and is taken down before a failure box opens.
 * Failures go to the user, not the caller: reading gives "" for a missing, unreadable or empty
 * file alike, and saving returns nothing.
 */
#include "vl/foundation/modTextFile.h"

#include "platform/MessageBox.h"
#include "platform/MousePointer.h"
#include "platform/Text.h"
#include "platform/TextFile.h"
#include "vl/foundation/clsLanguage.h"

#include <QByteArray>
#include <QFileInfo>
#include <QStringList>
#include <optional>

namespace vl {

using namespace platform;

QString OpenTextFile(const QString& fileName) {
    // Callers rely on this for optional files.
    if (fileName.isEmpty() || !QFileInfo::exists(fileName))
        return {};
    setMousePointer(vbHourglass);
    QString error;
    const std::optional<QByteArray> bytes = readFileBytes(fileName, &error);
    setMousePointer(vbDefault);
    if (!bytes) {
        messageBox(error, vbExclamation, QStringLiteral("Open File"));
        return {};
    }
    return platform::text::decodeFile(*bytes);
}

void SaveTextFile(const QString& fileName, const QString& text, bool promptForReplace) {
    if (fileName.isEmpty())
        return;
    if (promptForReplace && QFileInfo::exists(fileName)) {
        const QString question = g_oLanguage().LoadResMessage(
            QStringLiteral("clsFileController"), QStringLiteral("Msg101"),
            QStringLiteral("The file ") + fileName + QStringLiteral(" already exists, do you want to replace it?"),
            QStringList{fileName});
        if (messageBox(question, vbYesNo + vbQuestion, QStringLiteral("Save File")) != vbYes)
            return;
    }
    setMousePointer(vbHourglass);
    QString error;
    // The line end is added even when the text already has one: "a\r\n" is stored as "a\r\n\r\n",
    // so repeated opening and saving lengthens a file.
    const bool written = writeFileAtomic(fileName, platform::text::encode(text + QStringLiteral("\r\n")), &error);
    setMousePointer(vbDefault);
    if (!written)
        messageBox(error, vbExclamation, QStringLiteral("Save File"));
}

QString SaveFailureText(const QString& fileName, const QString& reason) {
    // The file writers' own words name the file already: it is named once.
    QString why = reason;
    // For "a.txt", the reason "cannot write a.txt: disk full" shrinks to "disk full"; a reason
    // that starts otherwise is kept whole.
    for (const QString& named : {QStringLiteral("cannot write ") + fileName + QStringLiteral(": "),
                                 QStringLiteral("cannot write the registry store ") + fileName + QStringLiteral(": ")})
        if (why.startsWith(named))
            why = why.mid(named.size());
    // Both values go in with one arg call, so a "%2" inside the file name is not taken for a
    // placeholder.
    return QStringLiteral("Cannot save %1: %2").arg(fileName, why);
}

void ShowSaveFailure(const QString& fileName, const QString& reason) {
    messageBox(SaveFailureText(fileName, reason), vbExclamation, QStringLiteral("Save File"));
}

} // namespace vl
