#include "kit/player/QzActions.h"

#include "kit/skin/KitUtils.h"

namespace kit {

namespace {

const QString& lineAt(const QStringList& lines, qsizetype index) {
    if (index < 0 || index >= lines.size())
        throw KitError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return lines.at(index);
}

} // namespace

void TQzAction::ReadObject(const QStringList& lines, qsizetype& index, int mode) {
    for (;;) {
        ++index;
        const QString& line = lineAt(lines, index);
        if (line == QLatin1String("end"))
            return;
        ReadProperty(line, mode);
    }
}

void TQzAction::ReadProperty(const QString& line, int) {
    const QString key = GetKey(line);
    if (key == QLatin1String("Target"))
        Target = GetValue(line);
    else if (key == QLatin1String("Command"))
        Command = GetValue(line);
    else if (key == QLatin1String("Parameter"))
        Parameter = GetValue(line);
}

void TQzHookAction::ReadProperty(const QString& line, int mode) {
    TQzAction::ReadProperty(line, mode);
    const QString key = GetKey(line);
    if (key == QLatin1String("Fuzzy"))
        Fuzzy = GetValue(line) == QLatin1String("1");
    else if (key == QLatin1String("Cancel"))
        Cancel = GetValue(line) == QLatin1String("1");
    else if (key == QLatin1String("Source"))
        Source = GetValue(line);
}

void TQzAction::Execute() {
    // The command table follows with the player window's interface.
}

HookSource HookSourceKind(const QString& source) {
    if (source == QLatin1String("Title Change"))
        return HookSource::Title;
    if (source.contains(QLatin1String("Status")))
        return HookSource::Status;
    if (source.startsWith(QLatin1String("URL")))
        return HookSource::Url;
    return HookSource::None;
}

bool IsSilentHookSource(const QString& source) {
    return HookSourceKind(source) == HookSource::Status && source.contains(QLatin1String("Silent"));
}

bool HookMatches(const QString& match, bool fuzzy, const QString& text) {
    return fuzzy ? text.contains(match) : text == match;
}

TQzHooks::~TQzHooks() {
    for (const Entry& entry : m_hooks)
        delete entry.Action;
}

void TQzHooks::ReadObject(const QStringList& lines, qsizetype& index, int mode) {
    for (;;) {
        ++index;
        const QString& line = lineAt(lines, index);
        if (line == QLatin1String("end"))
            return;
        if (GetKey(line) != QLatin1String("Hook"))
            continue;
        auto* action = new TQzHookAction(m_owner);
        m_hooks.append({GetValue(line), action});
        ++index; // the hook action's "Object=Action" line
        lineAt(lines, index);
        action->ReadObject(lines, index, mode);
    }
}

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
        ++run.fired;
        if (kind == HookSource::Status && IsSilentHookSource(action->Source))
            run.silent = true;
        const bool hookCancel = action->Cancel;
        action->Execute();
        if (kind == HookSource::Url)
            run.cancel = hookCancel;
    }
    return run;
}

} // namespace kit
