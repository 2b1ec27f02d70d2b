// --start-at with the real player, headless: a capture that starts at a later
// frame draws it as a whole run does and keeps its number, its length counts
// from there, and real-time play starts the clock and the music there.
#include "media/tga_writer.h"
#include "support/log_capture.h"
#include "support/music_wav.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

std::string Quote(const fs::path& path)
{
    return "'" + path.string() + "'";
}

// A show without history: a striped picture brightening over 20 s, and a
// veil that halves it from exactly 12 s, the time of frame 300, which a whole
// run reaches a hair early (so the veil first shows at frame 301: a capture
// that started frame 300 at 12.0 would draw it darker).
void WriteBrighteningShow(const TempDir& show)
{
    std::vector<std::uint8_t> rgb;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            std::uint8_t v = (x / 4) % 2 ? 250 : 60;
            rgb.insert(rgb.end(), {v, static_cast<std::uint8_t>(v / 2), 30});
        }
    show.Write("stripes.tga", TgaFileBytes(16, 16, rgb));
    show.Write("script.txt", ".init\nCreateWin(\"start\")\nstripes = TextureLoad(\"stripes.tga\")\nTexturesUpload()\n"
                             "level = float(0.0)\n.code\n0;4000;Clear() [0]\n"
                             "0;2000;OsciFloat(level, 0.0, 1.0, BEGIN, END) [1]\n"
                             "0;4000;TexPlaneFade(stripes, 1.0, 1.0, 0.5, level) [2]\n"
                             "1200;1400;PlaneFade(BEGIN, END, 50, 0) [3]\n.end\n");
}

TEST(StartAt, CaptureFrameIsTheWholeRunsFrameWithItsNumber)
{
    TempDir show, work;
    WriteBrighteningShow(show);
    const std::string player = "--headless --mode 160x120x32 --frames ";
    RunResult whole = RunMiraveld(player + "299-301 --png-dir whole " + Quote(show.Path()), work.Path().string());
    ASSERT_EQ(whole.exitCode, 0) << whole.err;
    for (const char* start : {"12", "12.01", "11.99"}) {
        SCOPED_TRACE(start);
        fs::remove_all(work.Path() / "later");
        RunResult later = RunMiraveld(player + "300-301 --png-dir later --start-at " + start + " " + Quote(show.Path()),
                                      work.Path().string());
        ASSERT_EQ(later.exitCode, 0) << later.err;
        EXPECT_FALSE(fs::exists(work.Path() / "later" / "frame-00299.png"));
        for (const char* frame : {"frame-00300.png", "frame-00301.png"}) {
            std::string drawn = ReadFileText(work.Path() / "later" / frame);
            EXPECT_FALSE(drawn.empty()) << frame;
            EXPECT_EQ(drawn, ReadFileText(work.Path() / "whole" / frame)) << frame;
        }
    }
    // The frames differ from each other: the comparison would see a wrong time.
    EXPECT_NE(ReadFileText(work.Path() / "whole" / "frame-00300.png"),
              ReadFileText(work.Path() / "whole" / "frame-00301.png"));
    EXPECT_NE(ReadFileText(work.Path() / "whole" / "frame-00299.png"),
              ReadFileText(work.Path() / "whole" / "frame-00300.png"));
}

TEST(StartAt, CaptureLengthCountsFromTheFirstFrame)
{
    TempDir work;
    const std::string show = Quote(std::string(MIRAVELD_SOURCE_DIR) + "/examples/minute");
    struct Case {
        const char* options;
        int last;         // the last frame written
        const char* end;  // what ended the capture, on standard error
    };
    for (Case c : {Case{"--start-at 2", 549,
                        "the capture ends at frame 549 (its 20-second limit from frame 50; --record-seconds 39 "
                        "reaches frame 1000)\n"},
                   Case{"--start-at 2 --record-seconds 1", 74, "--record-seconds 1 ends the capture at frame 74\n"}}) {
        SCOPED_TRACE(c.options);
        fs::remove_all(work.Path() / "frames");
        RunResult r = RunMiraveld(std::string("--headless --mode 64x48x32 --frames 50-1000 --png-dir frames ") +
                                      c.options + " " + show,
                                  work.Path().string());
        ASSERT_EQ(r.exitCode, 0) << r.err;
        int written = 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(work.Path() / "frames")) ++written;
        EXPECT_EQ(written, c.last - 49);
        char last[32];
        std::snprintf(last, sizeof last, "frame-%05d.png", c.last);
        EXPECT_TRUE(fs::exists(work.Path() / "frames" / last));
        EXPECT_NE(r.err.find("frames " + std::to_string(c.last + 1) + "-1000 were not drawn: " + c.end),
                  std::string::npos)
            << r.err;
    }

    // Frames before the start are never drawn: asking for them is an error.
    RunResult r = RunMiraveld("--headless --frames 0-60 --png-dir frames --start-at 2 " + show, work.Path().string());
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("--frames 0-60 starts before frame 50, where --start-at begins"), std::string::npos) << r.err;
}

TEST(StartAt, AnHourInTheFrameStartedAtIsTheOneOfItsTime)
{
    // The frame whose step time is nearest: --frames of just that frame is
    // taken and written (round(S x 25) would be 45000 and 90000).
    TempDir show, work;
    show.Write("script.txt", ".init\nCreateWin(\"hour\")\n.code\n0;400000;Clear()\n.end\n");
    struct Case {
        const char* start;
        int frame;
    };
    for (Case c : {Case{"12", 300}, Case{"438", 10950}, Case{"1800", 44987}, Case{"3600", 89943}}) {
        SCOPED_TRACE(c.start);
        const std::string frame = std::to_string(c.frame);
        fs::remove_all(work.Path() / "frames");
        RunResult r = RunMiraveld("--headless --mode 64x48x32 --start-at " + std::string(c.start) + " --frames " +
                                      frame + "-" + frame + " --png-dir frames " + Quote(show.Path()),
                                  work.Path().string());
        ASSERT_EQ(r.exitCode, 0) << r.err;
        std::vector<std::string> written;
        for (const auto& entry : fs::directory_iterator(work.Path() / "frames"))
            written.push_back(entry.path().filename().string());
        char name[32];
        std::snprintf(name, sizeof name, "frame-%05d.png", c.frame);
        EXPECT_EQ(written, std::vector<std::string>{name});
    }
}

TEST(StartAt, PlayStartsTheMusicWhereTheClockStarts)
{
    TempDir show;
    show.Write("tune.wav", IndexedWav(16 * 44100));
    struct Case {
        const char* wind;
        std::int64_t firstFrame;  // the music at the start: position / 88200 + start-at - Wind's start
    };
    for (Case c : {Case{"", 12 * 44100}, Case{"Wind(3000)\n", 12 * 44100}, Case{"Wind(1000, 441000)\n", 7 * 44100}}) {
        SCOPED_TRACE(c.wind);
        show.Write("script.txt", std::string(".init\nCreateWin(\"music\")\nMusic(\"tune.wav\", 100)\n") + c.wind +
                                     ".code\n0;1250;Clear()\n.end\n");
        fs::path played = show.Path() / "played.raw";
        fs::remove(played);
        RunResult r = RunCommand("SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" + Quote(played) + " '" + MIRAVELD_BINARY +
                                 "' --headless --start-at 12 " + Quote(show.Path()));
        ASSERT_EQ(r.exitCode, 0) << r.err;
        std::vector<std::int16_t> samples = Samples(ReadFileText(played));
        auto first = FirstSoundFrame(samples);
        ASSERT_TRUE(first);
        EXPECT_EQ(WavFrameIndex(samples[*first * 2], samples[*first * 2 + 1]), c.firstFrame);
        EXPECT_GT(ConsecutiveFrames(samples, *first), 4096u);
    }
}

}  // namespace
