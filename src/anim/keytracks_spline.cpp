// Vector and scalar tracks: reading, Kochanek-Bartels tangents and cubic
// Hermite evaluation. Both kinds share one implementation; a value is handled
// component by component (three for a vector, one for a scalar), in double.
#include <cstddef>

#include "anim/keytracks.h"
#include "anim/keytracks_read.h"

namespace {

constexpr int Components(const Vector3&) { return 3; }
constexpr int Components(float) { return 1; }

float& Component(Vector3& v, int i) { return i == 0 ? v.x : i == 1 ? v.y : v.z; }
float Component(const Vector3& v, int i) { return i == 0 ? v.x : i == 1 ? v.y : v.z; }
float& Component(float& v, int) { return v; }
float Component(const float& v, int) { return v; }

enum class Side { Incoming, Outgoing };

// The tangent of key i on one side (the Kochanek-Bartels tangent times 2k, k
// adjusting for uneven key spacing). Needs at least two keys.
template <typename Track>
auto ComputeTangent(const Track& track, int i, Side side) -> decltype(track.keys[0].value)
{
    using Value = decltype(track.keys[0].value);
    const int n = track.keyCount;
    const auto* keys = track.keys.get();
    const double t1 = 1.0 - keys[i].params.tension;
    const bool looped = track.loopMode == 3;
    Value result{};

    if (n == 2) {
        for (int c = 0; c < Components(result); ++c)
            Component(result, c) =
                static_cast<float>(t1 * (double(Component(keys[1].value, c)) - Component(keys[0].value, c)));
        return result;
    }
    // Open ends: a parabola through the end key, its neighbour and the
    // neighbour's tangent.
    if ((i == 0 || i == n - 1) && !looped) {
        const int a = i == 0 ? 0 : n - 2;
        const Value inner = i == 0 ? ComputeTangent(track, 1, Side::Incoming)
                                   : ComputeTangent(track, n - 2, Side::Outgoing);
        for (int c = 0; c < Components(result); ++c) {
            const double span = double(Component(keys[a + 1].value, c)) - Component(keys[a].value, c);
            Component(result, c) = static_cast<float>(t1 * (1.5 * span - 0.5 * Component(inner, c)));
        }
        return result;
    }

    // A looped track treats its first and last key as one point whose
    // neighbours are keys n - 2 and 1.
    int prev = i - 1, next = i + 1;
    double dPrev, dNext;
    if (i == 0 || i == n - 1) {
        prev = n - 2;
        next = 1;
        dPrev = double(std::int64_t(keys[n - 1].frame) - keys[n - 2].frame);
        dNext = double(std::int64_t(keys[1].frame) - keys[0].frame);
    } else {
        dPrev = double(std::int64_t(keys[i].frame) - keys[i - 1].frame);
        dNext = double(std::int64_t(keys[i + 1].frame) - keys[i].frame);
    }
    const double cont = side == Side::Incoming ? keys[i].params.continuity : -keys[i].params.continuity;
    const double w = (side == Side::Incoming ? dPrev : dNext) / (dPrev + dNext);
    const double k = (1.0 - (cont < 0 ? -cont : cont)) * (w - 0.5) + 0.5;
    const double bias = keys[i].params.bias;
    const double fromPrev = (1.0 + bias) * (1.0 - cont);
    const double toNext = (1.0 - bias) * (1.0 + cont);
    for (int c = 0; c < Components(result); ++c) {
        const double p = Component(keys[i].value, c);
        Component(result, c) = static_cast<float>(
            t1 * k *
            (fromPrev * (p - Component(keys[prev].value, c)) + toNext * (Component(keys[next].value, c) - p)));
    }
    return result;
}

template <typename Track>
void ComputeTangents(Track& track)
{
    // A single key is never interpolated, so it needs no tangents.
    if (track.keyCount < 2) return;
    for (int i = 0; i < track.keyCount; ++i) {
        track.keys[i].incoming = ComputeTangent(track, i, Side::Incoming);
        track.keys[i].outgoing = ComputeTangent(track, i, Side::Outgoing);
    }
}

template <typename Track>
auto EvaluateSpline(Track& track, float frame) -> decltype(track.keys[0].value)
{
    using Value = decltype(track.keys[0].value);
    const int last = track.keyCount - 1;
    const auto* keys = track.keys.get();
    const double t = frame;
    int cursor = track.cursor;

    while (cursor < last && keys[cursor + 1].frame < t) ++cursor;
    // On the last key only when the frame is not before it: a cursor left
    // there by an earlier, later frame must search back.
    if (cursor >= last && !(keys[last].frame > t)) {
        track.cursor = last;
        return keys[last].value;
    }
    while (cursor >= 0 && keys[cursor].frame > t) --cursor;
    if (cursor < 0) {
        track.cursor = 0;
        return keys[0].value;
    }
    track.cursor = cursor;

    const auto& a = keys[cursor];
    const auto& b = keys[cursor + 1];
    const double s = (t - a.frame) / double(std::int64_t(b.frame) - a.frame);
    const double s2 = s * s, s3 = s2 * s;
    const double h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s;
    const double h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
    Value result{};
    for (int c = 0; c < Components(result); ++c)
        Component(result, c) = static_cast<float>(h00 * Component(a.value, c) + h10 * Component(a.outgoing, c) +
                                                  h01 * Component(b.value, c) + h11 * Component(b.incoming, c));
    return result;
}

// Reads the keys into a new track; `readValue` reads one key's value.
template <typename Track, typename Key, typename ReadValue>
std::unique_ptr<Track> CreateSplineTrack(std::uint32_t keyCount, std::uint32_t trackFlags,
                                         std::span<const std::uint8_t> keyData, std::size_t valueSize,
                                         ReadValue readValue)
{
    ByteReader reader(keyData);
    const std::size_t capacity = KeyCapacity(keyCount, keyData.size(), kKeyStartSize + valueSize);
    auto keys = std::make_unique<Key[]>(capacity);
    std::size_t count = 0;
    for (; count < capacity; ++count) {
        KeyStart start;
        if (!ReadKeyStart(reader, start)) break;
        Key& key = keys[count];
        key.params = start.params;
        key.frame = start.frame;
        key.value = readValue(reader);
        if (reader.failed) break;
    }
    if (!AcceptKeys(count, keyCount, [&](std::size_t i) { return keys[i].frame; })) return nullptr;

    auto track = std::make_unique<Track>();
    track->keyCount = static_cast<std::int32_t>(count);
    track->keys = std::move(keys);
    track->loopMode = static_cast<std::int32_t>(trackFlags & 3);
    ComputeTangents(*track);
    return track;
}

}  // namespace

std::unique_ptr<VectorTrack> CreateVectorTrack(std::uint32_t keyCount, std::uint32_t trackFlags,
                                               std::span<const std::uint8_t> keyData)
{
    return CreateSplineTrack<VectorTrack, VectorKey>(keyCount, trackFlags, keyData, 12, [](ByteReader& reader) {
        Vector3 v;
        v.x = reader.Read<float>();
        v.y = reader.Read<float>();
        v.z = reader.Read<float>();
        // Positions are kept in scene units, as the scene's geometry is.
        return Divide(v, 50.0);
    });
}

std::unique_ptr<ScalarTrack> CreateScalarTrack(std::uint32_t keyCount, std::uint32_t trackFlags,
                                               std::span<const std::uint8_t> keyData)
{
    return CreateSplineTrack<ScalarTrack, ScalarKey>(keyCount, trackFlags, keyData, 4,
                                                     [](ByteReader& reader) { return reader.Read<float>(); });
}

Vector3 VectorTrack::Evaluate(float frame)
{
    return EvaluateSpline(*this, frame);
}

float ScalarTrack::Evaluate(float frame)
{
    return EvaluateSpline(*this, frame);
}
