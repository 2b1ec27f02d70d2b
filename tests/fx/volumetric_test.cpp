// Volumetric drawn into a real GL context and read back. The scene is
// written with the 3DS writer and loaded as a script loads it; the test
// looks at it through an orthographic view in place of SetCamView. The
// expected frames come from a model of the effect: the mask (white in the
// band where the scene is absent), then twenty layers of the copy, each
// sampled bilinearly where its stretched quad puts it and blended at 0.1.
#include "fx/volumetric.h"

#include "fx/fx_procedures.h"
#include "fx/motion_blur.h"
#include "gl/gl.h"
#include "player/new_show.h"
#include "player/run.h"
#include "scene/scene.h"
#include "scene/scene_writer.h"
#include "script/show.h"
#include "support/gl_context.h"
#include "support/log_capture.h"
#include "support/param_block.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 480, kHeight = 96;  // a 512 x 128 copy; the band is x = 200 .. 280

// The scene's object: a quad over x0..x1 of the view (-1 .. 1), full height.
SceneFileObject Block(float x0, float x1)
{
    SceneFileMesh mesh;
    for (auto [x, y] : {std::pair{x0, -2.0f}, {x1, -2.0f}, {x1, 2.0f}, {x0, 2.0f}})
        mesh.vertices.push_back(Vector3{x * 50.0f, y * 50.0f, 0.0f});  // the loader divides by 50
    mesh.texCoords = std::vector<std::array<float, 2>>{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    mesh.faces = {{0, 1, 2, 0}, {0, 2, 3, 0}};
    mesh.groups = {{"plain", {0, 1}}};
    return {"block", std::move(mesh), {}, {}};
}

SceneFile BlockScene(std::optional<std::pair<float, float>> block)
{
    SceneFile file;
    file.materials.push_back(SceneFileMaterial{"plain", {}, {}});
    if (block) file.objects.push_back(Block(block->first, block->second));
    file.objects.push_back({"cam", {}, SceneFileCamera{}, {}});
    return file;
}

// The model: mask(x) for window column x, 1 white, 0 black.
using Mask = std::function<double(int)>;

// The copy sampled bilinearly at s (pixels from the left edge), as the
// layers' linear filter reads it.
double Sample(const Mask& mask, double s)
{
    const double t = s - 0.5;
    const int k = static_cast<int>(std::floor(t));
    const double f = t - k;
    return (1.0 - f) * mask(k) + f * mask(k + 1);
}

// Column x after the twenty layers, 0..255. The mask does not change along
// a column, so only the horizontal stretch of each layer matters.
double Smeared(const Mask& mask, int x)
{
    double v = mask(x);
    for (int i = 0; i < 20; ++i) {
        const double s = (x + 0.5 + 5.0 * i) * kWidth / (kWidth + 10.0 * i);
        v = 0.1 * Sample(mask, s) + 0.9 * v;
    }
    return 255.0 * v;
}

struct Rgba {
    int r, g, b, a;
};

Rgba At(int x, int y)
{
    std::uint8_t p[4] = {};
    gl::ReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2], p[3]};
}

class VolumetricTest : public ::testing::Test {
protected:
    void SetUp() override { ResetRun(); }
    void TearDown() override { ResetRun(); }

    std::int32_t Load(const SceneFile& file)
    {
        const std::string name = "scene" + std::to_string(show->scenes->sceneCount) + ".3ds";
        dir.Write(name, WriteSceneFile(file));
        return LoadSceneSlot(*show->scenes, name);
    }

    void InitMotionBlur()
    {
        ProcContext ctx{*show};
        ProcInitMotionBlur(ctx, nullptr);
    }

    // A frame as Clear leaves it, grey so that a skipped effect shows, with
    // the alpha test and scissor off and an orthographic view of x and y
    // from -1 to 1.
    static void PrepareFrame()
    {
        gl::Viewport(0, 0, kWidth, kHeight);
        gl::Disable(GL_SCISSOR_TEST);
        gl::Disable(GL_ALPHA_TEST);
        gl::ClearColor(0.5f, 0.5f, 0.5f, 1.0f);
        gl::ClearDepth(1.0);
        gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        gl::MatrixMode(GL_PROJECTION);
        gl::LoadIdentity();
        gl::Ortho(-1.0, 1.0, -1.0, 1.0, -20.0, 20.0);
        gl::MatrixMode(GL_MODELVIEW);
        gl::LoadIdentity();
    }

    void Volumetric(std::int32_t scene, std::int32_t camera)
    {
        TestParams params{scene, camera};
        ProcContext ctx{*show};
        ProcVolumetric(ctx, &params.block);
    }

    TestGLContext gl{kWidth, kHeight};
    TempDir dir{true};
    std::unique_ptr<Show> show = NewShow();
};

TEST_F(VolumetricTest, TheBandAndTheSilhouetteSmearedByTheLayers)
{
    REQUIRE_GL(gl);
    auto band = [](int x) { return x >= 200 && x < kWidth - 200; };
    struct Case {
        const char* what;
        std::optional<std::pair<float, float>> block;
        Mask mask;
    };
    const Case cases[] = {
        {"no objects", std::nullopt, [&](int x) { return band(x) ? 1.0 : 0.0; }},
        {"the object outside the view", std::pair{3.0f, 4.0f}, [&](int x) { return band(x) ? 1.0 : 0.0; }},
        // x = -1 .. 0 is the left half of the window, columns 0 .. 239.
        {"the object over the left half", std::pair{-1.0f, 0.0f},
         [&](int x) { return band(x) && x >= kWidth / 2 ? 1.0 : 0.0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        show = NewShow();
        const std::int32_t scene = Load(BlockScene(c.block));
        ASSERT_GE(scene, 0);
        InitMotionBlur();
        PrepareFrame();
        Volumetric(scene, 0);
        for (int x : {100, 150, 165, 175, 185, 195, 199, 201, 210, 225, 238, 242, 255, 270, 279, 281, 300, 330}) {
            for (int y : {5, kHeight / 2, kHeight - 5}) {
                const Rgba p = At(x, y);
                const double want = Smeared(c.mask, x);
                EXPECT_NEAR(p.r, want, 4) << x << "," << y;
                EXPECT_EQ(p.g, p.r) << x << "," << y;
                EXPECT_EQ(p.b, p.r) << x << "," << y;
            }
        }
    }
}

TEST_F(VolumetricTest, TheStartUpAlphaTestDropsTheLayers)
{
    REQUIRE_GL(gl);
    const std::int32_t scene = Load(BlockScene(std::pair{-1.0f, 0.0f}));
    InitMotionBlur();
    PrepareFrame();
    gl::Enable(GL_ALPHA_TEST);
    gl::AlphaFunc(GL_EQUAL, 1.0f);
    Volumetric(scene, 0);
    // The mask alone: black strips, the object black, the rest of the band
    // white.
    for (int x : {100, 199, 210, 239, 240, 260, 279, 280, 350}) {
        const int want = x >= 240 && x < 280 ? 255 : 0;
        EXPECT_EQ(At(x, kHeight / 2).r, want) << x;
    }
    EXPECT_TRUE(gl::IsEnabled(GL_ALPHA_TEST));
}

TEST_F(VolumetricTest, StateLeftBehind)
{
    REQUIRE_GL(gl);
    const std::int32_t scene = Load(BlockScene(std::pair{-1.0f, 0.0f}));
    InitMotionBlur();
    PrepareFrame();
    gl::MatrixMode(GL_PROJECTION);
    gl::Translatef(0.25f, 0.0f, 0.0f);
    GLfloat projection[16];
    gl::GetFloatv(GL_PROJECTION_MATRIX, projection);
    Volumetric(scene, 0);

    EXPECT_TRUE(gl::IsEnabled(GL_BLEND));
    GLint source = 0, destination = 0;
    gl::GetIntegerv(GL_BLEND_SRC, &source);
    gl::GetIntegerv(GL_BLEND_DST, &destination);
    EXPECT_EQ(source, GL_SRC_ALPHA);
    EXPECT_EQ(destination, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_FALSE(gl::IsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(gl::IsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(gl::IsEnabled(GL_LIGHTING));
    EXPECT_TRUE(gl::IsEnabled(GL_TEXTURE_2D));
    GLint bound = 0, mode = 0;
    gl::GetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(GLuint(bound), show->screenCopy->blurTexture);
    gl::GetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    GLfloat clear[4] = {1, 1, 1, 1};
    gl::GetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    for (float c : clear) EXPECT_EQ(c, 0.0f);
    GLboolean mask[4] = {};
    gl::GetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_TRUE(mask[0] && mask[1] && mask[2] && mask[3]);
    // The camera's projection is kept for what follows.
    GLfloat after[16];
    gl::GetFloatv(GL_PROJECTION_MATRIX, after);
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(after[i], projection[i]) << i;
    GLint stack = 0;
    gl::GetIntegerv(GL_PROJECTION_STACK_DEPTH, &stack);
    EXPECT_EQ(stack, 1);
    gl::GetIntegerv(GL_MODELVIEW_STACK_DEPTH, &stack);
    EXPECT_EQ(stack, 1);
}

TEST_F(VolumetricTest, SkippedWithoutCopySceneOrCamera)
{
    REQUIRE_GL(gl);
    const std::int32_t scene = Load(BlockScene(std::nullopt));
    struct Case {
        const char* what;
        bool init;
        std::int32_t scene, camera;
        const char* logged;
    };
    const Case cases[] = {
        {"before InitMotionBlur", false, scene, 0, "InitMotionBlur"},
        {"no such scene", true, scene + 1, 0, "Volumetric"},
        {"negative scene", true, -1, 0, "Volumetric"},
        {"no such camera", true, scene, 1, "Volumetric"},
        {"negative camera", true, scene, -1, "Volumetric"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        *show->screenCopy = ScreenCopy{};  // no copy made yet; the scene stays
        if (c.init) InitMotionBlur();
        PrepareFrame();
        LogCapture log;
        Volumetric(c.scene, c.camera);
        EXPECT_NE(log.Text().find(c.logged), std::string::npos) << log.Text();
        for (int x : {10, 240, 470}) EXPECT_EQ(At(x, kHeight / 2).r, 128) << x;
    }
}

}  // namespace
