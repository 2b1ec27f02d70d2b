// The real player on the shows in examples/, headless.
#include "capture_length.h"
#include "support/run_binary.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <png.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// The examples folder with its trailing slash, so a show's folder name can be appended directly.
const std::string kExamples = std::string(MIRAVELD_SOURCE_DIR) + "/examples/";

// Wraps a path in single quotes so that a path with spaces reaches the player as one shell
// argument.
std::string Quote(const fs::path& path)
{
    return "'" + path.string() + "'";
}

// The frame numbers of the PNGs in `dir`, ascending.
std::vector<int> FrameNumbers(const fs::path& dir)
{
    std::vector<int> frames;
    // The folder is expected to hold only frame PNGs; any other file fails the name-length check
    // below.
    for (const auto& entry : fs::directory_iterator(dir)) {
        std::string name = entry.path().filename().string();
        EXPECT_EQ(name.size(), 15u) << name;  // frame-NNNNN.png
        // Every name has the form frame-NNNNN.png, so the five digits start at index 6, e.g.
        // "frame-00012.png" gives 12.
        frames.push_back(std::stoi(name.substr(6, 5)));
    }
    // Sorting is needed because directory_iterator yields entries in no set order.
    std::sort(frames.begin(), frames.end());
    return frames;
}

TEST(Player, EmptyCodeEndsAfterOnePassThroughTheWholeStartUp)
{
    TempDir work;
    fs::path log = work.Path() / "log.txt";
    RunResult r = RunMiraveld("--headless --log " + Quote(log) + " " + Quote(kExamples + "empty-code"));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::string text = ReadFileText(log);
    // The start-up lines must appear together and in exactly this order, not just somewhere in the
    // log.
    EXPECT_NE(text.find("Parts = 0\n============= Initialization DONE ==================\n"
                        "Returning from Demoinit\nMusicinit\nBuilding fonts\nSetting timer\nStrting music\n"
                        "Reseting timer\n"),
              std::string::npos)
        << text;

    // In capture mode the one pass is one frame.
    fs::path frames = work.Path() / "frames";
    // Ten frames are asked for, but only frame 0 may exist, because empty code ends after its
    // single pass.
    r = RunMiraveld("--headless --frames 0-9 --png-dir " + Quote(frames) + " " + Quote(kExamples + "empty-code"));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(FrameNumbers(frames), std::vector<int>{0});
}

TEST(Player, ScriptWithoutWindowOrThatFailsToCompileExitsWithOne)
{
    TempDir work;
    fs::path log = work.Path() / "log.txt";
    RunResult r = RunMiraveld("--headless --log " + Quote(log) + " " + Quote(kExamples + "no-window"));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("no window"), std::string::npos) << r.err;
    std::string text = ReadFileText(log);
    // The log reaches Musicinit but never Building fonts: the missing window stops the run between
    // the two.
    EXPECT_NE(text.find("Musicinit\n"), std::string::npos);
    EXPECT_EQ(text.find("Building fonts"), std::string::npos);

    TempDir show;
    show.Write("script.txt", ".init\nCreateWin(\"x\")\nNoSuchProcedure()\n.end\n");
    r = RunMiraveld("--headless " + Quote(show.Path()));
    EXPECT_EQ(r.exitCode, 1);
    // The unknown call sits on the script's third line, so the error must name script.txt:3.
    EXPECT_NE(r.err.find("script.txt:3"), std::string::npos) << r.err;

    // This folder holds only the log written above, so there is no script to read.
    r = RunMiraveld("--headless " + Quote(work.Path()));  // no script.txt at all
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_FALSE(r.err.empty());
}

TEST(Player, WithoutADisplayTheDialogAndTheWindowAreErrorsNotCrashes)
{
    // env -u drops the display variables, so the player has no display to open.
    std::string player = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER '" + std::string(MIRAVELD_BINARY) + "' ";
    RunResult r = RunCommand(player + Quote(kExamples + "clear"));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("cannot show the start-up dialog"), std::string::npos) << r.err;

    // With the dialog skipped, the failure moves on to creating the window.
    r = RunCommand(player + "--no-dialog " + Quote(kExamples + "clear"));
    EXPECT_EQ(r.exitCode, 1);
    // The show format's words, with the reason beside them.
    EXPECT_NE(r.err.find("ERROR: Failed To Register The Window Class. ("), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("no window was created"), std::string::npos) << r.err;
}

TEST(Player, PngFramesOfTheChosenMode)
{
    TempDir work;
    fs::path frames = work.Path() / "out" / "frames";  // created with its parents
    RunResult r = RunMiraveld("--headless --mode 320x240x32 --frames 0-2 --png-dir " + Quote(frames) + " " +
                              Quote(kExamples + "clear"));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(FrameNumbers(frames), (std::vector<int>{0, 1, 2}));
    for (int i = 0; i < 3; ++i) {
        // Building the name as "frame-0000" plus the number gives five digits only for one-digit
        // frames, which holds for 0 to 2.
        std::string path = (frames / ("frame-0000" + std::to_string(i) + ".png")).string();
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str())) << path;
        EXPECT_EQ(image.width, 320u);
        EXPECT_EQ(image.height, 240u);
        std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
        image.format = PNG_FORMAT_RGB;
        ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
        // Clear blacks out the whole window.
        EXPECT_EQ(std::count(rgb.begin(), rgb.end(), 0), static_cast<long>(rgb.size()));
    }

    // A folder that cannot be made is an error, before anything plays.
    work.Write("file", "x");
    // "file" is a regular file, so no folder can be made beneath it.
    r = RunMiraveld("--headless --frames 0-2 --png-dir " + Quote(work.Path() / "file" / "sub") + " " +
                    Quote(kExamples + "clear"));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("frame folder"), std::string::npos) << r.err;
}

TEST(Player, CaptureRunsFiveHundredFramesUnlessTheShowEndsFirst)
{
    // A 6000-hundredths show is cut to 500 frames; the cases below depend on this limit.
    ASSERT_EQ(CaptureLength(6000), 500);
    struct Case {
        const char* show;
        int firstFrame;
        int frames;  // frames a recording holds
    };
    // Each run asks for frames up to 99999 and stops at the show's length, e.g. minute writes 490
    // to 499, which is 10 PNGs.
    for (Case c : {Case{"minute", 490, 500}, Case{"clear", 240, CaptureLength(1000)},
                   // Wind does not move a recording: it starts at 0 and runs to its limit.
                   Case{"wind", 490, 500}}) {
        SCOPED_TRACE(c.show);
        TempDir work;
        RunResult r = RunMiraveld("--headless --mode 64x48x32 --frames " + std::to_string(c.firstFrame) +
                                  "-99999 --png-dir " + Quote(work.Path()) + " " + Quote(kExamples + c.show));
        ASSERT_EQ(r.exitCode, 0) << r.err;
        std::vector<int> frames = FrameNumbers(work.Path());
        ASSERT_FALSE(frames.empty());
        EXPECT_EQ(frames.front(), c.firstFrame);
        EXPECT_EQ(frames.back(), c.frames - 1);
        // The count confirms there are no gaps between the first and the last frame.
        EXPECT_EQ(frames.size(), static_cast<std::size_t>(c.frames - c.firstFrame));
    }
}

TEST(Player, WindShiftsTheFirstRealTimeFrame)
{
    // The show covers 0 to 31 s; Wind(3000) starts it at 30 s, so it is over
    // after about one second of real time.
    auto start = std::chrono::steady_clock::now();
    RunResult r = RunMiraveld("--headless " + Quote(kExamples + "wind"));
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // This bound is loose: about one second is expected, while playing the whole show from 0 would
    // take 31 s.
    EXPECT_LT(seconds, 20.0);
}

TEST(Player, CheckRunsInitWithAHeadlessWindow)
{
    RunResult r = RunMiraveld("check " + Quote(kExamples + "clear"));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // check prints the calls and parts of the init run on standard output; the text must match
    // exactly, and standard error must stay empty.
    EXPECT_EQ(r.out, "calls 1 parts 1\npart 0 0 1000: Clear:9[32767]\n");
    EXPECT_EQ(r.err, "");
}

}  // namespace
