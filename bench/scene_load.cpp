// Scene loading cost: reading and preparing a 100 000-triangle scene made
// with the 3DS writer (target under 150 ms), loading jeep1.3ds from the
// fixtures through the data library (target under 5 ms), and the edge
// search alone at growing face counts, to show it stays close to linear.
#include <benchmark/benchmark.h>

#include "grid_mesh.h"

#include "player/run.h"
#include "scene/scene.h"
#include "scene/scene_writer.h"
#include "support/temp_dir.h"

#include <filesystem>

namespace {

// Face counts are 16-bit per object: two objects of 50 000 triangles.
std::vector<std::uint8_t> HundredThousandTriangles()
{
    SceneFile file;
    file.materials.push_back(SceneFileMaterial{"mat", {}, "wall.tga"});
    for (const char* name : {"left", "right"}) {
        SceneFileObject object;
        object.name = name;
        object.mesh = GridMesh(125, 200);
        file.objects.push_back(object);
    }
    return WriteSceneFile(file);
}

void BM_LoadHundredThousandTriangles(benchmark::State& state)
{
    const std::vector<std::uint8_t> bytes = HundredThousandTriangles();
    for (auto _ : state) {
        Scene scene;
        ReadSceneData(scene, bytes);
        PrepareSceneGroups(scene);
        benchmark::DoNotOptimize(scene.objects.data());
        if (scene.objects.size() != 2 || scene.objects[0].faceCount + scene.objects[1].faceCount != 100000)
            state.SkipWithError("the scene did not load");
    }
    state.counters["triangles"] = 100000;
}
BENCHMARK(BM_LoadHundredThousandTriangles)->Unit(benchmark::kMillisecond);

void BM_LoadJeep(benchmark::State& state)
{
    std::filesystem::path folder = FixturesDir() / "3ds";
    if (FixturesDir().empty()) {
        state.SkipWithError("shared fixtures folder absent");
        return;
    }
    auto previous = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    ResetRun();
    for (auto _ : state) {
        Scene scene;
        ReadScene(scene, "jeep1.3ds");
        PrepareSceneGroups(scene);
        benchmark::DoNotOptimize(scene.objects.data());
    }
    std::filesystem::current_path(previous);
}
BENCHMARK(BM_LoadJeep)->Unit(benchmark::kMillisecond);

// The edge search of one grid object of about `faces` triangles.
void BM_BuildEdges(benchmark::State& state)
{
    int columns = static_cast<int>(state.range(0)) / 200;
    SceneFile file;
    SceneFileObject object;
    object.name = "grid";
    object.mesh = GridMesh(columns, 100);
    file.objects.push_back(object);
    Scene scene;
    ReadSceneData(scene, WriteSceneFile(file));
    SceneObject& grid = scene.objects[0];
    for (auto _ : state) {
        for (MeshFace& face : grid.faces) std::fill(std::begin(face.edgeIndex), std::end(face.edgeIndex), -1);
        BuildEdges(grid);
        benchmark::DoNotOptimize(grid.edges.data());
    }
    state.SetComplexityN(grid.faceCount);
}
BENCHMARK(BM_BuildEdges)->Arg(4000)->Arg(8000)->Arg(16000)->Arg(32000)->Arg(64000)->Complexity()->Unit(benchmark::kMillisecond);

}  // namespace
