/*
 * Passes a path or address to the platform's opener and turns a failure into a warning box. A
 * start that fails is reported at once, from `error`; a failure the opener tells later comes back
 * through a zero timer. Both end in the same box.
 */
#include "lumora/engine/DesktopOpen.h"

#include "lumora/engine/MessageSink.h"
#include "lumora/engine/NewEmail.h"

#include "platform/Shell.h"

#include <QCoreApplication>
#include <QTimer>

namespace lumora {

namespace {

void desktopReportNotOpened(const QString& shownName, const QString& reason) {
    showMessage(QString::fromLatin1(kMailerName), Desktop_NotOpenedText(shownName, reason), MessageIcon::Warning);
}

} // namespace

QString Desktop_NotOpenedText(const QString& shownName, const QString& reason) {
    return QStringLiteral("Couldn't open \"%1\": %2.\n\nInstall a program that opens it, then try again.")
        .arg(shownName, reason);
}

bool Desktop_Open(const QString& pathOrUrl, const QString& shownName) {
    QString error;
    // The opener's report arrives from its process's callback: the box waits for the event loop.
    const bool started = platform::openDocument(pathOrUrl, &error, [shownName](const QString& reason) {
        // The name is captured by value, since this can run after Desktop_Open has returned.
        QTimer::singleShot(0, QCoreApplication::instance(),
                           [shownName, reason] { desktopReportNotOpened(shownName, reason); });
    });
    if (!started)
        desktopReportNotOpened(shownName, error);
    return started;
}

} // namespace lumora
