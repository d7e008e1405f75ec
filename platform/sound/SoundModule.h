#pragma once

#include <QString>

// What the sound output gives: the module orvel_sound.so (platform/ui/WaveSound.h loads it with the first
// sound), or the library platform_sound linked in. Its entry point, "orvel_sound_entry", returns this table. The module
// holds Qt Multimedia and what it loads (the sound server's client, decoders), which a program that plays nothing never
// needs.
namespace platform::sound {

struct SoundEntry {
    int version;
    bool (*hasAudioDevice)();
    // Plays a wave file already checked to be one; see platform::ui::playWave.
    bool (*play)(const QString& path, bool loop, bool wait);
    void (*stop)();
};
inline constexpr int kSoundEntryVersion = 1;

} // namespace platform::sound

// The module's entry; a program that links platform_sound has it too.
extern "C" const platform::sound::SoundEntry* orvel_sound_entry();
