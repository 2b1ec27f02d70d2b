// Stencil shadow cost: one lit frame at 640 x 480 (llvmpipe, headless) of a
// floor under 20 000 caster triangles (1 667 closed boxes in one object,
// the camera's shadow set), with the shadow pass and without it. Each frame
// ends with glFinish, so the rasteriser's work is counted. The counter
// "silhouette" is the number of edges each pass extrudes (drawn twice).
#include <benchmark/benchmark.h>

#include "gl/gl.h"
#include "media/image_files.h"
#include "media/textures.h"
#include "render/render_state.h"
#include "render/scene_renderer.h"
#include "render/shadows.h"
#include "player/new_show.h"
#include "player/gl_window.h"
#include "player/runtime_procedures.h"
#include "player/run.h"
#include "scene/scene.h"
#include "scene/scene_setup.h"
#include "scene/scene_writer.h"
#include "scene/visibility.h"
#include "script/show.h"
#include "support/gl_context.h"
#include "support/param_block.h"
#include "support/temp_dir.h"

#include <memory>
#include <utility>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kBoxesPerSide = 41;  // 41 x 41 boxes less 14: 1 667 x 12 triangles
constexpr int kBoxes = 1667;
constexpr float kFileUnits = 50.0f;  // per scene unit

// Closed boxes of side `size` (scene units) on a square lattice from -4 to 4
// in x and y at height z, eight shared corners and twelve outward faces each.
SceneFileMesh Boxes(float size, float z)
{
    SceneFileMesh mesh;
    mesh.texCoords.emplace();
    SceneFileGroup group{"mat", {}};
    static const std::uint16_t kFaces[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                                                {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    for (int n = 0; n < kBoxes; ++n) {
        const float x = -4.0f + 8.0f * static_cast<float>(n % kBoxesPerSide) / (kBoxesPerSide - 1);
        const float y = -4.0f + 8.0f * static_cast<float>(n / kBoxesPerSide) / (kBoxesPerSide - 1);
        const auto first = static_cast<std::uint16_t>(mesh.vertices.size());
        for (int k = 0; k < 8; ++k) {
            const float cx = x + ((k == 1 || k == 2 || k == 5 || k == 6) ? size : 0.0f);
            const float cy = y + ((k == 2 || k == 3 || k == 6 || k == 7) ? size : 0.0f);
            const float cz = z + (k >= 4 ? size : 0.0f);
            mesh.vertices.push_back(Vector3{cx * kFileUnits, cy * kFileUnits, cz * kFileUnits});
            mesh.texCoords->push_back({0.0f, 0.0f});
        }
        for (const auto& f : kFaces) {
            group.faces.push_back(static_cast<std::uint16_t>(mesh.faces.size()));
            mesh.faces.push_back({static_cast<std::uint16_t>(first + f[0]), static_cast<std::uint16_t>(first + f[1]),
                                  static_cast<std::uint16_t>(first + f[2]), 0});
        }
    }
    mesh.groups.push_back(group);
    return mesh;
}

// One quad from -6 to 6 in x and y at z -12, facing the eye at the origin.
SceneFileMesh Floor()
{
    SceneFileMesh mesh;
    mesh.texCoords = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (const auto& [x, y] : {std::pair{-6.0f, -6.0f}, {6.0f, -6.0f}, {6.0f, 6.0f}, {-6.0f, 6.0f}})
        mesh.vertices.push_back(Vector3{x * kFileUnits, y * kFileUnits, -12.0f * kFileUnits});
    mesh.faces = {{0, 1, 2, 0}, {0, 2, 3, 0}};
    mesh.groups.push_back(SceneFileGroup{"mat", {0, 1}});
    return mesh;
}

struct ShadowFrame {
    TestGLContext gl{kWidth, kHeight};
    TempDir dir{true};
    std::unique_ptr<Show> show = NewShow();
    ProcContext ctx{*show};

    bool Prepare()
    {
        if (!gl.Ok()) return false;
        ResetRun();
        gDisplay.displayWidth = kWidth;
        gDisplay.displayHeight = kHeight;
        InitGL();
        TgaFile tga;
        tga.width = tga.height = 4;
        tga.pixels.assign(16, Rgba{200, 200, 200, 255});
        dir.Write("mat.tga", EncodeTga(tga));
        SceneFile file;
        file.materials.push_back(SceneFileMaterial{"mat", {}, "mat.tga"});
        file.objects.push_back(SceneFileObject{"floor", Floor(), {}, {}});
        file.objects.push_back(SceneFileObject{"boxes", Boxes(0.1f, -9.0f), {}, {}});
        file.objects.push_back(SceneFileObject{"cam", {}, SceneFileCamera{}, {}});
        file.objects.push_back(
            SceneFileObject{"lamp", {}, {}, SceneFileLight{{2.0f * kFileUnits, 2.0f * kFileUnits, 0}, Vector3{1, 1, 1}}});
        dir.Write("boxes.3ds", WriteSceneFile(file));
        if (LoadSceneSlot(*show->scenes, "boxes.3ds") != 0) return false;
        TestParams textures{0};
        ProcSceneLoadTextures(ctx, &textures.block);
        UploadPendingTextures(*show->textures);
        Scene& scene = show->scenes->scenes[0];
        show->visibility->sets[0] = VisibilitySet{0, {1}};
        show->visibility->count = 1;
        scene.cameras[0].shadowSet = 0;
        gl::MatrixMode(GL_PROJECTION);
        gl::LoadIdentity();
        gl::Perspective(45.0, 4.0 / 3.0, 0.1, 100.0);
        gl::MatrixMode(GL_MODELVIEW);
        gl::LoadIdentity();
        return scene.objects[1].faceCount == 12 * kBoxes;
    }
};

void RunFrames(benchmark::State& state, bool shadows)
{
    ShadowFrame frame;
    if (!frame.Prepare()) {
        state.SkipWithError("no GL context or the scene did not load");
        return;
    }
    for (auto _ : state) {
        ProcClear(frame.ctx, nullptr);
        TestParams p{0, 0, shadows ? 1 : 0, 0};
        ProcSceneRender(frame.ctx, &p.block);
        gl::Finish();
    }
    const Scene& scene = frame.show->scenes->scenes[0];
    const SceneObject& boxes = scene.objects[1];
    const Vector3 light = scene.lights[0].position;
    MarkFacing(boxes, light);
    state.counters["casterTriangles"] = boxes.faceCount;
    state.counters["silhouette"] = DrawShadowVolume(boxes, light);
}

void BM_WithoutShadows(benchmark::State& state) { RunFrames(state, false); }
BENCHMARK(BM_WithoutShadows)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WithShadows(benchmark::State& state) { RunFrames(state, true); }
BENCHMARK(BM_WithShadows)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
