// The real player on examples/parallax, headless: the clouds and the mist
// over the sky in the frames it writes. The pictures are closed formulas of
// the texture coordinates (make_layers.py), so each probe's colour is
// computed: the sky, plus the opacity times each layer at its scroll offset.
#include "support/png_frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

constexpr int kWidth = 320, kHeight = 240;

double Wave(double u) { return 0.5 + 0.5 * std::cos(2.0 * M_PI * u); }

struct Colour {
    double r, g, b;
};

// Window pixel (x, y), top row first, at show time t (hundredths): both
// layers and the sky fill the viewport, which is the whole window.
Colour Expected(int x, int y, double t)
{
    const double u = (x + 0.5) / kWidth;
    const double v = (kHeight - 1 - y + 0.5) / kHeight;
    const double opacity = std::min(t / 500.0, 0.2);
    const double cloud = Wave(t / 700.0 + u) * (0.75 + 0.25 * std::cos(2.0 * M_PI * (v - 0.5)));
    const double mist = Wave(2.0 * (t / 1400.0 + u));
    return {20 + 30 * v + opacity * 255 * cloud, 10 + 20 * v + opacity * 180 * cloud,
            50 + 60 * v + opacity * 255 * mist};
}

class ParallaxShow : public ::testing::TestWithParam<int> {};

TEST_P(ParallaxShow, FrameShowsSkyAndBothLayers)
{
    const int number = GetParam();
    PngFrame frame;
    std::string error;
    ASSERT_TRUE(RenderExampleFrame("parallax", number, "320x240x32", frame, error)) << error;
    ASSERT_EQ(frame.width, kWidth);
    ASSERT_EQ(frame.height, kHeight);
    const double t = number * 4.0;
    for (int y : {60, 120, 180}) {
        for (int x : {10, 60, 110, 160, 210, 260, 310}) {
            const Colour want = Expected(x, y, t);
            const std::uint8_t* p = frame.At(x, y);
            EXPECT_NEAR(p[0], want.r, 4) << x << "," << y;
            EXPECT_NEAR(p[1], want.g, 4) << x << "," << y;
            EXPECT_NEAR(p[2], want.b, 4) << x << "," << y;
        }
    }
}

// 0: the sky alone (opacity 0); 10: at 0.4 s, opacity 0.08; 100: at 4 s,
// full opacity; 175: at 7 s the clouds are back where they started and the
// mist half a width on; 262: at 10.48 s.
INSTANTIATE_TEST_SUITE_P(Frames, ParallaxShow, ::testing::Values(0, 10, 100, 175, 262),
                         [](const ::testing::TestParamInfo<int>& info) { return "Frame" + std::to_string(info.param); });

}  // namespace
