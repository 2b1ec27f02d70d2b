// The screen copy and the motion blur, drawn into a real GL context and read
// back. Frames are painted with scissored clears; the alpha test is off
// unless a case says otherwise (the effect blends through destination alpha
// and leaves the test as it stands).
#include "fx/motion_blur.h"

#include "fx/fx_procedures.h"
#include "gl/gl.h"
#include "player/new_show.h"
#include "script/show.h"
#include "support/gl_context.h"
#include "support/log_capture.h"
#include "support/param_block.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// Each case pairs a side with the smallest power of two at or above it. For example, 480 lies
// between 256 and 512, so it gives 512, and 513 gives 1024. Zero and negative sides give 1, and
// the largest int32 gives 1 << 30, the biggest power of two an int32 holds.
TEST(ScreenCopySide, SmallestPowerOfTwoNotBelow)
{
    struct Case {
        std::int32_t side, expected;
    };
    for (Case c : {Case{1, 1}, Case{2, 2}, Case{3, 4}, Case{480, 512}, Case{511, 512}, Case{512, 512},
                   Case{513, 1024}, Case{640, 1024}, Case{1023, 1024}, Case{1025, 2048}, Case{0, 1}, Case{-7, 1},
                   Case{0x7fffffff, 1 << 30}}) {
        // Streaming the input side makes a failing line in the table name its case.
        EXPECT_EQ(ScreenCopySide(c.side), c.expected) << c.side;
    }
}

// Without a current GL context, init only logs. blurTexture stays 0, the value the other tests
// read as no copy.
TEST(InitMotionBlur, WithoutAGLContextMakesNothing)
{
    const std::unique_ptr<Show> show = NewShow();
    ProcContext ctx{*show};
    LogCapture log;
    // Every init call in this file passes no parameter block.
    ProcInitMotionBlur(ctx, nullptr);
    EXPECT_NE(log.Text().find("no GL context yet"), std::string::npos) << log.Text();
    EXPECT_EQ(show->screenCopy->blurTexture, 0u);
}

// ScreenCopySide turns 640 into 1024 and 480 into 512. The copy records both that texture size and
// the display size it was taken from.
TEST(InitMotionBlur, A640x480WindowGetsA1024x512CopyAndItsLogLine)
{
    TestGLContext gl{640, 480};
    REQUIRE_GL(gl);
    const std::unique_ptr<Show> show = NewShow();
    ProcContext ctx{*show};
    LogCapture log;
    ProcInitMotionBlur(ctx, nullptr);
    // This is the whole captured text, so a successful init logs this one line and nothing more.
    EXPECT_EQ(log.Text(), "Tx= 1024   Ty=  512\n");
    const ScreenCopy& copy = *show->screenCopy;
    EXPECT_NE(copy.blurTexture, 0u);
    EXPECT_EQ(copy.blurTexWidth, 1024);
    EXPECT_EQ(copy.blurTexHeight, 512);
    EXPECT_EQ(copy.displayWidth, 640);
    EXPECT_EQ(copy.displayHeight, 480);
    // All transparent black, filtered linearly without mip-maps.
    gl::BindTexture(GL_TEXTURE_2D, copy.blurTexture);
    GLint width = 0, format = 0, minFilter = 0;
    gl::GetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    gl::GetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    gl::GetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(format, GL_RGBA);
    EXPECT_EQ(minFilter, GL_LINEAR);
    // The buffer is pre-filled with 7, so the all-zero count below proves that GetTexImage
    // overwrote every byte.
    std::vector<std::uint8_t> texels(1024 * 512 * 4, 7);
    gl::GetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    EXPECT_EQ(std::count(texels.begin(), texels.end(), 0), std::ptrdiff_t(texels.size()));
}

// The size is set only through gl::Viewport here, so init must take the display size from the
// viewport. A zero in either side must stop it before any texture is made.
TEST(InitMotionBlur, AnEmptyViewportMakesNothing)
{
    TestGLContext gl{64, 64};
    REQUIRE_GL(gl);
    const std::unique_ptr<Show> show = NewShow();
    ProcContext ctx{*show};
    for (auto [width, height] : {std::pair{0, 64}, std::pair{64, 0}}) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        gl::Viewport(0, 0, width, height);
        // A fresh capture per case keeps the first case's log line from satisfying the second.
        LogCapture log;
        ProcInitMotionBlur(ctx, nullptr);
        EXPECT_NE(log.Text().find("no screen copy made"), std::string::npos) << log.Text();
        EXPECT_EQ(show->screenCopy->blurTexture, 0u);
    }
}

// ScreenCopySide rounds 80 up to 128 and 60 up to 64.
constexpr int kWidth = 80, kHeight = 60;  // a 128 x 64 copy

struct Colour {
    int r, g, b;
};

struct Rgba {
    int r, g, b, a;
};

// GL counts y from the bottom row, so (0, 0) is the lower-left pixel.
Rgba At(int x, int y)
{
    std::uint8_t p[4] = {};
    gl::ReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2], p[3]};
}

void ExpectColour(Rgba got, Colour want, const std::string& where)
{
    EXPECT_NEAR(got.r, want.r, 2) << where;
    EXPECT_NEAR(got.g, want.g, 2) << where;
    EXPECT_NEAR(got.b, want.b, 2) << where;
}

class MotionBlurTest : public ::testing::Test {
protected:
    // A frame of one colour with alpha `alpha`, the lower `band` rows in
    // `lower` instead; the state the blur must override is left on.
    void Paint(Colour upper, Colour lower = {-1, 0, 0}, int band = 0, float alpha = 0.0f)
    {
        // Clears honour the scissor box, so both tests are turned off before the full-frame clear.
        gl::Disable(GL_ALPHA_TEST);
        gl::Disable(GL_SCISSOR_TEST);
        gl::ClearColor(upper.r / 255.0f, upper.g / 255.0f, upper.b / 255.0f, alpha);
        gl::Clear(GL_COLOR_BUFFER_BIT);
        // A lower red of -1, the default, marks a frame with no band.
        if (lower.r >= 0) {
            gl::Enable(GL_SCISSOR_TEST);
            // The scissor origin is the bottom-left, so the band covers rows 0 to band - 1.
            gl::Scissor(0, 0, kWidth, band);
            gl::ClearColor(lower.r / 255.0f, lower.g / 255.0f, lower.b / 255.0f, alpha);
            gl::Clear(GL_COLOR_BUFFER_BIT);
            gl::Disable(GL_SCISSOR_TEST);
        }
        // Each setting from here on would hide or move the blur's quads if the effect kept it:
        // depth test GL_NEVER, lighting, texgen, a zero-zero blend and a projection shifted by 5.
        // The expected colours appear only if ProcMotionBlur sets its own state.
        gl::Enable(GL_DEPTH_TEST);
        gl::DepthFunc(GL_NEVER);
        gl::Enable(GL_LIGHTING);
        gl::Enable(GL_TEXTURE_GEN_S);
        gl::Enable(GL_BLEND);
        gl::BlendFunc(GL_ZERO, GL_ZERO);
        gl::MatrixMode(GL_PROJECTION);
        gl::LoadIdentity();
        gl::Translatef(5.0f, 0.0f, 0.0f);
        gl::MatrixMode(GL_MODELVIEW);
        gl::LoadIdentity();
    }

    // amount is the only parameter, a percentage where 100 keeps the frame and 0 shows the copy.
    void Blur(std::int32_t amount)
    {
        TestParams params{amount};
        ProcMotionBlur(ctx, &params.block);
    }

    TestGLContext gl{kWidth, kHeight};
    std::unique_ptr<Show> show = NewShow();
    ProcContext ctx{*show};
};

// Result = frame * amount/100 + copy * (1 - amount/100). At 20 after a: b*0.2 + a*0.8 = (0+160,
// 12+80, 48+32) = (160, 92, 80). In the trail, the copy holds (100, 80, 140), so b at 50 gives
// (50, 70, 190).
TEST_F(MotionBlurTest, EachFrameMixesWithTheCopyOfTheLast)
{
    REQUIRE_GL(gl);
    struct Step {
        Colour frame;
        std::int32_t amount;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        Colour expected;
    };
    const Colour a{200, 100, 40}, b{0, 60, 240};
    const Case cases[] = {
        {"amount 100 leaves the frame", {{a, 100}}, a},
        {"the first frame mixes with the empty copy", {{a, 50}}, {100, 50, 20}},
        {"the first frame at 20", {{a, 20}}, {40, 20, 8}},
        {"two frames half and half", {{a, 100}, {b, 50}}, {100, 80, 140}},
        {"two frames at 20", {{a, 100}, {b, 20}}, {160, 92, 80}},
        // The copy holds the last result, so older frames fade by 1 - a.
        {"a trail", {{a, 100}, {b, 50}, {b, 50}}, {50, 70, 190}},
        {"amount 0 shows the copy", {{a, 100}, {b, 0}}, a},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Init runs again for each case. The second case's (100, 50, 20) holds only if this call
        // empties the copy the first case left.
        ProcInitMotionBlur(ctx, nullptr);
        for (const Step& step : c.steps) {
            Paint(step.frame);
            Blur(step.amount);
        }
        // The centre and two opposite corners show that the mix covers the whole viewport.
        ExpectColour(At(kWidth / 2, kHeight / 2), c.expected, "middle");
        ExpectColour(At(0, 0), c.expected, "bottom left");
        ExpectColour(At(kWidth - 1, kHeight - 1), c.expected, "top right");
    }
}

// Frame one has white above a black 20-row band and is copied at 100. Black at 50 then gives 128
// wherever the copy is white and 0 in the band. A copy flipped upside down would put the band in
// rows 40 to 59, so (40, 50) would read black.
TEST_F(MotionBlurTest, TheCopyIsLaidOverUpright)
{
    REQUIRE_GL(gl);
    ProcInitMotionBlur(ctx, nullptr);
    // White above, black in the lower 20 rows; then an all-black frame.
    Paint({255, 255, 255}, {0, 0, 0}, 20);
    Blur(100);
    Paint({0, 0, 0});
    Blur(50);
    ExpectColour(At(40, 50), {128, 128, 128}, "upper");
    // Row 25 is five rows above the band's top row, 19, so it still reads 128.
    ExpectColour(At(40, 25), {128, 128, 128}, "just above the band");
    ExpectColour(At(40, 14), {0, 0, 0}, "band");
    ExpectColour(At(3, 3), {0, 0, 0}, "band corner");
}

// The blur runs with a 10 x 10 viewport and the texture matrix mode current. Afterwards it must
// leave a full 80 x 60 viewport, the model-view mode and the copy bound. Depth test and texturing
// stay on; blend, lighting and texgen stay off.
TEST_F(MotionBlurTest, StateLeftBehind)
{
    REQUIRE_GL(gl);
    ProcInitMotionBlur(ctx, nullptr);
    Paint({10, 20, 30});
    gl::Viewport(5, 5, 10, 10);
    gl::MatrixMode(GL_TEXTURE);
    Blur(100);
    // Amount 100 writes alpha 1, through the viewport as it stood.
    EXPECT_EQ(At(8, 8).a, 255);
    EXPECT_TRUE(gl::IsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(gl::IsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(gl::IsEnabled(GL_BLEND));
    EXPECT_FALSE(gl::IsEnabled(GL_LIGHTING));
    EXPECT_FALSE(gl::IsEnabled(GL_TEXTURE_GEN_S));
    GLint viewport[4] = {};
    gl::GetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 0);
    EXPECT_EQ(viewport[1], 0);
    EXPECT_EQ(viewport[2], kWidth);
    EXPECT_EQ(viewport[3], kHeight);
    GLint mode = 0, bound = 0, format = 0;
    gl::GetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    gl::GetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(GLuint(bound), show->screenCopy->blurTexture);
    gl::GetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    // Init made the copy GL_RGBA, but after a blur its level 0 reads back as GL_RGB.
    EXPECT_EQ(format, GL_RGB);
    // The matrices are those of before.
    GLfloat projection[16];
    gl::GetFloatv(GL_PROJECTION_MATRIX, projection);
    // In GL's column-major order, element 12 holds the x translation of 5 that Paint put in the
    // projection.
    EXPECT_FLOAT_EQ(projection[12], 5.0f);
    GLboolean mask[4] = {};
    gl::GetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_TRUE(mask[0] && mask[1] && mask[2] && mask[3]);
}

// With GL_EQUAL 1 on, amount 50 no longer sets the mix. A frame at alpha 1 comes out as b, and at
// alpha 0 the copy a shows. The alpha test is still enabled afterwards.
TEST_F(MotionBlurTest, TheStartUpAlphaTestDropsTheWeightQuad)
{
    REQUIRE_GL(gl);
    ProcInitMotionBlur(ctx, nullptr);
    const Colour a{200, 100, 40}, b{0, 60, 240};
    Paint(a);
    Blur(100);
    // The frame's own alpha stays and weighs the mix: 1 keeps the frame, 0
    // shows the copy.
    for (float alpha : {1.0f, 0.0f}) {
        SCOPED_TRACE(alpha);
        Paint(b, {-1, 0, 0}, 0, alpha);
        gl::Enable(GL_ALPHA_TEST);
        gl::AlphaFunc(GL_EQUAL, 1.0f);
        Blur(50);
        ExpectColour(At(40, 30), alpha == 1.0f ? b : a, "middle");
        EXPECT_TRUE(gl::IsEnabled(GL_ALPHA_TEST));
        // Put the first frame back in the copy for the next case.
        Paint(a);
        Blur(100);
    }
}

// A blur before any init logs a pointer to InitMotionBlur. It leaves the painted frame and the
// blend and lighting Paint switched on.
TEST_F(MotionBlurTest, BeforeInitMotionBlurNothingHappens)
{
    REQUIRE_GL(gl);
    const Colour a{200, 100, 40};
    Paint(a);
    LogCapture log;
    Blur(50);
    EXPECT_NE(log.Text().find("InitMotionBlur"), std::string::npos) << log.Text();
    ExpectColour(At(40, 30), a, "middle");
    EXPECT_TRUE(gl::IsEnabled(GL_BLEND));
    EXPECT_TRUE(gl::IsEnabled(GL_LIGHTING));
}

}  // namespace
