#pragma once

#include "vl/foundation/modCommonWindows.h"

#include <QDialog>
#include <QPointer>
#include <QString>

class QLabel;
class QListWidget;
class QProgressBar;
class QWidget;

namespace vl {

class clsFileController;

// The one small progress window that every clsFileController shares: it shows while a list file is
// read or written and carries the common dialog of clsFileController::GetFileNameX.
class frmFileController : public QDialog {
public:
    // The loaded window, or nullptr when none is loaded.
    static frmFileController* loaded();
    // The loaded window, loading it first when needed.
    static frmFileController* instance();
    // Closes and destroys the loaded window, if any.
    static void unload();

    // Ties the window to the controller that created it (released when the window unloads).
    void create(clsFileController* controller);
    clsFileController* controller() const { return m_controller; }

    QLabel* lblTitle;
    QProgressBar* ProgressBar1;
    CommonDialog CommonDialog1;

private:
    frmFileController();
    clsFileController* m_controller = nullptr;
};

// Whole-file text reads and writes (UTF-8, a file of an earlier run as Windows-1252), list files, and the file
// and folder dialogs. Instances hold no file open between calls; make one where needed.
class clsFileController {
public:
    clsFileController();
    ~clsFileController();
    clsFileController(const clsFileController&) = delete;
    clsFileController& operator=(const clsFileController&) = delete;

    // The whole file, unchanged; "" without a message when no file has the name. A file that cannot
    // be read gives "" after a warning box titled "Open File".
    QString openTextFile(const QString& fileName);

    // Replaces the file by `text` followed by CR LF (nothing for an empty name). With `promptForReplace`
    // an existing file is replaced only when the user answers Yes. A failed write leaves the old file
    // as it was and shows a warning box titled "Save File".
    void saveTextFile(const QString& fileName, const QString& text, bool promptForReplace = false);

    // Adds the file's lines to the end of `list`, stopping once it holds more than 32,000 entries.
    // Failures are silent; the entries read so far stay.
    static constexpr int kListFileMaxEntries = 32000;
    void openListFile(const QString& fileName, QListWidget* list);

    // Writes the entries of `list`, each followed by CR LF, in place of the file's content. A failed
    // write leaves the old file as it was and shows a warning box titled "Save List File".
    void saveListFile(const QString& fileName, QListWidget* list);

    // The common dialog of the progress window, starting in the program folder: type 0 opens (with an
    // empty name), type 1 saves (starting with `fileName`; the filter ended on goes to `filterIndex`).
    // The chosen path, or "" when cancelled or for another type.
    QString GetFileNameX(int dialogType, const QString& filter, const QString& fileName, int& filterIndex);

    // The Open (type 0; an existing file only) or Save (type 1; asks before replacing) dialog. An empty
    // `initialFolder` becomes the program folder and is handed back; an empty caption becomes
    // "Open File" or "Save File". The chosen path trimmed of blanks; "" when cancelled or for another type.
    QString GetFileName(int dialogType, const QString& filter, QWidget* owner, QString& initialFolder,
                        const QString& fileName, const QString& defaultExtension, int filterIndex,
                        const QString& caption);

    // The folder chooser with `prompt`; "" when cancelled.
    QString SelectFold(QWidget* owner, const QString& prompt);

private:
    frmFileController* form();
};

} // namespace vl
