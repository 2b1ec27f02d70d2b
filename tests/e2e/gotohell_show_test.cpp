// The real player on examples/gotohell, headless: the checkerboard flat at
// the start, then the funnel's hole with the darkened, red rim around it.
// The picture's squares are known (make_board.py), so the flat frame is
// checked square by square.
#include "support/png_frame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

namespace {

constexpr int kWidth = 320, kHeight = 240;

struct Colour {
    int r, g, b;
};
const Colour kCream{235, 220, 190}, kRust{150, 60, 30};

// Window pixel (top row first) of point (x, y) of the flat square: the
// effect looks at it from 1.5 units through a 45-degree 4:3 perspective.
int WindowX(double x)
{
    return int((x / (1.5 * std::tan(std::numbers::pi / 8.0) * 4.0 / 3.0) + 1.0) / 2.0 * kWidth);
}
int WindowY(double y)
{
    return kHeight - 1 - int((y / (1.5 * std::tan(std::numbers::pi / 8.0)) + 1.0) / 2.0 * kHeight);
}

TEST(GoToHellShow, AtTheStartThePictureIsFlat)
{
    PngFrame frame;
    std::string error;
    ASSERT_TRUE(RenderExampleFrame("gotohell", 0, "320x240x32", frame, error)) << error;
    ASSERT_EQ(frame.width, kWidth);
    ASSERT_EQ(frame.height, kHeight);
    // The middle of the 8 x 8 board: square (i, j) counted from the bottom
    // left, cream where i + j is even.
    for (int i = 1; i <= 6; ++i)
        for (int j = 2; j <= 5; ++j) {
            const double x = 2.0 * (i + 0.5) / 8.0 - 1.0, y = 2.0 * (j + 0.5) / 8.0 - 1.0;
            const std::uint8_t* p = frame.At(WindowX(x), WindowY(y));
            const Colour want = (i + j) % 2 == 0 ? kCream : kRust;
            EXPECT_NEAR(p[0], want.r, 3) << i << "," << j;
            EXPECT_NEAR(p[1], want.g, 3) << i << "," << j;
            EXPECT_NEAR(p[2], want.b, 3) << i << "," << j;
        }
    // The letterbox bars stay black.
    for (int y : {5, kHeight - 5}) {
        const std::uint8_t* p = frame.At(kWidth / 2, y);
        EXPECT_EQ(p[0] + p[1] + p[2], 0) << y;
    }
}

TEST(GoToHellShow, AtDepth100TheMiddleFallsIntoAHole)
{
    // 3 s: depth 100, halfway along the OsciLine from 0 to 200.
    PngFrame frame;
    std::string error;
    ASSERT_TRUE(RenderExampleFrame("gotohell", 75, "320x240x32", frame, error)) << error;
    // The innermost ring has moved out by sqrt(sqrt(20) x 0.1) = 0.669 and
    // back to z = -1: seen from 2.5 units that is a hole of about 77 pixels'
    // radius, showing the cleared black.
    for (int r : {0, 40, 70}) {
        for (double a : {0.0, 1.0, 2.5, 4.0}) {
            const std::uint8_t* p = frame.At(kWidth / 2 + int(r * std::cos(a)), kHeight / 2 + int(r * std::sin(a)));
            EXPECT_EQ(p[0] + p[1] + p[2], 0) << r << " at " << a;
        }
    }
    // Just outside it the picture is dark and red: blue darkens fastest.
    for (double a : {0.5, 2.0, 3.5, 5.5}) {
        const std::uint8_t* p = frame.At(kWidth / 2 + int(84 * std::cos(a)), kHeight / 2 + int(84 * std::sin(a)));
        EXPECT_GT(p[0], 20) << a;
        EXPECT_GT(p[0], p[1]) << a;
        EXPECT_GE(p[1], p[2]) << a;
        EXPECT_LT(p[2], 20) << a;
    }
    // The edges still show the picture, barely darkened.
    for (int x : {3, kWidth - 4}) {
        const std::uint8_t* p = frame.At(x, kHeight / 2);
        EXPECT_GT(p[0], 120) << x;
    }
}

}  // namespace
