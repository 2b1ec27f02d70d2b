// The dialog's mode list, its presets, the record plan and the show clock.
#include "player/demo_clock.h"
#include "player/record_plan.h"
#include "player/run.h"
#include "player/startup_dialog.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// The expected list keeps each mode once, in the order it was first reported: the 8-bit modes go,
// the repeated 640x480 modes at 16 and 32 bits collapse to one each, and 320x240 and 800x400 are
// dropped. Since 800x400 is wide enough, its removal shows that the height is checked as well as
// the width.
TEST(DisplayModes, FilterDropsSmallPaletteAndRepeatedModes)
{
    // 640x480 at 8, 16 and 32 bits, each reported for two refresh rates,
    // and modes too small for the show.
    std::vector<DisplayMode> reported = {
        {640, 480, 8},  {640, 480, 8},  {640, 480, 16}, {640, 480, 16}, {640, 480, 32},
        {640, 480, 32}, {320, 240, 32}, {800, 400, 32}, {1024, 768, 24}, {640, 480, 16},
    };
    std::vector<DisplayMode> expected = {{640, 480, 16}, {640, 480, 32}, {1024, 768, 24}};
    EXPECT_EQ(FilterDisplayModes(reported), expected);
}

TEST(DisplayModes, ListHoldsAtMost256)
{
    std::vector<DisplayMode> reported;
    // There are 300 distinct widths, 640 to 939, so no entry is lost as a duplicate and only the
    // cap can shorten the list.
    for (int i = 0; i < 300; ++i) reported.push_back({640 + i, 480, 32});
    std::vector<DisplayMode> list = FilterDisplayModes(reported);
    ASSERT_EQ(list.size(), kMaxDisplayModes);
    // The last entry kept is the 256th reported, width 640 + 255, so the cap keeps the first modes
    // in reported order and drops the rest.
    EXPECT_EQ(list.back().width, 640 + 255);
}

TEST(StartupDialog, PresetsAnswerWithoutADialog)
{
    // gRun and gDisplay are globals, so every case starts from ResetRun().
    ResetRun();
    gRun.player.options.noDialog = true;
    gRun.player.options.modeWidth = 800;
    gRun.player.options.modeHeight = 600;
    gRun.player.options.modeDepth = 16;
    gRun.player.options.fullScreen = false;
    // With noDialog set, the mode comes from the options and nothing is shown. No recording option
    // is set, so the plan is real time.
    RunStartupDialog();
    EXPECT_EQ(gDisplay.displayWidth, 800);
    EXPECT_EQ(gDisplay.displayHeight, 600);
    EXPECT_EQ(gDisplay.displayDepth, 16);
    EXPECT_EQ(gDisplay.fullScreen, 0);
    EXPECT_TRUE(gRun.player.planned);
    EXPECT_FALSE(gRun.player.plan.fixedStep);

    // The dialog's defaults: full screen, real time; PNG frames mean capture.
    ResetRun();
    gRun.player.options.noDialog = true;
    gRun.player.options.pngDir = "frames";
    // Only pngDir is set. The display falls back to full screen, and the PNG frames alone switch
    // on the fixed step without planning a video.
    RunStartupDialog();
    EXPECT_EQ(gDisplay.fullScreen, 1);
    EXPECT_TRUE(gRun.player.plan.fixedStep);
    EXPECT_FALSE(gRun.player.plan.video);
    // Resets again so the globals are clean for the tests that follow.
    ResetRun();
}

TEST(RecordPlan, FromTheOptionsAndTheDialogsAnswer)
{
    struct Case {
        const char* what;
        std::string record, codec, pngDir;
        // These are the fields the shown checks compare; what PlanRecording does beyond them is
        // not checked here.
        std::optional<bool> dialogCreateAvi;  // nullopt: the presets answered, or no Dialog()
        bool headless;
        bool fixedStep, video;
        const char* videoFile;
        bool askCodec;
    };
    const Case cases[] = {
        {"play", "", "", "", std::nullopt, false, false, false, "techdemo.avi", true},
        {"the dialog's Create AVI", "", "", "", true, false, true, true, "techdemo.avi", true},
        {"Create AVI unticked", "", "", "", false, false, false, false, "techdemo.avi", true},
        {"--record over an unticked dialog", "x.avi", "", "", false, false, true, true, "x.avi", false},
        {"--record", "x.avi", "", "", std::nullopt, true, true, true, "x.avi", false},
        {"--codec", "", "ffv1", "", true, false, true, true, "techdemo.avi", false},
        {"PNG frames alone", "", "", "out", std::nullopt, true, true, false, "techdemo.avi", false},
        {"PNG frames and a video", "x.avi", "", "out", std::nullopt, true, true, true, "x.avi", false},
        {"headless: no compressor dialog", "", "", "", true, true, true, true, "techdemo.avi", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayOptions options;
        options.recordFile = c.record;
        options.codec = c.codec;
        options.pngDir = c.pngDir;
        // Frames 3 to 7 are set only when a PNG folder is given, and -1 otherwise. The plan must
        // copy them unchanged.
        options.firstFrame = c.pngDir.empty() ? -1 : 3;
        options.lastFrame = c.pngDir.empty() ? -1 : 7;
        options.recordSeconds = 4;
        options.recordMusic = true;
        // The table shows these rules. A video is planned from a ticked dialog, --record or
        // --codec, and --record wins over an unticked box. The fixed step follows the video or the
        // PNG frames. The compressor is asked for only when no record file, codec or PNG folder is
        // given and the run is not headless.
        RecordPlan plan = PlanRecording(options, c.dialogCreateAvi, c.headless);
        EXPECT_EQ(plan.fixedStep, c.fixedStep);
        EXPECT_EQ(plan.video, c.video);
        EXPECT_EQ(plan.videoFile, c.videoFile);
        EXPECT_EQ(plan.askCodec, c.askCodec);
        EXPECT_EQ(plan.codec, c.codec);
        EXPECT_EQ(plan.pngDir, c.pngDir);
        EXPECT_EQ(plan.firstPng, options.firstFrame);
        EXPECT_EQ(plan.lastPng, options.lastFrame);
        EXPECT_EQ(plan.seconds, 4);
        EXPECT_TRUE(plan.music);
    }
}

TEST(DemoClock, ResetStartsAtTheOffset)
{
    DemoClock clock;
    clock.Start();
    double now = clock.Seconds();
    EXPECT_GE(now, 0.0);
    EXPECT_LT(now, 1.0);
    clock.Reset(30.0);
    // The half-second tolerance allows for the time between Reset() and the reading.
    EXPECT_NEAR(clock.Seconds(), 30.0, 0.5);
    double later = clock.Seconds();
    EXPECT_GE(later, 30.0 - 1e-6);  // monotonic
}

}  // namespace
