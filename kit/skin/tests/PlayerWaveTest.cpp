/*
 * Checks how a wave name becomes a file path, and that Play answers false instead of throwing when
 * there is nothing it can play. A machine may have no audio device, so the last test asks for one
 * first and expects Play to give the same answer.
 */
#include "kit/skin/PlayerWave.h"
#include "kit/core/KitDir.h"
#include "tests/support/OrvelTest.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace kit;

namespace {

class PlayerWaveTest : public orvel::test::OrvelTest {};

TEST_F(PlayerWaveTest, NamesResolveAgainstTheKitFolderNotTheCurrentOne) {
    const QString elsewhere = tempPath("elsewhere");
    QDir().mkpath(elsewhere);
    const QString previous = QDir::currentPath();
    // Moves away from the kit folder, so that a name resolved against the current folder would
    // give a different path.
    QDir::setCurrent(elsewhere);
    TPlayerWave wave;
    wave.SetWaveName("data\\sounds\\newbutton.WAV");
    EXPECT_EQ(wave.SoundFile(), KitDir() + "/data/sounds/NewButton.wav") << "letter case found on disk";
    wave.SetWaveName("\\data\\sounds\\NewBoing.wav");
    EXPECT_EQ(wave.SoundFile(), KitDir() + "/data/sounds/NewBoing.wav");
    // A leading slash marks an absolute path and is kept as it is, while the leading backslash
    // above still means the kit folder.
    wave.SetWaveName("/opt/x.wav");
    EXPECT_EQ(wave.SoundFile(), "/opt/x.wav");
    // The current folder belongs to the whole process, so later tests would inherit the change.
    QDir::setCurrent(previous);
}

TEST_F(PlayerWaveTest, WhatIsNoPlayableWaveFailsQuietly) {
    // Has the RIFF signature but names AVI as its content, so checking the first four bytes would
    // not be enough. The next file ends right after the signature.
    const QString text = writeFile("text.wav", "RIFF1234AVI this is no wave");
    const QString shortFile = writeFile("short.wav", "RIFF");
    const struct {
        const char* name;
        QString file;
        TWhereWave where;
    } cases[] = {
        {"missing", tempPath("missing.wav"), wwInFile},
        {"not a wave", text, wwInFile},
        {"too short", shortFile, wwInFile},
        {"empty name", {}, wwInFile},
        {"no such resource", "nothing.wav", wwInResource},
        {"memory", {}, wwInRAM},
    };
    for (const auto& c : cases) {
        TPlayerWave wave;
        wave.SetWaveName(c.file);
        wave.SetWhereWave(c.where);
        EXPECT_FALSE(wave.Play()) << c.name;
    }
}

TEST_F(PlayerWaveTest, AShippedSoundPlaysWhereThereIsAnAudioDeviceAndFailsQuietlyElsewhere) {
    TPlayerWave wave;
    wave.SetWaveName("data\\sounds\\NewButton.wav");
    ASSERT_TRUE(TPlayerWave::IsWaveFile(wave.SoundFile()));
    const bool device = TPlayerWave::HasAudioDevice();
    EXPECT_EQ(wave.Play(), device);
    wave.SetAsync(true);
    wave.SetLoop(true);
    EXPECT_EQ(wave.Play(), device);
    // A looping sound has no end of its own, so it is stopped here before the test finishes.
    TPlayerWave::Stop();
    // The kit carries its sound output: no module from the suite's folders is loaded for it (a built
    // browser's copy of the player has none beside it).
    EXPECT_FALSE(libraryLoaded("orvel_sound.so"));
}

} // namespace
