#include "platform/ui/WaveSound.h"

#include "platform/WaveFile.h"
#include "tests/support/OrvelTest.h"

namespace {

class WaveSoundTest : public orvel::test::OrvelTest {};

// Qt Multimedia comes with the sound module, loaded the first time a sound is asked for: a program that
// plays nothing never loads it, and a file that is no wave does not load it either. (CTest runs each
// test in a process of its own; run whole, this test comes first.)
TEST_F(WaveSoundTest, SoundLibrariesAreLoadedWithTheFirstSoundNotAtStart) {
    EXPECT_FALSE(libraryLoaded("libQt6Multimedia"));
    platform::ui::stopWave();
    EXPECT_FALSE(platform::ui::playWave(writeFile(QStringLiteral("text.wav"), "not a wave at all"), false, false));
    EXPECT_FALSE(platform::ui::playWave(tempPath(QStringLiteral("missing.wav")), false, false));
    EXPECT_FALSE(libraryLoaded("libQt6Multimedia"));

    const QString wave =
        writeFile(QStringLiteral("tick.wav"), platform::monoPcm16Wave(QList<qint16>(2205, qint16(1000)), 22050));
    ASSERT_TRUE(platform::ui::isWaveFile(wave));
    const bool device = platform::ui::hasAudioDevice();
    EXPECT_TRUE(libraryLoaded("libQt6Multimedia"));
    // Without an audio device (as on a build machine) a wave is refused; with one it plays to its end.
    EXPECT_EQ(platform::ui::playWave(wave, false, true), device);
    platform::ui::stopWave();
}

} // namespace
