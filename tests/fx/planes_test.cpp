// Screen planes and fades drawn into a real GL context and read back.
#include "fx/planes.h"

#include "gl/gl.h"
#include "media/textures.h"
#include "player/new_show.h"
#include "script/show.h"
#include "support/gl_context.h"
#include "support/param_block.h"
#include "support/test_picture.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <string>

namespace {

// One colour as the tests want it or read it back. Each channel runs 0..255, and alpha is dropped.
struct Pixel {
    int r, g, b;
};

// Width and height in pixels of both the GL context and the viewport. Every pixel coordinate in
// the tests lies in 0..63.
constexpr int kSize = 64;

// Each test gets a fresh 64 x 64 context, a new show and a proc context bound to that show. No GL
// state or texture table carries over between tests.
class PlaneTest : public ::testing::Test {
protected:
    // An 8 x 8 RGB picture in the table; `colour(x, y)` with y = 0 at the bottom.
    int AddPicture(const std::function<Pixel(int, int)>& colour)
    {
        // The tests treat the returned number as the picture's texture index. Its successor,
        // `picture + 1`, counts as past the table.
        return AddTestPicture(*show->textures, 8, [&](int x, int y) {
            const Pixel p = colour(x, y);
            return std::array<int, 3>{p.r, p.g, p.b};
        });
    }

    // Quadrants: red bottom-left, green bottom-right, blue top-left, white top-right.
    int AddQuadrants()
    {
        // With y = 0 at the bottom, rows 0..3 are the bottom half. In it, columns 0..3 are red and
        // 4..7 are green.
        return AddPicture([](int x, int y) {
            if (y < 4) return x < 4 ? Pixel{255, 0, 0} : Pixel{0, 255, 0};
            return x < 4 ? Pixel{0, 0, 255} : Pixel{255, 255, 255};
        });
    }

    int AddFlat(int grey)
    {
        return AddPicture([grey](int, int) { return Pixel{grey, grey, grey}; });
    }

    // The frame before a plane: a background colour and state that would
    // hide or change the plane if it were left on. The matrices are left
    // askew, as a scene camera would leave them.
    void PrepareFrame(int grey)
    {
        // The viewport equals the context size, so a plane spanning clip space -1..1 covers pixels
        // 0..63.
        gl::Viewport(0, 0, kSize, kSize);
        gl::Enable(GL_TEXTURE_2D);
        gl::ClearColor(grey / 255.0f, grey / 255.0f, grey / 255.0f, 1.0f);
        gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        gl::Enable(GL_LIGHTING);
        gl::Enable(GL_DEPTH_TEST);
        // A depth function of NEVER, an alpha function of NEVER and culling of both faces each
        // discard every fragment. A plane only shows if it turns these tests off.
        gl::DepthFunc(GL_NEVER);
        gl::Enable(GL_ALPHA_TEST);
        gl::AlphaFunc(GL_NEVER, 1.0f);
        gl::Enable(GL_CULL_FACE);
        gl::CullFace(GL_FRONT_AND_BACK);
        gl::MatrixMode(GL_PROJECTION);
        gl::LoadIdentity();
        // This perspective and the shifted modelview below would push a plane drawn under them off
        // centre, or out of view. A plane that shows upright and full must set its own matrices.
        gl::Perspective(60.0, 1.0, 0.5, 10.0);
        gl::MatrixMode(GL_MODELVIEW);
        gl::LoadIdentity();
        gl::Translatef(0.3f, 0.2f, -4.0f);
    }

    // Reads one pixel in window coordinates, where y = 0 is the bottom row. This matches the
    // picture convention, so picture quadrants and screen quadrants line up.
    static Pixel At(int x, int y)
    {
        std::uint8_t rgba[4] = {};
        gl::ReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return {rgba[0], rgba[1], rgba[2]};
    }

    // Members are built in declaration order: the context first, then the show, then `ctx`. `ctx`
    // takes `*show`, so it must stay declared after `show`.
    TestGLContext gl{kSize, kSize};
    std::unique_ptr<Show> show = NewShow();
    ProcContext ctx{*show};  // at show time 0 until a case sets one
};

// Each channel may differ by up to 3. This allows for rounding in blending and texture sampling,
// e.g. 127.5 read back as 127 or 128.
void ExpectPixel(Pixel got, Pixel want, const char* where)
{
    EXPECT_NEAR(got.r, want.r, 3) << where;
    EXPECT_NEAR(got.g, want.g, 3) << where;
    EXPECT_NEAR(got.b, want.b, 3) << where;
}

// These are the states PrepareFrame turns on. Every plane must leave them off for the drawing
// after it.
void ExpectPlaneTestsOff()
{
    EXPECT_FALSE(gl::IsEnabled(GL_LIGHTING));
    EXPECT_FALSE(gl::IsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(gl::IsEnabled(GL_ALPHA_TEST));
    EXPECT_FALSE(gl::IsEnabled(GL_CULL_FACE));
}

TEST_F(PlaneTest, TexPlaneShowCoversTheViewportUprightAndUnmirrored)
{
    REQUIRE_GL(gl);
    // The flat grey picture goes in first, so the quadrant picture is not the first entry. A plane
    // that drew the wrong entry would show grey 50 at all four probes.
    AddFlat(50);
    int picture = AddQuadrants();
    PrepareFrame(128);
    gl::Enable(GL_BLEND);
    gl::BlendFunc(GL_ZERO, GL_ONE);
    TestParams params{picture, 100, 100, 50};
    ProcTexPlaneShow(ctx, &params.block);

    ExpectPixel(At(8, 8), {255, 0, 0}, "bottom left");
    ExpectPixel(At(56, 8), {0, 255, 0}, "bottom right");
    ExpectPixel(At(8, 56), {0, 0, 255}, "top left");
    ExpectPixel(At(56, 56), {255, 255, 255}, "top right");

    ExpectPlaneTestsOff();
    EXPECT_FALSE(gl::IsEnabled(GL_BLEND));
    EXPECT_TRUE(gl::IsEnabled(GL_TEXTURE_2D));
    GLint mode = 0;
    gl::GetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    GLfloat projection[16];
    gl::GetFloatv(GL_PROJECTION_MATRIX, projection);
    // Indices 0, 5, 10 and 15 are the diagonal of the column-major 4 x 4 matrix. The projection is
    // therefore left as identity, not restored to the frame's perspective.
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(projection[i], i % 5 == 0 ? 1.0f : 0.0f) << i;
}

TEST_F(PlaneTest, TexPlaneShowSizesDepthAndUnknownTextures)
{
    REQUIRE_GL(gl);
    int white = AddFlat(255);
    struct Case {
        const char* what;
        std::int32_t texture, halfWidth, halfHeight, depth;
        bool centreCovered, cornerCovered;
    };
    // Half sizes of 100 cover both probes. Half sizes of 50 cover the centre (32, 32) but not the
    // corner (4, 4). Depth 9900 still shows, while 10100, -10, an index one past the table and -1
    // draw nothing.
    const Case cases[] = {
        {"full", white, 100, 100, 50, true, true},
        {"half size", white, 50, 50, 1, true, false},
        {"far", white, 100, 100, 9900, true, true},
        {"beyond the far plane", white, 100, 100, 10100, false, false},
        {"behind the viewer", white, 100, 100, -10, false, false},
        {"texture past the table", white + 1, 100, 100, 50, false, false},
        {"negative texture", -1, 100, 100, 50, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The background is black here, so a red channel above 128 means the white plane drew at
        // that pixel.
        PrepareFrame(0);
        TestParams params{c.texture, c.halfWidth, c.halfHeight, c.depth};
        ProcTexPlaneShow(ctx, &params.block);
        EXPECT_EQ(At(32, 32).r > 128, c.centreCovered);
        EXPECT_EQ(At(4, 4).r > 128, c.cornerCovered);
    }
}

TEST_F(PlaneTest, TexPlaneFadeClampsTheBrightness)
{
    REQUIRE_GL(gl);
    int picture = AddFlat(200);
    struct Case {
        float brightness;
        int expected;
    };
    // The expected value is 200 times the brightness, clamped to 0..1. For example, 0.5 gives 100,
    // 1.5 gives 200 and -0.2 gives 0. Expecting 0 over a background of 90 shows the plane replaces
    // the background rather than adding to it.
    for (Case c : {Case{1.0f, 200}, Case{1.5f, 200}, Case{0.5f, 100}, Case{0.0f, 0}, Case{-0.2f, 0}}) {
        SCOPED_TRACE(c.brightness);
        PrepareFrame(90);
        gl::Enable(GL_BLEND);
        // An additive (ONE, ONE) blend would raise every result by 90 if the plane left it on.
        gl::BlendFunc(GL_ONE, GL_ONE);
        TestParams params{picture, 1.0f, 1.0f, 0.5f, c.brightness};
        ProcTexPlaneFade(ctx, &params.block);
        ExpectPixel(At(32, 32), {c.expected, c.expected, c.expected}, "centre");
        EXPECT_FALSE(gl::IsEnabled(GL_BLEND));
        ExpectPlaneTestsOff();
    }
}

TEST_F(PlaneTest, PlaneFadeVeilFollowsTheShowTime)
{
    REQUIRE_GL(gl);
    struct Case {
        const char* what;
        std::vector<std::int32_t> params;
        double showTime;
        double opacity;
    };
    // With two parameters the black veil's opacity runs 0 to 1 from start to end. A third and
    // fourth parameter give the percentage shown at the start and end. For example, 80 to 20 shown
    // at the midpoint gives 50% shown, so opacity 0.5. With three parameters the third is ignored:
    // 1250 in 1000..2000 gives 0.25. Equal times give the end state whatever the time.
    const Case cases[] = {
        {"halfway", {1000, 2000}, 1500, 0.5},
        {"before the start", {1000, 2000}, 900, 0.0},
        {"at the start", {1000, 2000}, 1000, 0.0},
        {"after the end", {1000, 2000}, 2100, 1.0},
        {"out of black, start", {0, 100, 0, 100}, 0, 1.0},
        {"out of black, halfway", {0, 100, 0, 100}, 50, 0.5},
        {"out of black, end", {0, 100, 0, 100}, 100, 0.0},
        {"from 80% to 20% shown", {0, 100, 80, 20}, 50, 0.5},
        {"three parameters count as two", {1000, 2000, 0}, 1250, 0.25},
        {"equal times: the end state", {1000, 1000}, 500, 1.0},
        {"equal times, four parameters", {1000, 1000, 0, 100}, 1500, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PrepareFrame(255);
        // The veil must restore whatever matrix mode was current, so a mode other than MODELVIEW
        // is set here.
        gl::MatrixMode(GL_TEXTURE);  // the mode is restored, whatever it was
        TestParams params(std::span<const std::int32_t>(c.params));
        ctx.time = c.showTime;
        ProcPlaneFade(ctx, &params.block);
        // This is the white background left through the veil. Opacity 0.5 gives 127.5, which
        // lround makes 128. Opacity 0.25 gives 191.25, which becomes 191.
        const int expected = static_cast<int>(std::lround(255 * (1.0 - c.opacity)));
        ExpectPixel(At(32, 32), {expected, expected, expected}, "centre");
        ExpectPixel(At(0, 0), {expected, expected, expected}, "corner");
        ExpectPlaneTestsOff();
        // The veil is untextured and unblended, and leaves texturing and blending off.
        EXPECT_FALSE(gl::IsEnabled(GL_TEXTURE_2D));
        EXPECT_FALSE(gl::IsEnabled(GL_BLEND));
        GLint mode = 0;
        gl::GetIntegerv(GL_MATRIX_MODE, &mode);
        EXPECT_EQ(mode, GL_TEXTURE);
        gl::MatrixMode(GL_MODELVIEW);
    }
    // The perspective of the veil stays in the projection matrix.
    GLfloat projection[16];
    gl::GetFloatv(GL_PROJECTION_MATRIX, projection);
    // The focal length for a 45-degree vertical field of view. Element 0 is that focal length over
    // a 4:3 aspect, and element 5 is the focal length itself.
    const double focal = 1.0 / std::tan(22.5 * M_PI / 180.0);
    EXPECT_NEAR(projection[0], focal / 1.3333333333333333, 1e-5);
    EXPECT_NEAR(projection[5], focal, 1e-5);
}

TEST_F(PlaneTest, TexPlaneFadeInAddsThePictureOverItsSpan)
{
    REQUIRE_GL(gl);
    int picture = AddFlat(100);
    struct Case {
        const char* what;
        std::int32_t start, end;
        double showTime;
        // The picture grey of 100 is added in proportion to progress through the span. For
        // example, halfway gives 64 + 50 = 114, and the end or later gives 164.
        int expected;  // inside the plane, over a background of 64
    };
    const Case cases[] = {
        {"before the start", 1000, 2000, 500, 64},
        {"at the start", 1000, 2000, 1000, 64},
        {"halfway", 1000, 2000, 1500, 114},
        {"at the end", 1000, 2000, 2000, 164},
        {"after the end", 1000, 2000, 2500, 164},
        {"equal times: the end state", 1000, 1000, 500, 164},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PrepareFrame(64);
        // Identity projection, so the plane's coordinates are clip coordinates directly.
        gl::MatrixMode(GL_PROJECTION);
        gl::LoadIdentity();
        gl::MatrixMode(GL_MODELVIEW);
        ctx.time = c.showTime;
        // Half size 0.5, moved right by 0.5: the right half of the view,
        // from a quarter to three quarters of its height.
        TestParams params{picture, 50, 50, 0, c.start, c.end, 500, 0, 0};
        ProcTexPlaneFadeIn(ctx, &params.block);
        ExpectPixel(At(48, 32), {c.expected, c.expected, c.expected}, "inside");
        ExpectPixel(At(16, 32), {64, 64, 64}, "left of it");
        ExpectPixel(At(48, 60), {64, 64, 64}, "above it");
        ExpectPlaneTestsOff();
        EXPECT_FALSE(gl::IsEnabled(GL_BLEND));
    }
}

TEST_F(PlaneTest, TexPlaneFadeInDrawsUnderTheCurrentProjection)
{
    REQUIRE_GL(gl);
    int picture = AddFlat(100);
    PrepareFrame(0);
    gl::MatrixMode(GL_PROJECTION);
    gl::LoadIdentity();
    // The view is 4 units wide across 64 pixels, so one unit is 16 pixels.
    gl::Ortho(-2.0, 2.0, -2.0, 2.0, -1.0, 1.0);
    gl::MatrixMode(GL_MODELVIEW);
    // Time 3000 is past the 1000..2000 span, so the full grey of 100 is added to the black
    // background.
    ctx.time = 3000;
    TestParams params{picture, 50, 50, 0, 1000, 2000, 500, 0, 0};
    ProcTexPlaneFadeIn(ctx, &params.block);
    // The plane spans x 0..1 of a view 4 wide: pixels 32..48.
    ExpectPixel(At(40, 32), {100, 100, 100}, "inside");
    ExpectPixel(At(56, 32), {0, 0, 0}, "right of it");

    // A texture outside the table adds nothing.
    PrepareFrame(0);
    gl::MatrixMode(GL_PROJECTION);
    gl::LoadIdentity();
    gl::MatrixMode(GL_MODELVIEW);
    // An index past the table; at time 3000 a known texture would add full brightness.
    TestParams unknown{picture + 1, 100, 100, 0, 1000, 2000, 0, 0, 0};
    ProcTexPlaneFadeIn(ctx, &unknown.block);
    ExpectPixel(At(32, 32), {0, 0, 0}, "centre");
}

// What a plane leaves behind for the drawing after it.
struct PlaneState {
    // Everything here is compared after a known and an unknown texture. The two must leave
    // identical state.
    std::array<GLfloat, 16> projection{}, modelView{};
    std::array<GLfloat, 4> colour{};
    GLint blendSource = 0, blendDestination = 0;
    GLint matrixMode = 0;
    // Compares every matrix entry, colour channel and enum exactly.
    bool operator==(const PlaneState&) const = default;
};

PlaneState ReadPlaneState()
{
    PlaneState state;
    gl::GetFloatv(GL_PROJECTION_MATRIX, state.projection.data());
    gl::GetFloatv(GL_MODELVIEW_MATRIX, state.modelView.data());
    gl::GetFloatv(GL_CURRENT_COLOR, state.colour.data());
    gl::GetIntegerv(GL_BLEND_SRC, &state.blendSource);
    gl::GetIntegerv(GL_BLEND_DST, &state.blendDestination);
    gl::GetIntegerv(GL_MATRIX_MODE, &state.matrixMode);
    return state;
}

TEST_F(PlaneTest, AnUnknownTextureSkipsOnlyTheQuad)
{
    REQUIRE_GL(gl);
    const int picture = AddFlat(200);
    struct Case {
        const char* what;
        std::function<void(std::int32_t texture)> draw;
    };
    const Case cases[] = {
        {"TexPlaneShow",
         [this](std::int32_t texture) {
             TestParams params{texture, 100, 100, 50};
             ProcTexPlaneShow(ctx, &params.block);
         }},
        {"TexPlaneFade",
         [this](std::int32_t texture) {
             TestParams params{texture, 1.0f, 1.0f, 0.5f, 0.5f};
             ProcTexPlaneFade(ctx, &params.block);
         }},
        {"TexPlaneFadeIn",
         [this](std::int32_t texture) {
             // At time 1500 this draw is halfway through its 1000..2000 span.
             TestParams params{texture, 100, 100, 0, 1000, 2000, 0, 0, -2000};
             ProcTexPlaneFadeIn(ctx, &params.block);
         }},
    };
    ctx.time = 1500;
    // The state before each call differs from what every plane sets.
    auto prepare = [&] {
        PrepareFrame(64);
        // A current colour and blend function that the tests expect no plane to leave behind. A
        // plane that skipped its state changes would show up as a difference in ReadPlaneState.
        gl::Color4f(0.2f, 0.3f, 0.4f, 0.5f);
        gl::BlendFunc(GL_ZERO, GL_SRC_COLOR);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prepare();
        c.draw(picture);
        const PlaneState drawn = ReadPlaneState();
        // The known texture must change the centre pixel; otherwise the comparison below would
        // prove nothing.
        EXPECT_NE(At(32, 32).r, 64) << "the known texture draws";
        // Three unknown indices: one past the table, negative, and far past the table.
        for (std::int32_t unknown : {picture + 1, -1, 1 << 30}) {
            SCOPED_TRACE(unknown);
            prepare();
            c.draw(unknown);
            ExpectPixel(At(32, 32), {64, 64, 64}, "nothing drawn");
            // Only the quad is skipped. An unknown texture leaves the same matrices, colour and
            // blend function as a known one.
            EXPECT_TRUE(ReadPlaneState() == drawn) << "matrices, colour and blending as with a known texture";
            ExpectPlaneTestsOff();
            EXPECT_FALSE(gl::IsEnabled(GL_BLEND));
        }
    }
}

TEST_F(PlaneTest, APlaneAfterOneWithAnUnknownTextureDrawsUnderTheProjectionItLeft)
{
    REQUIRE_GL(gl);
    const int picture = AddFlat(100);
    // TexPlaneFadeIn draws under the projection left before it: the
    // identity of a picture plane, even one whose texture is unknown. Under
    // the frame's perspective its plane at depth 0 would not show at all.
    for (bool fade : {false, true}) {
        SCOPED_TRACE(fade ? "TexPlaneFade" : "TexPlaneShow");
        PrepareFrame(0);
        if (fade) {
            TestParams unknown{picture + 1, 1.0f, 1.0f, 0.5f, 1.0f};
            ProcTexPlaneFade(ctx, &unknown.block);
        } else {
            TestParams unknown{picture + 1, 100, 100, 50};
            ProcTexPlaneShow(ctx, &unknown.block);
        }
        // Past the fade-in span, so the full grey of 100 must appear in the right half under an
        // identity projection.
        ctx.time = 3000;
        TestParams params{picture, 50, 50, 0, 1000, 2000, 500, 0, 0};
        ProcTexPlaneFadeIn(ctx, &params.block);
        ExpectPixel(At(48, 32), {100, 100, 100}, "inside the right half");
        ExpectPixel(At(16, 32), {0, 0, 0}, "left of it");
    }
}

}  // namespace
