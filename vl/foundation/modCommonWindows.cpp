#include "vl/foundation/modCommonWindows.h"

#include "platform/ui/Forms.h"
#include "platform/ui/Help.h"
#include "platform/ui/ListView.h"
#include "vl/foundation/clsLanguage.h"
#include "vl/foundation/modGlobals.h"

#include <QComboBox>
#include <QWidget>

namespace vl {

namespace {
const QString kSection = QStringLiteral("modCommon");

bool comboHolds(const QComboBox* combo, const QString& text) {
    for (int i = 0; i < combo->count(); ++i) {
        if (combo->itemText(i).compare(text, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}
} // namespace

void CenterForm(QWidget* window) {
    platform::ui::centerForm(window);
}

QString ShowFileDialog(CommonDialog& dialog, bool save, const QString& filter, const QString& fileName,
                       int& filterIndex) {
    dialog.filter = filter;
    dialog.filterIndex = 1;
    dialog.fileName = save ? fileName : QString();
    const platform::ui::FileDialogResult result =
        save ? platform::ui::showSave(dialog) : platform::ui::showOpen(dialog);
    if (result.cancelled)
        return {};
    dialog.fileName = result.path;
    dialog.filterIndex = result.filterIndex;
    if (save)
        filterIndex = result.filterIndex;
    return result.path;
}

void AddComboMRU(QComboBox* combo, const QString& text) {
    if (!combo || comboHolds(combo, text))
        return;
    combo->insertItem(0, text);
    if (combo->count() > kComboMRUMax)
        combo->removeItem(combo->count() - 1);
}

void DeleteSelectedURLs(platform::ui::ListView* list) {
    using namespace platform;
    using namespace platform::ui;
    if (!list)
        return;
    // The title stays English in every language.
    const int answer = msgBox(g_oLanguage().LoadResMessage(kSection, QStringLiteral("Msg102"),
                                                           QStringLiteral("Are you sure you want to delete the "
                                                                          "selected URL?")),
                              vbYesNo + vbInformation, QStringLiteral("Delete URL"));
    if (answer != vbYes)
        return;
    list->setRedraw(false);
    ListItems& rows = list->listItems();
    // Which rows go is decided before any goes: removing a row can move the selection to its neighbour.
    QList<int> chosen;
    for (int position = 1; position <= rows.count(); ++position)
        if (rows.item(position)->selected())
            chosen.prepend(position);
    for (const int position : chosen) // from the last, so the earlier positions stay valid
        rows.remove(position);
    list->setRedraw(true);
}

void unloadWindow(QWidget* window) {
    // A window that deletes itself on close is gone after close(); the guard notices.
    const QPointer<QWidget> guard(window);
    window->close();
    if (guard)
        guard->deleteLater();
}

bool IsNewComboItem(const QComboBox* combo, const QString& text) {
    return !combo || !comboHolds(combo, text);
}

int ShowMessage(bool quiet, const QString& prompt, int buttons, const QString& title) {
    if (quiet)
        return 0;
    return platform::ui::msgBox(prompt, buttons, title);
}

bool CheckHelpFile() {
    using platform::ui::Help;
    if (Help::folder().isEmpty())
        Help::setProgramFolder(ProgramFolder());
    if (Help::exists())
        return true;
    // An empty title makes the box carry the program's title.
    platform::ui::msgBox(g_oLanguage().LoadResMessage(kSection, QStringLiteral("Msg103"),
                                                      QStringLiteral("The help file 'vl.hlp' is missing or does not "
                                                                     "exist. Please re-install the program and try "
                                                                     "again.")),
                         platform::vbExclamation);
    return false;
}

} // namespace vl
