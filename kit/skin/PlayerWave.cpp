#include "kit/skin/PlayerWave.h"

#include "kit/core/KitDir.h"
#include "platform/Folders.h"

namespace kit {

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
    return platform::ui::hasAudioDevice();
}

bool TPlayerWave::IsWaveFile(const QString& path) {
    return platform::ui::isWaveFile(path);
}

bool TPlayerWave::Play() {
    if (m_whereWave == wwInRAM) // nothing in the kit hands a wave image over in memory
        return false;
    return platform::ui::playWave(SoundFile(), m_loop, !m_async);
}

void TPlayerWave::Stop() {
    platform::ui::stopWave();
}

} // namespace kit
