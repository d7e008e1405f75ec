/*
 * Reads the actions and hooks of a player design and carries them out. Execute picks a handler by
 * the action's target, first the main dialog, then the main web view, then an object looked up by
 * name, and the handler compares the command text. Parameters are expanded only when a command
 * uses them, so macros see the window as it is at that moment. A hook is an action with a
 * condition: TQzHooks::Run compares an event's text with the entries and executes those that
 * match. The print commands work on one printer shared by the whole program.
 */
#include "kit/player/QzActions.h"

#include "kit/core/KitUtils.h"
#include "kit/player/QzFavorites.h"
#include "kit/player/QzMacros.h"
#include "kit/player/QzObjects.h"
#include "kit/player/QzPrograms.h"
#include "kit/player/XFBuilder.h"
#include "platform/Shell.h"
#include "platform/ui/Dialogs.h"
#include "platform/webengine/WebEngineBrowser.h"

#include <QCoreApplication>
#include <QDir>
#include <QLoggingCategory>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <algorithm>
#include <exception>
#include <iterator>
#include <memory>

Q_LOGGING_CATEGORY(lcPlayerActions, "orvel.kit.player.actions")

namespace kit {

namespace {

// The engine's own view behind a browser, for what only the engine can do (copy, find, zoom, print, save).
QWebEngineView* engineView(platform::web::WebBrowser* browser) {
    // The cast gives null for a null browser as well as for one with another engine, so callers
    // need only one check.
    auto* engine = qobject_cast<platform::web::WebEngineBrowser*>(browser);
    return engine ? engine->view() : nullptr;
}

void triggerPageAction(platform::web::WebBrowser* browser, QWebEnginePage::WebAction action) {
    if (QWebEngineView* view = engineView(browser))
        view->triggerPageAction(action);
}

// The printer of every print of the program: page set-up and print dialog settings carry over to the
// next print, as the desktop that made these designs kept them.
QPrinter* g_printer = nullptr;

// Created at first use, because a QPrinter needs the application object to exist.
QPrinter& sharedPrinter() {
    if (!g_printer) {
        g_printer = new QPrinter(QPrinter::HighResolution);
        // Gone with the application object, while the printing system it uses is still there.
        qAddPostRoutine([] {
            // Resetting the pointer lets a later call create a new printer instead of using the
            // deleted one.
            delete g_printer;
            g_printer = nullptr;
        });
    }
    return *g_printer;
}

// Prints the page, after the print dialog if asked to. The dialog writes its choices into the
// shared printer, so a later print without a dialog uses them too.
void printPage(platform::web::WebBrowser* browser, bool prompt) {
    QWebEngineView* view = engineView(browser);
    if (!view)
        return;
    if (prompt) {
        QPrintDialog dialog(&sharedPrinter(), browser->window());
        if (dialog.exec() != QDialog::Accepted)
            return;
    }
    // Printing goes on after this call returns, and the printer must live until it has finished. A
    // local QPrinter would be gone too early; the shared one lasts as long as the application.
    view->print(&sharedPrinter());
}

// The text sizes of the classic zoom range, smallest to largest; the middle one is the page's own.
constexpr qreal kZoomFactors[] = {0.75, 0.875, 1.0, 1.25, 1.5};

// A decimal integer as the design text writes numbers; false for anything else.
bool decimal(const QString& text, int* value) {
    // Text in another notation, such as "0x10", and numbers too large for an int both count as
    // failures; the value is then 0.
    bool ok = false;
    *value = text.trimmed().toInt(&ok, 10);
    return ok;
}

// The file a local address names: the program's folder followed by the parameter.
QString localAddress(const QString& relative) {
    QString path = QCoreApplication::applicationDirPath() + QLatin1Char('/') + relative;
    // Designs may write Windows separators: "pages\start.htm" becomes "pages/start.htm" below the
    // program's folder.
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QUrl::fromLocalFile(path).toString();
}

// Asks for an HTML or picture file as the player's open dialog does; "" when cancelled.
QString askForPage(QWidget* parent) {
    platform::ui::FileDialogOptions options;
    options.title = QStringLiteral("Open");
    options.defaultExtension = QStringLiteral("htm");
    options.filter =
        QStringLiteral("HTML-files|*.htm; *.html|Text-files|*.txt|JPEG-files|*.jpg; *.jpeg|GIF-files|"
                       "*.gif|PNG-files|*.PNG|All files|*.htm; *.html; *.txt; *.jpg; *.jpeg; *.gif; *.PNG");
    options.flags = platform::ui::fdFileMustExist;
    options.parent = parent;
    return platform::ui::showOpen(options).path;
}

void savePage(platform::web::WebBrowser* browser) {
    QWebEngineView* view = engineView(browser);
    if (!view)
        return;
    platform::ui::FileDialogOptions options;
    options.title = QStringLiteral("Save As");
    options.filter = QStringLiteral("HTML-files|*.htm; *.html");
    options.defaultExtension = QStringLiteral("htm");
    // Suggests the page title in the form used for favourite files, without its four-character
    // ending. QString::chopped needs a string at least that long.
    options.fileName = FavoriteFileName(view->title()).chopped(4);
    options.flags = platform::ui::fdOverwritePrompt | platform::ui::fdPathMustExist;
    options.parent = browser->window();
    const platform::ui::FileDialogResult result = platform::ui::showSave(options);
    // The complete format also stores the images and styles the page uses, next to the HTML file.
    if (!result.cancelled && !result.path.isEmpty())
        view->page()->save(result.path, QWebEngineDownloadRequest::CompleteHtmlSaveFormat);
}

// Asks whether the program a previewed design names may run; No is the default answer.
bool ConfirmExecProgram(const QString& program, QWidget* window) {
    const QString question =
        QStringLiteral("The design wants to start a program:\n") + program + QStringLiteral("\n\nStart it?");
    return platform::ui::msgBox(question, platform::vbYesNo | platform::vbQuestion | platform::vbDefaultButton2,
                                QStringLiteral("Check"), 0, window) == platform::vbYes;
}

} // namespace

// ---- reading ---------------------------------------------------------------------------------------

void TQzAction::ReadProperty(const QString& line, int) {
    ReadActionKey(GetKey(line), GetValue(line));
}

// Both readers see every line: the base class takes the keys of a plain action, then the hook's
// own keys are looked for.
void TQzHookAction::ReadProperty(const QString& line, int mode) {
    TQzAction::ReadProperty(line, mode);
    ReadHookKey(GetKey(line), GetValue(line));
}

// Reads one nested hook, whose first line "Hook=text" carries the text to match. On any other line
// it returns false and leaves the index alone, so the caller can still treat that line as
// something else.
bool TQzHooks::ReadNestedBlock(const QStringList& lines, qsizetype& index, int mode) {
    const QString& line = lines.at(index);
    if (GetKey(line) != QLatin1String("Hook"))
        return false;
    auto* action = new TQzHookAction(Window(), this);
    m_hooks.append({GetValue(line), action});
    ++index; // the hook action's "Object=Action" line
    // A design that ends right after its "Hook" line has no action to read, and ReadObject must
    // not be given an index past the end.
    if (index >= lines.size())
        QzIndexError(index);
    action->ReadObject(lines, index, mode);
    return true;
}

// ---- hooks -----------------------------------------------------------------------------------------

HookSource HookSourceKind(const QString& source) {
    // The comparison is case-sensitive and the order matters. The title source must match exactly,
    // "Status" may stand anywhere, and "URL" must come first; a source with both words counts as
    // status because that is tested earlier.
    if (source == QLatin1String("Title Change"))
        return HookSource::Title;
    if (source.contains(QLatin1String("Status")))
        return HookSource::Status;
    if (source.startsWith(QLatin1String("URL")))
        return HookSource::Url;
    return HookSource::None;
}

// "Silent" has a meaning only for status sources; in a title or URL source it is ignored.
bool IsSilentHookSource(const QString& source) {
    return HookSourceKind(source) == HookSource::Status && source.contains(QLatin1String("Silent"));
}

// For the match "Done", the text "Done." fits only when fuzzy. Case counts both ways, and an empty
// fuzzy match fits every text, because every string contains the empty one.
bool HookMatches(const QString& match, bool fuzzy, const QString& text) {
    return fuzzy ? text.contains(match) : text == match;
}

// Executes, in the order of the design, each hook of the given kind whose text matches. The result
// counts them, tells whether a silent status hook was among them, and carries the cancel answer,
// which stays as the caller passed it unless a URL hook matches.
HookRun TQzHooks::Run(HookSource kind, const QString& text, bool cancel) {
    HookRun run;
    run.cancel = cancel;
    if (kind == HookSource::None)
        return run;
    // Hooks are fixed once read, but an action may run this list again inside its own run (a navigation
    // raises the before-navigation event at once): walk by index on a copy of each entry.
    for (qsizetype i = 0; i < m_hooks.size(); ++i) {
        const Entry entry = m_hooks.at(i);
        TQzHookAction* action = entry.Action;
        if (HookSourceKind(action->Source) != kind || !HookMatches(entry.Text, action->Fuzzy, text))
            continue;
        // Counted before the action runs, so a hook whose action fails still counts as fired.
        ++run.fired;
        if (kind == HookSource::Status && IsSilentHookSource(action->Source))
            run.silent = true;
        // Taken before Execute, because the action can do a great deal to the window, including
        // running this list again.
        const bool hookCancel = action->Cancel;
        action->Execute();
        // The last matching URL hook decides. With Cancel true on the first and false on the
        // second, the navigation goes on, even if the caller passed true.
        if (kind == HookSource::Url)
            run.cancel = hookCancel;
    }
    return run;
}

// ---- macros ----------------------------------------------------------------------------------------

QString ExpandMacros(const TQzFel* object, const QString& text) {
    // An object without a window has nothing to look names up in, so its text is returned with the
    // macros still in it.
    TXFBuilder* window = object ? object->Window() : nullptr;
    if (!window)
        return text;
    return ExpandMacroText(text, [window](const QString& name) -> QString {
        const qsizetype dot = name.indexOf(QLatin1Char('.'));
        // Covers names without a dot (-1) and with a leading dot (0). Neither names an object, so
        // only the window's own macros apply and anything else expands to nothing.
        if (dot <= 0) {
            if (name.compare(QLatin1String("state"), Qt::CaseInsensitive) == 0)
                return window->CurrentState();
            if (name.compare(QLatin1String("currentdir"), Qt::CaseInsensitive) == 0)
                return QDir::cleanPath(window->CurrentFolder());
            return {};
        }
        // The name is split at the first dot: "Address.text" asks object "Address" for "text". In
        // "a.b.text" the property would be "b.text", which matches nothing and gives an empty
        // string.
        TQzFel* target = window->FindObject(name.left(dot));
        const QString property = name.mid(dot + 1);
        if (!target)
            return {};
        if (property.compare(QLatin1String("text"), Qt::CaseInsensitive) == 0) {
            if (auto* edit = qobject_cast<TQzEdit*>(target))
                return edit->Text();
            if (auto* label = qobject_cast<TQzLabel*>(target))
                return label->Label() ? label->Label()->text() : QString();
        } else if (property.compare(QLatin1String("url"), Qt::CaseInsensitive) == 0) {
            // A web object may not have its view yet; its address is then empty.
            if (auto* toolWeb = qobject_cast<TQzToolWeb*>(target))
                return toolWeb->View() ? toolWeb->View()->LocationURL() : QString();
            if (auto* mainWeb = qobject_cast<TQzMainWeb*>(target))
                return mainWeb->View() ? mainWeb->View()->LocationURL() : QString();
        }
        // A property the object's kind does not have removes the macro from the text instead of
        // leaving its name there.
        return {};
    });
}

// Not cached: each call expands again, so the same action can give a different result each time it
// runs.
QString TQzAction::Expanded() const {
    return ExpandMacros(this, Parameter);
}

// ---- commands --------------------------------------------------------------------------------------

void TQzAction::Execute() {
    if (Target.isEmpty() || !Window())
        return;
    // An action never fails to its caller: what went wrong is only logged.
    try {
        // A handler returns false only for a command it does not know. The action then falls
        // through to the object lookup, so the return value says nothing about success.
        if (Target == QLatin1String("Main Dialog") && ExecuteMainDialog())
            return;
        if (Target == QLatin1String("Main Web") && ExecuteMainWeb())
            return;
        // The main window and main web objects are none of the kinds an object runs commands for.
        if (TQzFel* object = Window()->FindObject(Target))
            ExecuteObject(object);
    } catch (const std::exception& error) {
        qCWarning(lcPlayerActions) << "The action" << Command << "on" << Target << "failed:" << error.what();
    } catch (...) {
        qCWarning(lcPlayerActions) << "The action" << Command << "on" << Target << "failed";
    }
}

// Runs the commands of the main window. True means that the command was recognised, also when the
// user refused it or it failed; false passes it on.
bool TQzAction::ExecuteMainDialog() {
    TXFBuilder* window = Window();
    const QString& c = Command;
    if (c == QLatin1String("Change State")) {
        window->ChangeState(Expanded());
    } else if (c == QLatin1String("Set State")) {
        window->SetState(Expanded());
    } else if (c == QLatin1String("Exec Program")) {
        // A design previewed inside the designer may be someone else's (an imported design ships its
        // own programs): there the user decides whether the program runs. Built browsers run it.
        if (window->IsInProcess() && !ConfirmExecProgram(Expanded(), window))
            return true;
        QString folder = window->CurrentFolder();
        QString error;
        if (!ExecProgram(Expanded(), folder, &error))
            qCWarning(lcPlayerActions) << "Exec Program:" << error;
        // Stored back even after a failure, so any change ExecProgram makes to the folder holds
        // for the next program and for the "currentdir" macro.
        window->SetCurrentFolder(folder);
    } else if (c == QLatin1String("Exit")) {
        window->close();
    } else if (c == QLatin1String("Maximize")) {
        // The command is a toggle: on a maximized window it restores the normal size.
        if (window->isMaximized())
            window->showNormal();
        else
            window->showMaximized();
    } else if (c == QLatin1String("Minimize")) {
        window->showMinimized();
    } else if (c == QLatin1String("Move")) {
        window->StartWindowMove();
    } else if (c == QLatin1String("Resize")) {
        window->StartWindowResize();
    } else if (c == QLatin1String("Show Addressbook")) {
        OpenClientProgram(QStringLiteral("Contacts"), false);
    } else if (c == QLatin1String("Show Calendar")) {
        OpenClientProgram(QStringLiteral("Calendar"));
    } else if (c == QLatin1String("Show Internet Call")) {
        OpenClientProgram(QStringLiteral("Internet Call"));
    } else if (c == QLatin1String("Show Mail Client")) {
        OpenClientProgram(QStringLiteral("Mail"));
    } else if (c == QLatin1String("Show News Client")) {
        OpenClientProgram(QStringLiteral("News"));
    } else {
        return false;
    }
    return true;
}

// Handles what only the main web view offers, such as favourites, finding and zooming, and leaves
// the commands shared with other web views to ExecuteView.
bool TQzAction::ExecuteMainWeb() {
    TXFBuilder* window = Window();
    platform::web::WebBrowser* web = window->Web();
    const QString& c = Command;
    if (c == QLatin1String("Add to Favorites")) {
        // The address is read before the input box opens, since the page may move on while the
        // user types a name.
        const QString url = web->LocationURL();
        const QString name = platform::ui::inputBox(QStringLiteral("Name:"), QStringLiteral("Add Favorite"),
                                                    window->MainWeb()->LastTitle, window);
        QString error;
        // An empty name, whether cancelled or cleared, adds nothing.
        if (!name.isEmpty() && !AddFavorite(TXFBuilder::FavoritesFolder(), name, url, &error))
            qCWarning(lcPlayerActions) << "Add to Favorites:" << error;
        // A width of 0 means the favourites are hidden, and then there is no list to bring up to
        // date.
        if (window->FavoritesWidth() > 0)
            window->ReloadFavorites();
    } else if (c == QLatin1String("Copy")) {
        triggerPageAction(web, QWebEnginePage::Copy);
    } else if (c == QLatin1String("Favorites")) {
        // Switches between hidden and 150 wide; a different width set before is not remembered.
        window->SetFavoritesWidth(window->FavoritesWidth() > 0 ? 0 : 150);
    } else if (c == QLatin1String("Find")) {
        // The view is checked first so that the user is not asked for a text that nothing could
        // search for.
        if (QWebEngineView* view = engineView(web)) {
            const QString text =
                platform::ui::inputBox(QStringLiteral("Find what:"), QStringLiteral("Find"), {}, window);
            if (!text.isEmpty())
                view->findText(text);
        }
    } else if (c == QLatin1String("Navigate Silent")) {
        web->Navigate(Expanded());
    } else if (c == QLatin1String("Organize Favorites")) {
        // Created first, because the folder may not exist until a favourite has been added.
        QDir().mkpath(TXFBuilder::FavoritesFolder());
        platform::openDocument(TXFBuilder::FavoritesFolder());
    } else if (c == QLatin1String("Page Setup")) {
        // The dialog changes the shared printer itself, so the settings apply to the next print
        // without further steps.
        QPageSetupDialog dialog(&sharedPrinter(), window);
        dialog.exec();
    } else if (c == QLatin1String("Print Setup")) {
        printPage(web, true);
    } else if (c == QLatin1String("Select all")) {
        triggerPageAction(web, QWebEnginePage::SelectAll);
    } else if (c == QLatin1String("Zoom")) {
        int level = 0;
        // A parameter that is not a number leaves the zoom alone, but the command still counts as
        // handled.
        if (!decimal(Expanded(), &level))
            return true;
        const int last = int(std::size(kZoomFactors)) - 1;
        // Levels outside 0 to 4 go to the nearest end: "7" gives 1.5 and "-1" gives 0.75, while
        // "2" shows the page at its own size.
        if (QWebEngineView* view = engineView(web))
            view->setZoomFactor(kZoomFactors[std::clamp(level, 0, last)]);
    } else if (c == QLatin1String("Options") || c == QLatin1String("Properties")) {
        // The engine has no options or page-properties dialog to show.
    } else {
        return ExecuteView(web);
    }
    return true;
}

// Runs the commands that every web view understands, for the main view and for tool web objects
// alike. Returns false for a null view or an unknown command. "Print" goes straight to the shared
// printer, without a dialog.
bool TQzAction::ExecuteView(platform::web::WebBrowser* view) {
    if (!view)
        return false;
    const QString& c = Command;
    if (c == QLatin1String("Back"))
        view->GoBack();
    else if (c == QLatin1String("Forward"))
        view->GoForward();
    else if (c == QLatin1String("Cancel"))
        view->Stop();
    else if (c == QLatin1String("Refresh"))
        view->Refresh();
    else if (c == QLatin1String("Navigate to Target"))
        view->Navigate(Expanded());
    else if (c == QLatin1String("Navigate Local"))
        view->Navigate(localAddress(Expanded()));
    else if (c == QLatin1String("Open")) {
        // A cancelled dialog gives an empty path, and the current page stays.
        const QString file = askForPage(view->window());
        if (!file.isEmpty())
            view->Navigate(QUrl::fromLocalFile(file).toString());
    } else if (c == QLatin1String("Print"))
        printPage(view, false);
    else if (c == QLatin1String("Save as"))
        savePage(view);
    else
        return false;
    return true;
}

// Chooses by the object's real type, and each kind knows only its own few commands. Other kinds
// and unknown commands do nothing, and nothing is logged for them.
void TQzAction::ExecuteObject(TQzFel* object) {
    const QString& c = Command;
    if (auto* toolWeb = qobject_cast<TQzToolWeb*>(object)) {
        // The view may be null here; ExecuteView checks for that, and its answer is not needed
        // because no other handler follows.
        ExecuteView(toolWeb->View());
    } else if (auto* panel = qobject_cast<TQzPanel*>(object)) {
        // A panel's window may not exist, and then there is nothing to show or hide.
        if (!panel->PanelWindow())
            return;
        if (c == QLatin1String("Show"))
            panel->PanelWindow()->show();
        else if (c == QLatin1String("Hide"))
            panel->PanelWindow()->hide();
    } else if (auto* edit = qobject_cast<TQzEdit*>(object)) {
        // Navigates to the text now in the edit field, not to the action's parameter. It works
        // only for styles that begin with "Add" and only while the field has a target view.
        if (c == QLatin1String("Navigate")) {
            if (edit->Style.startsWith(QLatin1String("Add")))
                if (platform::web::WebBrowser* view = edit->TargetView())
                    view->Navigate(edit->Text());
        } else if (c == QLatin1String("Set Text")) {
            edit->SetText(Expanded());
        }
    }
}

} // namespace kit
