/*
 * Maps a context number to an HTML page in the help folder and opens it, reporting failures in a
 * message box. The folder and the optional opener live in one static state that all the methods
 * share, so showTopic() gives false until a folder with a contents page is set.
 */
#include "platform/ui/Help.h"

#include "platform/MessageBox.h"
#include "platform/Shell.h"
#include "platform/ui/Dialogs.h"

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

void reportHelpNotOpened(const QString& page, const QString& reason) {
    msgBox(QStringLiteral("Help page '%1' could not be opened: %2.").arg(page, reason), vbInformation,
           QStringLiteral("Help"));
}

} // namespace

void Help::setProgramFolder(const QString& programFolder) {
    // An empty folder must stay empty, since QDir would take it as the current directory.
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
    // The contents page decides for every topic: without it no box appears, even if the topic's
    // own page is there.
    if (!exists())
        return false;
    const QString page = topicPath(context);
    if (!QFileInfo(page).isFile()) {
        msgBox(QStringLiteral("Help page '%1' is missing or could not be found. Please re-install the full "
                              "installation file and try again.")
                   .arg(page),
               vbInformation, QStringLiteral("Help"));
        return false;
    }
    const QUrl url = QUrl::fromLocalFile(page);
    QString error;
    const bool opened =
        state().opener
            ? state().opener(url)
            : openDocument(page, &error, [page](const QString& reason) { reportHelpNotOpened(page, reason); });
    if (!opened)
        reportHelpNotOpened(page, error.isEmpty() ? QStringLiteral("no program to show it is installed") : error);
    return opened;
}

void Help::setOpener(Opener opener) {
    state().opener = std::move(opener);
}

} // namespace platform::ui
