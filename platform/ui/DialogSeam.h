#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>

// The test seam of the dialog module (Dialogs.h). Every message box, input box, file, folder, colour
// and font dialog of the suite asks it first. When the seam is armed, nothing waits for a user: each
// dialog takes the next queued answer, and what it showed is recorded for the test to read back.
//
// Arming: only a test program arms the seam, through setArmedAtStart() in its main(); a program of the
// suite never does, whatever platform it runs on, so its dialogs are real ones. setArmed() changes it
// for one test until reset(). A dialog shown while armed with no fitting answer queued does not block:
// it is recorded with answered == false, gives its failure result (0 for a message box, "" and
// cancelled otherwise), logs a critical message, and its description is kept in unexpected(), which
// a test checks when it ends.
namespace platform::ui {

enum class DialogKind { MessageBox, InputBox, OpenFile, SaveFile, Folder, Colour, Font };

QString dialogKindName(DialogKind kind);

enum class MsgBoxIcon { None, Critical, Question, Exclamation, Information };

// Identifies the Help button of a message box in ShownDialog::buttons and as a queued press.
inline constexpr int kHelpButtonId = -1;

// What a dialog showed. Fields that do not apply to a kind keep their defaults.
struct ShownDialog {
    DialogKind kind = DialogKind::MessageBox;
    QString title;
    QString text; // the prompt of a message box, input box or folder chooser
    MsgBoxIcon icon = MsgBoxIcon::None;
    QList<int> buttons;       // message box: result codes in the classic order, kHelpButtonId last
    int defaultButton = 0;    // message box: result code (or kHelpButtonId) of the preselected button
    int helpContext = 0;      // message box: topic opened by its Help button
    int helpPresses = 0;      // message box: how often Help was pressed before the box closed
    QString defaultText;      // input box: the default answer; file dialogs: the initial file name
    QStringList nameFilters;  // file dialogs: the filters as shown
    int filterIndex = 0;      // file dialogs: 1-based index of the filter shown first
    QString defaultExtension; // file dialogs
    QString folder;           // file and folder dialogs: the starting folder
    int flags = 0;            // file dialogs: the FileDialogFlag bits asked for
    QColor colour;            // colour dialog: the starting colour
    QFont font;               // font dialog: the starting font
    bool answered = true;     // false when no fitting answer was queued
};

// One queued answer. Build it with the helpers below.
struct DialogAnswer {
    DialogKind kind = DialogKind::MessageBox;
    bool accepted = true; // false: Cancel (or the close box)
    int button = 0;       // message box: the result code of the button pressed, or kHelpButtonId
    QString text;         // input box: the text typed; file dialogs: the path; folder: the folder
    int filterIndex = 0;  // file dialogs: the filter ended on (0: the one shown first)
    QColor colour;
    QFont font;

    static DialogAnswer messageButton(int result);
    static DialogAnswer helpPress();
    static DialogAnswer input(const QString& text);
    static DialogAnswer openFile(const QString& path, int filterIndex = 0);
    static DialogAnswer saveFile(const QString& path, int filterIndex = 0);
    static DialogAnswer folderChosen(const QString& folder);
    static DialogAnswer colourChosen(const QColor& colour);
    static DialogAnswer fontChosen(const QFont& font);
    static DialogAnswer cancel(DialogKind kind);
};

class DialogSeam {
public:
    enum class Mode {
        Answer,           // no widget is shown; the answer is returned at once
        DriveWidgets,     // message and input boxes are built as real widgets, shown modally and driven by
                          // clicking their buttons; the other dialogs are answered as in Answer mode
        DriveWidgetsLate, // as DriveWidgets, but a message box stays open for kLateAnswerMs before each press,
                          // its event loop serving whatever else is under way (sockets, timers, deferred
                          // deletes), as it does while a user reads the box
    };
    static constexpr int kLateAnswerMs = 300;

    static bool isArmed();
    static void setArmed(bool armed);
    // Whether the seam is armed at the start and after every reset(); false unless a test main sets it.
    static void setArmedAtStart(bool armed);
    static void setMode(Mode mode);
    static Mode mode();

    static void queue(const DialogAnswer& answer);
    static void queueButton(int result) { queue(DialogAnswer::messageButton(result)); }
    static void queueHelpPress() { queue(DialogAnswer::helpPress()); }
    static void queueInput(const QString& text) { queue(DialogAnswer::input(text)); }
    static void queueCancel(DialogKind kind) { queue(DialogAnswer::cancel(kind)); }
    static int pendingAnswers();

    // Every dialog shown while armed, oldest first.
    static const QList<ShownDialog>& shown();
    static ShownDialog lastShown(); // a default ShownDialog with answered == false when none was shown

    // Descriptions of dialogs shown without a fitting answer, and of answers of the wrong kind.
    static const QStringList& unexpected();

    // Back to the state at start: armed as setArmedAtStart() said, Answer mode, nothing queued, recorded or
    // unexpected.
    static void reset();

    // Used by the dialog module itself: record() gives the index that update() takes.
    static int record(const ShownDialog& dialog);
    static void update(int index, const ShownDialog& dialog);
    // The next answer when it is of `kind`; otherwise (none queued, or one of another kind, which
    // stays queued) reports `dialog` as unexpected and gives nothing.
    static bool take(DialogKind kind, const ShownDialog& dialog, DialogAnswer* answer);
    static void reportUnexpected(const QString& description);
};

} // namespace platform::ui
