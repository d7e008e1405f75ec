#pragma once

#include <QString>

// The engine's boxes. The engine has no windows: it hands every message box to the sink the program
// installs (the windows layer shows it; tests record it). Without a sink a box is written to the
// error output and answered with the default button.
namespace lumora {

enum class MessageIcon { None, Information, Warning, Error, Question };

// Buttons and answers use the classic box numbers: 0 OK, 1 OK/Cancel, 3 Yes/No/Cancel, 4 Yes/No;
// answers 1 OK, 2 Cancel, 6 Yes, 7 No.
class MessageSink {
public:
    virtual ~MessageSink() = default;
    virtual int show(const QString& title, const QString& text, MessageIcon icon, int buttons) = 0;
};

// Installs `sink` (not owned; nullptr restores the default) and returns the one it replaces.
MessageSink* setMessageSink(MessageSink* sink);

int showMessage(const QString& title, const QString& text, MessageIcon icon = MessageIcon::Information,
                int buttons = 0);

// The box every store shows when it cannot write its file: title "Couldn't save", the full path as text.
// `error` is the errno of the failed write (0 when unknown); while a StoreFailureScope lives the box is not
// shown but kept by the scope.
void showCouldntSave(const QString& path, int error = 0);

// True for the errors of a write that found no room: the disk or the user's quota is full, or the file
// would pass the process's file-size limit.
bool isNoRoomError(int error);

// Gathers the store failures of one step (the filing of a downloaded message) instead of showing a box for
// each: the step's owner reports once, after the socket callback that ran it. Scopes do not nest.
class StoreFailureScope {
public:
    StoreFailureScope();
    ~StoreFailureScope();
    StoreFailureScope(const StoreFailureScope&) = delete;
    StoreFailureScope& operator=(const StoreFailureScope&) = delete;

    bool failed() const { return !m_path.isEmpty(); }
    // The file of the first failure and whether it found no room.
    const QString& path() const { return m_path; }
    bool noRoom() const { return m_noRoom; }
    // Called by the stores: true when the scope took the failure (no box is to be shown).
    static bool collect(const QString& path, int error);

private:
    StoreFailureScope* m_previous = nullptr;
    QString m_path;
    bool m_noRoom = false;
};

// Boxes of one socket callback: while a scope lives, a box that only informs (OK alone) is not shown but kept,
// and the scope that ends last hands the boxes kept to the event loop, which shows them once the callback has
// ended; nothing then runs a box's own event loop inside the callback. Scopes nest.
class QueuedBoxesScope {
public:
    QueuedBoxesScope();
    ~QueuedBoxesScope();
    QueuedBoxesScope(const QueuedBoxesScope&) = delete;
    QueuedBoxesScope& operator=(const QueuedBoxesScope&) = delete;
};

// The box of a store that cannot be read as what it should be: "This file appears to be out of date or
// corrupt:" and the file's name (title "Lumora Email", warning icon).
void showOutOfDateOrCorrupt(const QString& fileName);

} // namespace lumora
