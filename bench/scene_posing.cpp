// Posing cost: a scene of 1000 animated objects (the most a scene holds),
// each with a position track and a rotation track of 40 keys with TCB and
// ease parameters, posed as SceneMotion poses it (the camera, then every
// light and object) at steadily advancing frames, one frame per iteration on
// one thread. Target: under 1 ms per frame.
#include <benchmark/benchmark.h>

#include "player/new_show.h"
#include "player/run.h"
#include "scene/scene.h"
#include "scene/scene_motion.h"
#include "scene/scene_writer.h"
#include "script/show.h"
#include "support/temp_dir.h"

#include <memory>
#include <random>
#include <string>

namespace {

constexpr int kObjects = 1000;
constexpr int kKeys = 40;
constexpr int kFrameStep = 25;
constexpr float kLastFrame = (kKeys - 1) * kFrameStep;

SceneFileKey Key(std::mt19937& rng, int frame, std::array<float, 4> value)
{
    std::uniform_real_distribution<float> tcb(-0.5f, 0.5f), ease(0.0f, 0.5f);
    return SceneFileKey{frame, {tcb(rng), tcb(rng), tcb(rng), ease(rng), ease(rng)}, value};
}

SceneFile AnimatedScene()
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> place(-1000.0f, 1000.0f), turn(0.0f, 1.5f), axis(-1.0f, 1.0f);
    SceneFile file;
    file.materials.push_back(SceneFileMaterial{"mat", {}, {}});
    file.keyframer = true;
    file.segment = std::array<std::int32_t, 2>{0, static_cast<std::int32_t>(kLastFrame)};
    for (int i = 0; i < kObjects; ++i) {
        SceneFileMesh mesh;
        mesh.vertices = {Vector3{0, 0, 0}, Vector3{10, 0, 0}, Vector3{0, 10, 0}};
        mesh.texCoords = std::vector<std::array<float, 2>>{{0, 0}, {1, 0}, {0, 1}};
        mesh.faces = {SceneFileFace{0, 1, 2, 0}};
        mesh.groups = {SceneFileGroup{"mat", {0}}};
        const std::string name = "o" + std::to_string(i);
        file.objects.push_back(SceneFileObject{name, mesh, {}, {}});
        SceneFileNode node;
        node.name = name;
        node.position.emplace();
        node.rotation.emplace();
        for (int k = 0; k < kKeys; ++k) {
            node.position->keys.push_back(Key(rng, k * kFrameStep, {place(rng), place(rng), place(rng), 0}));
            node.rotation->keys.push_back(Key(rng, k * kFrameStep, {turn(rng), axis(rng), axis(rng), 1.0f}));
        }
        file.nodes.push_back(node);
    }
    file.objects.push_back(SceneFileObject{"cam", {}, SceneFileCamera{{0, -500, 100}, {0, 0, 0}}, {}});
    file.objects.push_back(SceneFileObject{"lamp", {}, {}, SceneFileLight{{0, 0, 500}, {}}});
    return file;
}

void BM_PoseScene(benchmark::State& state)
{
    TempDir dir{true};
    ResetRun();
    std::unique_ptr<Show> show = NewShow();
    dir.Write("animated.3ds", WriteSceneFile(AnimatedScene()));
    if (LoadSceneSlot(*show->scenes, "animated.3ds") != 0) {
        state.SkipWithError("the scene did not load");
        return;
    }
    Scene& scene = show->scenes->scenes[0];
    int animated = 0;
    for (const SceneObject& object : scene.objects) animated += object.positionTrack && object.rotationTrack;
    if (animated != kObjects || scene.cameras.empty()) {
        state.SkipWithError("the objects did not get their tracks");
        return;
    }
    float frame = 0.0f;
    for (auto _ : state) {
        PoseScene(scene, scene.cameras[0], frame);
        benchmark::DoNotOptimize(scene.objects.back().rotation);
        // A show's 25 pictures a second on the 3DS clock of 30 frames.
        frame += 1.2f;
        if (frame > kLastFrame) frame = 0.0f;
    }
    state.counters["animated objects"] = animated;
}
BENCHMARK(BM_PoseScene)->Unit(benchmark::kMillisecond);

}  // namespace
