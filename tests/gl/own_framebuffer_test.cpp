// The es backend's own frame buffer, which the browser draws into: it has
// destination alpha, keeps its pixels from one frame to the next, and
// showing a frame leaves the show's state as it was.
#include "support/gl_context.h"

#include "gl/gl.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

TEST(EsOwnFramebuffer, KeepsAlphaAndPixelsFromFrameToFrame)
{
    gl::SetOwnFramebufferSize(32, 16);
    TestGLContext context(64, 64, TestGLProfile::Es);
    gl::SetOwnFramebufferSize(0, 0);  // later contexts draw into their surface again
    REQUIRE_GL(context);
    GLint viewport[4] = {};
    gl::GetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 32);
    EXPECT_EQ(viewport[3], 16);

    gl::ClearColor(0.25f, 0.5f, 0.75f, 0.5f);
    gl::Clear(GL_COLOR_BUFFER_BIT);
    gl::Enable(GL_SCISSOR_TEST);
    gl::Scissor(0, 0, 8, 8);
    gl::PresentOwnFramebuffer();
    EXPECT_TRUE(gl::IsEnabled(GL_SCISSOR_TEST));

    // The next frame draws over the last without clearing it, still clipped.
    gl::ClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    gl::Clear(GL_COLOR_BUFFER_BIT);
    gl::PresentOwnFramebuffer();
    std::vector<std::uint8_t> rgba(32 * 16 * 4);
    gl::ReadPixels(0, 0, 32, 16, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    const auto pixel = [&](int x, int y) {
        const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * 32 + x) * 4];
        return std::vector<int>{p[0], p[1], p[2], p[3]};
    };
    EXPECT_EQ(pixel(0, 0), (std::vector<int>{255, 0, 0, 255}));
    EXPECT_EQ(pixel(7, 7), (std::vector<int>{255, 0, 0, 255}));
    EXPECT_EQ(pixel(20, 10), (std::vector<int>{64, 128, 191, 128}));
    EXPECT_EQ(gl::Faults(), 0);
}

}  // namespace
