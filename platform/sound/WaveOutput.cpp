// The sound module: wave files played with Qt Multimedia, one at a time.
#include "platform/EventLoop.h"
#include "platform/sound/SoundModule.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMediaDevices>
#include <QPointer>
#include <QSoundEffect>
#include <QUrl>

namespace {

QPointer<QSoundEffect>& currentSound() {
    static QPointer<QSoundEffect> sound;
    return sound;
}

bool hasDevice() {
    return !QMediaDevices::defaultAudioOutput().isNull();
}

void stop() {
    if (QSoundEffect* sound = currentSound()) {
        sound->stop();
        sound->deleteLater();
    }
    currentSound() = nullptr;
}

bool play(const QString& path, bool loop, bool wait) {
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        return false;

    stop();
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
    platform::waitUntil(settled, 3000);
    if (!watched || watched->status() != QSoundEffect::Ready)
        return false;
    if (!wait || loop)
        return true;

    // Waits for the end; the longest a wave of this size can last (8000 bytes a second is the slowest rate
    // a wave file uses) bounds the wait.
    const int limitMs = int(qMin<qint64>(QFileInfo(path).size() / 8 + 2000, 10 * 60 * 1000));
    platform::waitUntil([&] { return !watched || !watched->isPlaying(); }, limitMs);
    return true;
}

constexpr platform::sound::SoundEntry kEntry{platform::sound::kSoundEntryVersion, &hasDevice, &play, &stop};

} // namespace

extern "C" Q_DECL_EXPORT const platform::sound::SoundEntry* orvel_sound_entry() {
    return &kEntry;
}
