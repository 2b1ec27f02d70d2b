// The dialog's mode list, its presets and the show clock.
#include "runtime/demo_clock.h"
#include "runtime/runtime_state.h"
#include "runtime/startup_dialog.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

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
    for (int i = 0; i < 300; ++i) reported.push_back({640 + i, 480, 32});
    std::vector<DisplayMode> list = FilterDisplayModes(reported);
    ASSERT_EQ(list.size(), kMaxDisplayModes);
    EXPECT_EQ(list.back().width, 640 + 255);
}

TEST(StartupDialog, PresetsAnswerWithoutADialog)
{
    ResetRuntimeState();
    gPlayer.options.noDialog = true;
    gPlayer.options.modeWidth = 800;
    gPlayer.options.modeHeight = 600;
    gPlayer.options.modeDepth = 16;
    gPlayer.options.fullScreen = false;
    RunStartupDialog();
    EXPECT_EQ(gDisplay.displayWidth, 800);
    EXPECT_EQ(gDisplay.displayHeight, 600);
    EXPECT_EQ(gDisplay.displayDepth, 16);
    EXPECT_EQ(gDisplay.fullScreen, 0);
    EXPECT_EQ(gDisplay.captureAvi, 0);

    // The dialog's defaults: full screen, real time; PNG frames mean capture.
    ResetRuntimeState();
    gPlayer.options.noDialog = true;
    gPlayer.options.pngDir = "frames";
    RunStartupDialog();
    EXPECT_EQ(gDisplay.fullScreen, 1);
    EXPECT_EQ(gDisplay.captureAvi, 1);
    ResetRuntimeState();
}

TEST(DemoClock, ResetStartsAtTheOffset)
{
    DemoClock clock;
    clock.Start();
    double now = clock.Seconds();
    EXPECT_GE(now, 0.0);
    EXPECT_LT(now, 1.0);
    clock.Reset(30.0);
    EXPECT_NEAR(clock.Seconds(), 30.0, 0.5);
    double later = clock.Seconds();
    EXPECT_GE(later, 30.0 - 1e-6);  // monotonic
}

}  // namespace
