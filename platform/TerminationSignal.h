#pragma once

#include <QObject>

class QSocketNotifier;

namespace platform {

// SIGTERM (what a logout or a service manager sends) as a Qt signal. The handler only writes one byte to a
// socket pair; the event loop reads it and emits `received`, so nothing of Qt runs inside the handler. One
// bridge at a time; while it lives it replaces SIGTERM's default action, and its end restores that.
class TerminationSignal : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignal(QObject* parent = nullptr);
    ~TerminationSignal() override;

    // The handler is in place.
    bool isInstalled() const { return m_installed; }

signals:
    void received();

private:
    void readSignal();

    QSocketNotifier* m_notifier = nullptr;
    bool m_installed = false;
};

} // namespace platform
