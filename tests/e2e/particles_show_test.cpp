// The real player on examples/particles, headless: no particle at the first
// frame, the fountain and the flame where their emitters are later on, and
// the same frame from two separate runs of the program.
#include "support/png_frame.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr int kWidth = 320, kHeight = 240;

struct Area {
    int left, top, right, bottom;  // window pixels, top row first; right and bottom excluded
};

// Pixels of `area` whose brightest channel is above 100.
int LitPixels(const PngFrame& frame, Area area)
{
    int lit = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) {
            const std::uint8_t* p = frame.At(x, y);
            if (std::max({p[0], p[1], p[2]}) > 100) ++lit;
        }
    return lit;
}

// Around each emitter as the default camera sees it (45 degrees, 4:3): the
// fountain's at (-0.3, -0.2, -0.9) falls on pixel (63, 184), the flame's at
// (0.25, -0.2, -0.9) on (240, 184), and the flame rises to the top bar.
// Between them nothing passes.
const Area kFountain{23, 120, 103, 200};
const Area kFlame{200, 30, 280, 200};
const Area kBetween{155, 30, 195, 210};

TEST(ParticlesShow, NothingAtTheStartThenBothSystems)
{
    PngFrame first;
    std::string error;
    ASSERT_TRUE(RenderExampleFrame("particles", 0, "320x240x32", first, error)) << error;
    ASSERT_EQ(first.width, kWidth);
    ASSERT_EQ(first.height, kHeight);
    EXPECT_EQ(LitPixels(first, {0, 0, kWidth, kHeight}), 0);

    PngFrame later;
    ASSERT_TRUE(RenderExampleFrame("particles", 100, "320x240x32", later, error)) << error;
    EXPECT_GT(LitPixels(later, kFountain), 500);
    EXPECT_GT(LitPixels(later, kFlame), 300);
    EXPECT_EQ(LitPixels(later, kBetween), 0);
    // The letterbox bars stay black.
    EXPECT_EQ(LitPixels(later, {0, 0, kWidth, 29}), 0);
    EXPECT_EQ(LitPixels(later, {0, 211, kWidth, kHeight}), 0);
}

TEST(ParticlesShow, TwoRunsDrawTheSameParticles)
{
    PngFrame one, two;
    std::string error;
    ASSERT_TRUE(RenderExampleFrame("particles", 150, "320x240x32", one, error)) << error;
    ASSERT_TRUE(RenderExampleFrame("particles", 150, "320x240x32", two, error)) << error;
    EXPECT_GT(LitPixels(one, {0, 0, kWidth, kHeight}), 0);
    EXPECT_TRUE(one.rgb == two.rgb);
}

}  // namespace
