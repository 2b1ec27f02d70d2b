// Scene drawing cost: one frame of a 100 000-triangle textured scene drawn
// headless at 640 x 480 (llvmpipe) in each of the renderer's three modes,
// against this machine's floor for those triangles: one clear, then the same
// triangles drawn with one vertex-array call, one texture bound and no state
// changes. Each frame ends with glFinish, so the rasteriser's work is
// counted. Target: the lit mode within 1.5 times the floor. The light-map
// modes draw each run of faces sharing both textures with one call, two
// texture units; here every face shares one lightmap (bench/light_map_batches
// measures a baked scene's 16 atlases).
#include <benchmark/benchmark.h>

#include "gl/gl.h"
#include "grid_mesh.h"

#include "media/image_files.h"
#include "media/textures.h"
#include "render/render_state.h"
#include "render/scene_renderer.h"
#include "player/new_show.h"
#include "player/gl_window.h"
#include "player/runtime_procedures.h"
#include "player/run.h"
#include "scene/scene.h"
#include "scene/scene_setup.h"
#include "script/show.h"
#include "support/gl_context.h"
#include "support/param_block.h"
#include "support/temp_dir.h"

#include <memory>
#include <vector>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

// A show folder with the scene loaded into slot 0 and its textures uploaded,
// in a GL context with the window's start-up state. Two grids of 125 x 200
// quads (face counts are 16-bit per object) lie side by side 6 units in front
// of the origin, filling most of a 45-degree 4:3 view from it, under one
// omni light at the eye; every face has a lightmap.
struct ShowFrame {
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
        WriteFlatTga("mat.tga", 64, {180, 140, 90, 255});
        WriteFlatTga("light.tga", 16, {160, 160, 160, 255});
        SceneFile file;
        file.materials.push_back(SceneFileMaterial{"mat", {}, "mat.tga"});
        for (const float left : {-125.0f, 0.0f}) {
            SceneFileObject grid;
            grid.name = left < 0 ? "left" : "right";
            grid.mesh = GridMesh(125, 200, Vector3{left, -100.0f, -300.0f});
            file.objects.push_back(grid);
        }
        file.objects.push_back(SceneFileObject{"cam", {}, SceneFileCamera{}, {}});
        file.objects.push_back(SceneFileObject{"lamp", {}, {}, SceneFileLight{{0, 0, 0}, Vector3{1, 1, 1}}});
        dir.Write("grid.3ds", WriteSceneFile(file));
        if (LoadSceneSlot(*show->scenes, "grid.3ds") != 0) return false;
        TestParams textures{0};
        ProcSceneLoadTextures(ctx, &textures.block);
        const int lightMap = AcquireTexture(*show->textures, "light.tga");
        UploadPendingTextures(*show->textures);
        for (SceneObject& object : show->scenes->scenes[0].objects)
            for (MeshFace& face : object.faces) {
                face.lightMap = lightMap;
                face.lightMapUV[1][0] = face.lightMapUV[2][0] = face.lightMapUV[2][1] = 1.0f;
            }
        return TriangleCount() == 100000;
    }

    int TriangleCount() const
    {
        int count = 0;
        for (const SceneObject& object : show->scenes->scenes[0].objects) count += object.faceCount;
        return count;
    }

    // The view the camera procedures would load: the flight mode's own.
    static void LookAtGrids()
    {
        gl::MatrixMode(GL_PROJECTION);
        gl::LoadIdentity();
        gl::Perspective(45.0, 4.0 / 3.0, 0.1, 100.0);
        gl::MatrixMode(GL_MODELVIEW);
        gl::LoadIdentity();
    }

    void WriteFlatTga(const std::string& name, int side, Rgba colour)
    {
        TgaFile tga;
        tga.width = tga.height = side;
        tga.pixels.assign(static_cast<std::size_t>(side * side), colour);
        dir.Write(name, EncodeTga(tga));
    }
};

// Frames of `draw` in a prepared show, each finished.
template <typename Draw>
void RunFrames(benchmark::State& state, ShowFrame& frame, Draw draw)
{
    ShowFrame::LookAtGrids();
    for (auto _ : state) {
        draw(frame.ctx);
        gl::Finish();
    }
    state.counters["triangles"] = frame.TriangleCount();
}

void BM_Floor(benchmark::State& state)
{
    ShowFrame frame;
    if (!frame.Prepare()) {
        state.SkipWithError("no GL context or the scene did not load");
        return;
    }
    std::vector<float> all;
    for (const SceneObject& object : frame.show->scenes->scenes[0].objects)
        for (const std::vector<float>& triangles : object.groupTriangles)
            all.insert(all.end(), triangles.begin(), triangles.end());
    BindTextureIndex(*frame.show->textures, frame.show->scenes->scenes[0].materials[0].textureIndex);
    gl::InterleavedArrays(GL_T2F_N3F_V3F, 0, all.data());
    const auto vertices = static_cast<GLsizei>(all.size() / 8);
    RunFrames(state, frame, [vertices](ProcContext& ctx) {
        ProcClear(ctx, nullptr);
        gl::DrawArrays(GL_TRIANGLES, 0, vertices);
    });
}
BENCHMARK(BM_Floor)->Unit(benchmark::kMillisecond)->UseRealTime();

// One of the renderer's procedures, in a prepared show.
template <typename Draw>
void RunMode(benchmark::State& state, Draw draw)
{
    ShowFrame frame;
    if (!frame.Prepare()) {
        state.SkipWithError("no GL context or the scene did not load");
        return;
    }
    RunFrames(state, frame, draw);
}

void BM_LitMode(benchmark::State& state)
{
    RunMode(state, [](ProcContext& ctx) {
        ProcClear(ctx, nullptr);
        TestParams p{0, 0, 0, 0};
        ProcSceneRender(ctx, &p.block);
    });
}
BENCHMARK(BM_LitMode)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LightMapMode(benchmark::State& state)
{
    RunMode(state, [](ProcContext& ctx) {
        TestParams p{0, 0, 0, 0, 1000};
        ProcSceneRenderLightMap(ctx, &p.block);
    });
}
BENCHMARK(BM_LightMapMode)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FlightMode(benchmark::State& state)
{
    RunMode(state, [](ProcContext& ctx) {
        TestParams p{0, 0, 0};
        ProcSceneFlightLightMap(ctx, &p.block);
    });
}
BENCHMARK(BM_FlightMode)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
