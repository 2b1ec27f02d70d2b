// The real player on examples/scene, headless: the script checks without a
// warning, and one frame of each stretch shows what that stretch draws — the
// lit room, the same camera pose with lightmaps, the room without its walls
// through the visibility set, the flight view and its fade to black; and
// the stage between them with its stencil shadows and glenz box. The
// areas are window pixels of a 320 x 240 frame found by looking at the
// frames: the scene's geometry is fixed (make_scene.cpp), so they stay put.
#include "support/png_frame.h"
#include "support/run_binary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>

namespace {

constexpr int kWidth = 320, kHeight = 240;
const std::string kMode = "320x240x32";

// The show's stretches. Frames 50 and 175 are both 3DS frame 60 of the
// camera's flight (2 s into the lit stretch, 2 s into the light-map one).
constexpr int kLitFrame = 50;        // 2 s
constexpr int kLightMapFrame = 175;  // 7 s
constexpr int kVisibleFrame = 300;   // 12 s
constexpr int kFlightFrame = 400;    // 16 s, before the fade
constexpr int kHalfFadeFrame = 462;  // 18.48 s: the veil 148/300 opaque
constexpr int kLastFrame = 499;      // 19.96 s
// The stage stretch (2.5 s to 5 s): the light circles once in 2.5 s, the
// glass box is added at 3/4 of its opacity at 3.2 s and blended opaque
// from 4.65 s on.
constexpr int kStageFrame = 64;        // 2.56 s: glass not yet faded in
constexpr int kStageAddedFrame = 80;   // 3.2 s
constexpr int kStageLaterFrame = 100;  // 4 s: the light on the other side
constexpr int kStageOpaqueFrame = 118;  // 4.72 s

struct Area {
    int left, top, right, bottom;  // right and bottom excluded; top row first
};

struct Mean {
    double r = 0, g = 0, b = 0;
};

// The picture band between the letterbox bars.
const Area kBand{0, 30, kWidth, 210};
// Brick wall beside the striped panel at 3DS frame 60.
const Area kWall{40, 30, 140, 70};
// Where the walls stand behind the pedestal in the visibility stretch.
const Area kBehind{0, 30, 140, 70};
const Area kNearFloor{0, 150, 140, 210};
// The crate's top, seen from straight above in the flight view.
const Area kCrateTop{150, 110, 170, 130};
// Floor left of the post, in its shadow at 2.56 s and lit at 4 s.
const Area kStageFloor{48, 140, 112, 170};
// Where the glass box stands against the black above the stage.
const Area kGlassOverSky{112, 66, 160, 84};

// Frame `number` of the show as the player writes it.
::testing::AssertionResult Render(int number, PngFrame& frame)
{
    std::string error;
    if (!RenderExampleFrame("scene", number, kMode, frame, error)) return ::testing::AssertionFailure() << error;
    if (frame.width != kWidth || frame.height != kHeight)
        return ::testing::AssertionFailure() << "frame " << number << " is " << frame.width << "x" << frame.height;
    return ::testing::AssertionSuccess();
}

Mean MeanOf(const PngFrame& frame, Area area)
{
    Mean sum;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) {
            const std::uint8_t* p = frame.At(x, y);
            sum.r += p[0];
            sum.g += p[1];
            sum.b += p[2];
        }
    const double n = double(area.right - area.left) * (area.bottom - area.top);
    return {sum.r / n, sum.g / n, sum.b / n};
}

int Count(const PngFrame& frame, Area area, const std::function<bool(int r, int g, int b)>& test)
{
    int count = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) {
            const std::uint8_t* p = frame.At(x, y);
            if (test(p[0], p[1], p[2])) ++count;
        }
    return count;
}

int Brightest(const PngFrame& frame, Area area)
{
    int most = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) {
            const std::uint8_t* p = frame.At(x, y);
            most = std::max({most, int(p[0]), int(p[1]), int(p[2])});
        }
    return most;
}

void ExpectBlackBars(const PngFrame& frame)
{
    EXPECT_EQ(Brightest(frame, {0, 0, kWidth, 29}), 0) << "upper bar";
    EXPECT_EQ(Brightest(frame, {0, 211, kWidth, kHeight}), 0) << "lower bar";
}

bool Brick(int r, int g, int) { return r > g + 40; }
bool Mortar(int r, int g, int b) { return std::min({r, g, b}) > 100; }
// The checker's light squares are warm (red above blue); in the stencil
// shadow they fall to 0.4 of their lit value.
bool LitLightSquare(int r, int, int b) { return r > b + 5 && r > 150; }
bool ShadowedLightSquare(int r, int, int b) { return r > b + 5 && r > 30 && r < 110; }
// The two stripe colours of stripes.tga, at `share` of their value.
bool Stripe(int r, int g, int b, double share)
{
    auto near = [&](int want[3]) {
        return std::abs(r - want[0] * share) <= 4 && std::abs(g - want[1] * share) <= 4 && std::abs(b - want[2] * share) <= 4;
    };
    int yellow[3] = {232, 198, 64}, teal[3] = {40, 150, 162};
    return near(yellow) || near(teal);
}

TEST(SceneShow, ChecksWithoutWarnings)
{
    RunResult r = RunMiraveld("check --werror '" + std::string(MIRAVELD_SOURCE_DIR) + "/examples/scene'");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find("part 6 1700 2000: Clear:29[0] SceneFlightLightMap:61[4] PlaneFade:62[5]"),
              std::string::npos)
        << r.out;
}

TEST(SceneShow, LitModeThenTheSamePoseWithLightMaps)
{
    PngFrame lit, mapped;
    ASSERT_TRUE(Render(kLitFrame, lit));
    ASSERT_TRUE(Render(kLightMapFrame, mapped));
    ExpectBlackBars(lit);
    ExpectBlackBars(mapped);

    // The lit wall is red brick with pale mortar between.
    const Mean litWall = MeanOf(lit, kWall);
    EXPECT_GT(litWall.r, 150);
    EXPECT_GT(litWall.r - litWall.g, 50);
    EXPECT_GT(Count(lit, kWall, Brick), 2000);
    EXPECT_GT(Count(lit, kWall, Mortar), 100);

    // The same bricks times their lightmap: still brick, but darker here,
    // where the baked light has faded with the distance to both lights.
    const Mean mappedWall = MeanOf(mapped, kWall);
    EXPECT_GT(Count(mapped, kWall, Brick), 2000);
    EXPECT_GT(mappedWall.r, 60);
    EXPECT_GT(litWall.r - mappedWall.r, 40);
}

TEST(SceneShow, TheVisibilitySetLeavesTheWallsOut)
{
    PngFrame frame;
    ASSERT_TRUE(Render(kVisibleFrame, frame));
    ExpectBlackBars(frame);
    EXPECT_LE(Brightest(frame, kBehind), 2);
    const Mean floor = MeanOf(frame, kNearFloor);
    EXPECT_GT(floor.r + floor.g + floor.b, 3 * 60);
}

TEST(SceneShow, FlightViewFadesToBlack)
{
    PngFrame flight, half, last;
    ASSERT_TRUE(Render(kFlightFrame, flight));
    ExpectBlackBars(flight);
    // Brown planks in the middle, the checker floor's pale squares around.
    const Mean crate = MeanOf(flight, kCrateTop);
    EXPECT_GT(crate.r, 60);
    EXPECT_GT(crate.r - crate.b, 30);
    EXPECT_GT(Count(flight, kBand, [](int r, int g, int b) { return std::min({r, g, b}) > 150; }), 5000);

    // The flight view stands still, so halfway through the fade it is the
    // same picture at 1 - 148/300 of its brightness.
    ASSERT_TRUE(Render(kHalfFadeFrame, half));
    const double left = 1.0 - 148.0 / 300.0;
    const Mean dimmed = MeanOf(half, kCrateTop);
    EXPECT_NEAR(dimmed.r, crate.r * left, 4);
    EXPECT_NEAR(dimmed.g, crate.g * left, 4);
    EXPECT_NEAR(dimmed.b, crate.b * left, 4);

    ASSERT_TRUE(Render(kLastFrame, last));
    EXPECT_LE(Brightest(last, kBand), 6);
}

TEST(SceneShow, StageShadowsFollowTheLightAndTheGlassFadesIn)
{
    PngFrame before, added, later, opaque;
    ASSERT_TRUE(Render(kStageFrame, before));
    ASSERT_TRUE(Render(kStageAddedFrame, added));
    ASSERT_TRUE(Render(kStageLaterFrame, later));
    ASSERT_TRUE(Render(kStageOpaqueFrame, opaque));

    EXPECT_GT(Count(before, kStageFloor, ShadowedLightSquare), 400);
    EXPECT_LE(Count(before, kStageFloor, LitLightSquare), 10);
    EXPECT_GT(Count(later, kStageFloor, LitLightSquare), 300);
    EXPECT_LT(Count(later, kStageFloor, ShadowedLightSquare), 50);

    EXPECT_EQ(Brightest(before, kGlassOverSky), 0) << "not faded in yet";
    EXPECT_GT(Count(added, kGlassOverSky, [](int r, int g, int b) { return Stripe(r, g, b, 0.75); }), 400)
        << "added at 3/4 over black";
    EXPECT_GT(Count(opaque, kGlassOverSky, [](int r, int g, int b) { return Stripe(r, g, b, 1.0); }), 400)
        << "blended opaque";
}

}  // namespace
