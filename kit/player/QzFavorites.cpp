/*
 * Turns a page's name and address into a shortcut file: the name is made fit for a file first,
 * then the two-line text is written through a SaveFile.
 */
#include "kit/player/QzFavorites.h"
#include "platform/SaveFile.h"

#include <QDir>

namespace kit {

QString FavoriteFileName(const QString& name) {
    static const QString forbidden = QStringLiteral("/\\:*?\"<>|");
    QString file;
    for (const QChar c : name)
        file += c.category() == QChar::Other_Control || forbidden.contains(c) ? QChar('_') : c;
    // Trimmed again after the cut, which may leave a blank at the new end.
    file = file.trimmed().left(kMaxFavoriteName).trimmed();
    // "." and ".." name folders; a leading point hides the file.
    while (file.startsWith('.'))
        file.remove(0, 1);
    // A name of points alone, such as "...", ends up here.
    if (file.isEmpty())
        file = QStringLiteral("Untitled");
    return file + QStringLiteral(".url");
}

bool AddFavorite(const QString& folder, const QString& name, const QString& url, QString* error) {
    if (url.isEmpty() || url.contains('\n') || url.contains('\r')) {
        if (error)
            *error = QStringLiteral("no address to keep");
        return false;
    }
    QDir().mkpath(folder);
    platform::SaveFile file(QDir(folder).filePath(FavoriteFileName(name)));
    const QByteArray bytes = QStringLiteral("[InternetShortcut]\r\nURL=%1\r\n").arg(url).toUtf8();
    // The three steps run in order and the first failure stops the rest, so commit is reached only
    // after every byte was written.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = QStringLiteral("cannot write \"%1\": %2").arg(file.fileName(), file.errorString());
        return false;
    }
    return true;
}

} // namespace kit
