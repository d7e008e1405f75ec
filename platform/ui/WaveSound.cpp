/*
 * Plays sounds through a table of functions, SoundEntry, that comes from a module loaded on first
 * need or is handed over by the program. One process-wide record holds the table and whether it
 * has been sought. useLinkedSound() therefore has to run before the first play or device query, as
 * later calls change nothing.
 */
#include "platform/ui/WaveSound.h"

#include "platform/Modules.h"
#include "platform/sound/SoundModule.h"

#include <QFile>
#include <QLoggingCategory>

namespace platform::ui {

namespace {

Q_LOGGING_CATEGORY(lcWaveSound, "orvel.ui.sound")

struct LoadedSound {
    bool tried = false;
    const sound::SoundEntry* entry = nullptr;
};

LoadedSound& loadedSound() {
    static LoadedSound loaded;
    return loaded;
}

// The sound module, loaded the first time a sound is asked for; nullptr (said once in the log) when it
// cannot be, and then no sound plays.
const sound::SoundEntry* soundModule() {
    LoadedSound& loaded = loadedSound();
    if (loaded.tried)
        return loaded.entry;
    // Set before loading, so a failed attempt is neither repeated nor logged again.
    loaded.tried = true;
    using Entry = const sound::SoundEntry* (*)();
#ifdef ORVEL_SOUND_MODULE
    const QString built = QStringLiteral(ORVEL_SOUND_MODULE);
#else
    const QString built;
#endif
    QString error;
    const auto entryPoint = reinterpret_cast<Entry>(
        platform::loadModuleEntry(QStringLiteral("orvel_sound.so"), "orvel_sound_entry", built, &error));
    const sound::SoundEntry* entry = entryPoint ? entryPoint() : nullptr;
    // The version is compared before any function of the table is called, since another version
    // may lay the table out differently.
    if (entry && entry->version == sound::kSoundEntryVersion)
        loaded.entry = entry;
    else
        qCWarning(lcWaveSound).noquote() << "No sound can be played:"
                                         << (entryPoint ? QStringLiteral("the sound module is of another version")
                                                        : error);
    return loaded.entry;
}

} // namespace

void useLinkedSound(const sound::SoundEntry* entry) {
    LoadedSound& loaded = loadedSound();
    if (loaded.tried)
        return;
    // Marks the search as done, so the module is not loaded even when entry is null.
    loaded.tried = true;
    loaded.entry = entry;
}

void replaceSoundForTests(const sound::SoundEntry* entry) {
    LoadedSound& loaded = loadedSound();
    // With nullptr both fields return to their initial state, and the next soundModule() call
    // loads afresh.
    loaded.tried = entry != nullptr;
    loaded.entry = entry;
}

bool hasAudioDevice() {
    const sound::SoundEntry* module = soundModule();
    return module && module->hasAudioDevice();
}

bool isWaveFile(const QString& path) {
    QFile file(path);
    // The size is checked before opening. A file of exactly 33,554,432 bytes still passes.
    if (file.size() > kMaxWaveBytes || !file.open(QIODevice::ReadOnly))
        return false;
    // A RIFF header has its tag in bytes 0 to 3, a length in 4 to 7, which is not checked here,
    // and the form type in 8 to 11. Shorter files fail the size test.
    const QByteArray head = file.read(12);
    return head.size() == 12 && head.startsWith("RIFF") && head.mid(8, 4) == "WAVE";
}

bool playWave(const QString& path, bool loop, bool wait) {
    // Checked first, so a bad path does not cause the module to be loaded.
    if (path.isEmpty() || !isWaveFile(path))
        return false;
    const sound::SoundEntry* module = soundModule();
    return module && module->play(path, loop, wait);
}

void stopWave() {
    // Before the module is loaded nothing can be playing.
    if (const sound::SoundEntry* module = loadedSound().entry)
        module->stop();
}

} // namespace platform::ui
