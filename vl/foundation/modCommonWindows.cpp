/*
 * Gives the program's windows their shared behaviour: placing and closing them, file dialogs,
 * history lists, deleting list rows, message boxes, the help check and the icon. The functions
 * keep no state of their own; what lasts is in the objects passed in, or in the help folder that
 * CheckHelpFile sets once. Questions and warnings take their text from the language section
 * "modCommon", with the English wording passed along. Both history functions share one comparison,
 * so they agree on what counts as a repeated entry.
 */
#include "vl/foundation/modCommonWindows.h"

#include "platform/ui/Forms.h"
#include "platform/ui/Help.h"
#include "platform/ui/ListView.h"
#include "vl/foundation/clsLanguage.h"
#include "vl/foundation/modGlobals.h"

#include <QComboBox>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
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
    // Open starts without a name, so one left from an earlier use does not come back. After a
    // cancel the dialog options keep these starting values, and the caller's filterIndex is
    // untouched.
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
    // One removal is enough because each call adds at most one entry: a full list of 30 grows to
    // 31 and loses index 30, its last.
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
    // Row positions count from 1. Prepending turns them round: with rows 2 and 5 selected, the
    // list reads 5, 2.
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
    // A window still alive here was only hidden by close(), or refused to close; it is destroyed
    // all the same. Deferring that lets the signal handler that asked for it finish first. The
    // window must not be null, which UnloadForm checks beforehand.
    if (guard)
        guard->deleteLater();
}

bool IsNewComboItem(const QComboBox* combo, const QString& text) {
    // Without a combo box any text counts as new, though AddComboMRU then has nowhere to put it.
    return !combo || !comboHolds(combo, text);
}

int ShowMessage(bool quiet, const QString& prompt, int buttons, const QString& title) {
    if (quiet)
        return 0;
    return platform::ui::msgBox(prompt, buttons, title);
}

bool CheckHelpFile() {
    using platform::ui::Help;
    // Must come before the test for existence, which depends on the folder. A location set earlier
    // is kept.
    if (Help::folder().isEmpty())
        Help::setProgramFolder(ProgramFolder());
    if (Help::exists())
        return true;
    // An empty title makes the box carry the program's title.
    // Names the page the user would have seen, so a broken installation can be told from a missing one.
    const QString page = Help::topicPath(0);
    platform::ui::msgBox(g_oLanguage().LoadResMessage(kSection, QStringLiteral("Msg103"),
                                                      "The help file '" + page +
                                                          "' is missing or does not exist. Please re-install the "
                                                          "program and try again.",
                                                      {page}),
                         platform::vbExclamation);
    return false;
}

QIcon ProgramIcon() {
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64, 128}) {
        QPixmap pixmap(size, size);
        // A new pixmap holds undefined pixels, so it is cleared before anything is drawn around
        // the globe.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // All coordinates below are on a 64 by 64 grid. At size 16 the factor is 0.25, so a pen 6
        // wide draws 1.5 pixels.
        painter.scale(size / 64.0, size / 64.0);
        // The globe.
        const QRectF globe(4, 8, 50, 50);
        QRadialGradient sea(QPointF(20, 22), 44);
        sea.setColorAt(0, QColor(120, 190, 255));
        sea.setColorAt(1, QColor(20, 80, 170));
        painter.setBrush(sea);
        painter.setPen(QPen(QColor(15, 55, 120), 2));
        painter.drawEllipse(globe);
        // The brush stays off until the arrow's head: it would fill the ellipse over the sea, and
        // also the area under the open path of the shaft.
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QColor(230, 240, 255, 200), 1.6));
        painter.drawEllipse(QRectF(17, 8, 24, 50));
        painter.drawLine(QPointF(29, 8), QPointF(29, 58));
        painter.drawLine(QPointF(4, 33), QPointF(54, 33));
        // Qt counts angles in sixteenths of a degree, counter-clockwise from the right. Starting
        // at 0, a half turn draws the upper half of its ellipse; starting at 180 * 16, the lower
        // half.
        painter.drawArc(QRectF(8, 14, 42, 14), 0, 180 * 16);
        painter.drawArc(QRectF(8, 38, 42, 14), 180 * 16, 180 * 16);
        // The rising arrow.
        QPainterPath arrow;
        arrow.moveTo(14, 50);
        arrow.lineTo(34, 30);
        arrow.lineTo(42, 38);
        arrow.lineTo(52, 24);
        // The shaft is drawn twice, dark at width 9 and then orange at 6, which leaves a dark rim
        // of 1.5 on each side.
        painter.setPen(QPen(QColor(120, 50, 0), 9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(arrow);
        painter.setPen(QPen(QColor(255, 150, 20), 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(arrow);
        QPainterPath head;
        head.moveTo(60, 12);
        head.lineTo(58, 32);
        head.lineTo(44, 20);
        head.closeSubpath();
        painter.setPen(QPen(QColor(120, 50, 0), 1.5));
        painter.setBrush(QColor(255, 150, 20));
        painter.drawPath(head);
        // The painter lets go of the pixmap before the icon takes its copy.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace vl
