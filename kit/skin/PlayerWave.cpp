#include "kit/skin/PlayerWave.h"

#include "kit/core/KitDir.h"
#include "platform/Folders.h"
#include "platform/sound/SoundModule.h"

namespace kit {

namespace {

// The kit's programs carry their sound output: a built browser's copy of the player travels without the
// suite's module folder.
void useKitSound() {
    static const bool handedOver = (platform::ui::useLinkedSound(orvel_sound_entry()), true);
    Q_UNUSED(handedOver);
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
    useKitSound();
    return platform::ui::hasAudioDevice();
}

bool TPlayerWave::IsWaveFile(const QString& path) {
    return platform::ui::isWaveFile(path);
}

bool TPlayerWave::Play() {
    if (m_whereWave == wwInRAM) // nothing in the kit hands a wave image over in memory
        return false;
    useKitSound();
    return platform::ui::playWave(SoundFile(), m_loop, !m_async);
}

void TPlayerWave::Stop() {
    useKitSound();
    platform::ui::stopWave();
}

} // namespace kit
