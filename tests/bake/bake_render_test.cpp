// A baked scene drawn by the engine: `miraveld bake` writes the lightmaps of
// a floor with a box floating over it, the scene is loaded as a script loads
// it (SceneLoad, SceneLoadTextures, SceneLoadLightMapNew, the upload) and
// drawn in the light-map mode with lightmap scale 1 into a real GL context.
// Each pixel of the floor must show the light of the scene point under it:
// lit by Lambert's law where the light reaches it, the ambient alone in the
// box's shadow. The small atlases put the faces on several images, so a face
// showing another's texels, or its texels upside down, shows as wrong light.
#include "render/render_test_support.h"

#include "bake_scenes.h"
#include "scene/lightmaps.h"
#include "support/run_binary.h"

#include <string>

namespace {

using render_test::AtScene;
using render_test::Pixel;

constexpr float kLightHeight = 3.0f;
const Vector3 kBoxLow{0.2f, -0.3f, 1.3f}, kBoxHigh{0.8f, 0.3f, 1.5f};

// Whether the segment from floor point (x, y) to the light crosses the box.
bool InShadow(float x, float y)
{
    double t0 = 0.0, t1 = 1.0;
    const double from[3] = {x, y, 0.0}, to[3] = {0.0, 0.0, kLightHeight};
    const double low[3] = {kBoxLow.x, kBoxLow.y, kBoxLow.z}, high[3] = {kBoxHigh.x, kBoxHigh.y, kBoxHigh.z};
    for (int k = 0; k < 3; ++k) {
        const double d = to[k] - from[k];
        if (d == 0) {
            if (from[k] < low[k] || from[k] > high[k]) return false;
            continue;
        }
        double a = (low[k] - from[k]) / d, b = (high[k] - from[k]) / d;
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
    }
    return t0 < t1;
}

class BakeRenderTest : public render_test::RenderTest {};

TEST_F(BakeRenderTest, TheLightMapModeShowsEachFaceItsOwnBakedLightAndTheShadow)
{
    using namespace bake_test;
    const Vector3 light{0, 0, kLightHeight}, colour{0.8f, 0.8f, 0.8f}, ambient{26 / 255.0f, 26 / 255.0f, 26 / 255.0f};
    SceneFile file;
    file.ambientBytes = std::array<std::uint8_t, 3>{26, 26, 26};
    file.materials.push_back(render_test::TexturedMaterial("white"));
    file.objects = {MeshObject("floor", Floor(-2, -2, 2, 2, 0, 4)), MeshObject("box", Box(kBoxLow, kBoxHigh)),
                    render_test::Camera(), Lamp("lamp", light, colour)};
    for (SceneFileObject& object : file.objects)
        if (object.mesh) object.mesh->groups[0].material = "white";
    WriteTexture("white.tga", {255, 255, 255, 255});
    // Load() reads the scene from this name.
    dir.Write("scene0.3ds", WriteSceneFile(file));
    const RunResult bake = RunMiraveld("bake scene0.3ds -o baked.lm --atlas-size 64", dir.Path().string());
    ASSERT_EQ(bake.exitCode, 0) << bake.err;
    ASSERT_TRUE(bake.out.starts_with("44 faces, 5 atlases")) << bake.out;

    Load(file);
    TestParams lightMaps{0, "baked.lm", ""};
    ProcContext ctx{*show};
    ProcSceneLoadLightMapNew(ctx, &lightMaps.block);
    UploadPendingTextures(*show->textures);
    for (const MeshFace& face : show->scenes->scenes[0].objects[0].faces) ASSERT_GE(face.lightMap, 0);
    Draw(render_test::Mode::LightMap);

    const BakeSettings settings;
    // The window's letterbox scissor leaves the rows above and below the 4:3 picture as they were.
    GLint drawn[4] = {};
    gl::GetIntegerv(GL_SCISSOR_BOX, drawn);
    int lit = 0, shadowed = 0;
    for (int py = drawn[1]; py < drawn[1] + drawn[3]; ++py)
        for (int px = drawn[0]; px < drawn[0] + drawn[2]; ++px) {
            const float x = (px + 0.5f) / 16.0f - 2.0f, y = (py + 0.5f) / 16.0f - 2.0f;
            // Not under the box, nor where a step aside changes the shadow.
            if (x > kBoxLow.x - 0.1f && x < kBoxHigh.x + 0.1f && y > kBoxLow.y - 0.1f && y < kBoxHigh.y + 0.1f)
                continue;
            const bool shadow = InShadow(x, y);
            constexpr float kStep = 0.1f;
            if (InShadow(x - kStep, y) != shadow || InShadow(x + kStep, y) != shadow ||
                InShadow(x, y - kStep) != shadow || InShadow(x, y + kStep) != shadow)
                continue;
            const std::array<int, 3> want =
                ExpectedLight(Vector3{x, y, 0}, {0, 0, 1}, ambient, light, colour, settings, shadow ? 0.0 : 1.0);
            render_test::ExpectPixel(render_test::At(px, py), {want[0], want[1], want[2]},
                                     "floor at (" + std::to_string(x) + ", " + std::to_string(y) + ")", 3);
            ++(shadow ? shadowed : lit);
        }
    EXPECT_GT(lit, 1800);
    EXPECT_GT(shadowed, 60);
    // The box's top, lit from just above.
    const Vector3 top{0.5f, 0.0f, kBoxHigh.z};
    const std::array<int, 3> want = ExpectedLight(top, {0, 0, 1}, ambient, light, colour, settings);
    render_test::ExpectPixel(AtScene(top.x, top.y), {want[0], want[1], want[2]}, "the box's top", 3);
}

}  // namespace
