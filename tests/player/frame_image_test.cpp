// Frame read-back and PNG files, checked with libpng's reader.
#include "gl/gl.h"
#include "player/font.h"
#include "player/frame_image.h"
#include "player/run.h"
#include "support/gl_context.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>

namespace {

TEST(FrameImage, TopRowFirstIntoAnRgbPng)
{
    TestGLContext gl(8, 4);
    REQUIRE_GL(gl);
    // Bottom half blue, top half red (GL rows count from the bottom).
    gl::ClearColor(0, 0, 1, 1);
    gl::Clear(GL_COLOR_BUFFER_BIT);
    gl::Enable(GL_SCISSOR_TEST);
    gl::Scissor(0, 2, 8, 2);
    gl::ClearColor(1, 0, 0, 1);
    gl::Clear(GL_COLOR_BUFFER_BIT);
    gl::Disable(GL_SCISSOR_TEST);

    std::vector<std::uint8_t> rgb;
    ReadFrameRGB(8, 4, rgb);
    ASSERT_EQ(rgb.size(), 8u * 4 * 3);
    EXPECT_EQ(rgb[0], 255);           // top-left red
    EXPECT_EQ(rgb[2], 0);
    EXPECT_EQ(rgb[3 * 8 * 3 + 2], 255);  // bottom-left blue

    TempDir dir;
    std::string path = (dir.Path() / "frame.png").string();
    std::string error;
    ASSERT_TRUE(WritePngRGB(path, 8, 4, rgb, error)) << error;

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
    EXPECT_EQ(image.width, 8u);
    EXPECT_EQ(image.height, 4u);
    EXPECT_EQ(image.format, static_cast<png_uint_32>(PNG_FORMAT_RGB));
    std::vector<std::uint8_t> back(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, back.data(), 0, nullptr));
    EXPECT_EQ(back, rgb);
}

// The writer filters and compresses for speed: a picture with every kind of
// row (noise, gradients, flat runs) and an odd width (rows not a multiple of
// four bytes) must still decode to exactly the pixels read back.
TEST(FrameImage, PngKeepsEveryPixelOfAVariedFrame)
{
    constexpr int kWidth = 157, kHeight = 96;
    TestGLContext gl(kWidth, kHeight);
    REQUIRE_GL(gl);
    std::vector<std::uint8_t> drawn(static_cast<std::size_t>(kWidth) * kHeight * 3);
    std::uint32_t seed = 12345;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            std::uint8_t* p = &drawn[(static_cast<std::size_t>(y) * kWidth + x) * 3];
            seed = seed * 1664525u + 1013904223u;
            if (y < kHeight / 3) {  // noise
                p[0] = static_cast<std::uint8_t>(seed >> 24);
                p[1] = static_cast<std::uint8_t>(seed >> 16);
                p[2] = static_cast<std::uint8_t>(seed >> 8);
            } else if (y < 2 * kHeight / 3) {  // gradients, with a little noise
                p[0] = static_cast<std::uint8_t>(x * 255 / (kWidth - 1));
                p[1] = static_cast<std::uint8_t>(y * 5 + (seed >> 30));
                p[2] = static_cast<std::uint8_t>(255 - x);
            } else {  // flat bands
                p[0] = p[1] = p[2] = static_cast<std::uint8_t>(x < kWidth / 2 ? 0 : 200);
            }
        }
    // The picture as a texture drawn texel for pixel over the whole frame.
    GLuint picture = 0;
    gl::GenTextures(1, &picture);
    gl::BindTexture(GL_TEXTURE_2D, picture);
    gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGB, kWidth, kHeight, 0, GL_RGB, GL_UNSIGNED_BYTE, drawn.data());
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl::TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    gl::Enable(GL_TEXTURE_2D);
    gl::Begin(GL_QUADS);
    gl::TexCoord2f(0, 0);
    gl::Vertex2f(-1, -1);
    gl::TexCoord2f(1, 0);
    gl::Vertex2f(1, -1);
    gl::TexCoord2f(1, 1);
    gl::Vertex2f(1, 1);
    gl::TexCoord2f(0, 1);
    gl::Vertex2f(-1, 1);
    gl::End();
    gl::DeleteTextures(1, &picture);

    std::vector<std::uint8_t> rgb;
    ReadFrameRGB(kWidth, kHeight, rgb);
    ASSERT_EQ(rgb.size(), drawn.size());
    // The texture's rows go bottom-up; the read-back gives them top-down.
    const std::size_t rowBytes = static_cast<std::size_t>(kWidth) * 3;
    for (int y = 0; y < kHeight; ++y)
        ASSERT_TRUE(std::equal(rgb.begin() + y * rowBytes, rgb.begin() + (y + 1) * rowBytes,
                               drawn.begin() + (kHeight - 1 - y) * rowBytes))
            << "row " << y;

    TempDir dir;
    std::string path = (dir.Path() / "varied.png").string();
    std::string error;
    ASSERT_TRUE(WritePngRGB(path, kWidth, kHeight, rgb, error)) << error;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
    image.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> back(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, back.data(), 0, nullptr));
    EXPECT_EQ(image.width, static_cast<png_uint_32>(kWidth));
    EXPECT_EQ(back, rgb);
}

TEST(FrameImage, UnwritablePathIsAnError)
{
    std::vector<std::uint8_t> rgb(2 * 2 * 3, 0);
    std::string error;
    EXPECT_FALSE(WritePngRGB("/nonexistent-folder/frame.png", 2, 2, rgb, error));
    EXPECT_NE(error.find("/nonexistent-folder/frame.png"), std::string::npos);
    EXPECT_FALSE(WritePngRGB("unused.png", 3, 2, rgb, error));  // size does not match the pixels
}

TEST(Font, NinetySixListsThatDrawGlyphs)
{
    TestGLContext gl(64, 64);
    REQUIRE_GL(gl);
    ResetRun();
    BuildFont();
    ASSERT_NE(gRun.font.base, 0u);
    EXPECT_TRUE(gl::IsList(gRun.font.base));
    EXPECT_TRUE(gl::IsList(gRun.font.base + 95));

    gl::ClearColor(0, 0, 0, 1);
    gl::Clear(GL_COLOR_BUFFER_BIT);
    gl::MatrixMode(GL_PROJECTION);
    gl::LoadIdentity();
    gl::Ortho(0, 64, 0, 64, -1, 1);
    gl::MatrixMode(GL_MODELVIEW);
    gl::LoadIdentity();
    gl::Color3f(1, 1, 1);
    gl::RasterPos2i(4, 20);
    gl::ListBase(gRun.font.base - 32);
    gl::CallLists(2, GL_UNSIGNED_BYTE, "WM");
    std::vector<std::uint8_t> rgb;
    ReadFrameRGB(64, 64, rgb);
    int lit = 0;
    for (std::size_t i = 0; i < rgb.size(); i += 3) lit += rgb[i] > 128;
    // Two bold 24-pixel capitals light well over a hundred pixels.
    EXPECT_GT(lit, 100);

    unsigned int base = gRun.font.base;
    KillFont();
    EXPECT_EQ(gRun.font.base, 0u);
    EXPECT_FALSE(gl::IsList(base));
}

}  // namespace
