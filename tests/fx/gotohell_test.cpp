// The GoToHell mesh: its layout and deformation as numbers, and the drawn
// picture read back from a real GL context.
#include "fx/gotohell.h"

#include "fx/fx_procedures.h"
#include "gl/gl.h"
#include "media/textures.h"
#include "player/new_show.h"
#include "script/show.h"
#include "support/gl_context.h"
#include "support/log_capture.h"
#include "support/param_block.h"
#include "support/test_picture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>

namespace {

// Twice the signed area of triangle (a, b, c) in the x-y plane.
double DoubleArea(const Vector3& a, const Vector3& b, const Vector3& c)
{
    return (double(b.x) - a.x) * (double(c.y) - a.y) - (double(c.x) - a.x) * (double(b.y) - a.y);
}

class GoToHellMeshTest : public ::testing::Test {
protected:
    std::unique_ptr<Show> show = NewShow();
    GoToHellMesh& mesh = *show->goToHell;
};

TEST_F(GoToHellMeshTest, SizesIndicesAndCoverOfTheSquare)
{
    struct Case {
        std::int32_t rings, segments;
        std::size_t vertices, triangles;
    };
    const Case cases[] = {
        {20, 64, 1284, 2500},           // 2 * 19 * 64 + 64 + 4
        {1, 2, 6, 6},                   // no ring strips: the fan and the corners
        {1, 4, 8, 8},
        {3, 6, 22, 2 * 2 * 6 + 6 + 4},  // quarters that do not divide the ring
        {2, 5, 14, 2 * 5 + 5 + 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rings) + " x " + std::to_string(c.segments));
        ASSERT_TRUE(BuildGoToHellMesh(mesh, c.rings, c.segments));
        EXPECT_EQ(mesh.restPositions.size(), c.vertices);
        EXPECT_EQ(mesh.positions.size(), c.vertices);
        ASSERT_EQ(mesh.triangles.size(), c.triangles);

        // The rings: radius (i + 0.001) / R, segment j at 2 pi j / S.
        for (std::int32_t i = 0; i < c.rings; ++i)
            for (std::int32_t j = 0; j < c.segments; ++j) {
                const Vector3& p = mesh.restPositions[std::size_t(i * c.segments + j)];
                const double r = (i + 0.001) / c.rings, a = 2.0 * std::numbers::pi * j / c.segments;
                EXPECT_NEAR(p.x, r * std::cos(a), 1e-6);
                EXPECT_NEAR(p.y, r * std::sin(a), 1e-6);
                EXPECT_EQ(p.z, 0.0f);
            }

        // Every index names a vertex, and the triangles tile the square
        // without overlap: their areas add up to 4 less the hole inside the
        // innermost ring.
        double area = 0.0;
        for (const auto& t : mesh.triangles) {
            for (std::int32_t k : t) {
                EXPECT_GE(k, 0);
                EXPECT_LT(std::size_t(k), c.vertices);
            }
            area += std::abs(DoubleArea(mesh.restPositions[std::size_t(t[0])], mesh.restPositions[std::size_t(t[1])],
                                        mesh.restPositions[std::size_t(t[2])])) / 2.0;
        }
        const double r0 = 0.001 / c.rings;
        const double hole = c.segments / 2.0 * r0 * r0 * std::sin(2.0 * std::numbers::pi / c.segments);
        EXPECT_NEAR(area, 4.0 - hole, 1e-5);
    }
}

TEST_F(GoToHellMeshTest, CornersAndTheTrianglesThatCloseTheRings)
{
    ASSERT_TRUE(BuildGoToHellMesh(mesh, 20, 64));
    const std::int32_t corner = 20 * 64, outer = 19 * 64;
    const float corners[4][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(mesh.restPositions[std::size_t(corner + k)].x, corners[k][0]);
        EXPECT_EQ(mesh.restPositions[std::size_t(corner + k)].y, corners[k][1]);
    }
    using Triangle = std::array<std::int32_t, 3>;
    // The last segment of a ring joins its first.
    EXPECT_EQ(mesh.triangles[2 * 63], (Triangle{63, 0, 127}));
    EXPECT_EQ(mesh.triangles[2 * 63 + 1], (Triangle{127, 64, 0}));
    // The fan: each quarter of the outer ring to the corner it faces.
    const std::size_t fan = 2 * 19 * 64;
    EXPECT_EQ(mesh.triangles[fan + 0], (Triangle{outer, outer + 1, corner}));
    EXPECT_EQ(mesh.triangles[fan + 16], (Triangle{outer + 16, outer + 17, corner + 1}));
    EXPECT_EQ(mesh.triangles[fan + 63], (Triangle{outer + 63, outer, corner + 3}));
    // The four corner triangles; the last joins segment 0 of the outer ring,
    // so the right edge of the disc meets the square.
    EXPECT_EQ(mesh.triangles[fan + 64], (Triangle{corner, corner + 1, outer + 16}));
    EXPECT_EQ(mesh.triangles[fan + 65], (Triangle{corner + 1, corner + 2, outer + 32}));
    EXPECT_EQ(mesh.triangles[fan + 66], (Triangle{corner + 2, corner + 3, outer + 48}));
    EXPECT_EQ(mesh.triangles[fan + 67], (Triangle{corner + 3, corner, outer}));
}

TEST_F(GoToHellMeshTest, RefusedSizesKeepTheEarlierMesh)
{
    struct Case {
        std::int32_t rings, segments;
    };
    const Case cases[] = {{0, 64}, {-5, 64}, {20, 1}, {20, 0}, {20, -3},
                          {1 << 20, 2}, {0x7fffffff, 0x7fffffff}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rings) + " x " + std::to_string(c.segments));
        ASSERT_TRUE(BuildGoToHellMesh(mesh, 4, 8));
        LogCapture log;
        TestParams params{c.rings, c.segments};
        ProcContext ctx{*show};
        ProcPrepareGoToHell(ctx, &params.block);
        EXPECT_NE(log.Text().find("PrepareGoToHell"), std::string::npos) << log.Text();
        EXPECT_EQ(mesh.rings, 4);
        EXPECT_EQ(mesh.segments, 8);
        EXPECT_EQ(mesh.restPositions.size(), 36u);
    }
    // A valid second call replaces the mesh.
    TestParams params{3, 6};
    ProcContext ctx{*show};
    ProcPrepareGoToHell(ctx, &params.block);
    EXPECT_EQ(mesh.rings, 3);
    EXPECT_EQ(mesh.restPositions.size(), 22u);
}

TEST_F(GoToHellMeshTest, DeformationByDepth)
{
    constexpr std::int32_t R = 20, S = 64;
    ASSERT_TRUE(BuildGoToHellMesh(mesh, R, S));
    const double diagonal = 1.0 / std::sqrt(2.0);
    struct Case {
        double depth;
        double innerPush;   // how far ring 0 moves outwards
        double innerZ;      // its z
        double cornerPush;  // how far the corners move along their diagonals
    };
    const double r0 = 0.001 / R;
    const Case cases[] = {
        {0, 0, 0, 0},
        {100, std::sqrt(std::sqrt(double(R)) * 0.1), -0.1 / (r0 + 0.1), 0.1},
        {1000, std::sqrt(std::sqrt(double(R))), -1.0 / (r0 + 0.1), 1.0},
        // A negative depth pushes nothing out; z and the corners follow the
        // formulas as they stand.
        {-100, 0, 0.1 / (r0 + 0.1), -0.1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.depth);
        DeformGoToHellMesh(mesh, c.depth);
        for (std::int32_t j : {0, 16, 40}) {
            const Vector3& rest = mesh.restPositions[std::size_t(j)];
            const Vector3& p = mesh.positions[std::size_t(j)];
            const double a = 2.0 * std::numbers::pi * j / S;
            EXPECT_NEAR(p.x, rest.x + std::cos(a) * c.innerPush, 1e-5);
            EXPECT_NEAR(p.y, rest.y + std::sin(a) * c.innerPush, 1e-5);
            EXPECT_NEAR(p.z, c.innerZ, 1e-5);
        }
        // The outer ring moves least: sqrt(sqrt(1)) against sqrt(sqrt(R)).
        const Vector3& outer = mesh.positions[std::size_t((R - 1) * S)];
        const double outerRadius = (R - 1 + 0.001) / R;
        EXPECT_NEAR(outer.x, outerRadius + (c.depth > 0 ? std::sqrt(c.depth / 1000.0) : 0.0), 1e-5);
        EXPECT_NEAR(outer.z, -c.depth / ((outerRadius + 0.1) * 1000.0), 1e-5);
        for (int k = 0; k < 4; ++k) {
            const Vector3& rest = mesh.restPositions[std::size_t(R * S + k)];
            const Vector3& p = mesh.positions[std::size_t(R * S + k)];
            EXPECT_NEAR(p.x, rest.x + (rest.x > 0 ? 1 : -1) * diagonal * c.cornerPush, 1e-5);
            EXPECT_NEAR(p.y, rest.y + (rest.y > 0 ? 1 : -1) * diagonal * c.cornerPush, 1e-5);
            EXPECT_EQ(p.z, 0.0f);
        }
    }
}

constexpr int kSize = 64;

struct Pixel {
    int r, g, b;
};

Pixel At(int x, int y)
{
    std::uint8_t rgba[4] = {};
    gl::ReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return {rgba[0], rgba[1], rgba[2]};
}

class GoToHellDrawTest : public ::testing::Test {
protected:
    // A 16 x 16 picture: red grows to the right (16 per texel, from 8),
    // green upwards, blue a constant 200.
    int AddGradient()
    {
        return AddPicture([](int x, int y) { return Pixel{8 + 16 * x, 8 + 16 * y, 200}; });
    }

    int AddPicture(const std::function<Pixel(int, int)>& colour)
    {
        return AddTestPicture(*show->textures, 16, [&](int x, int y) {
            const Pixel p = colour(x, y);
            return std::array<int, 3>{p.r, p.g, p.b};
        });
    }

    // A magenta background; the depth, alpha and blending tests that
    // GoToHell uses as they stand let everything through; lighting and
    // culling on, which it switches off; matrices askew, which it keeps.
    void PrepareFrame()
    {
        gl::Viewport(0, 0, kSize, kSize);
        gl::Disable(GL_SCISSOR_TEST);
        gl::ClearColor(1.0f, 0.0f, 1.0f, 1.0f);
        gl::ClearDepth(1.0);
        gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        gl::Enable(GL_DEPTH_TEST);
        gl::DepthFunc(GL_LESS);
        gl::Disable(GL_ALPHA_TEST);
        gl::Disable(GL_BLEND);
        gl::Disable(GL_TEXTURE_2D);
        gl::Enable(GL_LIGHTING);
        gl::Enable(GL_CULL_FACE);
        gl::CullFace(GL_FRONT_AND_BACK);
        gl::MatrixMode(GL_TEXTURE);
        gl::LoadIdentity();
        gl::MatrixMode(GL_PROJECTION);
        gl::LoadIdentity();
        gl::Perspective(60.0, 1.0, 0.5, 10.0);
        gl::MatrixMode(GL_MODELVIEW);
        gl::LoadIdentity();
        gl::Translatef(0.3f, 0.2f, -4.0f);
    }

    void Draw(std::int32_t depth, std::int32_t texture)
    {
        TestParams params{depth, texture};
        ProcContext ctx{*show};
        ProcGoToHell(ctx, &params.block);
    }

    TestGLContext gl{kSize, kSize};
    std::unique_ptr<Show> show = NewShow();
};

// The window pixel showing point (x, y) of the undeformed square: the
// projection is a 45-degree 4:3 perspective from 1.5 units, whatever the
// viewport's shape.
int PixelX(double x)
{
    const double halfWidth = 1.5 * std::tan(std::numbers::pi / 8.0) * 4.0 / 3.0;
    return int(std::floor((x / halfWidth + 1.0) / 2.0 * kSize));
}
int PixelY(double y)
{
    const double halfHeight = 1.5 * std::tan(std::numbers::pi / 8.0);
    return int(std::floor((y / halfHeight + 1.0) / 2.0 * kSize));
}

TEST_F(GoToHellDrawTest, DepthZeroShowsTheMiddleOfThePictureFlatAndUnshaded)
{
    REQUIRE_GL(gl);
    const int picture = AddGradient();
    ASSERT_TRUE(BuildGoToHellMesh(*show->goToHell, 20, 64));
    PrepareFrame();
    Draw(0, picture);

    // Every pixel is covered: the square is larger than the view.
    for (int y = 0; y < kSize; y += 3)
        for (int x = 0; x < kSize; x += 3) {
            Pixel p = At(x, y);
            ASSERT_FALSE(p.r == 255 && p.g == 0 && p.b == 255) << x << "," << y;
        }
    // Point (x, y) of the square shows texel ((x + 1) / 2, (y + 1) / 2) at
    // full brightness: a linear ramp through the middle of the picture.
    for (double x : {-0.7, -0.3, 0.0, 0.25, 0.6})
        for (double y : {-0.5, 0.0, 0.4}) {
            SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
            const Pixel p = At(PixelX(x), PixelY(y));
            EXPECT_NEAR(p.r, 256.0 * (x + 1.0) / 2.0, 6);
            EXPECT_NEAR(p.g, 256.0 * (y + 1.0) / 2.0, 6);
            EXPECT_NEAR(p.b, 200, 2);
        }
}

TEST_F(GoToHellDrawTest, DepthDarkensTowardsTheCentreWithARedCast)
{
    REQUIRE_GL(gl);
    const int white = AddPicture([](int, int) { return Pixel{255, 255, 255}; });
    ASSERT_TRUE(BuildGoToHellMesh(*show->goToHell, 20, 64));
    PrepareFrame();
    Draw(100, white);

    // Each channel is 1 + c z with c = 0.5, 0.75, 1.25, interpolated over the
    // same z: the losses of red and green are 0.4 and 0.6 of blue's. (Next
    // to the hole blue goes below 0 at the inner ring and is clamped there,
    // so only pixels with some blue left are compared.)
    int previousBlue = 256;
    int compared = 0;
    for (int x = 0; x <= kSize / 2 - 4; x += 2) {
        SCOPED_TRACE(x);
        const Pixel p = At(x, kSize / 2 + 10);
        if (p.r == 255 && p.g == 0 && p.b == 255) continue;  // the funnel's hole
        EXPECT_LE(p.b, previousBlue + 1);                   // darker towards the middle
        previousBlue = p.b;
        if (p.b < 60) continue;
        const double loss = 255.0 - p.b;
        EXPECT_NEAR(255.0 - p.r, 0.4 * loss, 3);
        EXPECT_NEAR(255.0 - p.g, 0.6 * loss, 3);
        ++compared;
    }
    EXPECT_GT(compared, 3);
    EXPECT_LT(previousBlue, 60);
    // The edge of the view shows the outer rings: darkened least.
    EXPECT_GT(At(0, kSize / 2).b, 150);
}

TEST_F(GoToHellDrawTest, StateLeftBehind)
{
    REQUIRE_GL(gl);
    const int picture = AddGradient();
    ASSERT_TRUE(BuildGoToHellMesh(*show->goToHell, 20, 64));
    struct Case {
        const char* what;
        std::int32_t texture;
        bool drawn;
    };
    for (const Case& c : {Case{"a picture", picture, true}, Case{"texture past the table", picture + 1, false},
                          Case{"negative texture", -1, false}}) {
        SCOPED_TRACE(c.what);
        PrepareFrame();
        GLfloat projection[16], modelview[16];
        gl::GetFloatv(GL_PROJECTION_MATRIX, projection);
        gl::GetFloatv(GL_MODELVIEW_MATRIX, modelview);
        // The texture matrix applies to the mesh and is reset after it.
        gl::MatrixMode(GL_TEXTURE);
        gl::Scalef(3.0f, 3.0f, 1.0f);
        gl::MatrixMode(GL_PROJECTION);  // GoToHell leaves the model-view matrix selected
        Draw(300, c.texture);

        const Pixel corner = At(2, 2);
        EXPECT_EQ(corner.r == 255 && corner.g == 0 && corner.b == 255, !c.drawn);
        EXPECT_FALSE(gl::IsEnabled(GL_LIGHTING));
        EXPECT_FALSE(gl::IsEnabled(GL_CULL_FACE));
        EXPECT_TRUE(gl::IsEnabled(GL_DEPTH_TEST));
        EXPECT_TRUE(gl::IsEnabled(GL_TEXTURE_2D));
        GLint mode = 0;
        gl::GetIntegerv(GL_MATRIX_MODE, &mode);
        EXPECT_EQ(mode, GL_MODELVIEW);
        GLfloat after[16];
        gl::GetFloatv(GL_PROJECTION_MATRIX, after);
        for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(after[i], projection[i]) << i;
        gl::GetFloatv(GL_MODELVIEW_MATRIX, after);
        for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(after[i], modelview[i]) << i;
        gl::GetFloatv(GL_TEXTURE_MATRIX, after);
        for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(after[i], i % 5 == 0 ? 1.0f : 0.0f) << i;
        // The depth buffer is cleared after the mesh.
        GLfloat depth = 0.0f;
        gl::ReadPixels(kSize / 2 + 20, kSize / 2, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
        EXPECT_FLOAT_EQ(depth, 1.0f);
        GLint stack = 0;
        gl::GetIntegerv(GL_PROJECTION_STACK_DEPTH, &stack);
        EXPECT_EQ(stack, 1);
        gl::GetIntegerv(GL_MODELVIEW_STACK_DEPTH, &stack);
        EXPECT_EQ(stack, 1);
    }
}

TEST_F(GoToHellDrawTest, BeforeAnyMeshNothingIsDrawnOrChanged)
{
    REQUIRE_GL(gl);
    const int picture = AddGradient();
    PrepareFrame();
    LogCapture log;
    Draw(0, picture);
    EXPECT_NE(log.Text().find("GoToHell"), std::string::npos);
    const Pixel centre = At(kSize / 2, kSize / 2);
    EXPECT_EQ(centre.r, 255);
    EXPECT_EQ(centre.g, 0);
    EXPECT_EQ(centre.b, 255);
    EXPECT_TRUE(gl::IsEnabled(GL_LIGHTING));
    EXPECT_TRUE(gl::IsEnabled(GL_CULL_FACE));
}

}  // namespace
