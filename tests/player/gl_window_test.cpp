// The show window on a real GL context (SDL's offscreen driver): the
// start-up GL state, the letterbox band, Clear, and the one-window rule.
#include "platform/sdl_platform.h"
#include "gl/gl.h"
#include "player/frame_image.h"
#include "player/gl_window.h"
#include "player/runtime_procedures.h"
#include "player/run.h"
#include "script/show.h"
#include "support/gl_context.h"
#include "support/param_block.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

class GLWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The last argument 0 keeps a video driver already chosen in the environment.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        {
            // A throwaway context skips the test where no GL context can be made. Its scope ends
            // before the window opens.
            TestGLContext probe;
            REQUIRE_GL(probe);
        }
        ResetRun();
        // The window's context is made on the backend the tests run on.
        if (DefaultTestGLProfile() == TestGLProfile::Es) {
            gRun.player.options.glEs = true;
            gPlatform->useGlEs();
        }
    }
    // Releasing after each test keeps the one-window rule from refusing the next test's Open.
    void TearDown() override { ReleaseGLWindow(); }

    Show show;
    ProcContext ctx{show};

    // Opens the show window the way CreateWin does.
    void Open(int width, int height)
    {
        // CreateWin reads the size from gDisplay, so it is set first.
        gDisplay.displayWidth = width;
        gDisplay.displayHeight = height;
        TestParams params{"test"};
        ProcCreateWin(ctx, &params.block);
        ASSERT_EQ(gDisplay.windowReady, 1);
    }

    // The red channel of each row of the frame, top row first.
    std::vector<int> RowReds()
    {
        // ReadFrameRGB returns the top row first, and the sample is the red byte of each row's
        // middle pixel, at (y x width + width / 2) x 3.
        std::vector<std::uint8_t> rgb;
        ReadFrameRGB(gDisplay.displayWidth, gDisplay.displayHeight, rgb);
        std::vector<int> reds;
        for (int y = 0; y < gDisplay.displayHeight; ++y)
            reds.push_back(rgb[(static_cast<std::size_t>(y) * gDisplay.displayWidth + gDisplay.displayWidth / 2) * 3]);
        return reds;
    }
};

// Identity matrices make the quad from -1 to 1 cover the whole viewport.
void DrawWhiteOverEverything()
{
    gl::MatrixMode(GL_PROJECTION);
    gl::LoadIdentity();
    gl::MatrixMode(GL_MODELVIEW);
    gl::LoadIdentity();
    // With depth testing off, the quad draws whatever the depth buffer holds.
    gl::Disable(GL_DEPTH_TEST);
    gl::Color4f(1, 1, 1, 1);  // alpha 1 passes the start-up alpha test
    gl::Begin(GL_QUADS);
    gl::Vertex2f(-1, -1);
    gl::Vertex2f(1, -1);
    gl::Vertex2f(1, 1);
    gl::Vertex2f(-1, 1);
    gl::End();
}

TEST_F(GLWindowTest, StartUpStateAndScissorBand)
{
    struct Case {
        int width, height, bandY, bandHeight;
    };
    // The band is 9/16 of the width, centred: 640 x 9 / 16 = 360 and (480 - 360) / 2 = 60.
    // Likewise 800 gives 450 and (600 - 450) / 2 = 75.
    for (Case c : {Case{640, 480, 60, 360}, Case{800, 600, 75, 450}}) {
        SCOPED_TRACE(c.height);
        Open(c.width, c.height);
        EXPECT_TRUE(gl::IsEnabled(GL_TEXTURE_2D));
        EXPECT_TRUE(gl::IsEnabled(GL_DEPTH_TEST));
        EXPECT_TRUE(gl::IsEnabled(GL_ALPHA_TEST));
        EXPECT_TRUE(gl::IsEnabled(GL_SCISSOR_TEST));
        GLint value = 0;
        gl::GetIntegerv(GL_SHADE_MODEL, &value);
        EXPECT_EQ(value, GL_SMOOTH);
        gl::GetIntegerv(GL_DEPTH_FUNC, &value);
        EXPECT_EQ(value, GL_LESS);
        gl::GetIntegerv(GL_ALPHA_TEST_FUNC, &value);
        EXPECT_EQ(value, GL_EQUAL);
        gl::GetIntegerv(GL_PERSPECTIVE_CORRECTION_HINT, &value);
        EXPECT_EQ(value, GL_NICEST);
        // Non-zero starting values, so a read that wrote nothing would fail the all-zero check.
        GLfloat alphaRef = 0, clearDepth = 0, clearColor[4] = {1, 1, 1, 1};
        gl::GetFloatv(GL_ALPHA_TEST_REF, &alphaRef);
        EXPECT_FLOAT_EQ(alphaRef, 1.0f);
        gl::GetFloatv(GL_DEPTH_CLEAR_VALUE, &clearDepth);
        // The start-up depth clear value is 0.1, not GL's usual 1.
        EXPECT_NEAR(clearDepth, 0.1f, 1e-6);
        gl::GetFloatv(GL_COLOR_CLEAR_VALUE, clearColor);
        for (float channel : clearColor) EXPECT_EQ(channel, 0.0f);
        GLint box[4] = {};
        gl::GetIntegerv(GL_SCISSOR_BOX, box);
        EXPECT_EQ(box[0], 0);
        EXPECT_EQ(box[1], c.bandY);
        EXPECT_EQ(box[2], c.width);
        EXPECT_EQ(box[3], c.bandHeight);
        GLint viewport[4] = {};
        gl::GetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(viewport[2], c.width);
        EXPECT_EQ(viewport[3], c.height);
        GLint matrixMode = 0;
        gl::GetIntegerv(GL_MATRIX_MODE, &matrixMode);
        EXPECT_EQ(matrixMode, GL_MODELVIEW);
        // The frame buffer the show needs: depth, stencil, destination alpha,
        // and the multitexture entry points.
        GLint bits = 0;
        gl::GetIntegerv(GL_DEPTH_BITS, &bits);
        EXPECT_GE(bits, 24);
        gl::GetIntegerv(GL_STENCIL_BITS, &bits);
        EXPECT_GE(bits, 1);
        gl::GetIntegerv(GL_ALPHA_BITS, &bits);
        EXPECT_GE(bits, 8);
        EXPECT_TRUE(gl::HasMultitexture());
        // Released inside the loop, otherwise the next Open would be refused.
        ReleaseGLWindow();
    }
}

TEST_F(GLWindowTest, BarsStayBlackWhileAFrameDrawsAndClearReachesThem)
{
    Open(640, 480);
    DrawWhiteOverEverything();
    std::vector<int> reds = RowReds();
    // Top row first: rows 0-59 and 420-479 are the bars.
    EXPECT_EQ(reds[0], 0);
    EXPECT_EQ(reds[59], 0);
    EXPECT_EQ(reds[60], 255);
    EXPECT_EQ(reds[419], 255);
    EXPECT_EQ(reds[420], 0);
    EXPECT_EQ(reds[479], 0);

    // Fill the whole window, bars included, then Clear it.
    gl::Disable(GL_SCISSOR_TEST);
    DrawWhiteOverEverything();
    gl::Enable(GL_SCISSOR_TEST);
    ASSERT_EQ(RowReds()[0], 255);
    // Clear blackens the whole window and leaves scissoring on. Its clear values then hold alpha 1
    // and depth 1, where start-up had 0 and 0.1.
    ProcClear(ctx, nullptr);
    for (int red : RowReds()) ASSERT_EQ(red, 0);
    EXPECT_TRUE(gl::IsEnabled(GL_SCISSOR_TEST));
    GLfloat color[4] = {}, depth = 0;
    gl::GetFloatv(GL_COLOR_CLEAR_VALUE, color);
    EXPECT_EQ(color[3], 1.0f);
    gl::GetFloatv(GL_DEPTH_CLEAR_VALUE, &depth);
    EXPECT_EQ(depth, 1.0f);
}

TEST_F(GLWindowTest, ASecondWindowIsRefused)
{
    Open(320, 240);
    SDL_Window* first = gSdlWindow.window;
    TestParams params{"again"};
    // A refused second window sets windowReady back to 0.
    ProcCreateWin(ctx, &params.block);
    EXPECT_EQ(gDisplay.windowReady, 0);
    EXPECT_EQ(gSdlWindow.window, first);  // the first window stays

    // Once released, a window can be made again.
    ReleaseGLWindow();
    // After release the same parameters make a window again.
    ProcCreateWin(ctx, &params.block);
    EXPECT_EQ(gDisplay.windowReady, 1);
}

TEST_F(GLWindowTest, HeadlessFullScreenIsAWindow)
{
    // Full screen is asked for, but on a headless driver the window opens at the requested size
    // and fullScreen is cleared.
    gDisplay.fullScreen = 1;
    Open(320, 240);
    EXPECT_EQ(gDisplay.fullScreen, 0);
    GLint viewport[4] = {};
    gl::GetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 320);
    EXPECT_EQ(viewport[3], 240);
}

}  // namespace
