// Parallax layers drawn into a real GL context and read back: opacity over
// the span, the two scroll speeds, and the state the frame leaves them.
#include "fx/parallax.h"

#include "gl/gl.h"
#include "media/textures.h"
#include "player/new_show.h"
#include "script/show.h"
#include "support/gl_context.h"
#include "support/param_block.h"
#include "support/test_picture.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>

namespace {

constexpr int kSize = 64;

class ParallaxTest : public ::testing::Test {
protected:
    // An 8 x 8 RGB picture whose columns are `colour(x)`.
    int AddColumns(const std::function<std::array<int, 3>(int)>& colour)
    {
        return AddTestPicture(*show->textures, 8, [&](int x, int) { return colour(x); });
    }

    // Black, the plane view of TexPlaneShow (x and y from -1 to 1 span the
    // viewport), texturing on, the depth and alpha tests off.
    void PrepareFrame()
    {
        gl::Viewport(0, 0, kSize, kSize);
        gl::ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        gl::Enable(GL_TEXTURE_2D);
        gl::Disable(GL_DEPTH_TEST);
        gl::Disable(GL_ALPHA_TEST);
        gl::Disable(GL_LIGHTING);
        gl::MatrixMode(GL_PROJECTION);
        gl::LoadIdentity();
        gl::MatrixMode(GL_MODELVIEW);
        gl::LoadIdentity();
        gl::Ortho(-1.0, 1.0, -1.0, 1.0, 0.0, 100.0);
    }

    void Draw(int nearTexture, int farTexture, std::int32_t start, std::int32_t end, double showTime)
    {
        TestParams params{nearTexture, farTexture, 100, 100, 50, start, end};
        ProcContext ctx{*show, showTime};
        ProcParallaxScrolling(ctx, &params.block);
    }

    static std::array<int, 3> At(int x, int y)
    {
        std::uint8_t rgba[4] = {};
        gl::ReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return {rgba[0], rgba[1], rgba[2]};
    }

    TestGLContext gl{kSize, kSize};
    std::unique_ptr<Show> show = NewShow();
};

TEST_F(ParallaxTest, OpacityGrowsOverAFifthOfTheSpanAndStays)
{
    REQUIRE_GL(gl);
    // The same white picture for both layers: twice the opacity shows.
    const int white = AddColumns([](int) { return std::array{255, 255, 255}; });
    struct Case {
        const char* what;
        std::int32_t start, end;
        double showTime;
        int grey;  // 2 x opacity x 255
    };
    const Case cases[] = {
        {"before the start", 0, 1000, -300, 0},
        {"at the start", 0, 1000, 0, 0},
        {"a tenth of the span: 0.1", 0, 1000, 100, 51},
        {"a fifth: 0.2", 0, 1000, 200, 102},
        {"half way: still 0.2", 0, 1000, 500, 102},
        {"after the end: still 0.2", 0, 1000, 5000, 102},
        {"a later span", 2000, 3000, 2050, 26},
        {"equal times, before", 700, 700, 699, 0},
        {"equal times, at", 700, 700, 700, 102},
        {"equal times, after", 700, 700, 9000, 102},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PrepareFrame();
        Draw(white, white, c.start, c.end, c.showTime);
        for (auto [x, y] : {std::pair{32, 32}, {2, 2}, {61, 61}}) {
            const std::array<int, 3> got = At(x, y);
            EXPECT_NEAR(got[0], c.grey, 3) << x << "," << y;
            EXPECT_NEAR(got[2], c.grey, 3) << x << "," << y;
        }
        EXPECT_FALSE(gl::IsEnabled(GL_BLEND));
    }
}

TEST_F(ParallaxTest, NearLayerScrollsAWidthPerSevenSecondsAndFarHalfAsFast)
{
    REQUIRE_GL(gl);
    // Left half lit, right half dark: red in the near picture, green in the far one.
    const int nearLayer = AddColumns([](int x) { return std::array{x < 4 ? 255 : 0, 0, 0}; });
    const int farLayer = AddColumns([](int x) { return std::array{0, x < 4 ? 255 : 0, 0}; });
    struct Case {
        const char* what;
        double showTime;
        bool nearShifted, farShifted;  // shifted by half a width
    };
    const Case cases[] = {
        {"at 0", 0, false, false},
        {"3.5 s: the near layer half a width on", 350, true, false},
        {"7 s: the near layer back in place, the far one half a width on", 700, false, true},
        {"14 s: both back in place", 1400, false, false},
        {"21 s", 2100, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PrepareFrame();
        // Full opacity from the start on.
        Draw(nearLayer, farLayer, 0, 0, c.showTime);
        // Pixels 16 and 48 sample the middles of the two halves.
        const int lit = 51;
        EXPECT_NEAR(At(16, 32)[0], c.nearShifted ? 0 : lit, 3) << "near, left";
        EXPECT_NEAR(At(48, 32)[0], c.nearShifted ? lit : 0, 3) << "near, right";
        if (c.showTime != 350) {
            EXPECT_NEAR(At(16, 32)[1], c.farShifted ? 0 : lit, 3) << "far, left";
            EXPECT_NEAR(At(48, 32)[1], c.farShifted ? lit : 0, 3) << "far, right";
        } else {
            // A quarter width on: the lit half now spans pixels 48 to 16 over the wrap.
            EXPECT_NEAR(At(0, 32)[1], lit, 3) << "far, left edge";
            EXPECT_NEAR(At(32, 32)[1], 0, 3) << "far, middle";
        }
    }
}

TEST_F(ParallaxTest, LayersDrawWithTheStateTheFrameLeft)
{
    REQUIRE_GL(gl);
    const int white = AddColumns([](int) { return std::array{255, 255, 255}; });
    // The start-up alpha test passes alpha 1 only: the layers do not show.
    PrepareFrame();
    gl::Enable(GL_ALPHA_TEST);
    gl::AlphaFunc(GL_EQUAL, 1.0f);
    Draw(white, white, 0, 0, 100);
    EXPECT_EQ(At(32, 32)[0], 0);
    EXPECT_TRUE(gl::IsEnabled(GL_ALPHA_TEST));

    // A texture outside the table leaves its layer out; the other still shows.
    struct Case {
        const char* what;
        int nearTexture, farTexture;
        int grey;
    };
    const Case cases[] = {
        {"both", white, white, 102},
        {"near past the table", white + 5, white, 51},
        {"far negative", white, -1, 51},
        {"neither", -1, 1000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PrepareFrame();
        Draw(c.nearTexture, c.farTexture, 0, 0, 100);
        EXPECT_NEAR(At(32, 32)[0], c.grey, 3);
        EXPECT_FALSE(gl::IsEnabled(GL_BLEND));
    }

    // Matrices are the frame's: a half-size view in the model-view matrix
    // puts the layers on the middle half only, and is still there after.
    PrepareFrame();
    gl::Scalef(0.5f, 0.5f, 1.0f);
    GLfloat before[16];
    gl::GetFloatv(GL_MODELVIEW_MATRIX, before);
    Draw(white, white, 0, 0, 100);
    EXPECT_NEAR(At(32, 32)[0], 102, 3);
    EXPECT_EQ(At(4, 32)[0], 0);
    GLfloat after[16];
    gl::GetFloatv(GL_MODELVIEW_MATRIX, after);
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(after[i], before[i]) << i;
}

}  // namespace
