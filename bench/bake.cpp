// Lightmap baking speed: a room of 2 000 faces (a floor of 512 triangles,
// four walls and 120 crates standing on the floor) under two omni lights,
// baked with shadows at the default 16 texels per unit, on 1 and 2 threads,
// and with 16 soft-shadow samples per light. The counter "texels" is the
// texels shaded per second (gutters not counted).
#include <benchmark/benchmark.h>

#include "bake/bake_scenes.h"

namespace {

using namespace bake_test;

constexpr int kCratesPerSide = 11;  // 11 x 11 less one: 120 crates

// Builds the room as scene-file data: a floor mesh, four thin wall boxes, every crate merged into
// one mesh with a single material group, and two lamps.
SceneFile Room()
{
    SceneFile file;
    file.ambientBytes = std::array<std::uint8_t, 3>{20, 20, 24};
    file.objects.push_back(MeshObject("floor", Floor(-4, -4, 4, 4, 0, 16)));
    const float h = 3.0f;
    file.objects.push_back(MeshObject("walls", Box({-4.2f, -4.2f, 0}, {-4.0f, 4.2f, h})));
    file.objects.push_back(MeshObject("wallE", Box({4.0f, -4.2f, 0}, {4.2f, 4.2f, h})));
    file.objects.push_back(MeshObject("wallS", Box({-4.0f, -4.2f, 0}, {4.0f, -4.0f, h})));
    file.objects.push_back(MeshObject("wallN", Box({-4.0f, 4.0f, 0}, {4.0f, 4.2f, h})));
    SceneFileMesh crates;
    crates.texCoords.emplace();
    SceneFileGroup group{"mat", {}};
    for (int n = 0; n < kCratesPerSide * kCratesPerSide - 1; ++n) {
        // Spreads columns evenly over -3.5 to 3.5 in steps of 0.7: n % 11 of 0 gives -3.5 and 10
        // gives 3.5; y does the same with the row n / 11.
        const float x = -3.5f + 7.0f * float(n % kCratesPerSide) / (kCratesPerSide - 1);
        const float y = -3.5f + 7.0f * float(n / kCratesPerSide) / (kCratesPerSide - 1);
        // Half-sizes cycle 0.15, 0.25, 0.35 with n % 3; each crate is a box from z = 0 to twice
        // its half-size, so it stands on the floor.
        const float size = 0.15f + 0.1f * float(n % 3);
        SceneFileMesh box = Box({x - size, y - size, 0}, {x + size, y + size, 2 * size});
        // The box's own face indices start at 0, so they are shifted by the merged vertex count so
        // far; indices are 16-bit, so the merged vertices must stay below 65536.
        const auto first = static_cast<std::uint16_t>(crates.vertices.size());
        crates.vertices.insert(crates.vertices.end(), box.vertices.begin(), box.vertices.end());
        crates.texCoords->insert(crates.texCoords->end(), box.texCoords->begin(), box.texCoords->end());
        for (SceneFileFace face : box.faces) {
            face.a = static_cast<std::uint16_t>(face.a + first);
            face.b = static_cast<std::uint16_t>(face.b + first);
            face.c = static_cast<std::uint16_t>(face.c + first);
            // The group lists each crate face by its index in the merged mesh, putting every crate
            // under one material.
            group.faces.push_back(static_cast<std::uint16_t>(crates.faces.size()));
            crates.faces.push_back(face);
        }
    }
    crates.groups.push_back(group);
    file.objects.push_back(MeshObject("crates", crates));
    file.objects.push_back(Lamp("warm", {-1.5f, -1.0f, 2.5f}, {0.9f, 0.75f, 0.55f}));
    file.objects.push_back(Lamp("cool", {2.0f, 1.5f, 2.2f}, {0.35f, 0.45f, 0.8f}));
    return file;
}

void Bake(benchmark::State& state)
{
    // The scene loads once, outside the timed loop, so only baking is measured.
    std::unique_ptr<Scene> scene = LoadScene(Room());
    BakeSettings settings;
    settings.threads = static_cast<int>(state.range(0));
    settings.samples = static_cast<int>(state.range(1));
    settings.lightRadius = 0.2;
    std::uint64_t texels = 0;
    std::size_t faces = 0;
    for (auto _ : state) {
        const BakedScene baked = BakeLightMaps(*scene, settings);
        // Texels add up over every iteration; kIsRate then divides the total by the elapsed time,
        // giving texels per second.
        texels += baked.texels;
        faces = baked.faces.size();
        benchmark::DoNotOptimize(baked.atlases.data());
    }
    state.counters["faces"] = double(faces);
    state.counters["texels"] = benchmark::Counter(double(texels), benchmark::Counter::kIsRate);
}

// UseRealTime makes that rate use wall time, so the two-thread runs show their speed-up.
BENCHMARK(Bake)
    ->ArgNames({"threads", "samples"})
    ->Args({1, 1})
    ->Args({2, 1})
    ->Args({2, 16})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
