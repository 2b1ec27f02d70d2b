// Every example show played headless on OpenGL ES (--gl es) draws the frames
// desktop GL draws, within the GL layer's tolerance, and says the same on
// standard error with the same exit code.
#include "support/example_shows.h"
#include "support/frame_compare.h"
#include "support/png_frame.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Played {
    RunResult run;
    std::vector<fs::path> frames;  // sorted
};

// The first ten seconds of the example, as a recording draws them, from a
// folder of the backend's own (standard error names the frame folder the
// same on both).
Played Play(const std::string& show, const char* backend, const TempDir& dir)
{
    const fs::path work = dir.Path() / backend;
    fs::create_directories(work);
    Played played;
    played.run = RunMiraveld(std::string("--headless --gl ") + backend + " --frames 0-249 --png-dir frames '" +
                                 MIRAVELD_SOURCE_DIR + "/examples/" + show + "'",
                             work.string());
    if (fs::is_directory(work / "frames"))
        for (const auto& entry : fs::directory_iterator(work / "frames")) played.frames.push_back(entry.path());
    std::sort(played.frames.begin(), played.frames.end());
    return played;
}

class ExampleOnBothBackends : public testing::TestWithParam<std::string> {};

TEST_P(ExampleOnBothBackends, DrawsTheSameFrames)
{
    TempDir dir;
    const Played desktop = Play(GetParam(), "desktop", dir);
    const Played es = Play(GetParam(), "es", dir);
    EXPECT_EQ(es.run.exitCode, desktop.run.exitCode);
    EXPECT_EQ(es.run.err, desktop.run.err);
    ASSERT_EQ(es.frames.size(), desktop.frames.size());
    FrameDifference worst;
    std::string worstName;
    for (std::size_t i = 0; i < desktop.frames.size(); ++i) {
        const std::string name = desktop.frames[i].filename().string();
        ASSERT_EQ(es.frames[i].filename().string(), name);
        PngFrame a, b;
        ASSERT_TRUE(ReadPngFrame(desktop.frames[i], a)) << name;
        ASSERT_TRUE(ReadPngFrame(es.frames[i], b)) << name;
        const FrameDifference d = CompareFrames(a.width, a.height, a.rgb, b.rgb);
        EXPECT_TRUE(FramesMatch(d, a.width, a.height)) << name << ": " << Describe(d);
        if (worstName.empty() || d.beyond > worst.beyond ||
            (d.beyond == worst.beyond && d.worst > worst.worst)) {
            worst = d;
            worstName = name;
        }
    }
    std::printf("[ %s: %zu frames ] worst %s: %s\n", GetParam().c_str(), desktop.frames.size(), worstName.c_str(),
                Describe(worst).c_str());
}

INSTANTIATE_TEST_SUITE_P(Examples, ExampleOnBothBackends, testing::ValuesIn(ExampleShows()), ExampleTestName);

// MIRAVELD_GL chooses the backend when --gl does not. Without an OpenGL ES 3
// context (Mesa is told to offer ES 2 only) the show ends with SDL's reason.
TEST(GLBackendChoice, EnvironmentAndMissingContext)
{
    const std::string show = std::string(" --headless --frames 0-0 --png-dir frames '") + MIRAVELD_SOURCE_DIR +
                              "/examples/clear'";
    TempDir dir;
    RunResult run = RunCommand("MIRAVELD_GL=gles " MIRAVELD_BINARY + show, dir.Path().string());
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err, "miraveld: MIRAVELD_GL takes desktop or es, not gles (see miraveld --help)\n");

    run = RunCommand("MIRAVELD_GL=es MESA_GLES_VERSION_OVERRIDE=2.0 " MIRAVELD_BINARY + show, dir.Path().string());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("miraveld: ERROR: Can't Create A GL Rendering Context. (SDL: "), std::string::npos)
        << run.err;

    // The option wins over the environment.
    run = RunCommand("MIRAVELD_GL=es MESA_GLES_VERSION_OVERRIDE=2.0 " MIRAVELD_BINARY " --gl desktop" + show,
                     dir.Path().string());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(fs::exists(dir.Path() / "frames" / "frame-00000.png"));
}

}  // namespace
