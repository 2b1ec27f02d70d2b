// Particle cost: ten systems of 2000 live particles each, every particle
// drawn as a base and a main sprite, headless at 640 x 480 (llvmpipe),
// against an empty frame (the clear alone). Motion alone shows the share of
// the simulation; drawing alone that of the 40 000 immediate-mode squares.
// The first argument is how far back the view stands, in hundredths of a
// scene unit: at 0 the systems are 0.9 in front of it and their smallest
// sprites (half-size 0.01) cover about 23 x 31 pixels each; 400 puts them at
// a scene camera's distance, 4.9 away. The second is 1 with base sprites, 0
// without: a base sprite is drawn unblended between blended main sprites, so
// every sprite is a draw of its own, while main sprites alone batch. Each frame ends with glFinish, so the
// rasteriser's work is counted, and the show time steps 4 hundredths per
// frame, as a recording does.
#include <benchmark/benchmark.h>

#include "fx/particles.h"
#include "gl/gl.h"
#include "media/textures.h"
#include "player/new_show.h"
#include "script/show.h"
#include "support/gl_context.h"
#include "support/param_block.h"

#include <cmath>
#include <memory>
#include <string>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kSystems = 10;
constexpr std::int32_t kParticles = 2000;

// A 32 x 32 RGBA dot whose opacity falls off from the middle.
int AddDot(TextureTable& textures, const std::string& name)
{
    auto entry = std::make_unique<TextureEntry>();
    entry->name = name;
    entry->width = entry->height = 32;
    entry->format = kTextureRgba;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const double d = std::hypot(x - 15.5, y - 15.5) / 16.0;
            const auto a = static_cast<std::uint8_t>(d < 1.0 ? 255 * (1.0 - d) : 0);
            entry->pixels.insert(entry->pixels.end(), {255, 255, 255, a});
        }
    const int index = textures.count++;
    textures.items[index] = std::move(entry);
    if (!UploadTextureAt(textures, index)) return -1;
    return index;
}

void Call(ProcContext& ctx, ProcHandler handler, std::initializer_list<std::int32_t> values)
{
    const std::vector<std::int32_t> cells(values);
    TestParams params{std::span<const std::int32_t>{cells}};
    handler(ctx, &params.block);
}

// Ten fountains side by side in front of a 45-degree 4:3 view, each with
// 2000 particles alive from the first frame (rate 2000 x t^2, started 2 s
// before it), thrown up and sideways and re-born as they leave the box.
struct ParticleFrame {
    TestGLContext gl{kWidth, kHeight};
    std::unique_ptr<Show> show = NewShow();
    ProcContext ctx{*show};  // its time is the show time of the frame

    bool Prepare(std::int64_t viewBack, bool withBase)
    {
        if (!gl.Ok()) return false;
        const int spark = AddDot(*show->textures, "spark");
        const int ember = AddDot(*show->textures, "ember");
        for (int s = 0; s < kSystems; ++s) {
            Call(ctx, ProcPSystemInit, {s, kParticles, 2000000, spark, withBase ? ember : -1, 4000});
            Call(ctx, ProcPSystemSetSize, {s, 1, 1});
            Call(ctx, ProcPSystemSetEmiter, {s, -40 + 9 * s, -20, -90, 0, 100, 0, 10, 10});
            Call(ctx, ProcPSystemVector, {s, 0, 0, 100, 0, 30, 50, 0, 0, 0, 0, -50});
            Call(ctx, ProcPSystemVector, {s, 1, 100, 0, 0, -10, 10, 0, 0, 0, 0, 0});
            Call(ctx, ProcPSystemTarget, {s, -40 + 9 * s, -20, -90});
        }
        gl::Viewport(0, 0, kWidth, kHeight);
        gl::Enable(GL_TEXTURE_2D);
        gl::MatrixMode(GL_PROJECTION);
        gl::LoadIdentity();
        gl::Perspective(45.0, 4.0 / 3.0, 0.1, 100.0);
        // As a camera's view, in the projection matrix.
        gl::Translated(0.0, 0.0, -static_cast<double>(viewBack) / 100.0);
        gl::MatrixMode(GL_MODELVIEW);
        gl::LoadIdentity();
        ctx.time = 200.0;
        Move();
        return ParticleSystemAt(*show->particles, kSystems - 1)->liveCount == kParticles;
    }

    static void Clear()
    {
        gl::ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    void Move()
    {
        for (std::int32_t s = 0; s < kSystems; ++s) Call(ctx, ProcPSystemMotion, {s, 0});
    }

    void Render()
    {
        for (std::int32_t s = 0; s < kSystems; ++s) Call(ctx, ProcPSystemRender, {s});
    }
};

template <typename Draw>
void RunFrames(benchmark::State& state, Draw draw)
{
    ParticleFrame frame;
    if (!frame.Prepare(state.range(0), state.range(1) != 0)) {
        state.SkipWithError("no GL context or the systems did not fill");
        return;
    }
    for (auto _ : state) {
        frame.ctx.time += 4.0;
        draw(frame);
        gl::Finish();
    }
    state.counters["particles"] = kSystems * kParticles;
}

void BM_EmptyFrame(benchmark::State& state)
{
    RunFrames(state, [](ParticleFrame&) { ParticleFrame::Clear(); });
}
BENCHMARK(BM_EmptyFrame)->Args({0, 1})->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MotionOnly(benchmark::State& state)
{
    RunFrames(state, [](ParticleFrame& frame) { frame.Move(); });
}
BENCHMARK(BM_MotionOnly)->Args({0, 1})->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RenderOnly(benchmark::State& state)
{
    RunFrames(state, [](ParticleFrame& frame) {
        ParticleFrame::Clear();
        frame.Render();
    });
}
BENCHMARK(BM_RenderOnly)->ArgsProduct({{0, 400}, {1, 0}})->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TenSystems(benchmark::State& state)
{
    RunFrames(state, [](ParticleFrame& frame) {
        ParticleFrame::Clear();
        frame.Move();
        frame.Render();
    });
}
BENCHMARK(BM_TenSystems)->ArgsProduct({{0, 400}, {1, 0}})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
