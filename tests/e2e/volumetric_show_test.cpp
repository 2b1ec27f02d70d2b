// The real player on examples/volumetric, headless, at 640 x 480. At the
// first frame the camera looks into the empty sky, so the frame is the white
// band smeared by the twenty layers, computed here from a model of the
// effect; later the gate's pillars cut dark gaps into the light.
#include "support/png_frame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

constexpr int kWidth = 640, kHeight = 480;
// The letterbox: rows 60 to 419 are drawn, the bars stay black.
constexpr int kTop = kHeight / 8, kBottom = kHeight - kHeight / 8;

// The mask the copy holds when the camera sees nothing: white inside the band
// (200 pixels in from each side) between the bars. Rows count from the top;
// the letterbox is symmetric, so the copy's bottom-first rows give the same.
double Mask(int x, int y)
{
    return x >= 200 && x < kWidth - 200 && y >= kTop && y < kBottom ? 1.0 : 0.0;
}

// The copy read with its linear filter at (s, t) in pixels.
double Sample(double s, double t)
{
    const double u = s - 0.5, v = t - 0.5;
    const int x = int(std::floor(u)), y = int(std::floor(v));
    const double fx = u - x, fy = v - y;
    return (1 - fx) * (1 - fy) * Mask(x, y) + fx * (1 - fy) * Mask(x + 1, y) + (1 - fx) * fy * Mask(x, y + 1) +
           fx * fy * Mask(x + 1, y + 1);
}

// Pixel (x, y) after the layers: layer i spans -5i .. width + 5i across and
// -5i .. height + i down, blended over what is there at a tenth.
double Smeared(int x, int y)
{
    if (y < kTop || y >= kBottom) return 0.0;
    double v = Mask(x, y);
    for (int i = 0; i < 20; ++i) {
        const double s = (x + 0.5 + 5.0 * i) * kWidth / (kWidth + 10.0 * i);
        const double t = (y + 0.5 + 5.0 * i) * kHeight / (kHeight + 6.0 * i);
        v = 0.1 * Sample(s, t) + 0.9 * v;
    }
    return 255.0 * v;
}

PngFrame Render(int number)
{
    PngFrame frame;
    std::string error;
    EXPECT_TRUE(RenderExampleFrame("volumetric", number, "640x480x32", frame, error)) << error;
    EXPECT_EQ(frame.width, kWidth);
    EXPECT_EQ(frame.height, kHeight);
    return frame;
}

TEST(VolumetricShow, LookingIntoTheSkyTheWholeBandGlowsSmeared)
{
    const PngFrame frame = Render(0);
    ASSERT_EQ(frame.width, kWidth);
    for (int x : {100, 150, 165, 172, 180, 190, 199, 200, 205, 230, 320, 410, 435, 439, 440, 445, 460, 475, 520, 600})
        for (int y : {30, 60, 61, 64, 70, 90, 240, 400, 415, 419, 420, 450}) {
            const std::uint8_t* p = frame.At(x, y);
            const double want = Smeared(x, y);
            EXPECT_NEAR(p[0], want, 4) << x << "," << y;
            EXPECT_EQ(p[1], p[0]) << x << "," << y;
            EXPECT_EQ(p[2], p[0]) << x << "," << y;
        }
}

// Runs of light (at least 250) along row y inside the band, each ended by a
// dark pixel (at most 20).
int LightGaps(const PngFrame& frame, int y)
{
    int gaps = 0;
    bool inLight = false;
    for (int x = 200; x < kWidth - 200; ++x) {
        const int v = frame.At(x, y)[0];
        if (v >= 250 && !inLight) {
            inLight = true;
            ++gaps;
        } else if (v <= 20) {
            inLight = false;
        }
    }
    return gaps;
}

TEST(VolumetricShow, ThePillarsCutTheLightIntoGaps)
{
    // 6 s: the camera has tilted down onto the gate.
    const PngFrame frame = Render(150);
    ASSERT_EQ(frame.width, kWidth);
    for (int y : {240, 270, 300}) EXPECT_GE(LightGaps(frame, y), 4) << y;
    // The layers reach at most 95 pixels out of the band, and not into the
    // bars: the sides and the bars stay black.
    for (int y = 0; y < kHeight; y += 7) {
        for (int x : {0, 80, 150, 525, 600, 639}) EXPECT_EQ(frame.At(x, y)[0], 0) << x << "," << y;
    }
    for (int x = 0; x < kWidth; x += 9) {
        EXPECT_EQ(frame.At(x, 10)[0], 0) << x;
        EXPECT_EQ(frame.At(x, kHeight - 10)[0], 0) << x;
    }
}

}  // namespace
