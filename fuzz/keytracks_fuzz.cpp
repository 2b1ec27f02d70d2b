// Fuzz target: the key-track readers on arbitrary track chunk data, without
// the scene loader around them. The first byte picks the track (0 position,
// 1 roll or field of view, 2 rotation); the rest is the chunk's data from the
// track flags on. A track that is built is evaluated around every key,
// before the first and after the last, once going forward and once going
// back: the remembered key is only a search hint, so both orders must give
// the same values bit for bit.
#include "anim/keytracks.h"

#include <cstddef>
#include <cstdint>
#include <cmath>
#include <span>
#include <vector>

namespace {

// Keys whose neighbourhood is evaluated: enough to reach every segment
// kind, few enough to keep a track of thousands of keys fast.
constexpr std::int32_t kKeysVisited = 64;

std::vector<float> FramesAround(const std::vector<float>& keyFrames)
{
    std::vector<float> frames;
    if (keyFrames.empty()) return frames;
    frames.push_back(keyFrames.front() - 100.0f);
    for (float f : keyFrames) {
        frames.push_back(f - 0.5f);
        frames.push_back(f);
        frames.push_back(f + 0.25f);
    }
    frames.push_back(keyFrames.back() + 100.0f);
    return frames;
}

bool Finite(float v) { return std::isfinite(v); }
bool Finite(const Vector3& v) { return Finite(v.x) && Finite(v.y) && Finite(v.z); }
bool Finite(const Quaternion& q) { return Finite(q.x) && Finite(q.y) && Finite(q.z) && Finite(q.w); }

// Equal as numbers (+0 and -0 alike; any two NaNs alike).
bool Same(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }
bool Same(const Vector3& a, const Vector3& b) { return Same(a.x, b.x) && Same(a.y, b.y) && Same(a.z, b.z); }
bool Same(const AxisAngle& a, const AxisAngle& b)
{
    return Same(a.x, b.x) && Same(a.y, b.y) && Same(a.z, b.z) && Same(a.degrees, b.degrees);
}

// Evaluates at every frame forward, then backward. When every key and
// tangent of the track is finite a frame's two results must be the same; a
// track with an infinite or NaN value gives garbage either way (a key's
// value can then come out as NaN from one side and not from the other).
template <typename Value, typename Evaluate>
void SameBothWays(const std::vector<float>& frames, bool finite, Evaluate evaluate)
{
    std::vector<Value> forward;
    for (float f : frames) forward.push_back(evaluate(f));
    for (std::size_t i = frames.size(); i-- > 0;) {
        Value back = evaluate(frames[i]);
        if (finite && !Same(back, forward[i])) __builtin_trap();
    }
}

template <typename Track>
bool FiniteSpline(const Track& track)
{
    for (std::int32_t i = 0; i < track.keyCount; ++i) {
        const auto& k = track.keys[i];
        if (!Finite(k.value) || !Finite(k.incoming) || !Finite(k.outgoing)) return false;
    }
    return true;
}

bool FiniteRotation(const RotationTrack& track)
{
    for (std::int32_t i = 0; i < track.keyCount; ++i) {
        const RotationKey& k = track.keys[i];
        if (!Finite(k.orientation) || !Finite(k.incoming) || !Finite(k.outgoing) || !Finite(k.angle) ||
            !Finite(k.easeFrom) || !Finite(k.easeTo))
            return false;
    }
    return true;
}

template <typename Track>
std::vector<float> KeyFrames(const Track& track)
{
    std::vector<float> frames;
    for (std::int32_t i = 0; i < track.keyCount && i < kKeysVisited; ++i)
        frames.push_back(static_cast<float>(track.keys[i].frame));
    return frames;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    const std::span<const std::uint8_t> trackData(data + 1, size - 1);
    switch (data[0] % 3) {
    case 0: {
        TrackHeader header = ReadTrackHeader(trackData);
        if (!header.ok) return 0;
        auto track = CreateVectorTrack(header.keyCount, header.flags, header.keys);
        if (!track) return 0;
        SameBothWays<Vector3>(FramesAround(KeyFrames(*track)), FiniteSpline(*track), [&](float f) { return track->Evaluate(f); });
        break;
    }
    case 1: {
        TrackHeader header = ReadTrackHeader(trackData);
        if (!header.ok) return 0;
        auto track = CreateScalarTrack(header.keyCount, header.flags, header.keys);
        if (!track) return 0;
        SameBothWays<float>(FramesAround(KeyFrames(*track)), FiniteSpline(*track), [&](float f) { return track->Evaluate(f); });
        break;
    }
    default: {
        auto track = CreateRotationTrack(trackData);
        if (!track) return 0;
        std::vector<float> keyFrames;
        for (std::int32_t i = 0; i < track->keyCount && i < kKeysVisited; ++i)
            keyFrames.push_back(track->startFrame + track->keys[i].time);
        SameBothWays<AxisAngle>(FramesAround(keyFrames), FiniteRotation(*track), [&](float f) {
            AxisAngle out;
            track->Evaluate(f, out);
            return out;
        });
        break;
    }
    }
    return 0;
}
