// The preview's HUD: what its lines say, and how they are drawn over a
// frame on a real GL context without changing any state the show relies on.
#include "gl/gl.h"
#include "player/demo_clock.h"
#include "player/font.h"
#include "player/frame_image.h"
#include "player/hud.h"
#include "player/run.h"
#include "support/gl_context.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <array>
#include <vector>

namespace {

std::vector<std::string> Texts(const std::vector<HudLine>& lines)
{
    std::vector<std::string> texts;
    for (const HudLine& line : lines) texts.push_back(line.text);
    return texts;
}

TEST(HudLines, TimeFramePartCallsRateAndWarnings)
{
    HudFacts playing;
    playing.showTime = 12.32f;
    playing.part = 2;
    playing.partCount = 7;
    playing.partStart = 1000;
    playing.partEnd = 1250;
    playing.calls = {"Clear", "TexPlaneShow", "OsciFloat"};
    playing.framesPerSecond = 59.94f;
    EXPECT_EQ(Texts(HudLines(playing, 80)),
              (std::vector<std::string>{"12.32 s   frame 308", "part 2 of 0-6  10.00-12.50 s: Clear TexPlaneShow OsciFloat",
                                        "59.9 frames/s"}));

    // The hundredth the timeline runs in: frame 50 comes a hair before 2 s.
    HudFacts paused = playing;
    paused.showTime = CaptureFrameTime(50);
    paused.paused = true;
    paused.calls.clear();
    EXPECT_EQ(HudLines(paused, 80)[0].text, "1.99 s   frame 50   paused");
    EXPECT_EQ(HudLines(paused, 80)[1].text, "part 2 of 0-6  10.00-12.50 s: no calls");
    // Frame 317 is 12.67999 s, which the timeline takes as 12.67.
    paused.showTime = CaptureFrameTime(317);
    EXPECT_EQ(HudLines(paused, 80)[0].text, "12.67 s   frame 317   paused");

    // The frame a recording numbers so, an hour in, where the steps have drifted.
    paused.showTime = CaptureFrameTime(90000);
    EXPECT_EQ(HudLines(paused, 80)[0].text, "3602.26 s   frame 90000   paused");

    HudFacts over = playing;
    over.part = -1;
    EXPECT_EQ(HudLines(over, 80)[1].text, "after the last part");
    over.partCount = 0;
    EXPECT_EQ(HudLines(over, 80)[1].text, "no timed calls");

    // Errors and warnings come last, as alerts; long lines go on indented.
    HudFacts failing = playing;
    failing.reloadError = "script.txt:6: Unknow procedure 'Nothing'";
    failing.warning = "WARNING: sky.tga: no such file in the show folder";
    std::vector<HudLine> lines = HudLines(failing, 30);
    std::vector<std::string> expected = {
        "12.32 s   frame 308",
        "part 2 of 0-6  10.00-12.50 s:",
        "  Clear TexPlaneShow OsciFloat",
        "59.9 frames/s",
        "reload failed: script.txt:6:",
        "  Unknow procedure 'Nothing'",
        "WARNING: sky.tga: no such file",
        "  in the show folder",
    };
    EXPECT_EQ(Texts(lines), expected);
    for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i].alert, i >= 4) << i;
    for (const HudLine& line : lines) EXPECT_LE(line.text.size(), 30u);
    // A word longer than a line is cut where the line is full.
    failing.reloadError.clear();
    failing.warning = "WARNING: " + std::string(40, 'x') + ".tga";
    lines = HudLines(failing, 30);
    EXPECT_EQ(lines[4].text, "WARNING:");
    EXPECT_EQ(lines[5].text, "  " + std::string(28, 'x'));
    EXPECT_EQ(lines[6].text, "  " + std::string(12, 'x') + ".tga");
}

class HudDrawing : public ::testing::Test {
protected:
    static constexpr int kWidth = 320, kHeight = 240;

    void SetUp() override
    {
        REQUIRE_GL(gl);
        ResetRun();
        BuildFont();
        ASSERT_NE(gRun.font.base, 0u);
        ASSERT_GT(gRun.font.advance, 10.0f);
        // A frame of the show: a dark blue picture.
        gl::ClearColor(0.0f, 0.0f, 0.25f, 1.0f);
        gl::Clear(GL_COLOR_BUFFER_BIT);
    }
    void TearDown() override
    {
        KillFont();
    }

    // How many pixels of row band [top, bottom) (y = 0 at the top) are
    // lit, and the largest x of one.
    std::array<int, 2> Lit(const std::vector<std::uint8_t>& rgb, int top, int bottom, bool yellow = false) const
    {
        int count = 0, right = -1;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * kWidth + x) * 3];
                bool lit = yellow ? p[0] > 240 && p[1] > 200 && p[1] < 230 && p[2] < 70
                                  : p[0] > 240 && p[1] > 240 && p[2] > 240;
                if (lit) {
                    ++count;
                    right = std::max(right, x);
                }
            }
        return {count, right};
    }

    TestGLContext gl{kWidth, kHeight};
};

TEST_F(HudDrawing, LinesAreDrawnTopLeftOverTheFrame)
{
    DrawHud({{"MMMMMMMMMM", false}, {"MMMMM", true}}, kWidth, kHeight);
    std::vector<std::uint8_t> rgb;
    ReadFrameRGB(kWidth, kHeight, rgb);
    // First line: ten characters wide, white, below the top margin.
    auto first = Lit(rgb, 8, 34);
    EXPECT_GT(first[0], 200);
    EXPECT_NEAR(first[1], 8 + 10 * gRun.font.advance, gRun.font.advance);
    EXPECT_EQ(Lit(rgb, 0, 6)[0], 0);
    // Second line: half as wide, in the alert colour.
    auto second = Lit(rgb, 34, 60, true);
    EXPECT_GT(second[0], 100);
    EXPECT_NEAR(second[1], 8 + 5 * gRun.font.advance, gRun.font.advance);
    // The rest of the frame is as the show drew it.
    const std::uint8_t* below = &rgb[(static_cast<std::size_t>(120) * kWidth + 160) * 3];
    EXPECT_EQ(below[0], 0);
    EXPECT_EQ(below[2], 64);
    EXPECT_EQ(Lit(rgb, 62, kHeight)[0] + Lit(rgb, 62, kHeight, true)[0], 0);
}

TEST_F(HudDrawing, TheShowsStateIsLeftAsItWas)
{
    // State a show's calls leave behind for its next frame.
    gl::Enable(GL_LIGHTING);
    gl::Enable(GL_TEXTURE_2D);
    gl::Enable(GL_DEPTH_TEST);
    gl::Enable(GL_ALPHA_TEST);
    gl::AlphaFunc(GL_EQUAL, 1.0f);
    gl::Enable(GL_SCISSOR_TEST);
    gl::Scissor(0, 30, kWidth, 180);
    gl::Enable(GL_BLEND);
    gl::BlendFunc(GL_ONE, GL_ONE);
    gl::ColorMask(GL_TRUE, GL_FALSE, GL_TRUE, GL_FALSE);
    gl::Viewport(10, 20, 100, 50);
    gl::MatrixMode(GL_PROJECTION);
    gl::LoadIdentity();
    gl::Perspective(45.0, 4.0 / 3.0, 0.01, 100.0);
    gl::MatrixMode(GL_MODELVIEW);
    gl::LoadIdentity();
    gl::Translatef(1.0f, 2.0f, -3.0f);
    gl::ActiveTextureARB(GL_TEXTURE1_ARB);
    gl::Enable(GL_TEXTURE_2D);
    gl::MatrixMode(GL_PROJECTION);
    gl::Color4f(0.2f, 0.3f, 0.4f, 0.5f);
    gl::ListBase(5);

    auto state = [] {
        std::vector<float> values;
        auto get = [&](GLenum name, int count) {
            std::array<GLfloat, 16> v{};
            gl::GetFloatv(name, v.data());
            values.insert(values.end(), v.begin(), v.begin() + count);
        };
        for (GLenum name : {GL_LIGHTING, GL_DEPTH_TEST, GL_ALPHA_TEST, GL_SCISSOR_TEST, GL_BLEND, GL_TEXTURE_2D})
            values.push_back(gl::IsEnabled(name));
        get(GL_ACTIVE_TEXTURE_ARB, 1);
        get(GL_SCISSOR_BOX, 4);
        get(GL_VIEWPORT, 4);
        get(GL_COLOR_WRITEMASK, 4);
        get(GL_CURRENT_COLOR, 4);
        get(GL_LIST_BASE, 1);
        get(GL_MATRIX_MODE, 1);
        get(GL_PROJECTION_MATRIX, 16);
        get(GL_MODELVIEW_MATRIX, 16);
        get(GL_ALPHA_TEST_FUNC, 1);
        get(GL_BLEND_DST, 1);
        get(GL_PROJECTION_STACK_DEPTH, 1);
        get(GL_MODELVIEW_STACK_DEPTH, 1);
        get(GL_ATTRIB_STACK_DEPTH, 1);
        gl::ActiveTextureARB(GL_TEXTURE0_ARB);
        values.push_back(gl::IsEnabled(GL_TEXTURE_2D));
        gl::ActiveTextureARB(GL_TEXTURE1_ARB);
        return values;
    };
    const std::vector<float> before = state();
    DrawHud({{"HUD", false}, {"warning", true}}, kWidth, kHeight);
    EXPECT_EQ(state(), before);
    EXPECT_EQ(gl::GetError(), static_cast<GLenum>(GL_NO_ERROR));

    // The text shows whatever the show left switched on.
    gl::ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    std::vector<std::uint8_t> rgb;
    ReadFrameRGB(kWidth, kHeight, rgb);
    EXPECT_GT(Lit(rgb, 8, 34)[0], 50);
}

}  // namespace
