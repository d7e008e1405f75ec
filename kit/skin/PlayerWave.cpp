#include "kit/skin/PlayerWave.h"

#include "kit/skin/KitDir.h"
#include "platform/EventLoop.h"
#include "platform/Folders.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMediaDevices>
#include <QPointer>
#include <QSoundEffect>
#include <QUrl>

namespace kit {

namespace {

// The program plays one sound at a time: a new one replaces the one playing.
QPointer<QSoundEffect>& currentSound() {
    static QPointer<QSoundEffect> sound;
    return sound;
}

} // namespace

TPlayerWave::TPlayerWave(QObject* owner) : QObject(owner) {}

QString TPlayerWave::SoundFile() const {
    if (m_whereWave == wwInResource)
        return QStringLiteral(":/") + m_waveName;
    if (m_waveName.isEmpty())
        return {};
    if (m_waveName.startsWith(QLatin1Char('/')))
        return m_waveName;
    if (m_waveName.startsWith(QLatin1Char('\\')))
        return platform::resolvePathCaseInsensitive(KitPath(m_waveName));
    QString relative = m_waveName;
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return platform::resolvePathCaseInsensitive(KitDir() + QLatin1Char('/') + relative);
}

bool TPlayerWave::HasAudioDevice() {
    return !QMediaDevices::defaultAudioOutput().isNull();
}

bool TPlayerWave::IsWaveFile(const QString& path) {
    QFile file(path);
    if (file.size() > kMaxWaveBytes || !file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(12);
    return head.size() == 12 && head.startsWith("RIFF") && head.mid(8, 4) == "WAVE";
}

bool TPlayerWave::Play() {
    if (m_whereWave == wwInRAM) // nothing in the kit hands a wave image over in memory
        return false;
    const QString path = SoundFile();
    if (path.isEmpty() || !IsWaveFile(path))
        return false;
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        return false;

    Stop();
    auto* sound = new QSoundEffect(device, QCoreApplication::instance());
    currentSound() = sound;
    sound->setSource(path.startsWith(QLatin1Char(':')) ? QUrl(QStringLiteral("qrc") + path)
                                                       : QUrl::fromLocalFile(path));
    sound->setLoopCount(m_loop ? int(QSoundEffect::Infinite) : 1);
    sound->play();
    const QPointer<QSoundEffect> watched(sound);
    const auto settled = [&] {
        return !watched || watched->status() == QSoundEffect::Ready || watched->status() == QSoundEffect::Error;
    };
    platform::waitUntil(settled, 3000);
    if (!watched || watched->status() != QSoundEffect::Ready)
        return false;
    if (m_async || m_loop)
        return true;

    // Waits for the end; the longest a wave of this size can last (8000 bytes a second is the
    // slowest rate a wave file uses) bounds the wait.
    const int limitMs = int(qMin<qint64>(QFileInfo(path).size() / 8 + 2000, 10 * 60 * 1000));
    platform::waitUntil([&] { return !watched || !watched->isPlaying(); }, limitMs);
    return true;
}

void TPlayerWave::Stop() {
    if (QSoundEffect* sound = currentSound()) {
        sound->stop();
        sound->deleteLater();
    }
    currentSound() = nullptr;
}

} // namespace kit
