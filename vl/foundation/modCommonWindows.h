#pragma once

#include <optional>

#include "platform/Collection.h"
#include "platform/RuntimeError.h"
#include "platform/ui/Dialogs.h"
#include "vl/foundation/modCommon.h"

#include <QPointer>
#include <QString>
#include <utility>

class QComboBox;
class QIcon;
class QWidget;

namespace platform::ui {
class ListView;
}

// The window helpers of the module modCommon (its text helpers are in modCommon.h). Texts shown here
// come from the language section "modCommon".
namespace vl {

// A window's common dialog control: the settings its file dialog keeps between uses. ShowFileDialog
// sets the filter, filter index and file name; title, flags and initial folder stay as the window set them.
using CommonDialog = platform::ui::FileDialogOptions;

// Places `window` by its client-area size: centred across the screen, and vertically in the upper
// 90 % of it.
void CenterForm(QWidget* window);

// Runs the Open dialog (`save` false; the file name starts empty) or the Save dialog (starting with
// `fileName`; the filter the user ended on goes to `filterIndex`) of `dialog`, showing `filter`
// ("description|patterns|...") from its first pair. The chosen path, or "" when cancelled.
QString ShowFileDialog(CommonDialog& dialog, bool save, const QString& filter, const QString& fileName,
                       int& filterIndex);

// A history list: `text` goes first unless an entry equal to it without case is present (which then
// stays where it is); the list keeps the newest 30 entries.
inline constexpr int kComboMRUMax = 30;
void AddComboMRU(QComboBox* combo, const QString& text);

// Asks whether to delete the selected rows of `list` and on Yes removes them.
void DeleteSelectedURLs(platform::ui::ListView* list);

// Closes the window held in `form` and clears the variable; nothing when it is empty. The window is
// destroyed once control returns to the event loop, so that a window may be unloaded from one of its
// own signals.
void unloadWindow(QWidget* window);
template <typename T> void UnloadForm(T*& form) {
    if (!form)
        return;
    unloadWindow(form);
    form = nullptr;
}
template <typename T> void UnloadForm(QPointer<T>& form) {
    if (!form)
        return;
    unloadWindow(form.data());
    form.clear();
}

// Adds `item` under `key`; a key already present leaves the collection as it was, without error.
template <typename T> void AddToCollection(platform::Collection<T>& collection, T item, const QString& key) {
    try {
        collection.add(std::move(item), key);
    } catch (const platform::RuntimeError&) {
        // A repeated key is the expected case here: the first item under it stays.
    }
}

// True when there is a collection and it holds an item under `key` (without case).
template <typename T>
bool CollectionHasKey(const std::optional<platform::Collection<T>>& collection, const QString& key) {
    return collection && !collection->isEmpty() && collection->contains(key);
}

// False when the combo box's list holds an entry equal to `text` without case.
bool IsNewComboItem(const QComboBox* combo, const QString& text);

// A message box that the caller can silence: with `quiet` nothing shows and the result is 0.
int ShowMessage(bool quiet, const QString& prompt, int buttons, const QString& title);

// True when the program's help is present. When no help location is set yet, it becomes the help of
// the program folder. A missing help is reported in a warning box (Msg103).
bool CheckHelpFile();

// The program's icon (a globe with a rising arrow), drawn at the usual sizes; the application sets it
// for all its windows.
QIcon ProgramIcon();

} // namespace vl
