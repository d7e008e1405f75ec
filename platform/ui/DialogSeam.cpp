/*
 * Holds the queue of prepared answers and the log of dialogs shown, in one state shared by the
 * whole process. A test queues answers built by the DialogAnswer helpers; a dialog records what it
 * shows and calls take(), which hands out the front answer if its kind fits. A mismatch or an
 * empty queue ends in reportUnexpected() instead. Answers are used strictly in the order queued,
 * so a test must queue them in the order its dialogs will appear.
 */
#include "platform/ui/DialogSeam.h"

#include <QtGlobal>

namespace platform::ui {

namespace {

// Kept outside SeamState because reset() replaces that whole object, and the new one reads its
// armed value from here.
bool g_armedAtStart = false;

struct SeamState {
    bool armed = g_armedAtStart;
    DialogSeam::Mode mode = DialogSeam::Mode::Answer;
    QList<DialogAnswer> answers;
    QList<ShownDialog> shown;
    QStringList unexpected;
};

// Built on the first call, with the arming flag as it stands at that moment.
SeamState& state() {
    static SeamState s;
    return s;
}

DialogAnswer acceptedAnswer(DialogKind kind) {
    DialogAnswer a;
    a.kind = kind;
    a.accepted = true;
    return a;
}

} // namespace

QString dialogKindName(DialogKind kind) {
    switch (kind) {
    case DialogKind::MessageBox:
        return QStringLiteral("message box");
    case DialogKind::InputBox:
        return QStringLiteral("input box");
    case DialogKind::OpenFile:
        return QStringLiteral("open-file dialog");
    case DialogKind::SaveFile:
        return QStringLiteral("save-file dialog");
    case DialogKind::Folder:
        return QStringLiteral("folder chooser");
    case DialogKind::Colour:
        return QStringLiteral("colour dialog");
    case DialogKind::Font:
        return QStringLiteral("font dialog");
    }
    // Reached only by a value outside the enumeration. The switch has no default, so compilers can
    // warn when a new kind lacks its case.
    return QStringLiteral("dialog");
}

DialogAnswer DialogAnswer::messageButton(int result) {
    DialogAnswer a = acceptedAnswer(DialogKind::MessageBox);
    a.button = result;
    return a;
}

// A press of Help is an ordinary message box answer carrying kHelpButtonId, so it takes its turn
// in the queue and must come before the answer that closes the box.
DialogAnswer DialogAnswer::helpPress() {
    return messageButton(kHelpButtonId);
}

DialogAnswer DialogAnswer::input(const QString& text) {
    DialogAnswer a = acceptedAnswer(DialogKind::InputBox);
    a.text = text;
    return a;
}

DialogAnswer DialogAnswer::openFile(const QString& path, int filterIndex) {
    DialogAnswer a = acceptedAnswer(DialogKind::OpenFile);
    a.text = path;
    a.filterIndex = filterIndex;
    return a;
}

DialogAnswer DialogAnswer::saveFile(const QString& path, int filterIndex) {
    DialogAnswer a = openFile(path, filterIndex);
    // Without this the answer would keep the open-file kind, and take() would refuse it to a save
    // dialog.
    a.kind = DialogKind::SaveFile;
    return a;
}

DialogAnswer DialogAnswer::folderChosen(const QString& folder) {
    DialogAnswer a = acceptedAnswer(DialogKind::Folder);
    a.text = folder;
    return a;
}

DialogAnswer DialogAnswer::colourChosen(const QColor& colour) {
    DialogAnswer a = acceptedAnswer(DialogKind::Colour);
    a.colour = colour;
    return a;
}

DialogAnswer DialogAnswer::fontChosen(const QFont& font) {
    DialogAnswer a = acceptedAnswer(DialogKind::Font);
    a.font = font;
    return a;
}

// Even a cancel names its kind, since take() compares kinds before anyone looks at accepted.
DialogAnswer DialogAnswer::cancel(DialogKind kind) {
    DialogAnswer a;
    a.kind = kind;
    a.accepted = false;
    return a;
}

bool DialogSeam::isArmed() {
    return state().armed;
}

void DialogSeam::setArmed(bool armed) {
    state().armed = armed;
}

// Sets both places: the flag for later resets, and the current state, which may have been built
// earlier with the old value.
void DialogSeam::setArmedAtStart(bool armed) {
    g_armedAtStart = armed;
    state().armed = armed;
}

void DialogSeam::setMode(Mode mode) {
    state().mode = mode;
}

DialogSeam::Mode DialogSeam::mode() {
    return state().mode;
}

void DialogSeam::queue(const DialogAnswer& answer) {
    state().answers.append(answer);
}

int DialogSeam::pendingAnswers() {
    return int(state().answers.size());
}

// Gives the live list, not a copy: later dialogs add to it and reset() empties it, so copy what
// must outlast either.
const QList<ShownDialog>& DialogSeam::shown() {
    return state().shown;
}

ShownDialog DialogSeam::lastShown() {
    if (state().shown.isEmpty()) {
        ShownDialog none;
        // ShownDialog starts with answered true, so it has to be cleared to tell "none shown" from
        // a real record.
        none.answered = false;
        return none;
    }
    return state().shown.last();
}

const QStringList& DialogSeam::unexpected() {
    return state().unexpected;
}

void DialogSeam::reset() {
    // Drops what setArmed() and setMode() changed along with the queue and the records.
    state() = SeamState{};
}

int DialogSeam::record(const ShownDialog& dialog) {
    state().shown.append(dialog);
    // The position of the entry just added: 0 for the first dialog, 2 for the third.
    return int(state().shown.size()) - 1;
}

void DialogSeam::update(int index, const ShownDialog& dialog) {
    // A reset() while the dialog was open leaves nothing to update.
    if (index >= 0 && index < state().shown.size())
        state().shown[index] = dialog;
}

// On false, *answer is left untouched, so the caller has to supply the failure result itself.
bool DialogSeam::take(DialogKind kind, const ShownDialog& dialog, DialogAnswer* answer) {
    // All three texts go into one arg() call, so a "%1" within a title or prompt stays as it is. A
    // message box titled Save that asks Overwrite? becomes: message box "Save" (Overwrite?).
    const QString what = QStringLiteral("%1 \"%2\" (%3)").arg(dialogKindName(kind), dialog.title, dialog.text);
    if (state().answers.isEmpty()) {
        reportUnexpected(QStringLiteral("unexpected %1: no answer queued").arg(what));
        return false;
    }
    // Only looks at the front answer; it stays there for a later dialog of its kind, and blocks
    // those queued behind it until then.
    if (state().answers.first().kind != kind) {
        reportUnexpected(QStringLiteral("unexpected %1: the next queued answer is for another kind of dialog (%2)")
                             .arg(what, dialogKindName(state().answers.first().kind)));
        return false;
    }
    *answer = state().answers.takeFirst();
    return true;
}

void DialogSeam::reportUnexpected(const QString& description) {
    // The text is passed through "%s" so that percent signs in a dialog's prompt are not read as
    // format codes.
    qCritical("%s", qPrintable(description));
    state().unexpected.append(description);
}

} // namespace platform::ui
