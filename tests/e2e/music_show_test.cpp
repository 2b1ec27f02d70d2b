// Music in real-time play with the real player, on SDL's disk audio driver
// (it writes what would be played into a file): the start at Wind's
// position, a missing file, and a show without music.
#include "support/music_wav.h"
#include "support/run_binary.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

struct PlayedShow {
    RunResult run;
    std::string log;
    bool audioWritten = false;
    std::vector<std::int16_t> played;
};

// Plays `script` in a show folder holding `files`, headless, on the disk driver.
PlayedShow Play(const std::string& script, const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& files)
{
    TempDir show;
    show.Write("script.txt", script);
    for (const auto& [name, bytes] : files) show.Write(name, bytes);
    fs::path played = show.Path() / "played.raw", log = show.Path() / "log.txt";
    PlayedShow result;
    result.run = RunCommand("SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE='" + played.string() + "' '" + MIRAVELD_BINARY +
                            "' --headless --log '" + log.string() + "' '" + show.Path().string() + "'");
    result.log = ReadFileText(log);
    result.audioWritten = fs::exists(played);
    if (result.audioWritten) result.played = Samples(ReadFileText(played));
    return result;
}

TEST(MusicShow, StartsWithTheShowClockAtWindsPosition)
{
    struct Case {
        const char* wind;
        const char* code;  // half a second of show from the start time
        std::int64_t firstFrame;
    };
    for (Case c : {Case{"Wind(0)", "0;50;Clear()", 0}, Case{"Wind(3000)", "0;3050;Clear()", 1323000}}) {
        SCOPED_TRACE(c.wind);
        PlayedShow show = Play(std::string(".init\nCreateWin(\"music\")\nMusic(\"tune.wav\", 100)\n") + c.wind +
                                   "\n.code\n" + c.code + "\n.end\n",
                               {{"tune.wav", IndexedWav(31 * 44100)}});
        ASSERT_EQ(show.run.exitCode, 0) << show.run.err;
        auto first = FirstSoundFrame(show.played);
        ASSERT_TRUE(first);
        EXPECT_EQ(WavFrameIndex(show.played[*first * 2], show.played[*first * 2 + 1]), c.firstFrame);
        EXPECT_GT(ConsecutiveFrames(show.played, *first), 4096u);
    }
}

TEST(MusicShow, AMissingFileIsLoggedAndTheShowRunsSilently)
{
    PlayedShow show = Play(".init\nCreateWin(\"music\")\nMusic(\"gone.ogg\")\n.code\n0;20;Clear()\n.end\n", {});
    EXPECT_EQ(show.run.exitCode, 0) << show.run.err;
    EXPECT_NE(show.log.find("Musicinit\nERROR: Can't load music gone.ogg\nBuilding fonts\n"), std::string::npos)
        << show.log;
    EXPECT_NE(show.log.find("Strting music\nERROR: Can't start playing music \nReseting timer\n"), std::string::npos)
        << show.log;
    EXPECT_NE(show.log.find("Killing Music \n"), std::string::npos) << show.log;
    auto first = FirstSoundFrame(show.played);
    EXPECT_FALSE(first);
    // The author sees why, once, on standard error only (beside the disk
    // driver's own notes).
    const std::string warning = "WARNING: gone.ogg: no such file in the show folder\n";
    EXPECT_NE(show.run.err.find(warning), std::string::npos) << show.run.err;
    EXPECT_EQ(show.run.err.find(warning), show.run.err.rfind(warning)) << show.run.err;
    EXPECT_EQ(show.log.find("WARNING"), std::string::npos) << show.log;
}

TEST(MusicShow, WithoutAnAudioDeviceARunNobodyHearsSaysNothingOfIt)
{
    // Played headless or recorded, nothing is heard anyway (the preview's
    // window test sees the line of a show that would be heard).
    TempDir show;
    show.Write("script.txt", ".init\nCreateWin(\"music\")\nMusic(\"tune.wav\")\n.code\n0;20;Clear()\n.end\n");
    show.Write("tune.wav", IndexedWav(44100));
    const std::string player = "'" + std::string(MIRAVELD_BINARY) + "' --headless '" + show.Path().string() + "'";
    for (const std::string& options : {std::string(), " --record '" + (show.Path() / "out.avi").string() + "'"}) {
        SCOPED_TRACE(options);
        RunResult r = RunCommand("SDL_AUDIODRIVER=no-such-driver " + player + options);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.err.find("no audio device"), std::string::npos) << r.err;
    }

    // ALSA on a machine without a sound card: libasound's own complaints are
    // not printed.
    RunResult r = RunCommand("SDL_AUDIODRIVER=alsa " + player);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err.find("ALSA lib"), std::string::npos) << r.err;
    EXPECT_LE(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

TEST(MusicShow, WithoutMusicNoAudioIsOpened)
{
    PlayedShow show = Play(".init\nCreateWin(\"quiet\")\n.code\n0;20;Clear()\n.end\n", {});
    EXPECT_EQ(show.run.exitCode, 0) << show.run.err;
    EXPECT_FALSE(show.audioWritten);
    EXPECT_NE(show.log.find("Musicinit\nBuilding fonts\n"), std::string::npos) << show.log;
    EXPECT_NE(show.log.find("Strting music\nReseting timer\n"), std::string::npos) << show.log;
}

}  // namespace
