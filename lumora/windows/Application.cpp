#include "lumora/windows/Application.h"

#include "lumora/engine/MessageSink.h"
#include "lumora/engine/Paths.h"
#include "lumora/windows/MainWindow.h"
#include "lumora/windows/PaneGraphics.h"

#include "platform/EventLoop.h"
#include "platform/SaveFile.h"
#include "platform/SingleInstance.h"
#include "platform/StartUpMarker.h"
#include "platform/TerminationSignal.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QTimer>

namespace lumora {

namespace {

constexpr char kMailtoScheme[] = "mailto:";
constexpr qsizetype kMailtoSchemeLength = 7;

// A hand-over only for "mailto:" (compared with case) followed by something.
// The program's dialogs keep the size they open with, as fixed dialogs do: a window manager then draws no
// resize handle (a strip with grips) under their buttons.
class FixedDialogSize : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            auto* dialog = qobject_cast<QDialog*>(watched);
            if (dialog && dialog->isWindow() && dialog->minimumSize() != dialog->maximumSize())
                dialog->setFixedSize(dialog->size());
        }
        return false;
    }
};

bool isMailtoHandover(const QString& commandLine) {
    return commandLine.startsWith(QLatin1StringView(kMailtoScheme), Qt::CaseSensitive) &&
           commandLine.size() > kMailtoSchemeLength;
}

void showBox(const QString& text, const QString& title, int style) {
    platform::ui::msgBox(text, style, title);
}

} // namespace

bool HandOverToRunningCopy(const QString& commandLine, const QString& programFolder, QString* error) {
    if (!isMailtoHandover(commandLine)) {
        // The running copy only comes forward.
        return platform::SingleInstance::send(QString::fromLatin1(kInstanceName),
                                              QString::fromLatin1(platform::SingleInstance::kActivate),
                                              platform::SingleInstance::kDefaultTimeoutMs, error);
    }
    const QString path = programFolder + u'/' + QString::fromLatin1(kHandoverFile);
    const QByteArray bytes = commandLine.mid(kMailtoSchemeLength).toUtf8().left(kMaxHandoverBytes);
    platform::SaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        showBox(path, QStringLiteral("Couldn't create file"), platform::vbOKOnly | platform::vbExclamation);
        if (error)
            *error = file.errorString();
        return false;
    }
    const QString message = QString::fromLatin1(kHandoverPrefix) + QString::number(bytes.size());
    if (!platform::SingleInstance::send(QString::fromLatin1(kInstanceName), message,
                                        platform::SingleInstance::kDefaultTimeoutMs, error))
        return false;
    // The running copy takes the file when its event loop reaches the message; this copy ends only after
    // that, as a synchronous hand-over would.
    QDeadlineTimer deadline(kHandoverWaitMs);
    while (QFileInfo::exists(path) && !deadline.hasExpired())
        QThread::msleep(20);
    if (QFileInfo::exists(path)) {
        if (error)
            *error = QStringLiteral("the running copy did not take the hand-over file");
        return false;
    }
    return true;
}

void EndOnTermination(MainWindow& window) {
    // Nothing of the end runs in the signal's handler: the bridge hands it to the event loop.
    auto* termination = new platform::TerminationSignal(&window);
    QObject::connect(termination, &platform::TerminationSignal::received, &window,
                     [&window] { window.endWithoutQuestion(); });
}

int WinMain(const QString& commandLine, int showCommand) {
    // The program folder is the per-user one in every start mode.
    const QString folder = programFolder();
    auto instance = std::make_unique<platform::SingleInstance>(QString::fromLatin1(kInstanceName));
    if (!instance->acquire()) {
        HandOverToRunningCopy(commandLine, folder);
        return 0;
    }
    qApp->installEventFilter(new FixedDialogSize(qApp));
    // The window's sheets are read while the window is made and the stores are read.
    Graphics_StartReadingSheets();
    std::unique_ptr<MainWindow> window = StartFirstCopy(commandLine, showCommand, std::move(instance));
    if (!window)
        return 0;
    int exitCode = 0;
    QObject::connect(window.get(), &MainWindow::quitRequested, qApp, [&exitCode](int code) {
        exitCode = code;
        QCoreApplication::exit(code);
    });
    EndOnTermination(*window);
    QTimer::singleShot(0, &platform::writeStartUpMarker);
    QApplication::exec();
    window->afterMessageLoop();
    return exitCode;
}

std::unique_ptr<MainWindow> StartFirstCopy(const QString& commandLine, int showCommand,
                                           std::unique_ptr<platform::SingleInstance> instance) {
    auto window = std::make_unique<MainWindow>(programFolder());
    if (!instance) {
        instance = std::make_unique<platform::SingleInstance>(QString::fromLatin1(kInstanceName));
        instance->acquire();
    }
    window->takeSingleInstance(std::move(instance));
    if (!window->startUp(commandLine, showCommand))
        return nullptr;
    return window;
}

} // namespace lumora
