// Particle systems: up to ten sprays of camera-facing sprites (sparks,
// flames). Each system owns a fixed array of particles, allocated once by
// PSystemInit, that are born on a small emitter patch, fly along three
// velocity components whose speeds change linearly with age, are re-born
// from their origin when they leave the system's box, and are drawn as
// textured squares coloured and faded by their distance to a target point.
//
// Every random choice takes the next value of one 15-bit sequence shared by
// all systems, started once and never reseeded, in a fixed order of draws:
// a show gives the same particles on every run and in every recording.
//
// Script values never reach memory unchecked: system numbers outside 0..9 or
// never initialised, component numbers outside 0..2 and scene or object
// numbers that name nothing make the call log a line and change nothing;
// capacities, counts and the emission rate are kept in range.
#pragma once

#include "math/matrix4.h"
#include "math/vector3.h"
#include "script/procedures.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

constexpr int kMaxParticleSystems = 10;
// The most particles one system may hold (about 15 MB of records): a larger
// capacity is cut to it.
constexpr std::int32_t kMaxParticlesPerSystem = 100000;

struct ParticleRange {
    float min = 0.0f;
    float max = 0.0f;
};

struct Particle {
    float birthTime = 0.0f;  // system time (s) at which it left its origin
    Vector3 position;        // at the last motion update
    Vector3 origin;
    std::array<Vector3, 3> velocity{};         // the components at the last update
    std::array<Vector3, 3> initialVelocity{};  // direction[k] x speed[k]
    std::array<float, 3> speed{};
    // Drawn and kept, read by nothing: they hold their place in the draws.
    std::array<float, 3> extraA{};
    std::array<float, 3> extraB{};
    std::array<float, 3> speedGrowth{};  // relative speed change per second of age
    float size = 0.0f;                   // half the edge of the drawn square
};

struct ParticleSystem {
    std::int32_t maxLive = 0;    // 0..capacity
    std::int32_t liveCount = 0;  // 0..maxLive: the first liveCount particles
    std::int32_t capacity = 0;
    float emissionRate = 0.0f;   // the live count is emissionRate x t^2 (t in s), never negative
    float emitterExtentU = 0.0f;
    float emitterExtentV = 0.0f;
    Vector3 boundsMin, boundsMax;  // a particle outside is re-born
    Vector3 emitterPosition;
    Vector3 emitterAxisU;   // derived from the normal, not unit length
    Vector3 emitterNormal;  // as given
    Vector3 emitterAxisV;
    Vector3 target;
    Vector3 colorNear;  // r, g, b of the main sprite at the target
    Vector3 colorFar;
    std::array<Vector3, 3> direction{};  // unit, or zero
    std::array<ParticleRange, 3> speedRange{};
    std::array<ParticleRange, 3> extraRangeA{};
    std::array<ParticleRange, 3> extraRangeB{};
    std::array<float, 3> speedGrowth{};
    float sizeMin = 0.0f;
    float sizeMax = 0.0f;
    float lastTime = 0.0f;  // t of the previous motion update; 0 for a new system
    std::vector<Particle> particles;  // capacity records, allocated by PSystemInit only
    std::int32_t mainTexture = 0;
    std::int32_t baseTexture = -1;  // negative: no base sprite
    float fadeScale = 0.0f;         // scale of the squared distance to the target
};

struct ParticleState {
    std::array<std::unique_ptr<ParticleSystem>, kMaxParticleSystems> systems;
    std::uint32_t randomState = 1;
    Matrix4 billboard;  // the last PSystemRender's sprite orientation
};

// The next value of the shared sequence, 0..32767: state = state x 214013 +
// 2531011 (mod 2^32), value = bits 16..30 of the state.
std::int32_t NextParticleRandom(ParticleState& particles);

// The system at `number`, or null when the number is outside the table or
// names no system.
ParticleSystem* ParticleSystemAt(ParticleState& particles, std::int32_t number);

// Script procedures. Lengths are in hundredths of a scene unit, colours and
// directions in hundredths, the rate and the fade scale in thousandths.

// (system, capacity, rate, main texture, base texture or negative, fade) —
// a new system with the default settings, replacing (and releasing) any
// earlier one at that number. A negative capacity refuses the call.
void* ProcPSystemInit(ProcContext& ctx, ParamBlock* params);
// (system, n) — at most n particles live (0..capacity), from the next motion.
void* ProcPSystemSetCount(ProcContext& ctx, ParamBlock* params);
// (system, min, max) — half-sizes of the particles born from now on.
void* ProcPSystemSetSize(ProcContext& ctx, ParamBlock* params);
// (system, x, y, z, normal x, y, z, extent U, extent V) — the emitter patch.
void* ProcPSystemSetEmiter(ProcContext& ctx, ParamBlock* params);
// (system, component 0..2, direction x, y, z, speed min, max, extra A min,
// max, extra B min, max, growth) — one velocity component; every live
// particle then draws its component data afresh.
void* ProcPSystemVector(ProcContext& ctx, ParamBlock* params);
// (system, x, y, z) — the point the colours and fading are measured from.
void* ProcPSystemTarget(ProcContext& ctx, ParamBlock* params);
// (system, selector, r, g, b) — selector 1 sets the near colour, any other
// the far one.
void* ProcPSystemColor(ProcContext& ctx, ParamBlock* params);
// (scene, object, system) — box, target and emitter around the mean of the
// object's vertices. A negative scene number changes nothing.
void* ProcPSystemPosition(ProcContext& ctx, ParamBlock* params);
// (system, start) — advances the system to t = (show time - start) / 100 s.
void* ProcPSystemMotion(ProcContext& ctx, ParamBlock* params);
// (system) — draws the live particles under the current projection. Leaves
// blending off, depth testing on, lighting, culling and alpha testing off
// and 2D texturing on.
void* ProcPSystemRender(ProcContext& ctx, ParamBlock* params);
