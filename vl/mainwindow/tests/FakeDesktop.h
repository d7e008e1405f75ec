#pragma once

#include "platform/EventLoop.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

// Stands in for the desktop's "open" handler: an xdg-open first on PATH that notes each target in a
// file, one a line. PATH is put back when the object goes.
class FakeDesktop {
public:
    explicit FakeDesktop(const QString& folder) : m_log(folder + "/opened.txt"), m_path(qgetenv("PATH")) {
        QDir().mkpath(folder);
        const QString tool = folder + "/xdg-open";
        QFile script(tool);
        if (script.open(QIODevice::WriteOnly))
            script.write("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + QFile::encodeName(m_log) + "'\n");
        script.close();
        QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", QFile::encodeName(folder) + ':' + m_path);
    }
    ~FakeDesktop() { qputenv("PATH", m_path); }
    FakeDesktop(const FakeDesktop&) = delete;
    FakeDesktop& operator=(const FakeDesktop&) = delete;

    QStringList opened() const {
        QFile file(m_log);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    // Waits until `count` targets were opened (the handler runs detached).
    QStringList waitForOpened(int count, int timeoutMs = 30000) const {
        platform::waitUntil([&] { return opened().size() >= count; }, timeoutMs);
        return opened();
    }

private:
    QString m_log;
    QByteArray m_path;
};
