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
void showCouldntSave(const QString& path);

// The box of a store that cannot be read as what it should be: "This file appears to be out of date or
// corrupt:" and the file's name (title "Lumora Email", warning icon).
void showOutOfDateOrCorrupt(const QString& fileName);

} // namespace lumora
