#pragma once

#include "platform/MessageBox.h"
#include "platform/ui/DialogSeam.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

// The suite's one way to show message boxes, input boxes, file, folder, colour and font dialogs.
// All of them consult DialogSeam first (see DialogSeam.h); unarmed they are real Qt dialogs.
// A title left empty becomes the application's title (QGuiApplication::applicationDisplayName).
// A parent left null becomes the active window.
namespace platform::ui {

// Makes the widget-free layer's message boxes (platform/MessageBox.h) and mouse pointer
// (platform/MousePointer.h) show through the windows of this layer. Runs by itself when the
// application object starts in a program that links this file; test programs call it as well.
void installWindowDisplays();

// What a style value asks for. Unknown button groups and icons are reported in `error` and fall
// back to OK alone and no icon; a default button beyond the last one selects the first.
struct MsgBoxLayout {
    QList<int> buttons; // result codes in the classic order; kHelpButtonId last when present
    MsgBoxIcon icon = MsgBoxIcon::None;
    int defaultButton = vbOK;
    int escapeButton = 0; // result given by Esc and the close box; 0 when the box has none
    QString error;
};
MsgBoxLayout msgBoxLayout(int style);

// Shows a message box; gives the result code of the button chosen. The Help button opens
// `helpContext` through Help::showTopic and leaves the box open. 0 when the box could not be answered
// (an armed seam with no answer queued).
int msgBox(const QString& prompt, int style = vbOKOnly, const QString& title = {}, int helpContext = 0,
           QWidget* parent = nullptr);

// Asks for one line of text. Cancel, the close box and an empty answer all give "".
QString inputBox(const QString& prompt, const QString& title = {}, const QString& defaultText = {},
                 QWidget* parent = nullptr);

// File dialog flags, with the values the original programs pass.
enum FileDialogFlag : int {
    fdOverwritePrompt = 0x2, // save: ask before replacing an existing file
    fdHideReadOnly = 0x4,    // accepted for compatibility: these dialogs have no read-only box
    fdPathMustExist = 0x800, // the folder of the chosen name must exist
    fdFileMustExist = 0x1000,
    fdExplorer = 0x80000, // accepted for compatibility; no effect
};

// One "description|patterns" pair of a filter text.
struct FileFilter {
    QString description;
    QStringList patterns;       // "*.*" is kept as written; nameFilter() turns it into "*"
    QString nameFilter() const; // the form QFileDialog takes, e.g. "Text Files (*.txt)"
};

// Splits "Text Files (*.txt)|*.txt|All Files (*.*)|*.*" into its pairs. Patterns within a pair are
// separated by ";" (blanks around them dropped). A trailing description without patterns is dropped
// and described in `error`; an empty text gives no filters and no error.
QList<FileFilter> parseFileFilter(const QString& filterText, QString* error = nullptr);

struct FileDialogOptions {
    QString title;            // empty: "Open" or "Save As"
    QString filter;           // "description|patterns|..."
    int filterIndex = 1;      // 1-based; out of range selects the first
    QString fileName;         // initial name (save) or selection
    QString defaultExtension; // without the point; added to a name typed without an extension
    QString initialFolder;
    int flags = 0; // FileDialogFlag bits
    QWidget* parent = nullptr;
};

struct FileDialogResult {
    QString path;        // "" when cancelled
    int filterIndex = 0; // 1-based index of the filter the user ended on (0 when cancelled)
    bool cancelled = true;
};

FileDialogResult showOpen(const FileDialogOptions& options);
FileDialogResult showSave(const FileDialogOptions& options);

// Adds ".<extension>" to `path` when its file name has no extension and the extension is not empty.
QString withDefaultExtension(const QString& path, const QString& extension);

// Asks for a folder; "" when cancelled.
QString selectFolder(const QString& prompt, const QString& startFolder = {}, QWidget* parent = nullptr);

struct ColourResult {
    QColor colour; // the starting colour when cancelled
    bool cancelled = true;
};
ColourResult chooseColour(const QColor& initial, const QString& title = {}, QWidget* parent = nullptr);

struct FontResult {
    QFont font; // the starting font when cancelled
    bool cancelled = true;
};
FontResult chooseFont(const QFont& initial, const QString& title = {}, QWidget* parent = nullptr);

} // namespace platform::ui
