// Key tracks: the key frames of one animated quantity of a 3DS scene, and the
// value at any frame.
//
//   VectorTrack    positions (object, camera origin and target, omni light):
//                  cubic Hermite with Kochanek-Bartels (TCB) tangents.
//   ScalarTrack    camera roll and field of view, in degrees: the same spline.
//   RotationTrack  object rotation: quaternion squad with TCB controls, ease
//                  in and out, and whole turns (spins) inside one segment.
//
// Tracks are built from the data of a 3DS track chunk (everything behind the
// chunk's 6-byte header), all spline set-up is done once when the track is
// built, and evaluation at steadily advancing frames takes constant time: a
// track remembers where the last evaluation was, as a search hint only, so
// any order of frames gives the same values.
//
// Track chunk data, little-endian:
//   u16 track flags (flags & 3: 3 loop, 2 repeat, 0 once), 8 unused bytes,
//   u32 key count, then per key: i32 frame, u16 key flags, one float for each
//   set key-flag bit (bits 0-4: tension, continuity, bias, ease to, ease
//   from; any higher bit's float is skipped), then the value: x, y, z for a
//   vector, one float for a scalar, angle (radians) and axis x, y, z for a
//   rotation (each key's rotation is relative to the previous key).
//
// The readers never read past the bytes they are given: a key count larger
// than the data holds is cut to the keys that are there ("Track keys cut : ").
// A track whose key frames do not strictly ascend is refused ("Track refused :
// key frames not ascending"), and a track with no keys is not built: both give
// null.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "anim/quaternion.h"
#include "math/vector3.h"

// The five spline parameters of a key; 0 when the key does not carry one.
// Ease values are kept in vector and scalar keys but used only by rotations.
struct KeyParams {
    float tension = 0.0f;
    float continuity = 0.0f;
    float bias = 0.0f;
    float easeTo = 0.0f;
    float easeFrom = 0.0f;
};

struct VectorKey {
    KeyParams params;
    std::int32_t frame = 0;
    Vector3 value;     // in scene units: the file's value divided by 50
    Vector3 incoming;  // tangent used when this key ends a segment
    Vector3 outgoing;  // tangent used when this key starts a segment
};

struct ScalarKey {
    KeyParams params;
    std::int32_t frame = 0;
    float value = 0.0f;  // as read (degrees)
    float incoming = 0.0f;
    float outgoing = 0.0f;
};

class VectorTrack {
public:
    // The interpolated value at `frame` (a 3DS frame number, fractions
    // interpolate). Before the first key the first value, after the last key
    // the last value, whatever the loop mode.
    Vector3 Evaluate(float frame);

    std::int32_t keyCount = 0;
    std::int32_t cursor = 0;  // key at or before the last evaluated frame
    std::unique_ptr<VectorKey[]> keys;
    std::int32_t loopMode = 0;  // track flags & 3; 3 joins the end keys' tangents
};

class ScalarTrack {
public:
    // As VectorTrack::Evaluate, for one float.
    float Evaluate(float frame);

    std::int32_t keyCount = 0;
    std::int32_t cursor = 0;
    std::unique_ptr<ScalarKey[]> keys;
    std::int32_t loopMode = 0;
};

struct RotationKey {
    float time = 0.0f;   // frame minus the first key's frame
    float angle = 0.0f;  // radians, non-negative; below 2π for every key but the first
    Vector3 axis;        // as read (not normalised)
    float bias = 0.0f;
    float tension = 0.0f;
    float continuity = 0.0f;
    float easeFrom = 0.0f;
    float easeTo = 0.0f;
    std::int32_t spins = 0;   // whole turns taken out of the angle (never for key 0)
    Quaternion orientation;   // absolute orientation at this key
    Quaternion incoming;      // squad control when this key ends a segment
    Quaternion outgoing;      // squad control when this key starts a segment
};

// The base of the rotation track: what any 3DS track header says.
class KeyTrack {
public:
    virtual ~KeyTrack() = default;

    std::uint32_t flags = 0;  // the 16-bit track flags; flags & 3 is the loop mode
    float startFrame = 0.0f;  // frame of the first key
    float length = 0.0f;      // time of the last key
    std::int32_t keyCount = 0;
};

class RotationTrack : public KeyTrack {
public:
    using RotationEvaluator = Quaternion (RotationTrack::*)(float frame);

    // The rotation at `frame` as axis and angle in degrees. A track with any
    // nonzero loop mode repeats with period `length` (also before its start);
    // a track played once holds its first orientation before the start and
    // its last after the end.
    virtual void Evaluate(float frame, AxisAngle& out);

    // Turns the relative rotations as read into absolute orientations and
    // control quaternions, and picks the evaluator. Called once by the reader.
    void Prepare();

    // The three evaluators that Prepare chooses between.
    Quaternion EvaluatePlain(float frame);
    Quaternion EvaluateSpin(float frame);
    Quaternion EvaluateSingle(float frame);

    std::int32_t currentKey = 0;  // segment start of the last evaluation
    RotationEvaluator evaluator = &RotationTrack::EvaluateSingle;
    std::unique_ptr<RotationKey[]> keys;

    // Per segment (key i to key i + 1), the angles of its two fixed slerps:
    // between the orientations and between the controls. Worked out once by
    // Prepare so that evaluation does not repeat them every frame.
    struct SegmentAngles {
        SlerpAngle orientations;
        SlerpAngle controls;
    };
    std::unique_ptr<SegmentAngles[]> segments;

private:
    struct Segment {
        int cur;       // the segment's first key, or -1 when `held` is the answer
        float e;       // eased position within the segment, 0 to 1
        Quaternion held;
    };
    Segment FindSegment(float frame);
};

// The header at the start of a track chunk's data.
struct TrackHeader {
    std::uint16_t flags = 0;
    std::uint32_t keyCount = 0;         // as the file says; may exceed what `keys` holds
    std::span<const std::uint8_t> keys;  // the key data behind the 14-byte header
    bool ok = false;                     // false (with a log line) when the data is shorter
};
TrackHeader ReadTrackHeader(std::span<const std::uint8_t> trackData);

// Builds a position track from `keyCount` keys of `keyData` (the first key of
// the chunk, 14 bytes behind the track flags) and computes all tangents.
// Null for no keys or frames that do not ascend.
std::unique_ptr<VectorTrack> CreateVectorTrack(std::uint32_t keyCount, std::uint32_t trackFlags,
                                               std::span<const std::uint8_t> keyData);
// The same for a roll or field-of-view track.
std::unique_ptr<ScalarTrack> CreateScalarTrack(std::uint32_t keyCount, std::uint32_t trackFlags,
                                               std::span<const std::uint8_t> keyData);
// Builds and prepares a rotation track from the whole track data (starting at
// the track flags). A track with exactly two keys never loops: it repeats.
// Null for no keys or frames that do not ascend; a one-key track is built
// (it holds its one orientation).
std::unique_ptr<RotationTrack> CreateRotationTrack(std::span<const std::uint8_t> trackData);

// Eases the segment position u (0 to 1): a is the ease from of the segment's
// first key, b the ease to of its second.
float EaseParameter(float u, float a, float b);
