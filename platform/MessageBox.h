#pragma once

#include <QString>
#include <functional>

// Message boxes for code without windows. Logic that tells the user something (the original's error
// traps do) calls messageBox(); the window layer shows it as its message box, seam included
// (platform/ui/Dialogs.h installs the display when a program has windows). Without one the box is
// not shown and gives 0, as a box nobody can answer.
namespace platform {

// Message box style values, as the original programs pass them: one button group, plus one icon,
// plus one default button, plus optionally the Help button.
enum MsgBoxStyle : int {
    vbOKOnly = 0,
    vbOKCancel = 1,
    vbAbortRetryIgnore = 2,
    vbYesNoCancel = 3,
    vbYesNo = 4,
    vbRetryCancel = 5,
    vbCritical = 16,
    vbQuestion = 32,
    vbExclamation = 48,
    vbInformation = 64,
    vbDefaultButton1 = 0,
    vbDefaultButton2 = 256,
    vbDefaultButton3 = 512,
    vbDefaultButton4 = 768,
    vbMsgBoxHelpButton = 16384,
    // Ours, beside the classic values, for a box whose No (or OK) loses something: its close box and Esc
    // choose none of its buttons but leave things as they are, and the box gives vbCancel for them.
    vbCloseKeeps = 0x01000000,
};

// Message box results.
enum MsgBoxResult : int {
    vbOK = 1,
    vbCancel = 2,
    vbAbort = 3,
    vbRetry = 4,
    vbIgnore = 5,
    vbYes = 6,
    vbNo = 7,
};

// Shows a message box; gives the result code of the button chosen, 0 when none could be.
int messageBox(const QString& prompt, int style = vbOKOnly, const QString& title = {}, int helpContext = 0);

using MessageBoxDisplay = std::function<int(const QString& prompt, int style, const QString& title, int helpContext)>;
void setMessageBoxDisplay(MessageBoxDisplay display);

// The program ends without a question (SIGTERM, the session's end): from now on no box is shown or waited
// for. Each box is answered as its close box answers it, and `log` (when given) gets its title and text, so
// that what it would have said is not lost. A box open at this moment gives that answer too once it ends.
// Tests switch it off again with `on` false.
using EndingBoxLog = std::function<void(const QString& title, const QString& prompt)>;
void endWithoutBoxes(EndingBoxLog log, bool on = true);
bool endingWithoutBoxes();
// What the program's end does with a box it did not show.
void logBoxAtTheEnd(const QString& title, const QString& prompt);

} // namespace platform

// The window layer has always had these values in its own namespace; the names stay valid there.
namespace platform::ui {
using enum platform::MsgBoxStyle;
using enum platform::MsgBoxResult;
using platform::MsgBoxResult;
using platform::MsgBoxStyle;
} // namespace platform::ui
