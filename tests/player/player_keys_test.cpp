// The player's frame step and the keys of its window, on a scripted
// platform (events queued by the test between two steps, a clock it sets)
// in a real run on a show of examples/: a key pressed and released between
// two frames still counts, a minimised window gets no frames, a Quit ends
// the run at once.
#include "player/player.h"
#include "player/preview.h"
#include "player/run.h"
#include "support/call_watch.h"
#include "support/scripted_platform.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr int kEscape = 27;

// A run of examples/minute (a minute of Clear) on the scripted platform,
// started and stepped through `steps` frames 0.04 s apart.
class PlayerSteps : public ::testing::Test {
protected:
    void SetUp() override { ResetRun(); }
    void TearDown() override
    {
        fs::current_path(folder);
        ResetRun();
    }

    void Start(bool preview, int steps)
    {
        PlayOptions options;
        options.showDir = std::string(MIRAVELD_SOURCE_DIR) + "/examples/minute";
        options.headless = !preview;
        options.preview = preview;
        options.noDialog = true;
        options.logFile = (work.Path() / "log.txt").string();
        int code = -1;
        ASSERT_TRUE(PlayerStart(options, code));
        EXPECT_EQ(code, 0);
        WatchCalls(*gRun.show);
        for (int i = 0; i < steps; ++i) {
            platform.AdvanceClock(0.04);
            ASSERT_TRUE(PlayerStep()) << "step " << i;
        }
    }

    TempDir work;
    const fs::path folder = fs::current_path();
    ScriptedPlatform platform;
};

TEST(PlayerInput, KeysAndMinimise)
{
    ResetRun();
    HandleInputEvent({PlatformEventKind::KeyDown, kEscape});
    EXPECT_EQ(gRun.input.keyState[kEscape], 1);
    EXPECT_EQ(gRun.input.keyPressed[kEscape], 1);
    HandleInputEvent({PlatformEventKind::KeyUp, kEscape});
    EXPECT_EQ(gRun.input.keyState[kEscape], 0);
    EXPECT_EQ(gRun.input.keyPressed[kEscape], 1);  // the tap still counts at the next frame
    HandleInputEvent({PlatformEventKind::KeyDown, 0});  // a key the table lacks
    EXPECT_EQ(gRun.input.keyState[0], 0);

    HandleInputEvent({PlatformEventKind::Minimized});
    EXPECT_FALSE(gRun.input.appActive);
    HandleInputEvent({PlatformEventKind::Restored});
    EXPECT_TRUE(gRun.input.appActive);
    ResetRun();
}

TEST_F(PlayerSteps, AnEscapeTapBetweenTwoFramesEndsTheShow)
{
    for (bool preview : {false, true}) {
        SCOPED_TRACE(preview ? "preview" : "play");
        if (preview) {
            TearDown();
            SetUp();
        }
        auto started = std::chrono::steady_clock::now();
        Start(preview, 5);
        platform.AdvanceClock(0.04);
        platform.Tap(kEscape);
        // The step that sees the tap still runs its frame, then ends the run.
        EXPECT_FALSE(PlayerStep());
        EXPECT_NEAR(Watched().lastTime, 24.0, 1e-3);
        EXPECT_EQ(platform.Queued(), 0u);
        EXPECT_EQ(PlayerEnd(), 0);
        EXPECT_LT(std::chrono::steady_clock::now() - started, 15s);
    }
}

TEST_F(PlayerSteps, AMinimisedWindowGetsNoFramesAndAQuitEndsAtOnce)
{
    Start(false, 2);
    EXPECT_NEAR(Watched().lastTime, 8.0, 1e-3);
    platform.Push(PlatformEventKind::Minimized);
    platform.SetClock(3.0);
    EXPECT_TRUE(PlayerStep());
    EXPECT_NEAR(Watched().lastTime, 8.0, 1e-3);
    platform.Push(PlatformEventKind::Restored);
    EXPECT_TRUE(PlayerStep());
    EXPECT_NEAR(Watched().lastTime, 300.0, 1e-3);
    // Events after the Quit stay queued: the run ends without another frame.
    platform.SetClock(4.0);
    platform.Push(PlatformEventKind::Quit);
    platform.Tap('H');
    EXPECT_FALSE(PlayerStep());
    EXPECT_NEAR(Watched().lastTime, 300.0, 1e-3);
    EXPECT_EQ(platform.Queued(), 2u);
    EXPECT_EQ(PlayerEnd(), 0);
}

TEST_F(PlayerSteps, APausedPreviewHoldsItsFrameAndTheLoopWaitsForKeys)
{
    Start(true, 3);
    platform.Tap(0x20);  // Space
    EXPECT_TRUE(PlayerStep());
    EXPECT_TRUE(gRun.preview.paused);
    EXPECT_TRUE(PlayerIdle());
    const double held = Watched().lastTime;
    platform.AdvanceClock(5.0);
    EXPECT_TRUE(PlayerStep());
    EXPECT_EQ(Watched().lastTime, held);
    // A key that moves the paused show gets its frame before the keys after it.
    platform.Press(0x27, true);  // Shift+Right: one frame on
    platform.Press(0x27, true);
    EXPECT_TRUE(PlayerStep());
    EXPECT_EQ(platform.Queued(), 1u);
    EXPECT_EQ(Watched().lastTime, static_cast<double>(CaptureFrameTime(4) * 100.0f));
    EXPECT_TRUE(PlayerStep());
    EXPECT_EQ(Watched().lastTime, static_cast<double>(CaptureFrameTime(5) * 100.0f));
    EXPECT_TRUE(PlayerIdle());
    platform.Tap(kEscape);
    EXPECT_FALSE(PlayerStep());
    EXPECT_EQ(PlayerEnd(), 0);
}

}  // namespace
