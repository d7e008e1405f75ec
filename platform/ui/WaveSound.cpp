#include "platform/ui/WaveSound.h"

#include "platform/EventLoop.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMediaDevices>
#include <QPointer>
#include <QSoundEffect>
#include <QUrl>

namespace platform::ui {

namespace {

QPointer<QSoundEffect>& currentSound() {
    static QPointer<QSoundEffect> sound;
    return sound;
}

} // namespace

bool hasAudioDevice() {
    return !QMediaDevices::defaultAudioOutput().isNull();
}

bool isWaveFile(const QString& path) {
    QFile file(path);
    if (file.size() > kMaxWaveBytes || !file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(12);
    return head.size() == 12 && head.startsWith("RIFF") && head.mid(8, 4) == "WAVE";
}

bool playWave(const QString& path, bool loop, bool wait) {
    if (path.isEmpty() || !isWaveFile(path))
        return false;
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        return false;

    stopWave();
    auto* sound = new QSoundEffect(device, QCoreApplication::instance());
    currentSound() = sound;
    sound->setSource(path.startsWith(QLatin1Char(':')) ? QUrl(QStringLiteral("qrc") + path)
                                                       : QUrl::fromLocalFile(path));
    sound->setLoopCount(loop ? int(QSoundEffect::Infinite) : 1);
    sound->play();
    const QPointer<QSoundEffect> watched(sound);
    const auto settled = [&] {
        return !watched || watched->status() == QSoundEffect::Ready || watched->status() == QSoundEffect::Error;
    };
    waitUntil(settled, 3000);
    if (!watched || watched->status() != QSoundEffect::Ready)
        return false;
    if (!wait || loop)
        return true;

    // Waits for the end; the longest a wave of this size can last (8000 bytes a second is the slowest rate
    // a wave file uses) bounds the wait.
    const int limitMs = int(qMin<qint64>(QFileInfo(path).size() / 8 + 2000, 10 * 60 * 1000));
    waitUntil([&] { return !watched || !watched->isPlaying(); }, limitMs);
    return true;
}

void stopWave() {
    if (QSoundEffect* sound = currentSound()) {
        sound->stop();
        sound->deleteLater();
    }
    currentSound() = nullptr;
}

} // namespace platform::ui
