#pragma once

#include <QString>
#include <QtGlobal>

// Playing wave files: the one sound a program plays at a time. Without an audio device, or when the
// file is missing or no wave, playing fails quietly and gives false.
namespace platform::ui {

// Wave files larger than this are refused (they may come from other people's files).
constexpr qint64 kMaxWaveBytes = 32 * 1024 * 1024;

// True when the system has an audio output to play on.
bool hasAudioDevice();
// True when `path` is a readable RIFF/WAVE file within the size cap.
bool isWaveFile(const QString& path);
// Starts the wave at `path` (a file, or ":/" and a resource name), replacing any sound the program is
// playing. With `wait` the call lets events run until the sound has ended (a looping sound never
// waits). True when the sound was accepted.
bool playWave(const QString& path, bool loop, bool wait);
// Stops whatever sound the program is playing.
void stopWave();

} // namespace platform::ui
