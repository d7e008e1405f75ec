/*
 * Puts a picture and tool tip into the notification area through a QSystemTrayIcon and reports
 * mouse activity as numeric codes. The setters only store values; apply() hands them over when Add
 * or Modify is called. No menu is attached to the icon, so the owner answers kRightButtonUp by
 * calling CallPopupMenu.
 */
#include "platform/ui/TrayIcon.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QSystemTrayIcon>

namespace platform::ui {

namespace {

QString shortenedTip(const QString& text) {
    if (text.size() <= TrayIcon::kMaxToolTipLength)
        return text;
    qsizetype length = TrayIcon::kMaxToolTipLength;
    // Lengths count UTF-16 units: if unit 62 of a 70-unit text opens a surrogate pair, 62 units
    // are kept instead of 63.
    if (text.at(length - 1).isHighSurrogate())
        --length; // never half a character
    return text.left(length);
}

} // namespace

TrayIcon::TrayIcon(QObject* parent) : QObject(parent), m_icon(new QSystemTrayIcon(this)) {
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        switch (reason) {
        case QSystemTrayIcon::Trigger:
            emit OnIcon(kLeftButtonUp);
            break;
        case QSystemTrayIcon::DoubleClick:
            emit OnIcon(kLeftDoubleClick);
            break;
        case QSystemTrayIcon::Context:
            emit OnIcon(kRightButtonUp);
            break;
        case QSystemTrayIcon::MiddleClick:
            emit OnIcon(kMiddleButtonUp);
            break;
        case QSystemTrayIcon::Unknown:
            break;
        }
    });
}

TrayIcon::~TrayIcon() {
    // The child m_icon still exists here, as QObject deletes children only in its own destructor.
    Delete();
}

bool TrayIcon::isAvailable() {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void TrayIcon::apply() {
    m_icon->setIcon(m_picture);
    m_icon->setToolTip(shortenedTip(m_toolTipText));
}

bool TrayIcon::Add() {
    // Done before show(), so the icon never appears without its picture.
    apply();
    if (!isAvailable())
        return false;
    m_icon->show();
    m_added = true;
    return true;
}

bool TrayIcon::Modify() {
    // Values are handed over even when the icon is not added; only the result tells the
    // difference.
    apply();
    return m_added;
}

void TrayIcon::Delete() {
    m_icon->hide();
    m_added = false;
}

void TrayIcon::CallPopupMenu(QMenu* menu, QAction* defaultItem) {
    CallPopupMenu(menu, defaultItem, QCursor::pos());
}

void TrayIcon::CallPopupMenu(QMenu* menu, QAction* defaultItem, const QPoint& position) {
    if (!menu)
        return;
    // The style draws a menu's default action in bold.
    menu->setDefaultAction(defaultItem);
    menu->popup(position);
}

} // namespace platform::ui
