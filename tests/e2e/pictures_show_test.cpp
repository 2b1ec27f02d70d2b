// The real player on examples/pictures, headless, frame by frame: the
// pictures, their fades and the letterbox in the PNG frames it writes. The
// expected colours come from the pictures themselves (make_pictures.py).
#include "support/run_binary.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 320, kHeight = 240;

struct Colour {
    int r, g, b;
};

Colour Scaled(Colour c, double f)
{
    return {int(c.r * f + 0.5), int(c.g * f + 0.5), int(c.b * f + 0.5)};
}

// The sunset's colour at window row y (top first): the picture fills the
// viewport, so its rows spread over the window's height.
Colour Sunset(int y)
{
    double row = (y + 0.5) / kHeight * 60.0 - 0.5;
    double t = std::clamp(row / 59.0, 0.0, 1.0);
    return {int(250 - 210 * t), int(150 - 110 * t), int(40 + 120 * t)};
}

struct Probe {
    int x, y;  // window pixel, top row first
    Colour expected;
    const char* what;
};

struct FrameCase {
    int frame;
    const char* what;
    std::vector<Probe> probes;
};

class PicturesShow : public ::testing::TestWithParam<FrameCase> {};

TEST_P(PicturesShow, FrameShowsTheExpectedPixels)
{
    const FrameCase& c = GetParam();
    TempDir work;
    const std::string show = std::string(MIRAVELD_SOURCE_DIR) + "/examples/pictures";
    const std::string number = std::to_string(c.frame);
    RunResult r = RunMiraveld("--headless --mode 320x240x32 --frames " + number + "-" + number + " --png-dir '" +
                              work.Path().string() + "' '" + show + "'");
    ASSERT_EQ(r.exitCode, 0) << r.err;

    std::string name = "frame-" + std::string(5 - number.size(), '0') + number + ".png";
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, (work.Path() / name).c_str())) << name;
    image.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
    ASSERT_EQ(int(image.width), kWidth);
    ASSERT_EQ(int(image.height), kHeight);

    // The letterbox bars stay black.
    for (int y : {5, kHeight - 5}) {
        const std::uint8_t* p = &rgb[(std::size_t(y) * kWidth + kWidth / 2) * 3];
        EXPECT_LE(p[0] + p[1] + p[2], 3) << "bar at row " << y;
    }
    for (const Probe& probe : c.probes) {
        const std::uint8_t* p = &rgb[(std::size_t(probe.y) * kWidth + probe.x) * 3];
        EXPECT_NEAR(p[0], probe.expected.r, 10) << probe.what;
        EXPECT_NEAR(p[1], probe.expected.g, 10) << probe.what;
        EXPECT_NEAR(p[2], probe.expected.b, 10) << probe.what;
    }
}

// Bars of the stripes picture: bottom half red, green, blue, yellow; top half
// cyan, magenta, white, grey.
const Colour kRed{220, 30, 30}, kGreen{30, 200, 40}, kBlue{40, 60, 220}, kYellow{230, 210, 40};
const Colour kCyan{40, 200, 210}, kMagenta{200, 40, 190}, kWhite{240, 240, 240}, kGrey{110, 110, 110};
const Colour kGlow{255, 230, 170};

Colour Add(Colour a, Colour b)
{
    return {std::min(255, a.r + b.r), std::min(255, a.g + b.g), std::min(255, a.b + b.b)};
}

INSTANTIATE_TEST_SUITE_P(
    Frames, PicturesShow,
    ::testing::Values(
        // 0.48 s: the stripes at 48 % brightness.
        FrameCase{12, "fading in",
                  {{40, 165, Scaled(kRed, 0.48), "red bar"}, {40, 75, Scaled(kCyan, 0.48), "cyan bar"}}},
        // 2 s: the stripes upright and unmirrored.
        FrameCase{50, "stripes",
                  {{40, 165, kRed, "red"},
                   {120, 165, kGreen, "green"},
                   {200, 165, kBlue, "blue"},
                   {280, 165, kYellow, "yellow"},
                   {40, 75, kCyan, "cyan"},
                   {120, 75, kMagenta, "magenta"},
                   {200, 75, kWhite, "white"},
                   {280, 75, kGrey, "grey"}}},
        // 3.48 s: the JPEG, orange above and blue below; the glow is not
        // there yet.
        FrameCase{87, "sunset",
                  {{160, 75, Sunset(75), "upper"}, {160, 165, Sunset(165), "lower"},
                   {160, 120, Sunset(120), "centre"}}},
        // 4.48 s: the glow added at 48 % of its centre's opacity (0.96).
        FrameCase{112, "glow halfway",
                  {{160, 120, Add(Sunset(120), Scaled(kGlow, 0.48 * 0.956)), "centre"},
                   {10, 120, Sunset(120), "beside the glow"}}},
        // 7 s: the plain white plane under a veil of half opacity.
        FrameCase{175, "fade to black",
                  {{40, 75, {128, 128, 128}, "upper"}, {280, 165, {128, 128, 128}, "lower"}}}),
    [](const ::testing::TestParamInfo<FrameCase>& info) { return "Frame" + std::to_string(info.param.frame); });

}  // namespace
