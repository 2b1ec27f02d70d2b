// Particle systems: the random sequence and the order of its draws, live
// counts, paths, re-births, settings, fitting to a scene object, refused
// script values, and sprites drawn into a real GL context.
#include "fx/particles.h"

#include "gl/gl.h"
#include "media/textures.h"
#include "player/new_show.h"
#include "scene/scene.h"
#include "scene/scene_writer.h"
#include "script/show.h"
#include "support/gl_context.h"
#include "support/log_capture.h"
#include "support/param_block.h"
#include "support/test_picture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// A value drawn from a range given in hundredths, as the script gives it.
float FromRange(std::int32_t min, std::int32_t max, float r)
{
    // Maps a draw of 0..32767 linearly onto [min, max] given in hundredths. For example, (10, 15)
    // with r = 32767 gives 0.15. min may exceed max, as the extraB ranges (-20, -25) do, and the
    // values then fall as r rises.
    const float lo = min / 100.0f;
    const float hi = max / 100.0f;
    return lo + (hi - lo) * (r / 32767.0f);
}

void ExpectVector(const Vector3& got, const Vector3& want, const char* what, float tolerance = 1e-6f)
{
    EXPECT_NEAR(got.x, want.x, tolerance) << what;
    EXPECT_NEAR(got.y, want.y, tolerance) << what;
    EXPECT_NEAR(got.z, want.z, tolerance) << what;
}

class ParticleTest : public ::testing::Test {
protected:
    // The values go to the handler as one parameter block, run at the fixture's showTime.
    void Call(ProcHandler handler, std::vector<std::int32_t> values)
    {
        TestParams params(std::span<const std::int32_t>{values});
        ProcContext ctx{*show, showTime};
        handler(ctx, &params.block);
    }

    // Settles system 0 with `capacity` particles at `rate` (thousandths).
    ParticleSystem& InitSystem(std::int32_t capacity, std::int32_t rate, std::int32_t base = -1, std::int32_t fade = 0)
    {
        Call(ProcPSystemInit, {0, capacity, rate, 0, base, fade});
        return *ParticleSystemAt(*show->particles, 0);
    }

    // Time is in hundredths of a second: MotionAt(100) runs at 1 s.
    void MotionAt(double time, std::int32_t start = 0, std::int32_t system = 0)
    {
        showTime = time;
        Call(ProcPSystemMotion, {system, start});
    }

    // The next `count` values of the sequence, leaving it where it was.
    std::vector<float> PeekDraws(int count)
    {
        ParticleState& particles = *show->particles;
        const std::uint32_t state = particles.randomState;
        std::vector<float> draws;
        for (int i = 0; i < count; ++i) draws.push_back(static_cast<float>(NextParticleRandom(particles)));
        particles.randomState = state;
        return draws;
    }

    // How many values were drawn since the sequence stood at `state`.
    int DrawsSince(std::uint32_t state)
    {
        int count = 0;
        while (state != show->particles->randomState && count < 100000) {
            state = state * 214013u + 2531011u;
            ++count;
        }
        return count;
    }

    // Slot 0 holds a scene with a solid object (four vertices, mean (1, 2,
    // 1.5) in scene units) and an object with no vertices.
    void LoadObjectScene()
    {
        SceneFile file;
        SceneFileMesh solid;
        solid.vertices = {Vector3{0, 0, 0}, Vector3{100, 0, 0}, Vector3{0, 200, 0}, Vector3{100, 200, 300}};
        solid.faces = {{0, 1, 2}, {1, 3, 2}};
        file.objects.push_back(SceneFileObject{"solid", solid, {}, {}});
        file.objects.push_back(SceneFileObject{"empty", SceneFileMesh{}, {}, {}});
        SceneSlots& scenes = *show->scenes;
        // The scene goes through WriteSceneFile and ReadSceneData, so it is loaded from the bytes
        // of the file format.
        ASSERT_TRUE(ReadSceneData(scenes.scenes[0], WriteSceneFile(file)));
        // A count of 1 marks slot 0 alone as loaded; scene 3 is refused later as not loaded.
        scenes.sceneCount = 1;
        ASSERT_EQ(scenes.scenes[0].objects.size(), 2u);
        ASSERT_EQ(scenes.scenes[0].objects[1].vertexCount, 0);
    }

    // Tests that loop assign a new show per case, which also restarts the random sequence.
    std::unique_ptr<Show> show = NewShow();
    double showTime = 0.0;  // the time the handlers run at: the last MotionAt's
};

// A fresh show yields these five values in order. Three init calls, one of them a repeat on system
// 0, run between the second and third draws without moving the sequence.
TEST_F(ParticleTest, SequenceStartsAtOneAndNothingReseedsIt)
{
    const std::int32_t first[] = {41, 18467, 6334, 26500, 19169};
    EXPECT_EQ(NextParticleRandom(*show->particles), first[0]);
    EXPECT_EQ(NextParticleRandom(*show->particles), first[1]);
    // Creating systems, even twice on one number, draws nothing and restarts nothing.
    Call(ProcPSystemInit, {0, 10, 1000, 0, -1, 0});
    Call(ProcPSystemInit, {1, 10, 1000, 0, -1, 0});
    Call(ProcPSystemInit, {0, 5, 1000, 0, -1, 0});
    EXPECT_EQ(NextParticleRandom(*show->particles), first[2]);
    EXPECT_EQ(NextParticleRandom(*show->particles), first[3]);
    EXPECT_EQ(NextParticleRandom(*show->particles), first[4]);
    // Every value fits 15 bits.
    for (int i = 0; i < 1000; ++i) {
        const std::int32_t r = NextParticleRandom(*show->particles);
        ASSERT_GE(r, 0);
        ASSERT_LE(r, 32767);
    }
}

// A birth takes 17 draws: r0 for birth time, r1 for size, r2 to r7 for the origin, and three per
// component for r8 to r16.
TEST_F(ParticleTest, OneBirthTakesItsDrawsInOrder)
{
    ParticleSystem& system = InitSystem(1, 1000);
    // Sizes in hundredths: from 0.1 to 0.9.
    Call(ProcPSystemSetSize, {0, 10, 90});
    // A slanted normal gives every coordinate its own spread.
    Call(ProcPSystemSetEmiter, {0, 10, 20, 30, 100, 100, 100, 100, 50});
    ExpectVector(system.emitterAxisU, {1, 0, -1}, "axis U");
    ExpectVector(system.emitterAxisV, {1, -2, 1}, "axis V");
    // Distinct ranges per component and per value; small speeds keep the
    // particle inside the box, so nothing draws a re-birth.
    for (std::int32_t k = 0; k < 3; ++k)
        Call(ProcPSystemVector, {0, k, k == 0 ? 100 : 0, k == 1 ? 100 : 0, k == 2 ? 100 : 0, k + 1, k + 3,
                                 10 * k + 10, 10 * k + 15, -10 * k - 20, -10 * k - 25, 50});

    const std::vector<float> r = PeekDraws(17);
    const std::uint32_t before = show->particles->randomState;
    // The live count is trunc(rate * t²): 1 * 1² = 1 birth.
    MotionAt(100);  // t = 1 s, rate 1: one particle
    ASSERT_EQ(system.liveCount, 1);
    EXPECT_EQ(DrawsSince(before), 17);

    const Particle& p = system.particles[0];
    // Birth time is spread over the interval since the last update, here 0 to 1 s, as r0 / 65535.
    EXPECT_FLOAT_EQ(p.birthTime, r[0] * 1.0f / 65535.0f);
    // Size is sizeMin + r1 * (sizeMax - sizeMin) / 32767.
    EXPECT_FLOAT_EQ(p.size, 0.1f + r[1] * (0.9f - 0.1f) / 32767.0f);
    // z first, then y, then x; the U draw before the V draw.
    auto coordinate = [](float centre, float u, float axisU, float v, float axisV) {
        return centre + (u - 16383.0f) * (axisU * 1.0f) / 65535.0f + (v - 16383.0f) * (axisV * 0.5f) / 65535.0f;
    };
    EXPECT_FLOAT_EQ(p.origin.z, coordinate(0.3f, r[2], -1.0f, r[3], 1.0f));
    EXPECT_FLOAT_EQ(p.origin.y, coordinate(0.2f, r[4], 0.0f, r[5], -2.0f));
    EXPECT_FLOAT_EQ(p.origin.x, coordinate(0.1f, r[6], 1.0f, r[7], 1.0f));
    for (std::size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const std::int32_t n = static_cast<std::int32_t>(k);
        // Component k takes draws 8+3k, 9+3k and 10+3k, in the order extraB, extraA, speed.
        EXPECT_FLOAT_EQ(p.extraB[k], FromRange(-10 * n - 20, -10 * n - 25, r[8 + 3 * k]));
        EXPECT_FLOAT_EQ(p.extraA[k], FromRange(10 * n + 10, 10 * n + 15, r[9 + 3 * k]));
        EXPECT_FLOAT_EQ(p.speed[k], FromRange(n + 1, n + 3, r[10 + 3 * k]));
        EXPECT_FLOAT_EQ(p.speedGrowth[k], 0.5f);
        // The initial velocity is the component's unit direction times its drawn speed. The
        // directions here are the axes, so only coordinate k is set.
        Vector3 along;
        (k == 0 ? along.x : k == 1 ? along.y : along.z) = p.speed[k];
        ExpectVector(p.initialVelocity[k], along, "initial velocity");
    }
}

// Rate 10000 is 10 per second. At 2 s, 10 * 2² = 40; at 0.3 s, 10 * 0.09 = 0.9, which truncates to
// 0. The last case, 2e6/s at 1e5 s, squares past the int range and must stop at capacity 100.
TEST_F(ParticleTest, LiveCountFollowsTheRateAndTheLimits)
{
    struct Case {
        const char* what;
        std::int32_t capacity, rate, count;  // count < 0: no PSystemSetCount
        double showTime;
        std::int32_t live;
    };
    const Case cases[] = {
        {"rate 10 at 2 s", 100, 10000, -1, 200, 40},
        {"rate 10 at 0.3 s: 0.9 truncates", 100, 10000, -1, 30, 0},
        {"at the start", 100, 10000, -1, 0, 0},
        {"cut to the count", 100, 10000, 25, 200, 25},
        {"a count above the capacity is the capacity", 100, 10000, 500, 1000, 100},
        {"a negative count is none", 100, 10000, -7, 200, 0},
        {"capacity 0 never shows a particle", 0, 10000, -1, 1000, 0},
        {"a negative rate is taken as 0", 100, -10000, -1, 200, 0},
        {"a square too large for an integer stops at the limit", 100, 2000000000, -1, 1e7, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh show, so it starts with no systems and the sequence at its start.
        show = NewShow();
        ParticleSystem& system = InitSystem(c.capacity, c.rate);
        // Only -1 skips SetCount; -7 goes through as a count and leaves none live.
        if (c.count != -1) Call(ProcPSystemSetCount, {0, c.count});
        // Right after init or SetCount, maxLive is already within 0..capacity.
        EXPECT_GE(system.maxLive, 0);
        EXPECT_LE(system.maxLive, system.capacity);
        MotionAt(c.showTime);
        EXPECT_EQ(system.liveCount, c.live);
    }
}

// Moving back to 1 s cuts the count to 10 * 1² = 10. Moving forward to 2 s again makes 30 fresh
// births, at indices 10 to 39, in the interval from 1 s.
TEST_F(ParticleTest, LoweringTheTimeLowersTheCountAndRegrowingBearsAfresh)
{
    ParticleSystem& system = InitSystem(100, 10000);
    MotionAt(200);
    ASSERT_EQ(system.liveCount, 40);
    MotionAt(100);
    EXPECT_EQ(system.liveCount, 10);
    EXPECT_FLOAT_EQ(system.lastTime, 1.0f);
    const std::uint32_t before = show->particles->randomState;
    MotionAt(200);
    EXPECT_EQ(system.liveCount, 40);
    // 30 births of 17 draws; the default settings keep every particle in the box.
    EXPECT_EQ(DrawsSince(before), 30 * 17);
    for (int i = 10; i < 40; ++i) {
        EXPECT_GE(system.particles[i].birthTime, 1.0f) << i;
        // Birth time = 1 + r * 1 / 65535 with r ≤ 32767, so it stays below 1.5.
        EXPECT_LE(system.particles[i].birthTime, 1.5f) << i;
    }
}

// Direction (30, 40, 0) is normalised to (0.6, 0.8, 0), with speed 0.2 and growth 0.5. Direction
// -z has speed 0.1 and growth -0.2. Position = origin + age * Σ dir * speed * (1 + growth * age).
TEST_F(ParticleTest, ParticlesFollowTheirThreeComponents)
{
    ParticleSystem& system = InitSystem(1, 1000);
    // Components: along (3, 4, 0)/5 at 0.2 growing 50 %/s; along -z at 0.1
    // growing -20 %/s; a zero direction that adds nothing whatever its speed.
    Call(ProcPSystemVector, {0, 0, 30, 40, 0, 20, 20, 0, 0, 0, 0, 50});
    Call(ProcPSystemVector, {0, 1, 0, 0, -500, 10, 10, 0, 0, 0, 0, -20});
    Call(ProcPSystemVector, {0, 2, 0, 0, 0, 900, 900, 0, 0, 0, 0, 0});
    Call(ProcPSystemSetCount, {0, 1});
    // Capacity is 1, so after this birth the later updates only move the one particle, and p keeps
    // referring to it.
    MotionAt(100);
    const Particle& p = system.particles[0];
    for (double showTime : {100.0, 150.0, 230.0}) {
        SCOPED_TRACE(showTime);
        MotionAt(showTime);
        // showTime is in hundredths; the age is seconds since birth.
        const float age = static_cast<float>(showTime / 100.0) - p.birthTime;
        const Vector3 want{p.origin.x + age * (0.6f * 0.2f * (1 + 0.5f * age)),
                           p.origin.y + age * (0.8f * 0.2f * (1 + 0.5f * age)),
                           p.origin.z + age * (-0.1f * (1 - 0.2f * age))};
        ExpectVector(p.position, want, "position", 1e-5f);
    }
}

// The box is the default [-1, 1]³. A speed of 50 per second carries the particle out along every
// axis its direction is nonzero on. Each face crossed adds one draw after the 17, and the birth
// time comes from the last of them.
TEST_F(ParticleTest, EachFaceCrossedDrawsABirthTimeAndTheLastWins)
{
    struct Case {
        const char* what;
        std::int32_t x, y, z;  // direction, hundredths
        int faces;
    };
    const Case cases[] = {
        {"inside", 0, 0, 0, 0},
        {"above y", 0, 100, 0, 1},
        {"past x and y", 100, 100, 0, 2},
        {"below x and z", -100, 0, -100, 2},
        {"past all three", 100, 100, 100, 3},
        {"past x, below y and z", 100, -100, -100, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        show = NewShow();
        ParticleSystem& system = InitSystem(1, 1000);
        // Speed 50 units per second: far out of the box at once.
        Call(ProcPSystemVector, {0, 0, c.x, c.y, c.z, 5000, 5000, 0, 0, 0, 0, 0});
        // The interval from 0 to 0.5 s gives 1 * 0.25 = 0.25, which makes no birth but moves the
        // last time to 0.5.
        MotionAt(50);  // t = 0.5: no particle yet
        ASSERT_EQ(system.liveCount, 0);

        std::vector<float> r = PeekDraws(17 + c.faces);
        std::uint32_t before = show->particles->randomState;
        MotionAt(100);
        ASSERT_EQ(system.liveCount, 1);
        EXPECT_EQ(DrawsSince(before), 17 + c.faces);
        const Particle& p = system.particles[0];
        if (c.faces == 0) {
            EXPECT_FLOAT_EQ(p.birthTime, 0.5f + r[0] * 0.5f / 65535.0f);
        } else {
            // A re-birth time spreads over the interval as r / 32767. r[16 + faces] is the last of
            // the 17 + faces draws.
            EXPECT_FLOAT_EQ(p.birthTime, 0.5f + r[16 + c.faces] * 0.5f / 32767.0f);
        }
        const Vector3 origin = p.origin;
        const std::array<Vector3, 3> velocity = p.initialVelocity;

        // The next update measures from this one.
        r = PeekDraws(c.faces);
        before = show->particles->randomState;
        MotionAt(130);
        EXPECT_EQ(DrawsSince(before), c.faces);
        if (c.faces > 0) {
            EXPECT_FLOAT_EQ(p.birthTime, 1.0f + r[c.faces - 1] * 0.3f / 32767.0f);
        }
        // A re-birth moves only the start time.
        ExpectVector(p.origin, origin, "origin");
        ExpectVector(p.initialVelocity[0], velocity[0], "velocity");
    }
}

// Three particles × three components × three draws = 27 draws, particle by particle, then
// component by component. Components with zero ranges still take their draws.
TEST_F(ParticleTest, VectorRedrawsEveryLiveParticleInOrder)
{
    ParticleSystem& system = InitSystem(3, 1000);
    Call(ProcPSystemSetCount, {0, 3});
    MotionAt(200);  // t = 2: rate 1 gives 4, cut to 3
    ASSERT_EQ(system.liveCount, 3);

    const std::vector<float> r = PeekDraws(27);
    const std::uint32_t before = show->particles->randomState;
    // Direction (0, 300, 400) is normalised to (0, 0.6, 0.8). Speeds run 1 to 2, extraA 0.1 to
    // 0.2, extraB 0.3 to 0.4, and growth is 70 % = 0.7.
    Call(ProcPSystemVector, {0, 1, 0, 300, 400, 100, 200, 10, 20, 30, 40, 70});
    EXPECT_EQ(DrawsSince(before), 27);
    ExpectVector(system.direction[1], {0.0f, 0.6f, 0.8f}, "unit direction");
    for (std::size_t i = 0; i < 3; ++i) {
        const Particle& p = system.particles[i];
        for (std::size_t k = 0; k < 3; ++k) {
            SCOPED_TRACE(std::to_string(i) + "/" + std::to_string(k));
            // Particle i's draws start at 9i, and component k's at 3k within them.
            const std::size_t d = 9 * i + 3 * k;
            // Components 0 and 2 keep their zero ranges and draw all the same.
            const bool set = k == 1;
            EXPECT_FLOAT_EQ(p.extraB[k], set ? FromRange(30, 40, r[d]) : 0.0f);
            EXPECT_FLOAT_EQ(p.extraA[k], set ? FromRange(10, 20, r[d + 1]) : 0.0f);
            EXPECT_FLOAT_EQ(p.speed[k], set ? FromRange(100, 200, r[d + 2]) : 0.0f);
            EXPECT_FLOAT_EQ(p.speedGrowth[k], set ? 0.7f : 0.0f);
        }
        ExpectVector(p.initialVelocity[1], Scale(Vector3{0.0f, 0.6f, 0.8f}, p.speed[1]), "initial velocity");
    }
}

// Defaults: capacity and maxLive 50, rate 2500 → 2.5, fade 125 → 0.125, colours near (1, 0.5, 0)
// and far (1, 1, 0). The emitter normal is +z, with U = (1,0,0) × N = (0,-1,0) and V = U × N =
// (-1,0,0), since x = 0 makes x the helper axis.
TEST_F(ParticleTest, InitSetsTheDefaultsAndSettersChangeThem)
{
    ParticleSystem& system = InitSystem(50, 2500, 7, 125);
    EXPECT_EQ(system.capacity, 50);
    EXPECT_EQ(system.maxLive, 50);
    EXPECT_EQ(system.liveCount, 0);
    EXPECT_EQ(system.particles.size(), 50u);
    EXPECT_FLOAT_EQ(system.emissionRate, 2.5f);
    EXPECT_EQ(system.baseTexture, 7);
    EXPECT_FLOAT_EQ(system.fadeScale, 0.125f);
    EXPECT_FLOAT_EQ(system.lastTime, 0.0f);
    ExpectVector(system.colorNear, {1.0f, 0.5f, 0.0f}, "near colour");
    ExpectVector(system.colorFar, {1.0f, 1.0f, 0.0f}, "far colour");
    EXPECT_FLOAT_EQ(system.sizeMin, 0.005f);
    EXPECT_FLOAT_EQ(system.sizeMax, 0.015f);
    ExpectVector(system.emitterNormal, {0, 0, 1}, "normal");
    ExpectVector(system.emitterAxisU, {0, -1, 0}, "axis U");
    ExpectVector(system.emitterAxisV, {-1, 0, 0}, "axis V");
    EXPECT_FLOAT_EQ(system.emitterExtentU, 0.1f);
    ExpectVector(system.boundsMin, {-1, -1, -1}, "box min");
    ExpectVector(system.boundsMax, {1, 1, 1}, "box max");
    ExpectVector(system.target, {0, 0, 0}, "target");

    // Selector 1 sets the near colour. Selectors 2 and 0 both set the far colour.
    Call(ProcPSystemColor, {0, 1, 10, 20, 30});
    Call(ProcPSystemColor, {0, 2, 40, 50, 60});
    ExpectVector(system.colorNear, {0.1f, 0.2f, 0.3f}, "selector 1");
    ExpectVector(system.colorFar, {0.4f, 0.5f, 0.6f}, "selector 2");
    Call(ProcPSystemColor, {0, 0, 70, 80, 90});
    ExpectVector(system.colorFar, {0.7f, 0.8f, 0.9f}, "selector 0");
    Call(ProcPSystemTarget, {0, 100, -250, 5});
    ExpectVector(system.target, {1.0f, -2.5f, 0.05f}, "target");
    // A normal with x not 0 takes y as its helper axis; it is kept as given.
    Call(ProcPSystemSetEmiter, {0, 0, 0, 0, 200, 0, 0, 30, 40});
    ExpectVector(system.emitterNormal, {2, 0, 0}, "given normal");
    ExpectVector(system.emitterAxisU, {0, 0, -2}, "axis U");
    ExpectVector(system.emitterAxisV, {0, -4, 0}, "axis V");

    // A second init on the number starts over.
    MotionAt(300);
    ASSERT_GT(system.liveCount, 0);
    ParticleSystem& again = InitSystem(5, 1000);
    EXPECT_EQ(again.liveCount, 0);
    EXPECT_EQ(again.particles.size(), 5u);
    EXPECT_FLOAT_EQ(again.lastTime, 0.0f);
}

// A negative capacity creates no system. An oversized one is cut to kMaxParticlesPerSystem, and
// the log shows that limit as 100000.
TEST_F(ParticleTest, CapacitiesAreRefusedOrCut)
{
    LogCapture log;
    Call(ProcPSystemInit, {2, -5, 1000, 0, -1, 0});
    EXPECT_EQ(ParticleSystemAt(*show->particles, 2), nullptr);
    Call(ProcPSystemInit, {3, 2000000000, 1000, 0, -1, 0});
    ASSERT_NE(ParticleSystemAt(*show->particles, 3), nullptr);
    EXPECT_EQ(ParticleSystemAt(*show->particles, 3)->capacity, kMaxParticlesPerSystem);
    EXPECT_EQ(ParticleSystemAt(*show->particles, 3)->particles.size(), std::size_t(kMaxParticlesPerSystem));
    const std::string text = log.Text();
    EXPECT_NE(text.find("PSystemInit: capacity -5 refused"), std::string::npos) << text;
    EXPECT_NE(text.find("PSystemInit: capacity 2000000000 cut to 100000"), std::string::npos) << text;
}

// Every refused number logs and creates no system in slots 1 and up. The random state stays put,
// and system 0 keeps its init values.
TEST_F(ParticleTest, NumbersThatNameNoSystemChangeNothing)
{
    Call(ProcPSystemInit, {0, 10, 1000, 0, -1, 0});
    struct Case {
        const char* what;
        ProcHandler handler;
        std::vector<std::int32_t> params;
        const char* logged;
    };
    const Case cases[] = {
        {"init past the table", ProcPSystemInit, {10, 10, 1000, 0, -1, 0}, "PSystemInit: no particle system 10"},
        {"init below the table", ProcPSystemInit, {-1, 10, 1000, 0, -1, 0}, "PSystemInit: no particle system -1"},
        {"count", ProcPSystemSetCount, {4, 5}, "PSystemSetCount: no particle system 4"},
        {"size", ProcPSystemSetSize, {10, 1, 2}, "PSystemSetSize: no particle system 10"},
        {"emitter", ProcPSystemSetEmiter, {-3, 0, 0, 0, 0, 0, 100, 10, 10}, "PSystemSetEmiter: no particle system -3"},
        {"vector", ProcPSystemVector, {9, 0, 100, 0, 0, 1, 2, 0, 0, 0, 0, 0}, "PSystemVector: no particle system 9"},
        {"component 3", ProcPSystemVector, {0, 3, 100, 0, 0, 1, 2, 0, 0, 0, 0, 0}, "PSystemVector: no component 3"},
        {"component -1", ProcPSystemVector, {0, -1, 100, 0, 0, 1, 2, 0, 0, 0, 0, 0}, "PSystemVector: no component -1"},
        {"target", ProcPSystemTarget, {1000, 1, 2, 3}, "PSystemTarget: no particle system 1000"},
        {"colour", ProcPSystemColor, {5, 1, 1, 2, 3}, "PSystemColor: no particle system 5"},
        {"position", ProcPSystemPosition, {0, 0, 0}, "PSystemPosition: no scene 0 is loaded"},
        {"motion", ProcPSystemMotion, {10, 0}, "PSystemMotion: no particle system 10"},
        {"render", ProcPSystemRender, {-2147483647 - 1}, "PSystemRender: no particle system -2147483648"},
    };
    const std::uint32_t state = show->particles->randomState;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        Call(c.handler, c.params);
        EXPECT_NE(log.Text().find(c.logged), std::string::npos) << log.Text();
        // Slot 0 is skipped because it holds the system made above.
        for (int n = 1; n < kMaxParticleSystems; ++n) EXPECT_EQ(ParticleSystemAt(*show->particles, n), nullptr) << n;
    }
    EXPECT_EQ(show->particles->randomState, state);
    const ParticleSystem& system = *ParticleSystemAt(*show->particles, 0);
    // A zero max speed on component 0 shows that the refused PSystemVector calls did not write to
    // system 0.
    EXPECT_FLOAT_EQ(system.speedRange[0].max, 0.0f);
    EXPECT_EQ(system.maxLive, 10);
}

// The object's mean is (1, 2, 1.5). The box reaches 0.12 each way in x and y, and from 0.12 below
// to 0.18 above in z. Target and emitter move to the mean, the normal returns to +z, and both
// extents become 0.06.
TEST_F(ParticleTest, PositionFitsBoxTargetAndEmitterToTheObject)
{
    LoadObjectScene();
    ParticleSystem& system = InitSystem(10, 1000);
    Call(ProcPSystemSetEmiter, {0, 10, 10, 10, 100, 0, 0, 50, 50});
    LogCapture log;
    Call(ProcPSystemPosition, {0, 0, 0});
    EXPECT_NE(log.Text().find("PSystemPosition : 1 2 1.5"), std::string::npos) << log.Text();
    ExpectVector(system.boundsMin, {0.88f, 1.88f, 1.38f}, "box min");
    ExpectVector(system.boundsMax, {1.12f, 2.12f, 1.68f}, "box max");
    ExpectVector(system.target, {1, 2, 1.5f}, "target");
    ExpectVector(system.emitterPosition, {1, 2, 1.5f}, "emitter");
    ExpectVector(system.emitterNormal, {0, 0, 1}, "normal");
    ExpectVector(system.emitterAxisU, {0, -1, 0}, "axis U");
    EXPECT_FLOAT_EQ(system.emitterExtentU, 0.06f);
    EXPECT_FLOAT_EQ(system.emitterExtentV, 0.06f);
}

// A negative scene is refused without logging. Every other case logs, and box and target keep
// their defaults.
TEST_F(ParticleTest, PositionWithNumbersThatNameNothingChangesNothing)
{
    LoadObjectScene();
    ParticleSystem& system = InitSystem(10, 1000);
    struct Case {
        const char* what;
        std::int32_t scene, object, system;
        const char* logged;  // null: nothing
    };
    const Case cases[] = {
        {"negative scene", -1, 0, 0, nullptr},
        {"scene not loaded", 3, 0, 0, "PSystemPosition: no scene 3 is loaded"},
        {"scene past the slots", 25, 0, 0, "PSystemPosition: no scene 25 is loaded"},
        {"object past the scene", 0, 2, 0, "PSystemPosition: no object 2 in scene 0"},
        {"negative object", 0, -1, 0, "PSystemPosition: no object -1 in scene 0"},
        {"object without vertices", 0, 1, 0, "PSystemPosition: object empty has no vertices"},
        {"system never made", 0, 0, 6, "PSystemPosition: no particle system 6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        Call(ProcPSystemPosition, {c.scene, c.object, c.system});
        if (c.logged) {
            EXPECT_NE(log.Text().find(c.logged), std::string::npos) << log.Text();
        } else {
            EXPECT_EQ(log.Text(), "");
        }
        ExpectVector(system.boundsMax, {1, 1, 1}, "box");
        ExpectVector(system.target, {0, 0, 0}, "target");
    }
}

// Sprites in a 64 x 64 view with a 90-degree perspective: at depth 0.9 a
// length of 0.9 reaches from the centre to the edge.
class ParticleRenderTest : public ParticleTest {
protected:
    // Creates a 4 x 4 picture of one colour and returns its texture number.
    int AddFlat(int r, int g, int b)
    {
        return AddTestPicture(*show->textures, 4, [=](int, int) { return std::array<int, 3>{r, g, b}; });
    }

    // Black with destination alpha 1 (the sprites blend with it), the alpha
    // test off, the depth buffer clear.
    void PrepareFrame()
    {
        // The depth buffer is cleared to 1 with GL_LESS, so the sprite passes at any depth in the
        // view.
        gl::Viewport(0, 0, 64, 64);
        gl::ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        gl::ClearDepth(1.0);
        gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        gl::Disable(GL_ALPHA_TEST);
        gl::DepthFunc(GL_LESS);
        gl::Enable(GL_TEXTURE_2D);
        gl::MatrixMode(GL_PROJECTION);
        gl::LoadIdentity();
        gl::Perspective(90.0, 1.0, 0.1, 10.0);
        gl::MatrixMode(GL_MODELVIEW);
        gl::LoadIdentity();
    }

    // One particle of half-size 0.2 at (0.3, 0, -0.9), near colour (0.2, 0.6,
    // 1), far colour (1, 0, 0), fade scale 1: the target `distance` away.
    ParticleSystem& OneParticle(std::int32_t main, std::int32_t base, float distance)
    {
        // A fade of 1000 gives a fade scale of 1; capacity 1 at rate 1 gives one birth at 1 s.
        Call(ProcPSystemInit, {0, 1, 1000, main, base, 1000});
        Call(ProcPSystemSetSize, {0, 20, 20});
        Call(ProcPSystemSetEmiter, {0, 30, 0, -90, 0, 0, 100, 0, 0});
        Call(ProcPSystemColor, {0, 1, 20, 60, 100});
        Call(ProcPSystemColor, {0, 0, 100, 0, 0});
        // The distance is rounded to hundredths: 0.5 becomes 50.
        Call(ProcPSystemTarget, {0, 30, static_cast<std::int32_t>(std::lround(distance * 100)), -90});
        MotionAt(100);
        return *ParticleSystemAt(*show->particles, 0);
    }

    static std::array<int, 3> At(int x, int y)
    {
        std::uint8_t rgba[4] = {};
        gl::ReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return {rgba[0], rgba[1], rgba[2]};
    }

    TestGLContext gl{64, 64};
};

void ExpectColour(std::array<int, 3> got, std::array<int, 3> want, const std::string& where)
{
    EXPECT_NEAR(got[0], want[0], 3) << where;
    EXPECT_NEAR(got[1], want[1], 3) << where;
    EXPECT_NEAR(got[2], want[2], 3) << where;
}

// Half way, the mix 0.5 * (0.2, 0.6, 1) + 0.5 * (1, 0, 0) = (0.6, 0.3, 0.5), drawn half opaque
// over black, gives (77, 38, 64).
TEST_F(ParticleRenderTest, ASpriteSitsAtItsProjectedPlaceAndFadesWithDistance)
{
    REQUIRE_GL(gl);
    const int white = AddFlat(255, 255, 255);
    struct Case {
        const char* what;
        float distance;
        std::array<int, 3> inside;
    };
    const Case cases[] = {
        {"at the target: the near colour", 0.0f, {51, 153, 255}},
        {"half way: half the mix, half opaque", 0.5f, {77, 38, 64}},
        {"at 1 / sqrt(fade): invisible", 1.0f, {0, 0, 0}},
        {"beyond: invisible", 3.0f, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PrepareFrame();
        const ParticleSystem& system = OneParticle(white, -1, c.distance);
        ASSERT_EQ(system.liveCount, 1);
        ExpectVector(system.particles[0].position, {0.3f, 0.0f, -0.9f}, "position");
        Call(ProcPSystemRender, {0});
        // x from 0.1 to 0.5 and y from -0.2 to 0.2 at depth 0.9: pixels
        // 35.6 to 49.8 across and 24.9 to 39.1 up.
        for (auto [x, y] : {std::pair{42, 32}, {37, 26}, {48, 38}, {37, 38}, {48, 26}})
            ExpectColour(At(x, y), c.inside, "inside at " + std::to_string(x) + "," + std::to_string(y));
        // Each outside point lies just past one edge: 34 < 35.6, 51 > 49.8, 23 < 24.9 and 41 >
        // 39.1.
        for (auto [x, y] : {std::pair{34, 32}, {51, 32}, {42, 23}, {42, 41}, {10, 10}})
            ExpectColour(At(x, y), {0, 0, 0}, "outside at " + std::to_string(x) + "," + std::to_string(y));
    }
}

// At distance 2 the main sprite does not show. A base texture red (255, 0, 0) tinted by the near
// colour (0.2, 0.6, 1) reads (51, 0, 0).
TEST_F(ParticleRenderTest, TheBaseSpriteShowsOnlyWithABaseTexture)
{
    REQUIRE_GL(gl);
    const int white = AddFlat(255, 255, 255);
    const int red = AddFlat(255, 0, 0);
    struct Case {
        const char* what;
        std::int32_t base;
        float distance;
        std::array<int, 3> inside;
    };
    const Case cases[] = {
        // Far away the main sprite is invisible and the base shows in the
        // near colour, through its own texture.
        {"far, base texture", red, 2.0f, {51, 0, 0}},
        {"far, no base", -1, 2.0f, {0, 0, 0}},
        {"far, base past the table", 500, 2.0f, {0, 0, 0}},
        // At the target the main sprite covers it in the near colour.
        {"at the target, base texture", red, 0.0f, {51, 153, 255}},
        {"at the target, base past the table", 500, 0.0f, {51, 153, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PrepareFrame();
        OneParticle(white, c.base, c.distance);
        Call(ProcPSystemRender, {0});
        ExpectColour(At(42, 32), c.inside, "inside");
        ExpectColour(At(20, 32), {0, 0, 0}, "outside");
    }
    // A main texture outside the table draws no main sprite.
    PrepareFrame();
    // white + 100 lies past the texture table.
    OneParticle(white + 100, -1, 0.0f);
    Call(ProcPSystemRender, {0});
    ExpectColour(At(42, 32), {0, 0, 0}, "no main texture");
}

// Render leaves the caller's matrix mode and model-view matrix as they were. It ends with blend,
// alpha test, lighting and culling off, and with depth test, depth writes and texturing on,
// whatever the caller had.
TEST_F(ParticleRenderTest, RenderLeavesItsStateAndRestoresTheMatrices)
{
    REQUIRE_GL(gl);
    const int white = AddFlat(255, 255, 255);
    PrepareFrame();
    OneParticle(white, white, 0.0f);
    gl::Enable(GL_ALPHA_TEST);
    gl::AlphaFunc(GL_EQUAL, 1.0f);
    gl::Enable(GL_LIGHTING);
    gl::Enable(GL_CULL_FACE);
    gl::Disable(GL_DEPTH_TEST);
    gl::Translatef(1.0f, 2.0f, 3.0f);
    // The translated model-view matrix is captured so that its values can be compared after
    // render.
    GLfloat before[16];
    gl::GetFloatv(GL_MODELVIEW_MATRIX, before);
    gl::MatrixMode(GL_TEXTURE);
    Call(ProcPSystemRender, {0});

    GLint mode = 0;
    gl::GetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_TEXTURE);
    GLfloat after[16];
    gl::GetFloatv(GL_MODELVIEW_MATRIX, after);
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(after[i], before[i]) << i;
    EXPECT_FALSE(gl::IsEnabled(GL_BLEND));
    EXPECT_TRUE(gl::IsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(gl::IsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(gl::IsEnabled(GL_ALPHA_TEST));
    EXPECT_FALSE(gl::IsEnabled(GL_LIGHTING));
    EXPECT_FALSE(gl::IsEnabled(GL_CULL_FACE));
    GLboolean depthWrites = GL_FALSE;
    gl::GetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    EXPECT_TRUE(depthWrites);
    // The sprite got through the alpha test the frame had left on.
    ExpectColour(At(42, 32), {51, 153, 255}, "sprite");
    // The billboard keeps the projection's rotation and scale, transposed.
    EXPECT_FLOAT_EQ(show->particles->billboard.m[0], 1.0f);
    EXPECT_FLOAT_EQ(show->particles->billboard.m[5], 1.0f);
    EXPECT_FLOAT_EQ(show->particles->billboard.m[15], 1.0f);
    // Indices 3, 7 and 11 form the bottom row and 12, 13 and 14 the translation column in GL's
    // column-major order, and all of them stay 0.
    for (int i : {3, 7, 11, 12, 13, 14}) EXPECT_FLOAT_EQ(show->particles->billboard.m[i], 0.0f) << i;
    gl::MatrixMode(GL_MODELVIEW);
}

}  // namespace
