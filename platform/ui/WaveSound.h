#pragma once

#include <QString>
#include <QtGlobal>

namespace platform::sound {
struct SoundEntry;
}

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

// The sound output is loaded as a module with the first sound; a program that links it (platform_sound)
// hands it over here instead, before its first sound, and needs no module beside it.
void useLinkedSound(const sound::SoundEntry* entry);
// Tests: the sound output replaced by `entry` whether or not a sound was played before; nullptr gives the
// module back (loaded with the next sound).
void replaceSoundForTests(const sound::SoundEntry* entry);

} // namespace platform::ui
