// The music layer on SDL's disk audio driver, which writes what would be
// played into a file: the start position, the volume, the failures, and
// that a show without music makes no audio call at all.
#include "media/music.h"
#include "media/music_settings.h"
#include "platform/platform.h"
#include "common/log.h"
#include "support/music_wav.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

// The fixture routes SDL audio to the disk driver, which writes into played.raw in the temporary
// show folder, and keeps the log in log.txt. SetUp sets the variables before any test opens audio,
// and TearDown stops the music and sets the driver back to dummy.
class MusicTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The driver and its output file come from the environment, so both must be set before
        // MusicInit opens audio.
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", output.string().c_str(), 1);
        ASSERT_TRUE(Log().KeepIn(log.string()));
    }
    void TearDown() override
    {
        // MusicStop runs here as well, so a test that fails partway does not leave audio open for
        // the next test.
        MusicStop(music);
        Log().Discard();
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }

    // Lets the disk driver write at least `frames` frames, then stops.
    std::vector<std::int16_t> PlayFor(std::size_t frames)
    {
        // The loop polls every 20 ms for at most 10 seconds until the file holds frames * 4 bytes,
        // which is two channels of 16-bit samples. For example, 16384 frames means 65536 bytes. A
        // timeout does not fail the test; whatever was written is returned.
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // The error_code overload of file_size does not throw while the driver is still creating
        // the file.
        std::error_code ec;
        while (std::chrono::steady_clock::now() < until &&
               (!fs::exists(output) || fs::file_size(output, ec) < frames * 4))
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // Stopping before the read means the returned samples are all the driver wrote.
        MusicStop(music);
        return Samples(ReadFileText(output));
    }

    // Ends logging into the file, then returns the whole text that was logged up to that point.
    std::string LogText()
    {
        Log().Discard();
        return ReadFileText(log);
    }

    MusicSettings music;  // what the script's Music and Wind would have set
    // Tests give file names relative to this folder, and the ffmpeg command below also uses bare
    // names.
    TempDir show{true};
    fs::path output = show.Path() / "played.raw";
    fs::path log = show.Path() / "log.txt";
};

// The position is in bytes at 88200 a second, and the expected frame is position / 88200 * 44100.
// For example, 2646000 is 30 s, which gives frame 1323000. The 31 s file leaves one more second,
// enough for 16384 frames.
TEST_F(MusicTest, PlaysFromTheStartPositionWithoutItsBeginning)
{
    show.Write("tune.wav", IndexedWav(31 * 44100));
    struct Case {
        std::int32_t position;  // bytes at 88200 per second
        std::int64_t firstFrame;
    };
    // From the start; Wind(3000) (30 s); a position given in bytes (1.5 s).
    for (Case c : {Case{0, 0}, Case{2646000, 1323000}, Case{132300, 66150}}) {
        SCOPED_TRACE(c.position);
        // The output file is removed so the previous case's output is not read.
        fs::remove(output);
        music.enabled = true;
        music.fileName = "tune.wav";
        music.volume = 100;
        music.startPosition = c.position;
        ASSERT_EQ(MusicInit(music, DesktopPlatform().openAudio), 1);
        ASSERT_EQ(MusicStart(music), 1);
        std::vector<std::int16_t> played = PlayFor(16384);
        auto first = FirstSoundFrame(played);
        ASSERT_TRUE(first);
        // The very first sound is the music at the position, then it runs on.
        EXPECT_EQ(WavFrameIndex(played[*first * 2], played[*first * 2 + 1]), c.firstFrame);
        // The frames after the first sound keep counting up, at least 4096 of them, so playback
        // runs on from the position without jumps.
        EXPECT_GE(ConsecutiveFrames(played, *first), 4096u);
    }
}

// Volume 0 and -5 both give silence. 150 gives exactly the file's samples, as full volume would.
// 50 halves each sample with integer division.
TEST_F(MusicTest, VolumeScalesTheMusicAndIsKeptWithinRange)
{
    show.Write("tune.wav", IndexedWav(44100));
    struct Case {
        std::int32_t volume;
        bool silent;
        bool exact;
    };
    for (Case c : {Case{0, true, false}, Case{50, false, false}, Case{150, false, true}, Case{-5, true, false}}) {
        SCOPED_TRACE(c.volume);
        fs::remove(output);
        music.enabled = true;
        music.fileName = "tune.wav";
        music.volume = c.volume;
        ASSERT_EQ(MusicInit(music, DesktopPlatform().openAudio), 1);
        ASSERT_EQ(MusicStart(music), 1);
        std::vector<std::int16_t> played = PlayFor(8192);
        auto first = FirstSoundFrame(played);
        EXPECT_EQ(!first, c.silent);
        // Silent cases have no frame to check.
        if (!first) continue;
        if (c.exact) {
            EXPECT_EQ(WavFrameIndex(played[*first * 2], played[*first * 2 + 1]), 0);
            continue;
        }
        // Half volume: every sample is half of the file's, so its first
        // frame (left 1) is silent and the second (left 2) the first heard.
        for (std::size_t k = 0; k < 100; ++k)
            EXPECT_EQ(played[(*first + k) * 2], static_cast<std::int16_t>((2 + k) / 2)) << k;
    }
}

// The name "music\\tune.wav" finds Music/Tune.WAV, so a backslash works as a separator and case
// does not matter.
TEST_F(MusicTest, NameFollowsTheLooseFileRules)
{
    show.Write("Music/Tune.WAV", IndexedWav(44100));
    music.enabled = true;
    music.fileName = "music\\tune.wav";
    EXPECT_EQ(MusicInit(music, DesktopPlatform().openAudio), 1);
    EXPECT_EQ(MusicStart(music), 1);
    MusicStop(music);

    // Nothing outside the show folder.
    music.fileName = "../" + show.Path().filename().string() + "/Music/Tune.WAV";
    EXPECT_EQ(MusicInit(music, DesktopPlatform().openAudio), 0);
    MusicStop(music);
}

// In each failing case, MusicInit and MusicStart return 0, and both MusicStop calls still log
// "Killing Music". The log must match exactly, and the SDL audio subsystem must not be left
// initialized.
TEST_F(MusicTest, FailuresAreLoggedAndEveryLaterCallIsHarmless)
{
    struct Case {
        const char* driver;
        const char* file;
        const char* contents;
        const char* initError;
    };
    // With an unknown driver, only the initialization error is logged, not a load error for
    // tune.wav.
    for (Case c : {Case{"disk", "missing.ogg", nullptr, "ERROR: Can't load music missing.ogg\n"},
                   Case{"disk", "noise.wav", "not a sound file at all", "ERROR: Can't load music noise.wav\n"},
                   Case{"no-such-driver", "tune.wav", nullptr, "ERROR: Can't initialize BASS sound system\n"}}) {
        SCOPED_TRACE(c.file);
        // The log is reopened in each case because LogText ended the previous one.
        ASSERT_TRUE(Log().KeepIn(log.string()));
        if (c.contents) show.Write(c.file, c.contents);
        setenv("SDL_AUDIODRIVER", c.driver, 1);
        music.enabled = true;
        music.fileName = c.file;
        EXPECT_EQ(MusicInit(music, DesktopPlatform().openAudio), 0);
        EXPECT_EQ(MusicStart(music), 0);
        MusicStop(music);
        MusicStop(music);
        EXPECT_EQ(LogText(), std::string(c.initError) + "ERROR: Can't start playing music \nKilling Music \n"
                                                         "Killing Music \n");
        EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    }
}

// Default settings leave music disabled. Init and Start then succeed without touching SDL audio,
// no output file appears, and only the stop is logged.
TEST_F(MusicTest, WithoutMusicNoAudioCallIsMade)
{
    EXPECT_EQ(MusicInit(music, DesktopPlatform().openAudio), 1);
    EXPECT_EQ(MusicStart(music), 1);
    MusicStop(music);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    EXPECT_FALSE(fs::exists(output));
    EXPECT_EQ(LogText(), "Killing Music \n");
}

// ffmpeg converts the indexed WAV to each format. Only FLAC is checked sample by sample, because
// the lossy formats change sample values and only need to make some sound.
TEST_F(MusicTest, CompressedFormatsPlayFromThePosition)
{
    if (std::system("command -v ffmpeg >/dev/null 2>&1") != 0) GTEST_SKIP() << "ffmpeg is not installed";
    show.Write("tune.wav", IndexedWav(2 * 44100));
    for (const char* name : {"tune.flac", "tune.ogg", "tune.mp3"}) {
        SCOPED_TRACE(name);
        std::string command = "ffmpeg -v error -y -i tune.wav " + std::string(name);
        ASSERT_EQ(std::system(command.c_str()), 0);
        fs::remove(output);
        music.enabled = true;
        music.fileName = name;
        music.volume = 100;
        // 132300 bytes at 88200 a second is 1.5 s, which is file frame 66150.
        music.startPosition = 132300;  // 1.5 s
        ASSERT_EQ(MusicInit(music, DesktopPlatform().openAudio), 1);
        ASSERT_EQ(MusicStart(music), 1);
        std::vector<std::int16_t> played = PlayFor(8192);
        auto first = FirstSoundFrame(played);
        ASSERT_TRUE(first);
        // FLAC is lossless: the very samples of the file, from 1.5 s on.
        if (std::string(name) == "tune.flac") {
            EXPECT_EQ(WavFrameIndex(played[*first * 2], played[*first * 2 + 1]), 66150);
            EXPECT_GE(ConsecutiveFrames(played, *first), 4096u);
        }
    }
}

}  // namespace
