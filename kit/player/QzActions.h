#pragma once

#include "kit/core/DesignText.h"
#include "kit/player/QzFel.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace platform::web {
class WebBrowser;
}

// What a played design does on its own: a button's action, and the hooks of a web view, each an action
// that fires when the view's title, status text or next address matches a text.
namespace kit {

// An action: a target ("Main Dialog", "Main Web", or the name of a tool web, panel or edit), a command
// and a parameter. It reads "Target", "Command" and "Parameter" from its "Object=Action" block.
class TQzAction : public TQzFel, public XFActionText {
    Q_OBJECT
public:
    // `window` is the player window the action works on; `owner`, when given, frees it.
    explicit TQzAction(TXFBuilder* window, QObject* owner = nullptr) : TQzFel(window, owner) {}

    void ReadProperty(const QString& line, int mode) override;

    // Runs the action on its window. Nothing a design or a page can do makes it fail: every error inside
    // is swallowed, and an empty target, an unknown target or a command the target lacks does nothing.
    void Execute();

private:
    // Each gives false for a command not in its table.
    bool ExecuteMainDialog();
    bool ExecuteMainWeb();
    bool ExecuteView(platform::web::WebBrowser* view);
    void ExecuteObject(TQzFel* object);
    // The parameter with its macros replaced.
    QString Expanded() const;
};

// The source kinds a hook watches, decided from its "Source" text with case.
enum class HookSource {
    None,   // e.g. "Silent URL": never fires
    Title,  // exactly "Title Change"
    Status, // contains "Status": "Status Change", "Silent Status"
    Url,    // begins with "URL": "URL", "URL and Cancel"
};
HookSource HookSourceKind(const QString& source);
// A status hook that keeps the "Status" labels from showing the text: its source contains "Silent".
bool IsSilentHookSource(const QString& source);
// Fuzzy: `match` occurs in `text`; otherwise the two are equal. Case counts in both.
bool HookMatches(const QString& match, bool fuzzy, const QString& text);

// An action of a hook: "Fuzzy", "Cancel" (flags, on for "1") and "Source" besides the action's keys.
class TQzHookAction : public TQzAction, public XFHookText {
    Q_OBJECT
public:
    using TQzAction::TQzAction;

    void ReadProperty(const QString& line, int mode) override;
};

// What running the hooks of an event did.
struct HookRun {
    int fired = 0;       // hooks that matched and ran
    bool silent = false; // a status hook that fired was silent: the "Status" labels keep their text
    bool cancel = false; // the navigation's cancel flag after the URL hooks
};

// The hooks of one web view, in reading order. The hook actions belong to the list.
class TQzHooks : public TQzFel {
    Q_OBJECT
public:
    explicit TQzHooks(TXFBuilder* window, QObject* owner = nullptr) : TQzFel(window, owner) {}

    struct Entry {
        QString Text; // the match text
        TQzHookAction* Action;
    };
    const QList<Entry>& HookList() const { return m_hooks; }

    // Runs the hooks of `kind` against `text` (the new title, the new status text, the address about to
    // be navigated): every hook that matches fires, in order. For URL events `cancel` is the
    // navigation's flag as it comes in; each firing URL hook sets it to its own "Cancel", so the last
    // one decides.
    HookRun Run(HookSource kind, const QString& text, bool cancel = false);

protected:
    // An "Object=Hooks" block is read up to its "end" (lines of other keys are passed over). Each "Hook="
    // line adds a hook under its value; the line after it is the hook action's "Object=Action" line, and
    // the hook action reads on to its own "end". Hooks read before stay.
    bool ReadNestedBlock(const QStringList& lines, qsizetype& index, int mode) override;

private:
    QList<Entry> m_hooks;
};

} // namespace kit
