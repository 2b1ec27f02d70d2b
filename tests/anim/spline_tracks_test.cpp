/*
 * Tests the scalar and vector key-track readers and their Hermite evaluation. The cases cover
 * tangents derived from chords, tension, continuity and bias; loop modes that change only end
 * tangents; values held outside the keys; results that do not depend on frame order; and refusals
 * that are logged. TrackBytes builds the serialised data. ReadTrackHeader parses its header
 * separately, and the key bytes after that header go to CreateScalarTrack or CreateVectorTrack
 * together with a declared key count and flags. LogCapture collects log output so that messages
 * can be compared as exact text.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "anim/keytracks.h"
#include "anim/track_bytes.h"
#include "common/log.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace {

std::unique_ptr<ScalarTrack> Scalar(const TrackBytes& bytes, std::uint32_t flags = 0)
{
    const auto keys = bytes.Keys();
    // The declared key count is rebuilt as a little-endian 16-bit value from header bytes 10 and
    // 11. The keys are only the bytes after the header, and the header's own flags are not passed
    // on: the caller supplies them.
    return CreateScalarTrack(static_cast<std::uint32_t>(bytes.Data()[10] | bytes.Data()[11] << 8), flags, keys);
}

// Frames 0, 10, 30 with values 0, 10, 40: uneven spacing and no symmetry.
TrackBytes ThreeKeys(std::uint16_t flags = 0)
{
    return TrackBytes(flags, 3).Key(0, {0}).Key(10, {10}).Key(30, {40});
}

// Frames 0, 10, 30, 40 with values 0, 10, 40, 0.
TrackBytes FourKeys(std::uint16_t flags)
{
    return TrackBytes(flags, 4).Key(0, {0}).Key(10, {10}).Key(30, {40}).Key(40, {0});
}

struct FrameValue {
    float frame;
    float value;
};

TEST(ScalarTrack, TwoKeysUseTheChordScaledByTensionAtAnyLoopMode)
{
    // Whatever the loop mode, a track with two keys has no other neighbours, so each tangent is
    // the chord 10 scaled by one minus tension. For key 0 that is 10 · 0.5 = 5; key 1 has no
    // tension, so its tangent is 10.
    for (std::uint32_t mode : {0u, 2u, 3u}) {
        SCOPED_TRACE(mode);
        TrackBytes bytes(std::uint16_t(mode), 2);
        bytes.Key(0, {0}, {.tension = 0.5f}).Key(10, {10});
        auto track = Scalar(bytes, mode);
        ASSERT_TRUE(track);
        EXPECT_FLOAT_EQ(track->keys[0].outgoing, 5);
        EXPECT_FLOAT_EQ(track->keys[0].incoming, 5);
        EXPECT_FLOAT_EQ(track->keys[1].incoming, 10);
        // s = 0.25: h10·5 + h01·10 + h11·10 with h10 = 0.140625,
        // h01 = 0.15625, h11 = -0.046875.
        EXPECT_FLOAT_EQ(track->Evaluate(2.5f), 1.796875f);
        // At s = 0.5 the weights are h10 = 0.125, h01 = 0.5 and h11 = -0.125, giving 0.625 + 5 -
        // 1.25.
        EXPECT_FLOAT_EQ(track->Evaluate(5), 4.375f);
    }
}

TEST(ScalarTrack, ThreeOpenKeysHandComputed)
{
    auto track = Scalar(ThreeKeys());
    ASSERT_TRUE(track);
    const ScalarKey* k = track->keys.get();
    // Inner key: k = 1/3 incoming, 2/3 outgoing for spacings 10 and 20.
    EXPECT_FLOAT_EQ(k[1].incoming, 40.0f / 3);
    EXPECT_FLOAT_EQ(k[1].outgoing, 80.0f / 3);
    // Open ends: 1.5 · chord - 0.5 · the neighbour's tangent.
    EXPECT_FLOAT_EQ(k[0].outgoing, 15 - 20.0f / 3);
    EXPECT_FLOAT_EQ(k[0].incoming, k[0].outgoing);
    EXPECT_FLOAT_EQ(k[2].incoming, 45 - 40.0f / 3);
    // Frame 20 is s = 0.5 of the segment from 10 to 40: 5 + 0.125 · 80/3 + 20 - 0.125 · 95/3 =
    // 24.375. Frames -5 and 31 lie outside the keys and hold the end values.
    const FrameValue cases[] = {{5, 4.375f}, {20, 24.375f}, {10, 10}, {0, 0}, {30, 40}, {-5, 0}, {31, 40}};
    for (const auto& c : cases) EXPECT_NEAR(track->Evaluate(c.frame), c.value, 1e-5) << c.frame;
}

TEST(ScalarTrack, LoopedEndsShareTheirNeighbours)
{
    auto looped = Scalar(FourKeys(3), 3);
    auto open = Scalar(FourKeys(0), 0);
    ASSERT_TRUE(looped && open);
    const ScalarKey* k = looped->keys.get();
    // First and last key: neighbours keys 2 (40) and 1 (10), spacings 10 and 10.
    for (int i : {0, 3}) {
        EXPECT_FLOAT_EQ(k[i].incoming, -15) << i;
        EXPECT_FLOAT_EQ(k[i].outgoing, -15) << i;
    }
    EXPECT_FLOAT_EQ(k[2].incoming, -20.0f / 3);
    EXPECT_FLOAT_EQ(k[2].outgoing, -10.0f / 3);
    // Both tracks share key 1's incoming tangent 40/3 and differ only in key 0's outgoing one.
    // Looped it is -15: 0.125 · -15 + 5 - 0.125 · 40/3. Open it is 25/3, which gives 4.375.
    EXPECT_NEAR(looped->Evaluate(5), 5 - 1.875 - 5.0 / 3, 1e-5);
    EXPECT_NEAR(open->Evaluate(5), 4.375, 1e-5);
    // Looping changes tangents only: the ends still hold outside the keys.
    EXPECT_EQ(looped->Evaluate(-10), 0);
    EXPECT_EQ(looped->Evaluate(45), 0);
    // The last segment ends on the last key's looped tangent -15.
    EXPECT_NEAR(looped->Evaluate(35), 20 - 0.125 * 10 / 3 + 0.125 * 15, 1e-5);
}

TEST(ScalarTrack, TensionContinuityAndBiasOfAnInnerKey)
{
    TrackBytes bytes(0, 3);
    bytes.Key(0, {0}).Key(10, {10}, {.tension = 0.2f, .continuity = 0.5f, .bias = 0.25f}).Key(30, {40});
    auto track = Scalar(bytes);
    ASSERT_TRUE(track);
    EXPECT_FLOAT_EQ(track->keys[1].params.tension, 0.2f);
    EXPECT_FLOAT_EQ(track->keys[1].params.continuity, 0.5f);
    EXPECT_FLOAT_EQ(track->keys[1].params.bias, 0.25f);
    // incoming: c = 0.5, k = 0.5·(1/3 - 1/2) + 1/2; 0.8·k·(1.25·0.5·10 + 0.75·1.5·30)
    EXPECT_FLOAT_EQ(track->keys[1].incoming, 0.8f * (5.0f / 12) * 40);
    // outgoing: c = -0.5, k = 0.5·(2/3 - 1/2) + 1/2; 0.8·k·(1.25·1.5·10 + 0.75·0.5·30)
    EXPECT_FLOAT_EQ(track->keys[1].outgoing, 0.8f * (7.0f / 12) * 30);
}

TEST(ScalarTrack, OneKeyHoldsEverywhere)
{
    auto track = Scalar(TrackBytes(3, 1).Key(7, {60}));
    ASSERT_TRUE(track);
    // A single key has no segment to interpolate, so its value 60 comes back before, on and after
    // frame 7.
    for (float f : {-100.0f, 6.0f, 7.0f, 8.0f, 1e6f}) EXPECT_EQ(track->Evaluate(f), 60) << f;
}

TEST(ScalarTrack, AnyFrameOrderGivesTheSameValues)
{
    auto reference = Scalar(FourKeys(0));
    std::vector<float> frames;
    for (float f = -5; f <= 45; f += 0.5f) frames.push_back(f);
    std::vector<float> expected;
    for (float f : frames) expected.push_back(reference->Evaluate(f));

    // After the last key, then before the first, then backwards and shuffled.
    auto track = Scalar(FourKeys(0));
    EXPECT_EQ(track->Evaluate(100), 0);
    EXPECT_EQ(track->Evaluate(5), expected[20]);  // frame 5 is the 21st
    EXPECT_EQ(track->Evaluate(-100), 0);
    // The i-- > 0 form visits indices size-1 down to 0 without an unsigned wrap at zero.
    for (std::size_t i = frames.size(); i-- > 0;) EXPECT_EQ(track->Evaluate(frames[i]), expected[i]) << frames[i];
    std::vector<std::size_t> order(frames.size());
    // There are 101 frames (from -5 to 45 in steps of 0.5), and 101 is prime. Stepping by 37
    // modulo 101 therefore visits every index exactly once, in a scattered order.
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = (i * 37) % order.size();
    for (std::size_t i : order) EXPECT_EQ(track->Evaluate(frames[i]), expected[i]) << frames[i];
}

TEST(VectorTrack, ValuesInSceneUnitsAndHermitePerComponent)
{
    TrackBytes bytes(0, 3);
    bytes.Key(0, {0, 50, -100}).Key(10, {50, 100, -50}).Key(30, {200, 50, 0});
    auto track = CreateVectorTrack(3, 0, bytes.Keys());
    ASSERT_TRUE(track);
    EXPECT_EQ(track->keyCount, 3);
    // Vector values are divided by 50 on reading, so 100 becomes 2.
    EXPECT_FLOAT_EQ(track->keys[1].value.y, 2);
    // x is the three-key scalar case (0, 10, 40) times 5, divided by 50.
    const Vector3 at5 = track->Evaluate(5);
    EXPECT_NEAR(at5.x, 4.375 / 10, 1e-6);
    const Vector3 onKey = track->Evaluate(30);
    EXPECT_FLOAT_EQ(onKey.x, 4);
    EXPECT_FLOAT_EQ(onKey.y, 1);
    EXPECT_FLOAT_EQ(onKey.z, 0);
    const Vector3 before = track->Evaluate(-1);
    // Before the first key the track holds that key's z, -100 / 50.
    EXPECT_FLOAT_EQ(before.z, -2);
}

TEST(TrackReaders, RefuseWhatCannotBeEvaluatedAndNeverReadPastTheData)
{
    struct Case {
        const char* name;
        TrackBytes bytes;
        std::uint32_t declared;
        int keys;  // -1: refused
        const char* log;
    };
    // The log reports the keys actually read out of the declared count. A count cut down to zero
    // keys is still refused, and so are frames that do not strictly increase.
    const Case cases[] = {
        {"no keys", TrackBytes(0, 0), 0, -1, ""},
        {"count beyond the data", TrackBytes(0, 5).Key(0, {1}).Key(10, {2}), 5, 2, "Track keys cut : 2 of 5\n"},
        {"last key cut short", TrackBytes(0, 2).Key(0, {1}).RawKey(10, 1, {0.5f}), 2, 1,
         "Track keys cut : 1 of 2\n"},
        {"huge count, no data", TrackBytes(0, 0xFFFFFFFFu), 0xFFFFFFFFu, -1, "Track keys cut : 0 of 4294967295\n"},
        {"frames descending", TrackBytes(0, 2).Key(10, {1}).Key(0, {2}), 2, -1,
         "Track refused : key frames not ascending\n"},
        {"frames equal", TrackBytes(0, 2).Key(10, {1}).Key(10, {2}), 2, -1,
         "Track refused : key frames not ascending\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        const auto keys = c.bytes.Keys();
        // An exact-size copy, so reading a byte too many is caught by ASan.
        auto exact = std::make_unique<std::uint8_t[]>(keys.size());
        std::copy(keys.begin(), keys.end(), exact.get());
        // The span covers the exact copy, so its size matches the allocation byte for byte.
        auto track = CreateScalarTrack(c.declared, 0, {exact.get(), keys.size()});
        if (c.keys < 0) {
            EXPECT_FALSE(track);
        } else {
            ASSERT_TRUE(track);
            EXPECT_EQ(track->keyCount, c.keys);
        }
        EXPECT_EQ(log.Text(), c.log);
    }
}

TEST(TrackReaders, SkipTheFloatsOfUnknownKeyFlagBits)
{
    // Key 0 carries tension (bit 0) and two floats for bits 5 and 15.
    TrackBytes bytes(0, 2);
    // Flag 0x8021 sets bits 0, 5 and 15. Floats follow in bit order: tension 0.5, then 99 and 98
    // for the unknown bits (both skipped), then the value 1, 2, 3.
    bytes.RawKey(0, 0x8021, {0.5f, 99, 98, 1, 2, 3}).Key(10, {4, 5, 6});
    auto track = CreateVectorTrack(2, 0, bytes.Keys());
    ASSERT_TRUE(track);
    EXPECT_FLOAT_EQ(track->keys[0].params.tension, 0.5f);
    EXPECT_FLOAT_EQ(track->keys[0].value.x, 1.0f / 50);
    EXPECT_FLOAT_EQ(track->keys[0].value.z, 3.0f / 50);
    EXPECT_EQ(track->keys[1].frame, 10);
}

TEST(TrackReaders, Header)
{
    const TrackBytes bytes = TrackBytes(0x4003, 2).Key(0, {1}).Key(5, {2});
    const TrackHeader header = ReadTrackHeader(bytes.Data());
    EXPECT_TRUE(header.ok);
    EXPECT_EQ(header.flags, 0x4003);
    EXPECT_EQ(header.keyCount, 2u);
    // The header takes 14 bytes, and the key span is everything after it.
    EXPECT_EQ(header.keys.size(), bytes.Data().size() - 14);

    LogCapture log;
    // Thirteen bytes, one short of a full header.
    const std::vector<std::uint8_t> shortData(bytes.Data().begin(), bytes.Data().begin() + 13);
    EXPECT_FALSE(ReadTrackHeader(shortData).ok);
    EXPECT_EQ(log.Text(), "Track header cut short\n");
}

}  // namespace
