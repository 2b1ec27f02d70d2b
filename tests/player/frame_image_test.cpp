// Frame read-back and PNG files, checked with libpng's reader.
#include "player/font.h"
#include "player/frame_image.h"
#include "player/run.h"
#include "support/gl_context.h"
#include "support/temp_dir.h"

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>

namespace {

TEST(FrameImage, TopRowFirstIntoAnRgbPng)
{
    TestGLContext gl(8, 4);
    REQUIRE_GL(gl);
    // Bottom half blue, top half red (GL rows count from the bottom).
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 2, 8, 2);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);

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
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glRasterPos2i(-1, -1);  // the lower-left corner under the default matrices
    glDrawPixels(kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, drawn.data());

    std::vector<std::uint8_t> rgb;
    ReadFrameRGB(kWidth, kHeight, rgb);
    ASSERT_EQ(rgb.size(), drawn.size());
    // glDrawPixels takes rows bottom-up; the read-back gives them top-down.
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
    EXPECT_TRUE(glIsList(gRun.font.base));
    EXPECT_TRUE(glIsList(gRun.font.base + 95));

    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 64, 0, 64, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor3f(1, 1, 1);
    glRasterPos2i(4, 20);
    glListBase(gRun.font.base - 32);
    glCallLists(2, GL_UNSIGNED_BYTE, "WM");
    std::vector<std::uint8_t> rgb;
    ReadFrameRGB(64, 64, rgb);
    int lit = 0;
    for (std::size_t i = 0; i < rgb.size(); i += 3) lit += rgb[i] > 128;
    // Two bold 24-pixel capitals light well over a hundred pixels.
    EXPECT_GT(lit, 100);

    unsigned int base = gRun.font.base;
    KillFont();
    EXPECT_EQ(gRun.font.base, 0u);
    EXPECT_FALSE(glIsList(base));
}

}  // namespace
