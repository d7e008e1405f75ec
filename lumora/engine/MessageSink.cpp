/*
 * Passes a message box to the installed sink or, without one, writes it to the error output and
 * answers it by default. Two kinds of scope change that path through unlocked globals. While a
 * StoreFailureScope lives, save failures are recorded in it and no box is made; while a
 * QueuedBoxesScope lives, boxes with OK alone wait in a list until the outermost scope ends.
 */
#include "lumora/engine/MessageSink.h"

#include <QCoreApplication>
#include <QList>
#include <QMetaObject>

#include <cerrno>
#include <cstdio>
#include <utility>

namespace lumora {

namespace {
MessageSink* g_sink = nullptr;
StoreFailureScope* g_scope = nullptr;

struct QueuedBox {
    QString title, text;
    MessageIcon icon;
};
int g_queueDepth = 0;
QList<QueuedBox>& queuedBoxes() {
    static QList<QueuedBox> boxes;
    return boxes;
}

// Yes (6) for the two sets that have a Yes button, else OK (1): buttons 4 gives 6, buttons 1 gives
// 1.
int defaultAnswer(int buttons) {
    switch (buttons) {
    case 3:
    case 4:
        return 6;
    default:
        return 1;
    }
}
} // namespace

MessageSink* setMessageSink(MessageSink* sink) {
    MessageSink* old = g_sink;
    g_sink = sink;
    return old;
}

int showMessage(const QString& title, const QString& text, MessageIcon icon, int buttons) {
    // A box that asks a question is shown even inside a scope, because its caller needs the real
    // answer. OK alone has one answer, so 1 can be returned before the box is seen.
    if (g_queueDepth > 0 && buttons == 0) {
        queuedBoxes().append({title, text, icon});
        return 1;
    }
    if (g_sink)
        return g_sink->show(title, text, icon, buttons);
    std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(text));
    return defaultAnswer(buttons);
}

void showCouldntSave(const QString& path, int error) {
    if (StoreFailureScope::collect(path, error))
        return;
    showMessage(QStringLiteral("Couldn't save"), path, MessageIcon::Warning);
}

QueuedBoxesScope::QueuedBoxesScope() {
    ++g_queueDepth;
}

QueuedBoxesScope::~QueuedBoxesScope() {
    if (--g_queueDepth > 0 || queuedBoxes().isEmpty())
        return;
    // The list is emptied before a box is shown, so boxes queued later start a new list and none
    // is shown twice. The lambda keeps its own copy because it may run after this destructor has
    // returned.
    const QList<QueuedBox> boxes = std::exchange(queuedBoxes(), {});
    const auto show = [boxes] {
        for (const QueuedBox& box : boxes)
            showMessage(box.title, box.text, box.icon);
    };
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, show, Qt::QueuedConnection);
    else
        show();
}

bool isNoRoomError(int error) {
    return error == ENOSPC || error == EFBIG || error == EDQUOT;
}

StoreFailureScope::StoreFailureScope() : m_previous(g_scope) {
    g_scope = this;
}

StoreFailureScope::~StoreFailureScope() {
    g_scope = m_previous;
}

bool StoreFailureScope::collect(const QString& path, int error) {
    if (!g_scope)
        return false;
    // Later failures are taken but not recorded. An empty path is stored as "?" because failed()
    // recognises a failure by a path that is not empty.
    if (!g_scope->failed()) {
        g_scope->m_path = path.isEmpty() ? QStringLiteral("?") : path;
        g_scope->m_noRoom = isNoRoomError(error);
    }
    return true;
}

void showOutOfDateOrCorrupt(const QString& fileName) {
    showMessage(QStringLiteral("Lumora Email"),
                QStringLiteral("This file appears to be out of date or corrupt:\n\n    ") + fileName,
                MessageIcon::Warning);
}

} // namespace lumora
