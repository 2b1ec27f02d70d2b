// Rotation tracks: reading, preparation of absolute orientations and squad
// controls, ease, and the three evaluators (plain squad, squad with whole
// turns inside a segment, single key).
#include <cmath>
#include <numbers>

#include "anim/keytracks.h"
#include "anim/keytracks_read.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kTwoPi = 2.0f * kPi;
// The largest relative angle the plain evaluator takes: a little under a full
// turn, beyond which the shortest-arc slerp would cut the turn short.
constexpr float kPlainMaxAngle = 6.265732f;

constexpr double kTwoPiDouble = 2.0 * std::numbers::pi;

// Whole turns in a non-negative angle; an angle too large (or not a number)
// to count its turns in an int32 gives 0 rather than an undefined conversion.
std::int32_t WholeTurns(float angle)
{
    const double turns = std::floor(angle / kTwoPiDouble);
    return turns >= 0 && turns <= 2147483647.0 ? static_cast<std::int32_t>(turns) : 0;
}

// A key's value as stored: angle and axis.
constexpr std::size_t kRotationValueSize = 16;

// The logarithm of the rotation that leads into `key` (w = 0 implied).
Vector3 LeadingLog(const RotationKey& key)
{
    float h = kPi / 2.0f;
    if (key.spins == 0) {
        h = key.angle / 2.0f;
        if (h >= kPi / 2.0f) h -= kPi;
    }
    return Vector3{h * key.axis.x, h * key.axis.y, h * key.axis.z};
}

Vector3 Blend(float a, const Vector3& u, float b, const Vector3& v)
{
    return Vector3{a * u.x + b * v.x, a * u.y + b * v.y, a * u.z + b * v.z};
}

// Sets the incoming and outgoing squad controls of `cur` from its
// neighbours; either neighbour may be missing (an open end).
void ComputeControls(const RotationKey* prev, RotationKey& cur, const RotationKey* next)
{
    Vector3 logIn, logOut;
    if (prev) logIn = LeadingLog(cur);
    if (next) logOut = LeadingLog(*next);
    if (!prev) logIn = logOut;
    if (!next) logOut = logIn;

    float q = 1.0f, r = 1.0f;
    if (prev && next) {
        const float d = 2.0f / (next->time - prev->time);
        q = (cur.time - prev->time) * d;
        r = (next->time - cur.time) * d;
        const float a = std::fabs(cur.continuity);
        q = q + a - a * q;
        r = r + a - a * r;
    }
    const float t = 1.0f - cur.tension, c = cur.continuity, b = cur.bias;
    const Vector3 out = Blend(0.5f * r * t * (1 + c) * (1 + b) / 2, logIn,
                              0.5f * (r * t * (1 - c) * (1 - b) / 2 - 1), logOut);
    const Vector3 in = Blend(0.5f * (1 - q * t * (1 - c) * (1 + b) / 2), logIn,
                             -0.5f * q * t * (1 + c) * (1 - b) / 2, logOut);
    cur.outgoing = Multiply(cur.orientation, ExpPure(out));
    cur.incoming = Multiply(cur.orientation, ExpPure(in));
}

}  // namespace

std::unique_ptr<RotationTrack> CreateRotationTrack(std::span<const std::uint8_t> trackData)
{
    const TrackHeader header = ReadTrackHeader(trackData);
    if (!header.ok) return nullptr;

    ByteReader reader(header.keys);
    const std::size_t capacity = KeyCapacity(header.keyCount, header.keys.size(), kKeyStartSize + kRotationValueSize);
    auto keys = std::make_unique<RotationKey[]>(capacity);
    auto frames = std::make_unique<std::int32_t[]>(capacity);
    std::size_t count = 0;
    for (; count < capacity; ++count) {
        KeyStart start;
        if (!ReadKeyStart(reader, start)) break;
        RotationKey& key = keys[count];
        key.tension = start.params.tension;
        key.continuity = start.params.continuity;
        key.bias = start.params.bias;
        key.easeTo = start.params.easeTo;
        key.easeFrom = start.params.easeFrom;
        key.angle = reader.Read<float>();
        key.axis.x = reader.Read<float>();
        key.axis.y = reader.Read<float>();
        key.axis.z = reader.Read<float>();
        if (reader.failed) break;
        frames[count] = start.frame;
    }
    if (!AcceptKeys(count, header.keyCount, [&](std::size_t i) { return frames[i]; })) return nullptr;

    auto track = std::make_unique<RotationTrack>();
    track->flags = header.flags;
    track->keyCount = static_cast<std::int32_t>(count);
    track->startFrame = static_cast<float>(frames[0]);
    for (std::size_t i = 0; i < count; ++i)
        keys[i].time = static_cast<float>(std::int64_t(frames[i]) - frames[0]);
    track->length = keys[count - 1].time;
    track->keys = std::move(keys);
    // Two keys cannot make a closed loop: such a track repeats instead.
    if (count == 2) track->flags &= ~1u;
    track->Prepare();
    return track;
}

void RotationTrack::Prepare()
{
    const int n = keyCount;
    for (int i = 0; i < n; ++i) {
        RotationKey& key = keys[i];
        if (key.angle < 0) {
            key.angle = -key.angle;
            key.axis = Vector3{-key.axis.x, -key.axis.y, -key.axis.z};
        }
    }
    // Keys after the first are relative to the key before; whole turns are
    // kept apart as spins so the orientations stay well defined.
    keys[0].orientation = FromAxisAngle(keys[0].angle, keys[0].axis);
    for (int i = 1; i < n; ++i) {
        RotationKey& key = keys[i];
        key.spins = WholeTurns(key.angle);
        key.angle = static_cast<float>(key.angle - key.spins * kTwoPiDouble);
        key.orientation = Multiply(keys[i - 1].orientation, FromAxisAngle(key.angle, key.axis));
    }
    if (n == 1) {
        evaluator = &RotationTrack::EvaluateSingle;
        return;
    }

    for (int i = 1; i <= n - 2; ++i) ComputeControls(&keys[i - 1], keys[i], &keys[i + 1]);
    if ((flags & 3) == 3) {
        // A closed loop: the last key continues into key 1 as if it were key 0.
        RotationKey wrapped = keys[1];
        wrapped.time = keys[1].time - keys[0].time + keys[n - 1].time;
        ComputeControls(&keys[n - 2], keys[n - 1], &wrapped);
        keys[0].outgoing = Negated(keys[n - 1].outgoing);
    } else {
        ComputeControls(nullptr, keys[0], &keys[1]);
        ComputeControls(&keys[n - 2], keys[n - 1], nullptr);
    }

    segments = std::make_unique<SegmentAngles[]>(n - 1);
    for (int i = 0; i + 1 < n; ++i) {
        segments[i].orientations = SlerpAngleOf(keys[i].orientation, keys[i + 1].orientation);
        segments[i].controls = SlerpAngleOf(keys[i].outgoing, keys[i + 1].incoming);
    }

    evaluator = &RotationTrack::EvaluatePlain;
    for (int i = 1; i < n; ++i)
        if (keys[i].spins != 0 || keys[i].angle > kPlainMaxAngle) evaluator = &RotationTrack::EvaluateSpin;
}

float EaseParameter(float u, float a, float b)
{
    const float s = a + b;
    if (s == 0) return u;
    if (s > 1) {
        a /= s;
        b /= s;
    }
    const float k = 1.0f / (2.0f - a - b);
    if (u < a) return (k / a) * u * u;
    if (u < 1.0f - b) return k * (2.0f * u - a);
    // Without an ease to this region is the single point u = 1.
    if (b == 0) return 1.0f;
    const float v = 1.0f - u;
    return 1.0f - (k / b) * v * v;
}

RotationTrack::Segment RotationTrack::FindSegment(float frame)
{
    const int last = keyCount - 1;
    float t = frame - startFrame;
    if ((flags & 3) != 0) {
        // A remainder by 0 is not a number: a track of no length holds.
        if (!(length > 0)) return Segment{-1, 0.0f, keys[0].orientation};
        t = std::fmod(t, length);
        // Before the start the remainder is negative; the period continues
        // backwards.
        if (t < 0) t += length;
    } else {
        if (t < 0) return Segment{-1, 0.0f, keys[0].orientation};
        if (t > length) return Segment{-1, 0.0f, keys[last].orientation};
    }
    // A frame exactly on a key starts that key's segment, wherever the last
    // evaluation left the current key: the segment ending there would give
    // the same orientation only up to rounding.
    if (t < keys[currentKey].time) currentKey = 0;
    while (currentKey < last - 1 && keys[currentKey + 1].time <= t) ++currentKey;

    const RotationKey& cur = keys[currentKey];
    const RotationKey& next = keys[currentKey + 1];
    const float u = (t - cur.time) / (next.time - cur.time);
    return Segment{currentKey, EaseParameter(u, cur.easeFrom, next.easeTo), {}};
}

Quaternion RotationTrack::EvaluatePlain(float frame)
{
    const Segment seg = FindSegment(frame);
    if (seg.cur < 0) return seg.held;
    const RotationKey& cur = keys[seg.cur];
    const RotationKey& next = keys[seg.cur + 1];
    const float e = seg.e;
    const SegmentAngles& angles = segments[seg.cur];
    return Slerp(Slerp(cur.orientation, next.orientation, e, angles.orientations),
                 Slerp(cur.outgoing, next.incoming, e, angles.controls), 2.0f * e * (1.0f - e));
}

Quaternion RotationTrack::EvaluateSpin(float frame)
{
    const Segment seg = FindSegment(frame);
    if (seg.cur < 0) return seg.held;
    const RotationKey& cur = keys[seg.cur];
    const RotationKey& next = keys[seg.cur + 1];
    const float e = seg.e;
    // The whole relative rotation of the segment, turns included.
    const float theta = static_cast<float>(next.spins) * kTwoPi + next.angle;
    const Vector3& axis = next.axis;

    if (next.spins == 0) {
        // Turn through the key's own angle, so angles near a full turn are
        // not short-cut by the slerp.
        const Quaternion a = Multiply(cur.orientation, FromAxisAngle(e * theta, axis));
        const Quaternion b = Slerp(cur.outgoing, next.incoming, e, segments[seg.cur].controls);
        return Slerp(a, b, 2.0f * e * (1.0f - e));
    }
    // m is the share of the segment that covers half a turn: the squad blend
    // eases into and out of the segment over that much, the turns between
    // are a plain rotation about the axis.
    const float m = kPi / theta;
    if (e < m) {
        const Quaternion p = Multiply(cur.orientation, FromAxisAngle(m * theta, axis));
        const float u = e / m;
        const Quaternion a = Slerp(cur.orientation, p, u);
        const Quaternion b = Slerp(cur.outgoing, p, u);
        return Slerp(a, b, 2.0f * u * (1.0f - u));
    }
    if (e <= 1.0f - m) {
        const float v = (e - m) / ((1.0f - m) - m);
        return Multiply(cur.orientation, FromAxisAngle(std::fmod((theta - kTwoPi) * v + kPi, kTwoPi), axis));
    }
    Quaternion p = Multiply(cur.orientation, FromAxisAngle((1.0f - m) * theta, axis));
    // An odd number of turns leaves the quaternion negated, which the middle
    // part's remainder does not: match it so the two parts join.
    if (next.spins % 2 != 0) p = Negated(p);
    const float u = (e - (1.0f - m)) / m;
    const Quaternion a = Slerp(p, next.orientation, u);
    const Quaternion b = Slerp(p, next.incoming, u);
    return Slerp(a, b, 2.0f * u * (1.0f - u));
}

Quaternion RotationTrack::EvaluateSingle(float)
{
    return keys[0].orientation;
}

void RotationTrack::Evaluate(float frame, AxisAngle& out)
{
    out = ToAxisAngle((this->*evaluator)(frame));
}
