#pragma once

#include "platform/ui/WaveSound.h"

#include <QObject>
#include <QString>

// The one way the kit's programs play a sound: a wave file (or a wave among the program's
// resources), once or looping, waiting for its end or not. Without an audio device, or when the
// file is missing or no wave, playing fails quietly and gives false.
namespace kit {

enum TWhereWave : quint8 { wwInFile = 0, wwInResource = 1, wwInRAM = 2 };

class TPlayerWave : public QObject {
    Q_OBJECT
public:
    // Wave files larger than this are refused (they may come from other people's designs).
    static constexpr qint64 kMaxWaveBytes = platform::ui::kMaxWaveBytes;

    explicit TPlayerWave(QObject* owner = nullptr);

    // A full path, a stored kit path ("\" first), or a name relative to the kit folder; for
    // wwInResource the name of a wave among the program's resources (":/" + name).
    QString WaveName() const { return m_waveName; }
    void SetWaveName(const QString& name) { m_waveName = name; }
    TWhereWave WhereWave() const { return m_whereWave; }
    void SetWhereWave(TWhereWave where) { m_whereWave = where; }
    bool Loop() const { return m_loop; }
    void SetLoop(bool on) { m_loop = on; }
    bool Async() const { return m_async; }
    void SetAsync(bool on) { m_async = on; }

    // Starts the sound (replacing any sound the program is playing). Async returns at once;
    // otherwise the call lets events run until the sound has ended. A looping sound always returns
    // at once. True when the sound was accepted.
    bool Play();
    // Stops whatever sound the program is playing.
    static void Stop();

    // The file Play() would use.
    QString SoundFile() const;
    // True when the system has an audio output to play on.
    static bool HasAudioDevice();
    // True when `path` is a readable RIFF/WAVE file within the size cap.
    static bool IsWaveFile(const QString& path);

private:
    QString m_waveName;
    TWhereWave m_whereWave = wwInFile;
    bool m_loop = false;
    bool m_async = false;
};

} // namespace kit
