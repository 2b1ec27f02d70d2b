#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "anim/keytracks.h"
#include "anim/track_bytes.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// The rotation of an AxisAngle as a quaternion.
Quaternion AsQuaternion(const AxisAngle& a)
{
    return FromAxisAngle(a.degrees * kPi / 180, Vector3{a.x, a.y, a.z});
}

// Both describe the same rotation (q and -q are the same).
void ExpectSameRotation(const AxisAngle& got, const Quaternion& want, const char* what = "")
{
    const float dot = Dot(Normalized(AsQuaternion(got)), Normalized(want));
    EXPECT_NEAR(std::fabs(dot), 1, 1e-5) << what << ": got " << got.degrees << "° about (" << got.x << ", "
                                         << got.y << ", " << got.z << ")";
}

// A rotation of `degrees` about z.
Quaternion AboutZ(float degrees)
{
    return FromAxisAngle(degrees * kPi / 180, Vector3{0, 0, 1});
}

// The signed angle about z of a rotation about ±z, in degrees.
float SignedAboutZ(const AxisAngle& a)
{
    return a.z < 0 ? -a.degrees : a.degrees;
}

AxisAngle At(RotationTrack& track, float frame)
{
    AxisAngle out;
    track.Evaluate(frame, out);
    return out;
}

// Two keys turning 90° about z between frames 10 and 20.
std::unique_ptr<RotationTrack> Quarter(std::uint16_t flags, TestKeyParams first = {}, TestKeyParams second = {})
{
    TrackBytes bytes(flags, 2);
    bytes.Key(10, {0, 0, 0, 1}, first).Key(20, {kPi / 2, 0, 0, 1}, second);
    return CreateRotationTrack(bytes.Data());
}

TEST(RotationTrack, SingleKeyHoldsItsOrientation)
{
    auto track = CreateRotationTrack(TrackBytes(3, 1).Key(10, {kPi / 2, 1, 0, 0}).Data());
    ASSERT_TRUE(track);
    EXPECT_EQ(track->evaluator, &RotationTrack::EvaluateSingle);
    for (float frame : {-50.0f, 10.0f, 12.5f, 1000.0f}) {
        const AxisAngle a = At(*track, frame);
        EXPECT_NEAR(a.x, 1, 1e-6);
        EXPECT_NEAR(a.degrees, 90, 1e-4);
    }
}

TEST(RotationTrack, TwoKeysTurningAQuarter)
{
    auto track = Quarter(0);
    ASSERT_TRUE(track);
    EXPECT_EQ(track->evaluator, &RotationTrack::EvaluatePlain);
    EXPECT_EQ(track->startFrame, 10);
    EXPECT_EQ(track->length, 10);
    struct {
        float frame, degrees;
    } const cases[] = {{10, 0}, {12.5f, 22.5f}, {15, 45}, {20, 90}, {0, 0}, {25, 90}};
    for (const auto& c : cases) ExpectSameRotation(At(*track, c.frame), AboutZ(c.degrees), "frame");
    EXPECT_NEAR(SignedAboutZ(At(*track, 15)), 45, 1e-3);
}

TEST(RotationTrack, LoopModes)
{
    // Mode 0 holds the ends; mode 2 repeats with period `length`, before the
    // start as well as after the end. Two keys never loop: bit 0 is cleared.
    struct Case {
        std::uint16_t flags;
        float frame;
        float degrees;
    };
    const Case cases[] = {
        {0, 5, 0}, {0, 30, 90},          {2, 25, 45},   {2, 7.5f, 67.5f}, {2, -15, 45},
        {3, 7.5f, 67.5f}, {3, 32.5f, 22.5f},
        {1, 25, 90},  // with bit 0 cleared mode 1 plays once
    };
    for (const Case& c : cases) {
        auto track = Quarter(c.flags);
        ASSERT_TRUE(track);
        ExpectSameRotation(At(*track, c.frame), AboutZ(c.degrees),
                           ("flags " + std::to_string(c.flags) + " frame " + std::to_string(c.frame)).c_str());
    }
    EXPECT_EQ(Quarter(3)->flags & 3, 2u);
    EXPECT_EQ(Quarter(0x4003)->flags, 0x4002u);
}

// Keys turning +120° about z three times (a whole turn) at frames 0, 10, 20, 30.
std::unique_ptr<RotationTrack> FullTurn(std::uint16_t flags)
{
    const float third = 2 * kPi / 3;
    TrackBytes bytes(flags, 4);
    bytes.Key(0, {0, 0, 0, 1}).Key(10, {third, 0, 0, 1}).Key(20, {third, 0, 0, 1}).Key(30, {third, 0, 0, 1});
    return CreateRotationTrack(bytes.Data());
}

TEST(RotationTrack, RepeatingTracksHaveThePeriodOfTheirLength)
{
    for (std::uint16_t mode : {1, 2, 3}) {
        auto track = FullTurn(mode);
        ASSERT_TRUE(track);
        auto reference = FullTurn(mode);
        for (float frame : {2.5f, 13.0f, 27.5f}) {
            const Quaternion want = AsQuaternion(At(*reference, frame));
            ExpectSameRotation(At(*track, frame + 30), want, "one period on");
            ExpectSameRotation(At(*track, frame - 30), want, "one period back");
            ExpectSameRotation(At(*track, frame + 300), want, "ten periods on");
        }
    }
    // Played once it holds the ends.
    auto once = FullTurn(0);
    ExpectSameRotation(At(*once, 45), AboutZ(360));
    ExpectSameRotation(At(*once, -5), AboutZ(0));
}

TEST(RotationTrack, ClosedLoopJoinsItsEnds)
{
    // With loop mode 3 the last key continues into key 1: the curve passes
    // the loop point smoothly, so equal steps either side turn alike.
    auto track = FullTurn(3);
    const float before = SignedAboutZ(At(*track, 29.5f));
    const float after = SignedAboutZ(At(*track, 30.5f));
    // 29.5 is just under 360° (reported as a small negative turn or as
    // nearly 360); 30.5 just over 0°.
    const float stepBefore = 360 - std::fmod(before + 360, 360);
    EXPECT_NEAR(stepBefore, after, 0.05f);
    EXPECT_EQ(track->keys[0].outgoing.w, -track->keys[3].outgoing.w);
    EXPECT_EQ(track->keys[0].outgoing.z, -track->keys[3].outgoing.z);
}

TEST(RotationTrack, NegativeAngleIsStoredAsPositiveAboutTheNegatedAxis)
{
    TrackBytes bytes(0, 2);
    bytes.Key(0, {0, 0, 0, 1}).Key(10, {-kPi / 2, 0, 0, 1});
    auto track = CreateRotationTrack(bytes.Data());
    ASSERT_TRUE(track);
    EXPECT_FLOAT_EQ(track->keys[1].angle, kPi / 2);
    EXPECT_EQ(track->keys[1].axis.z, -1);
    EXPECT_NEAR(SignedAboutZ(At(*track, 10)), -90, 1e-3);
    EXPECT_NEAR(SignedAboutZ(At(*track, 5)), -45, 1e-3);
}

TEST(RotationTrack, TwoAndAHalfTurnsAreSpunThroughAll900Degrees)
{
    TrackBytes bytes(0, 2);
    bytes.Key(0, {0, 0, 0, 1}).Key(100, {5 * kPi, 0, 0, 1});
    auto track = CreateRotationTrack(bytes.Data());
    ASSERT_TRUE(track);
    EXPECT_EQ(track->keys[1].spins, 2);
    EXPECT_NEAR(track->keys[1].angle, kPi, 1e-5);
    EXPECT_EQ(track->evaluator, &RotationTrack::EvaluateSpin);

    // Follow the reported angle frame by frame, unwrapping each step to the
    // nearest equivalent: it climbs steadily, 9° a frame, to 900°.
    float total = 0;
    for (float frame = 0.25f; frame <= 100; frame += 0.25f) {
        const float reported = SignedAboutZ(At(*track, frame));
        total += std::remainder(reported - total, 360.0f);
        ASSERT_NEAR(total, 9 * frame, 0.05f) << frame;
    }
    EXPECT_NEAR(total, 900, 0.05f);
}

TEST(RotationTrack, OddSpinsJoinTheMiddleAndTheEnd)
{
    // 1.5 turns: the end part starts from a negated quaternion.
    TrackBytes bytes(0, 2);
    bytes.Key(0, {0, 0, 0, 1}).Key(30, {3 * kPi, 0, 0, 1});
    auto track = CreateRotationTrack(bytes.Data());
    ASSERT_TRUE(track);
    EXPECT_EQ(track->keys[1].spins, 1);
    float total = 0;
    for (float frame = 0.25f; frame <= 30; frame += 0.25f) {
        total += std::remainder(SignedAboutZ(At(*track, frame)) - total, 360.0f);
        ASSERT_NEAR(total, 18 * frame, 0.05f) << frame;
    }
}

TEST(RotationTrack, NearlyFullTurnsAreNotCutShort)
{
    // Without a sign flip the slerp turns the long way up to 359°; beyond
    // that the spin evaluator turns through the key's own angle.
    struct {
        float degrees;
        RotationTrack::RotationEvaluator evaluator;
    } const cases[] = {{350, &RotationTrack::EvaluatePlain}, {359.5f, &RotationTrack::EvaluateSpin}};
    for (const auto& c : cases) {
        TrackBytes bytes(0, 2);
        bytes.Key(0, {0, 0, 0, 1}).Key(10, {c.degrees * kPi / 180, 0, 0, 1});
        auto track = CreateRotationTrack(bytes.Data());
        ASSERT_TRUE(track);
        EXPECT_EQ(track->evaluator, c.evaluator) << c.degrees;
        EXPECT_NEAR(SignedAboutZ(At(*track, 5)), c.degrees / 2, 1e-3) << c.degrees;
    }
}

TEST(RotationTrack, EaseFromReachesTheNextKeyExactly)
{
    auto track = Quarter(0, {.easeFrom = 0.5f}, {});
    ASSERT_TRUE(track);
    EXPECT_EQ(track->keys[0].easeFrom, 0.5f);
    ExpectSameRotation(At(*track, 20), AboutZ(90), "on the second key");
    // Eased: a quarter of the way in time is less than a quarter of the turn.
    EXPECT_LT(SignedAboutZ(At(*track, 12.5f)), 22.5f * 0.5f);
    auto easedIn = Quarter(0, {}, {.easeTo = 1});
    ExpectSameRotation(At(*easedIn, 20), AboutZ(90), "eased to the second key");
    ExpectSameRotation(At(*easedIn, 10), AboutZ(0), "on the first key");
}

TEST(EaseParameter, Regions)
{
    struct {
        float u, a, b, want;
    } const cases[] = {
        {0.5f, 0, 0, 0.5f},          // no ease
        {0.25f, 0.5f, 0, 1.0f / 12},  // (k/a)u², k = 2/3
        {0.75f, 0.5f, 0, 2.0f / 3},   // k(2u - a)
        {1, 0.5f, 0, 1},             // the end point without ease to
        {0.9f, 0, 0.5f, 1 - (4.0f / 3) * 0.01f},
        {0.5f, 1, 1, 0.5f},          // a + b > 1 is scaled down to 1
        {0, 0.3f, 0.3f, 0},
    };
    for (const auto& c : cases) EXPECT_NEAR(EaseParameter(c.u, c.a, c.b), c.want, 1e-6) << c.u << " " << c.a << " " << c.b;
}

TEST(RotationTrack, FrameOnAKeyAndAnyFrameOrder)
{
    // A plain track, and one whose middle key turns more than twice (the
    // spin evaluator, whose end of a segment meets the key only up to
    // rounding).
    TrackBytes plain(0, 3);
    plain.Key(0, {0.3f, 1, 0, 0})
        .Key(10, {1.0f, 0, 1, 0}, {.tension = 0.3f, .continuity = -0.2f, .bias = 0.4f})
        .Key(25, {2.0f, 0, 0.6f, 0.8f});
    TrackBytes spin(0, 3);
    spin.Key(0, {0, 0, 0, 1}).Key(20, {16.0f, 0, 0.6f, 0.8f}, {.easeFrom = 0.3f}).Key(40, {1.0f, 1, 0, 0}, {.easeTo = 0.5f});
    for (const TrackBytes* bytes : {&plain, &spin}) {
        auto reference = CreateRotationTrack(bytes->Data());
        ASSERT_TRUE(reference);
        const float last = reference->length;
        for (int k = 0; k < 3; ++k)
            ExpectSameRotation(At(*reference, reference->keys[k].time), reference->keys[k].orientation, "key");

        std::vector<float> frames;
        std::vector<AxisAngle> expected;
        for (float f = -2; f <= last + 2; f += 0.5f) {
            frames.push_back(f);
            expected.push_back(At(*reference, f));
        }
        // Backwards, then in a scattered order.
        auto track = CreateRotationTrack(bytes->Data());
        At(*track, last + 5);
        At(*track, -30);
        for (std::size_t n = 0; n < 2 * frames.size(); ++n) {
            const std::size_t i = n < frames.size() ? frames.size() - 1 - n : (n * 23) % frames.size();
            const AxisAngle got = At(*track, frames[i]);
            EXPECT_EQ(got.degrees, expected[i].degrees) << frames[i];
            EXPECT_EQ(got.x, expected[i].x) << frames[i];
            EXPECT_EQ(got.y, expected[i].y) << frames[i];
            EXPECT_EQ(got.z, expected[i].z) << frames[i];
        }
    }
}

TEST(RotationTrack, ReaderRefusesAndCuts)
{
    EXPECT_FALSE(CreateRotationTrack(TrackBytes(0, 0).Data()));
    EXPECT_FALSE(CreateRotationTrack(TrackBytes(0, 2).Key(5, {1, 0, 0, 1}).Key(5, {1, 0, 0, 1}).Data()));
    const auto header = TrackBytes(0, 3).Data();
    EXPECT_FALSE(CreateRotationTrack(std::span(header).first(10)));
    // Three keys claimed, two there: a two-key track (which repeats, not loops).
    auto cut = CreateRotationTrack(TrackBytes(3, 3).Key(0, {0, 0, 0, 1}).Key(10, {1, 0, 0, 1}).Data());
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->keyCount, 2);
    EXPECT_EQ(cut->flags & 3, 2u);
    // Floats of key-flag bits 5 to 15 are skipped.
    auto skipped = CreateRotationTrack(TrackBytes(0, 1).RawKey(4, 0x0410, {0.25f, 7, 1, 0, 1, 0}).Data());
    ASSERT_TRUE(skipped);
    EXPECT_EQ(skipped->keys[0].easeFrom, 0.25f);
    EXPECT_EQ(skipped->keys[0].angle, 1);
    EXPECT_EQ(skipped->keys[0].axis.y, 1);
    EXPECT_EQ(skipped->startFrame, 4);
}

TEST(KeyTracks, HostileValuesEvaluateWithoutFailing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Angles too large to count their turns, and not numbers at all.
    for (std::uint16_t mode : {0, 2, 3}) {
        TrackBytes bytes(mode, 4);
        bytes.Key(0, {nan, 0, 0, 1}).Key(10, {1e30f, 0, 1, 0}).Key(20, {-inf, 1, 0, 0}).Key(30, {5e9f, 0, 0, 1});
        auto track = CreateRotationTrack(bytes.Data());
        ASSERT_TRUE(track);
        for (float frame : {nan, inf, -inf, -1e30f, 5.0f, 15.0f, 25.0f, 1e30f}) At(*track, frame);
    }
    // Frames that are not numbers hold an end value; infinite ones hold the
    // end they point to.
    TrackBytes bytes(0, 3);
    bytes.Key(0, {1}).Key(10, {2}).Key(20, {3});
    auto scalar = CreateScalarTrack(3, 0, bytes.Keys());
    ASSERT_TRUE(scalar);
    EXPECT_EQ(scalar->Evaluate(-inf), 1);
    EXPECT_EQ(scalar->Evaluate(inf), 3);
    const float held = scalar->Evaluate(nan);
    EXPECT_TRUE(held == 1 || held == 3);
    EXPECT_EQ(scalar->Evaluate(10), 2);
}

}  // namespace
