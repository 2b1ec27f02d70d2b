// The screen-copy effects and GoToHell per frame, headless (llvmpipe) at
// 640 x 480 and 1024 x 768, against an empty frame (the clear alone).
// MotionBlur is two full-screen quads and one copy of the power-of-two block
// (1024 x 512, then 1024 x 1024); Volumetric draws the colonnade of
// examples/volumetric as a mask from its camera at 6 s, copies it and lays
// twenty full-screen layers; GoToHell draws its 20 x 64 mesh at depth 100,
// 2500 triangles one batch each. Each frame ends with glFinish, so the
// rasteriser's work is counted.
#include <benchmark/benchmark.h>

#include "fx/fx_procedures.h"
#include "fx/gotohell.h"
#include "fx/motion_blur.h"
#include "fx/volumetric.h"
#include "gl/gl.h"
#include "media/textures.h"
#include "player/new_show.h"
#include "player/run.h"
#include "render/render_state.h"
#include "scene/cameras.h"
#include "scene/scene.h"
#include "scene/scene_motion.h"
#include "script/show.h"
#include "support/gl_context.h"
#include "support/param_block.h"

#include <filesystem>
#include <memory>
#include <vector>

namespace {

void Call(ProcContext& ctx, ProcHandler handler, std::initializer_list<std::int32_t> values)
{
    const std::vector<std::int32_t> cells(values);
    TestParams params{std::span<const std::int32_t>{cells}};
    handler(ctx, &params.block);
}

// A 64 x 64 picture for GoToHell.
int AddPicture(TextureTable& textures)
{
    auto entry = std::make_unique<TextureEntry>();
    entry->name = "picture";
    entry->width = entry->height = 64;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            entry->pixels.insert(entry->pixels.end(), {std::uint8_t(x * 4), std::uint8_t(y * 4), 160});
    const int index = textures.count++;
    textures.items[index] = std::move(entry);
    if (!UploadTextureAt(textures, index)) return -1;
    return index;
}

struct EffectFrame {
    explicit EffectFrame(const benchmark::State& state)
        : gl(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)))
    {
    }

    // The copy, the mesh, the picture and the posed colonnade.
    bool Prepare()
    {
        if (!gl.Ok()) return false;
        ResetRun();
        ProcInitMotionBlur(ctx, nullptr);
        BuildGoToHellMesh(*show->goToHell, 20, 64);
        picture = AddPicture(*show->textures);
        const std::filesystem::path previous = std::filesystem::current_path();
        std::filesystem::current_path(std::filesystem::path(MIRAVELD_SOURCE_DIR) / "examples" / "volumetric");
        scene = LoadSceneSlot(*show->scenes, "colonnade.3ds");
        std::filesystem::current_path(previous);
        if (scene < 0 || show->screenCopy->blurTexture == 0) return false;
        ctx.time = 600.0;  // every frame is drawn at 6 s
        Call(ctx, ProcSceneMotion, {scene, 0, 0, 0, 0, 240, 0, 800});
        return true;
    }

    static void Clear()
    {
        gl::ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        gl::ClearDepth(1.0);
        gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    TestGLContext gl;
    std::unique_ptr<Show> show = NewShow();
    ProcContext ctx{*show};
    std::int32_t scene = -1;
    int picture = -1;
};

template <typename Draw>
void RunFrames(benchmark::State& state, Draw draw)
{
    EffectFrame frame(state);
    if (!frame.Prepare()) {
        state.SkipWithError("no GL context, screen copy or scene");
        return;
    }
    for (auto _ : state) {
        EffectFrame::Clear();
        draw(frame);
        gl::Finish();
    }
}

void BM_EmptyFrame(benchmark::State& state)
{
    RunFrames(state, [](EffectFrame&) {});
}
BENCHMARK(BM_EmptyFrame)->Args({640, 480})->Args({1024, 768})->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MotionBlur(benchmark::State& state)
{
    RunFrames(state, [](EffectFrame& frame) { Call(frame.ctx, ProcMotionBlur, {30}); });
}
BENCHMARK(BM_MotionBlur)->Args({640, 480})->Args({1024, 768})->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Volumetric(benchmark::State& state)
{
    RunFrames(state, [](EffectFrame& frame) {
        Call(frame.ctx, ProcSetCamView, {frame.scene, 0});
        Call(frame.ctx, ProcVolumetric, {frame.scene, 0});
    });
}
BENCHMARK(BM_Volumetric)->Args({640, 480})->Args({1024, 768})->Unit(benchmark::kMillisecond)->UseRealTime();

// Volumetric's three steps apart: the mask (scene and band), the copy
// alone, the layers alone (over the copy of the previous iteration).
void BM_VolumeMask(benchmark::State& state)
{
    RunFrames(state, [](EffectFrame& frame) {
        Call(frame.ctx, ProcSetCamView, {frame.scene, 0});
        const Scene& scene = *SceneAt(*frame.show->scenes, frame.scene);
        DrawVolumeMask(*frame.show, scene, scene.cameras[0]);
    });
}
BENCHMARK(BM_VolumeMask)->Args({640, 480})->Args({1024, 768})->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GrabScreen(benchmark::State& state)
{
    RunFrames(state, [](EffectFrame& frame) { GrabScreen(*frame.show->screenCopy); });
}
BENCHMARK(BM_GrabScreen)->Args({640, 480})->Args({1024, 768})->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ZoomLayers(benchmark::State& state)
{
    RunFrames(state, [](EffectFrame& frame) { DrawZoomLayers(*frame.show->screenCopy); });
}
BENCHMARK(BM_ZoomLayers)->Args({640, 480})->Args({1024, 768})->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GoToHell(benchmark::State& state)
{
    RunFrames(state, [](EffectFrame& frame) { Call(frame.ctx, ProcGoToHell, {100, frame.picture}); });
}
BENCHMARK(BM_GoToHell)->Args({640, 480})->Args({1024, 768})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
