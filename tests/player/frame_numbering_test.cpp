// One frame numbering for the HUD, the preview's frame steps, --start-at and
// --frames: frame N is drawn at the N-th single-precision step of 0.04 s,
// and a show time names the frame whose step time is nearest to it. The
// steps drift from N x 0.04 s, by a frame past about seven minutes and by
// 57 an hour in, where rounding S x 25 would name another frame.
#include "player/demo_clock.h"
#include "player/hud.h"
#include "player/options.h"
#include "player/preview.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

TEST(FrameNumbering, AShowTimeNamesTheSameFrameEverywhere)
{
    struct Case {
        double seconds;
        int frame;            // the frame nearest by step time
        const char* hudTime;  // that frame's time, as the timeline takes it
    };
    const Case cases[] = {
        {12.0, 300, "11.99"},       // a hair before 12 s, as always
        {438.0, 10950, "438.01"},   // the steps are a frame behind from here on
        {1800.0, 44987, "1799.99"}, // round(1800 x 25) would be 45000
        {3600.0, 89943, "3599.98"},
    };
    const float farEnd = CaptureFrameTime(100000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(CaptureFrameAt(c.seconds), c.frame);
        const float time = CaptureFrameTime(c.frame);
        EXPECT_LE(std::abs(time - c.seconds), std::abs(CaptureFrameTime(c.frame - 1) - c.seconds));
        EXPECT_LE(std::abs(time - c.seconds), std::abs(CaptureFrameTime(c.frame + 1) - c.seconds));
        // The frame's own time names it back.
        EXPECT_EQ(CaptureFrameAt(time), c.frame);

        // The HUD names that frame at its time.
        HudFacts facts;
        facts.showTime = time;
        EXPECT_EQ(HudLines(facts, 80)[0].text, std::string(c.hudTime) + " s   frame " + std::to_string(c.frame));

        // A step from it goes to the next and the previous frame.
        EXPECT_EQ(PreviewStepTarget(time, 1, farEnd), CaptureFrameTime(c.frame + 1));
        EXPECT_EQ(PreviewStepTarget(time, -1, farEnd), CaptureFrameTime(c.frame - 1));

        // --start-at there takes --frames from that frame on, and not before.
        const std::string start = std::to_string(static_cast<int>(c.seconds));
        const std::string frame = std::to_string(c.frame);
        PlayOptions options;
        std::string error;
        EXPECT_TRUE(ParsePlayOptions({"--start-at", start, "--frames", frame + "-" + frame, "--png-dir", "f"}, options,
                                     error))
            << error;
        const std::string before = std::to_string(c.frame - 1) + "-" + frame;
        EXPECT_FALSE(ParsePlayOptions({"--start-at", start, "--frames", before, "--png-dir", "f"}, options, error));
        EXPECT_EQ(error, "--frames " + before + " starts before frame " + frame + ", where --start-at begins");
    }
}

}  // namespace
