// The real player on examples/motion-blur, headless: the first frame mixed
// with the empty copy, the trail behind the moving ball and its fading by
// the factor 0.8 per frame once the ball stops, and the crisp ball of
// amount 100.
#include "support/png_frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace {

constexpr int kWidth = 320, kHeight = 240;
constexpr int kRow = kHeight / 2;  // the ball's path
const int kOrange[3] = {255, 200, 80};

// Window column of the ball's centre at x (scene units) 4 units in front of
// ResetCam's 45-degree camera.
double BallColumn(double x)
{
    return kWidth / 2.0 + x * (kHeight / 2.0) / (4.0 * std::tan(std::numbers::pi / 8.0));
}

PngFrame Render(int number)
{
    PngFrame frame;
    std::string error;
    EXPECT_TRUE(RenderExampleFrame("motion-blur", number, "320x240x32", frame, error)) << error;
    return frame;
}

int Brightness(const PngFrame& frame, int x) { return frame.At(x, kRow)[0]; }

TEST(MotionBlurShow, TheFirstFrameIsMixedWithTheEmptyCopy)
{
    const PngFrame frame = Render(0);
    ASSERT_EQ(frame.width, kWidth);
    const std::uint8_t* p = frame.At(int(BallColumn(-1.5)), kRow);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(p[c], 0.2 * kOrange[c], 3) << c;
}

// The brightest pixel of the path in columns [from, to].
int Peak(const PngFrame& frame, int from, int to)
{
    int peak = 0;
    for (int x = from; x <= to; ++x) peak = std::max(peak, Brightness(frame, x));
    return peak;
}

TEST(MotionBlurShow, TheMovingBallLeavesATrailBehindIt)
{
    // 1.44 s: the ball at x = 1.38, moving right about 6 pixels a frame.
    const PngFrame frame = Render(36);
    const int centre = int(BallColumn(1.38));
    // Behind it the trail is a row of fading stamps of the ball, one per
    // frame: the brightest of each 6 columns dims towards the left.
    int previous = Peak(frame, centre - 9, centre + 9);
    EXPECT_GT(previous, 80);
    for (int d = 12; d <= 60; d += 12) {
        const int peak = Peak(frame, centre - d - 5, centre - d);
        EXPECT_LT(peak, previous) << d;
        EXPECT_GT(peak, 0) << d;
        previous = peak;
    }
    // Ahead of it nothing.
    for (int x = centre + 14; x < kWidth; x += 8) EXPECT_EQ(Brightness(frame, x), 0) << x;
}

TEST(MotionBlurShow, OnceTheBallStopsItsTrailFadesByAFifthEachFrame)
{
    // The ball stops at x = 1.46 from 1.52 s on; frames 40 and 41 are 1.6 s
    // and 1.64 s.
    const PngFrame before = Render(40), after = Render(41);
    const int left = int(BallColumn(1.46)) - 14;
    int compared = 0;
    for (int x = left; x > left - 60; --x) {
        const int v = Brightness(before, x);
        if (v < 30) continue;
        EXPECT_NEAR(Brightness(after, x), 0.8 * v, 2) << x;
        ++compared;
    }
    EXPECT_GT(compared, 5);
}

TEST(MotionBlurShow, AmountHundredShowsTheBallAlone)
{
    // 3.2 s: amount 100, the ball at x = 0.1 moving left.
    const PngFrame frame = Render(80);
    const int centre = int(BallColumn(0.1));
    const std::uint8_t* p = frame.At(centre, kRow);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(p[c], kOrange[c], 3) << c;
    for (int x = centre + 14; x < kWidth; x += 4) EXPECT_LE(Brightness(frame, x), 1) << x;
    for (int x = centre - 14; x >= 0; x -= 4) EXPECT_LE(Brightness(frame, x), 1) << x;
}

}  // namespace
