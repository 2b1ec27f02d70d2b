// Evaluation cost of the key tracks: 1000 position tracks and 1000 rotation
// tracks of 50 keys each, evaluated at steadily advancing frames as scene
// motion does every frame. The target is under 100 ns per evaluation.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "anim/keytracks.h"
#include "anim/track_bytes.h"

namespace {

constexpr int kTracks = 1000;
constexpr int kKeys = 50;
constexpr int kFrameStep = 10;
constexpr float kLastFrame = (kKeys - 1) * kFrameStep;

TestKeyParams RandomParams(std::mt19937& rng)
{
    std::uniform_real_distribution<float> tcb(-0.5f, 0.5f), ease(0, 0.5f);
    return {tcb(rng), tcb(rng), tcb(rng), ease(rng), ease(rng)};
}

std::vector<std::unique_ptr<VectorTrack>> VectorTracks()
{
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> position(-1000, 1000);
    std::vector<std::unique_ptr<VectorTrack>> tracks;
    for (int t = 0; t < kTracks; ++t) {
        TrackBytes bytes(0, kKeys);
        for (int k = 0; k < kKeys; ++k)
            bytes.Key(k * kFrameStep, {position(rng), position(rng), position(rng)}, RandomParams(rng));
        tracks.push_back(CreateVectorTrack(kKeys, 0, bytes.Keys()));
    }
    return tracks;
}

// Relative turns of up to `maxAngle` radians about random axes.
std::vector<std::unique_ptr<RotationTrack>> RotationTracks(float maxAngle)
{
    std::mt19937 rng(2);
    std::uniform_real_distribution<float> angle(-maxAngle, maxAngle), axis(-1, 1);
    std::vector<std::unique_ptr<RotationTrack>> tracks;
    for (int t = 0; t < kTracks; ++t) {
        TrackBytes bytes(0, kKeys);
        for (int k = 0; k < kKeys; ++k) {
            const Vector3 a = Normalized(Vector3{axis(rng), axis(rng), axis(rng)});
            bytes.Key(k * kFrameStep, {angle(rng), a.x, a.y, a.z}, RandomParams(rng));
        }
        tracks.push_back(CreateRotationTrack(bytes.Data()));
    }
    return tracks;
}

// Frames advance by a 25 fps show's step at 30 frames a second, and start
// over at the end of the keys.
float NextFrame(float frame)
{
    frame += 1.2f;
    return frame > kLastFrame ? 0.0f : frame;
}

void ReportPerEvaluation(benchmark::State& state)
{
    state.SetItemsProcessed(state.iterations() * kTracks);
    // Seconds of CPU time per evaluation (printed with an SI prefix: 85n is 85 ns).
    state.counters["per_eval"] = benchmark::Counter(double(state.iterations()) * kTracks,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_VectorTracks(benchmark::State& state)
{
    auto tracks = VectorTracks();
    float frame = 0;
    for (auto _ : state) {
        for (auto& track : tracks) benchmark::DoNotOptimize(track->Evaluate(frame));
        frame = NextFrame(frame);
    }
    ReportPerEvaluation(state);
}
BENCHMARK(BM_VectorTracks);

void BM_RotationTracks(benchmark::State& state)
{
    auto tracks = RotationTracks(static_cast<float>(state.range(0)) / 10);
    float frame = 0;
    AxisAngle out;
    for (auto _ : state) {
        for (auto& track : tracks) {
            track->Evaluate(frame, out);
            benchmark::DoNotOptimize(out);
        }
        frame = NextFrame(frame);
    }
    ReportPerEvaluation(state);
}
// Turns of up to 3 radians (plain squad) and up to 15 (whole turns, spin
// evaluation).
BENCHMARK(BM_RotationTracks)->Arg(30)->Arg(150);

}  // namespace
