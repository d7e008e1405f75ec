/*
 * Loads and saves text files and list files and shows the file and folder dialogs, with one small
 * progress window shared by all controllers. Private form() loads that window when needed and ties
 * it to the calling controller; the list file methods show it and unload it when they finish, and
 * the destructor unloads it as well. Both list methods let pending events run once the window is
 * up, and a handler may then unload the window or destroy the list. Code after that point
 * therefore asks for the window again through loaded() and does not trust an earlier pointer.
 */
#include "vl/foundation/clsFileController.h"

#include "platform/Conversion.h"

#include "platform/EventLoop.h"
#include "platform/Text.h"
#include "platform/TextFile.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "vl/foundation/clsLanguage.h"
#include "vl/foundation/modGlobals.h"
#include "vl/foundation/modTextFile.h"

#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QVBoxLayout>
#include <climits>

namespace vl {

using namespace platform;
using namespace platform::ui;

namespace {

// A QPointer turns null by itself when the dialog is destroyed, so loaded() cannot return a dead
// window and instance() knows when to make a new one.
QPointer<frmFileController>& loadedForm() {
    static QPointer<frmFileController> form;
    return form;
}

// A range of zero (an empty file or list) shows an empty bar rather than Qt's busy animation.
void setProgressMaximum(QProgressBar* bar, qsizetype maximum) {
    // The bar counts in int, so a larger size is held at INT_MAX; a maximum of 500 stays 500 and 0
    // becomes 1.
    bar->setRange(0, int(qBound(qsizetype(1), maximum, qsizetype(INT_MAX))));
    bar->setValue(0);
}

void restorePointer() {
    setMousePointer(vbDefault);
}

} // namespace

// ---- frmFileController ---------------------------------------------------------------------------

frmFileController::frmFileController()
    : QDialog(nullptr, Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmFileController"));
    setWindowTitle(QStringLiteral("Open/Save File"));
    // The label and the bar are children of the dialog and are freed together with it.
    lblTitle = new QLabel(QStringLiteral("Please wait while process file ..."), this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setTextVisible(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblTitle);
    layout->addWidget(ProgressBar1);
    // The size is in twips, 1440 to the inch, so 4800 by 1200 is about 3.3 by 0.8 inches.
    setFixedSize(twipsToPixels(QSize(4800, 1200)));
}

frmFileController* frmFileController::loaded() {
    return loadedForm().data();
}

// The dialog has no parent to free it, so each window made here lives until unload() deletes it.
frmFileController* frmFileController::instance() {
    QPointer<frmFileController>& form = loadedForm();
    if (!form)
        form = new frmFileController();
    return form.data();
}

// Deletes at once, not through deleteLater, so a pointer taken from instance() or form() must not
// be used after this call.
void frmFileController::unload() {
    QPointer<frmFileController>& form = loadedForm();
    if (!form)
        return;
    form->m_controller = nullptr;
    form->hide();
    delete form.data();
}

void frmFileController::create(clsFileController* controller) {
    m_controller = controller;
}

// ---- clsFileController ---------------------------------------------------------------------------

clsFileController::clsFileController() {
    // Loads the shared window early; it stays hidden until a list file is read or written.
    form();
}

// The window is shared, so this also unloads one that another controller has tied to itself; that
// controller gets a new one at its next form() call.
clsFileController::~clsFileController() {
    frmFileController::unload();
}

// Ties the window anew on every call, because an earlier operation may have unloaded it or another
// controller may have taken it over.
frmFileController* clsFileController::form() {
    frmFileController* window = frmFileController::instance();
    window->create(this);
    return window;
}

QString clsFileController::openTextFile(const QString& fileName) {
    return OpenTextFile(fileName);
}

void clsFileController::saveTextFile(const QString& fileName, const QString& text, bool promptForReplace) {
    SaveTextFile(fileName, text, promptForReplace);
}

void clsFileController::openListFile(const QString& fileName, QListWidget* list) {
    if (!list)
        return;
    const std::optional<QByteArray> bytes = platform::readFileBytes(fileName);
    if (!bytes) {
        // A failed read leaves the list enabled, just as a finished one does.
        restorePointer();
        list->setEnabled(true);
        return;
    }
    // One byte is one character, so character positions are the file positions.
    const QString text = platform::text::decodeFile(*bytes);
    const qsizetype length = text.size();

    frmFileController* window = form();
    window->show();
    window->lblTitle->setText(QStringLiteral("Please wait for loading file ......"));
    setProgressMaximum(window->ProgressBar1, length);
    // Lets the progress window show. A handler that runs meanwhile may close the list's window: then
    // there is nothing left to fill.
    const QPointer<QListWidget> target(list);
    doEvents();
    if (!target) {
        frmFileController::unload();
        return;
    }

    qsizetype start = 0;
    while (start < length) {
        // Entries that were in the list before count too. At 32,000 entries one more line is still
        // added; at 32,001 the loop stops.
        if (list->count() > kListFileMaxEntries)
            break;
        // For "ab\r\ncd" the line feed is at 3 and the carriage return before it is dropped, which
        // gives "ab" and a new start of 4; the rest has no line feed and gives "cd". A blank line
        // becomes an empty entry, but a line break at the very end adds none, since start then
        // equals length.
        qsizetype next = text.indexOf(u'\n', start);
        qsizetype end = next < 0 ? length : next;
        next = next < 0 ? length : next + 1;
        if (end > start && text.at(end - 1) == u'\r')
            --end;
        list->addItem(text.mid(start, end - start));
        start = next;
        // The window may have been unloaded by a handler that ran meanwhile.
        if (frmFileController* current = frmFileController::loaded())
            current->ProgressBar1->setValue(int(qMin(start, qsizetype(current->ProgressBar1->maximum()))));
    }
    list->setEnabled(true);
    frmFileController::unload();
}

void clsFileController::saveListFile(const QString& fileName, QListWidget* list) {
    if (!list)
        return;
    frmFileController* window = form();
    window->show();
    window->lblTitle->setText(QStringLiteral("Please wait for saving to file ......"));
    // The entries as they are when the save is asked for: the list's window may close while the
    // progress window shows, and the file still gets the whole list.
    QStringList entries;
    entries.reserve(list->count());
    for (int i = 0; i < list->count(); ++i)
        entries << list->item(i)->text();
    setProgressMaximum(window->ProgressBar1, entries.size());
    doEvents();

    // The text is put together completely before the write, so the file is replaced in one step.
    // An empty list gives an empty text, which is still written.
    QString text;
    for (int i = 0; i < entries.size(); ++i) {
        text += entries.at(i);
        text += QLatin1String("\r\n");
        if (frmFileController* current = frmFileController::loaded())
            current->ProgressBar1->setValue(qMin(i, current->ProgressBar1->maximum()));
    }
    QString error;
    const bool written = platform::writeFileAtomic(fileName, platform::text::encode(text), &error);
    // The progress window goes before any warning appears, so the two are not on screen together.
    frmFileController::unload();
    if (!written)
        msgBox(error, vbExclamation, QStringLiteral("Save List File"));
}

QString clsFileController::GetFileNameX(int dialogType, const QString& filter, const QString& fileName,
                                        int& filterIndex) {
    if (dialogType != 0 && dialogType != 1)
        return {};
    frmFileController* window = form();
    // This refers to a member of the window and is dead once unload() has run; the result is a
    // separate object and can still be read then.
    CommonDialog& dialog = window->CommonDialog1;
    dialog.initialFolder = ProgramFolder();
    dialog.filter = filter;
    dialog.filterIndex = filterIndex;
    FileDialogResult result;
    if (dialogType == 0) {
        // The dialog settings live as long as the window, so a name left by an earlier save is
        // cleared here.
        dialog.fileName.clear();
        result = showOpen(dialog);
    } else {
        dialog.fileName = fileName;
        result = showSave(dialog);
        // The caller's filter index changes only after a confirmed save; opening or cancelling
        // leaves it as it was.
        if (!result.cancelled)
            filterIndex = result.filterIndex;
    }
    frmFileController::unload();
    return result.cancelled ? QString() : result.path;
}

QString clsFileController::GetFileName(int dialogType, const QString& filter, QWidget* owner, QString& initialFolder,
                                       const QString& fileName, const QString& defaultExtension, int filterIndex,
                                       const QString& caption) {
    FileDialogOptions options;
    if (dialogType == 0) {
        options.flags = fdExplorer | fdFileMustExist | fdHideReadOnly;
        options.title = caption.isEmpty() ? QStringLiteral("Open File") : caption;
    } else if (dialogType == 1) {
        options.flags = fdExplorer | fdOverwritePrompt | fdHideReadOnly;
        options.title = caption.isEmpty() ? QStringLiteral("Save File") : caption;
    } else {
        // Another type leaves before the initial folder is filled in, so the caller's variable
        // stays untouched.
        return {};
    }
    // Filled in before the dialog shows, so the caller gets the program folder back even when the
    // user cancels.
    if (initialFolder.isEmpty())
        initialFolder = platform::Trim(ProgramFolder());
    options.initialFolder = initialFolder;
    options.filter = filter;
    options.filterIndex = filterIndex;
    options.fileName = fileName;
    options.defaultExtension = defaultExtension;
    options.parent = owner;
    const FileDialogResult result = dialogType == 0 ? showOpen(options) : showSave(options);
    if (result.cancelled)
        return {};
    return platform::Trim(result.path);
}

// The path is passed on as the chooser gives it, without the trimming of GetFileName; neither
// method uses the progress window.
QString clsFileController::SelectFold(QWidget* owner, const QString& prompt) {
    return selectFolder(prompt, QString(), owner);
}

} // namespace vl
