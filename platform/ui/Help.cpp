#include "platform/ui/Help.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>

namespace platform::ui {

namespace {

const QString kContentsPage = QStringLiteral("index.html");

struct HelpState {
    QString folder;
    Help::Opener opener;
};

HelpState& state() {
    static HelpState s;
    return s;
}

} // namespace

void Help::setProgramFolder(const QString& programFolder) {
    setFolder(programFolder.isEmpty() ? QString() : QDir(programFolder).filePath(QStringLiteral("help")));
}

void Help::setFolder(const QString& folder) {
    state().folder = folder.isEmpty() ? QString() : QDir::cleanPath(folder);
}

QString Help::folder() {
    return state().folder;
}

bool Help::exists() {
    return !state().folder.isEmpty() && QFileInfo(topicPath(0)).isFile();
}

QString Help::topicPath(int context) {
    if (state().folder.isEmpty())
        return {};
    const QString page = context == 0 ? kContentsPage : QStringLiteral("%1.html").arg(context);
    return QDir(state().folder).filePath(page);
}

bool Help::showTopic(int context) {
    if (!exists())
        return false;
    QString page = topicPath(context);
    if (!QFileInfo(page).isFile())
        page = topicPath(0);
    const QUrl url = QUrl::fromLocalFile(page);
    if (state().opener)
        return state().opener(url);
    return QDesktopServices::openUrl(url);
}

void Help::setOpener(Opener opener) {
    state().opener = std::move(opener);
}

} // namespace platform::ui
