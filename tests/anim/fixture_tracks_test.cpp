// The scenes of the shared fixtures that hold key tracks, read through the track
// readers: every track must build, evaluate to its keys on their frames, and
// agree key by key with what Debian's lib3ds reads from the same chunks.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "anim/keytracks.h"
#include "common/byte_reader.h"
#include "scene/chunk_ids.h"
#include "support/temp_dir.h"

#ifdef MIRAVELD_HAVE_LIB3DS
#include <lib3ds/file.h>
#include <lib3ds/node.h>
#endif

namespace {

// The animated scenes, then scenes whose tracks only place things.
const char* const kScenesWithTracks[] = {
    "CameraRollAnim.3ds", "CameraRollAnimWithChildObject.3ds", "TargetCameraAnim.3ds", "RotatingCube.3DS",
    "test1.3ds",          "cart_wheel.3DS",                    "mar_rifle.3ds",        "cubes_with_alpha.3DS",
    "cube_with_diffuse_texture.3DS",
};

// One chunk: identifier and contents behind the 6-byte header.
struct Chunk {
    std::uint16_t id = 0;
    std::span<const std::uint8_t> data;
};

// Splits a span into consecutive chunks, each a 2-byte id and a 4-byte length that counts the
// 6-byte header too, so a length of 10 leaves 4 bytes of contents. Fewer than 6 bytes left, or a
// bad length, ends the walk, and only the chunks before it are returned.
std::vector<Chunk> Children(std::span<const std::uint8_t> data)
{
    std::vector<Chunk> chunks;
    ByteReader reader(data);
    while (reader.Remaining() >= 6) {
        Chunk c;
        c.id = reader.Read<std::uint16_t>();
        const std::uint32_t length = reader.Read<std::uint32_t>();
        // The length is checked against 6 first, so `length - 6` cannot wrap around as an unsigned
        // value. A length reaching past the span's end also stops the walk.
        if (length < 6 || length - 6 > reader.Remaining()) break;
        c.data = reader.Take(length - 6);
        chunks.push_back(c);
    }
    return chunks;
}

// Returns the first chunk with the id, so any later duplicate is ignored. Returns null when no
// chunk has it.
const Chunk* Find(const std::vector<Chunk>& chunks, std::uint16_t id)
{
    for (const Chunk& c : chunks)
        if (c.id == id) return &c;
    return nullptr;
}

// A keyframer node with the tracks it holds, built by our readers.
struct Node {
    int type = 0;  // 2 object, 3 camera, 4 target, 5 light (the chunk id - kChunkKeyframer)
    // Stays -1 when the node has no node-id chunk.
    int id = -1;
    std::string name;
    // Each track stays null when its chunk is absent or when its header does not read.
    std::unique_ptr<VectorTrack> position;
    std::unique_ptr<RotationTrack> rotation;
    std::unique_ptr<ScalarTrack> fov, roll;
    // The raw rotation keys' frames, for the on-key checks.
    std::vector<std::int32_t> rotationFrames;
};

// Parses the track header and builds the track from the key bytes behind it. Returns null when the
// header is not ok.
std::unique_ptr<VectorTrack> ReadVector(const Chunk& c)
{
    const TrackHeader h = ReadTrackHeader(c.data);
    return h.ok ? CreateVectorTrack(h.keyCount, h.flags, h.keys) : nullptr;
}

std::unique_ptr<ScalarTrack> ReadScalar(const Chunk& c)
{
    const TrackHeader h = ReadTrackHeader(c.data);
    return h.ok ? CreateScalarTrack(h.keyCount, h.flags, h.keys) : nullptr;
}

// Descends from the main chunk to the keyframer section, then to its node chunks. A file with no
// main or no keyframer chunk gives an empty list, which the tests treat as a failure.
std::vector<Node> ReadNodes(const std::vector<std::uint8_t>& file)
{
    std::vector<Node> nodes;
    const auto top = Children(file);
    const Chunk* main = Find(top, kChunkMain);
    if (!main) return nodes;
    const auto sections = Children(main->data);
    const Chunk* keyframer = Find(sections, kChunkKeyframer);
    if (!keyframer) return nodes;
    for (const Chunk& nodeChunk : Children(keyframer->data)) {
        // Keyframer children whose ids lie outside the object-node to light-node range are
        // skipped.
        if (nodeChunk.id < kChunkObjectNode || nodeChunk.id > kChunkLightNode) continue;
        Node node;
        node.type = nodeChunk.id - kChunkKeyframer;
        const auto parts = Children(nodeChunk.data);
        // Reads the node id as two bytes, the low byte first.
        if (const Chunk* id = Find(parts, kChunkNodeId)) node.id = id->data[0] | id->data[1] << 8;
        // strnlen stops at the first NUL or at the chunk's end, so a name without a terminator is
        // still read within the chunk.
        if (const Chunk* header = Find(parts, kChunkNodeHeader))
            node.name.assign(reinterpret_cast<const char*>(header->data.data()),
                             strnlen(reinterpret_cast<const char*>(header->data.data()), header->data.size()));
        if (const Chunk* c = Find(parts, kChunkPositionTrack)) node.position = ReadVector(*c);
        if (const Chunk* c = Find(parts, kChunkFovTrack)) node.fov = ReadScalar(*c);
        if (const Chunk* c = Find(parts, kChunkRollTrack)) node.roll = ReadScalar(*c);
        if (const Chunk* c = Find(parts, kChunkRotationTrack)) {
            node.rotation = CreateRotationTrack(c->data);
            // Frames of the keys, walked again to check evaluation on them.
            const TrackHeader h = ReadTrackHeader(c->data);
            ByteReader reader(h.keys);
            // Each raw key is a 32-bit frame, 16-bit flags, 4 bytes for each flag bit set, then 16
            // fixed bytes. For example, flags 0x0003 skip 8 + 16 = 24 bytes. A read failure ends
            // the loop early, leaving fewer frames.
            for (std::uint32_t k = 0; k < h.keyCount && !reader.failed; ++k) {
                node.rotationFrames.push_back(reader.Read<std::int32_t>());
                const std::uint16_t flags = reader.Read<std::uint16_t>();
                reader.Skip(4 * std::popcount(flags) + 16);
            }
        }
        nodes.push_back(std::move(node));
    }
    return nodes;
}

// Reads the whole fixture into bytes. A file that cannot be opened yields an empty vector.
std::vector<std::uint8_t> LoadFixture(const char* name)
{
    std::ifstream in(FixturesDir() / "3ds" / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every track of every fixture node must return each key's value at that key's frame. Positions
// are allowed 1e-4 and fov and roll 1e-3.
TEST(FixtureTracks, BuildAndEvaluateToTheirKeys)
{
    REQUIRE_FIXTURES();
    int tracks = 0;
    for (const char* scene : kScenesWithTracks) {
        SCOPED_TRACE(scene);
        const auto file = LoadFixture(scene);
        ASSERT_FALSE(file.empty());
        const auto nodes = ReadNodes(file);
        ASSERT_FALSE(nodes.empty());
        for (const Node& node : nodes) {
            SCOPED_TRACE(node.name);
            if (node.position) {
                ++tracks;
                for (int i = 0; i < node.position->keyCount; ++i) {
                    const VectorKey& key = node.position->keys[i];
                    const Vector3 v = node.position->Evaluate(float(key.frame));
                    EXPECT_NEAR(v.x, key.value.x, 1e-4);
                    EXPECT_NEAR(v.y, key.value.y, 1e-4);
                    EXPECT_NEAR(v.z, key.value.z, 1e-4);
                }
            }
            for (const auto* scalar : {node.fov.get(), node.roll.get()}) {
                if (!scalar) continue;
                ++tracks;
                for (int i = 0; i < scalar->keyCount; ++i)
                    EXPECT_NEAR(const_cast<ScalarTrack*>(scalar)->Evaluate(float(scalar->keys[i].frame)),
                                scalar->keys[i].value, 1e-3);
            }
            if (node.rotation) {
                ++tracks;
                RotationTrack& track = *node.rotation;
                for (int i = 0; i < track.keyCount; ++i) {
                    AxisAngle out;
                    track.Evaluate(float(node.rotationFrames[i]), out);
                    // Degrees are turned into radians for FromAxisAngle. The absolute dot product
                    // accepts q and -q, which are the same rotation.
                    const Quaternion got = FromAxisAngle(out.degrees * 3.14159265f / 180,
                                                         Vector3{out.x, out.y, out.z});
                    EXPECT_NEAR(std::fabs(Dot(got, Normalized(track.keys[i].orientation))), 1, 1e-4) << "key " << i;
                }
                // Every frame of the scene evaluates to a finite rotation.
                for (float f = -10; f < 120; f += 0.37f) {
                    AxisAngle out;
                    track.Evaluate(f, out);
                    ASSERT_TRUE(std::isfinite(out.degrees) && std::isfinite(out.x)) << f;
                }
            }
        }
    }
    // A floor on the track count across all fixtures, so a parse that finds few or no tracks fails
    // instead of passing vacuously.
    EXPECT_GE(tracks, 15);
}

#ifdef MIRAVELD_HAVE_LIB3DS

// Keys compared, so that a walk that finds nothing cannot pass.
int gKeysCompared = 0;

// Counts the keys of a lib3ds linked list and adds them to the running total of keys compared.
template <typename Lib3dsKey>
int CountKeys(const Lib3dsKey* key)
{
    int n = 0;
    for (; key; key = key->next) ++n;
    gKeysCompared += n;
    return n;
}

// Both readers take the spline parameters from the same bytes, so they are compared exactly.
void ExpectSameParams(const Lib3dsTcb& tcb, const KeyParams& p)
{
    EXPECT_EQ(tcb.tens, p.tension);
    EXPECT_EQ(tcb.cont, p.continuity);
    EXPECT_EQ(tcb.bias, p.bias);
    EXPECT_EQ(tcb.ease_to, p.easeTo);
    EXPECT_EQ(tcb.ease_from, p.easeFrom);
}

void ExpectSameTrack(const Lib3dsLin3Track& theirs, const VectorTrack* ours)
{
    ASSERT_EQ(ours != nullptr, theirs.keyL != nullptr);
    if (!ours) return;
    ASSERT_EQ(ours->keyCount, CountKeys(theirs.keyL));
    // lib3ds keeps the loop mode in the two low bits of its track flags.
    EXPECT_EQ(ours->loopMode, int(theirs.flags & 3));
    int i = 0;
    for (const Lib3dsLin3Key* k = theirs.keyL; k; k = k->next, ++i) {
        EXPECT_EQ(ours->keys[i].frame, k->tcb.frame);
        ExpectSameParams(k->tcb, ours->keys[i].params);
        // Our positions are in scene units and lib3ds's are in file units, hence the division by
        // 50.
        EXPECT_FLOAT_EQ(ours->keys[i].value.x, k->value[0] / 50);
        EXPECT_FLOAT_EQ(ours->keys[i].value.y, k->value[1] / 50);
        EXPECT_FLOAT_EQ(ours->keys[i].value.z, k->value[2] / 50);
    }
}

void ExpectSameTrack(const Lib3dsLin1Track& theirs, const ScalarTrack* ours)
{
    ASSERT_EQ(ours != nullptr, theirs.keyL != nullptr);
    if (!ours) return;
    ASSERT_EQ(ours->keyCount, CountKeys(theirs.keyL));
    int i = 0;
    for (const Lib3dsLin1Key* k = theirs.keyL; k; k = k->next, ++i) {
        EXPECT_EQ(ours->keys[i].frame, k->tcb.frame);
        ExpectSameParams(k->tcb, ours->keys[i].params);
        EXPECT_EQ(ours->keys[i].value, k->value);
    }
}

// For rotations, the frames come from the raw walk in ReadNodes. Our key time is measured from the
// first key: frames 10 and 30 give times 0 and 20.
void ExpectSameTrack(const Lib3dsQuatTrack& theirs, const Node& ours)
{
    ASSERT_EQ(ours.rotation != nullptr, theirs.keyL != nullptr);
    if (!ours.rotation) return;
    const RotationTrack& track = *ours.rotation;
    ASSERT_EQ(track.keyCount, CountKeys(theirs.keyL));
    int i = 0;
    for (const Lib3dsQuatKey* k = theirs.keyL; k; k = k->next, ++i) {
        const RotationKey& key = track.keys[i];
        EXPECT_EQ(ours.rotationFrames[i], k->tcb.frame);
        EXPECT_EQ(key.time, float(k->tcb.frame - theirs.keyL->tcb.frame));
        EXPECT_EQ(key.tension, k->tcb.tens);
        EXPECT_EQ(key.continuity, k->tcb.cont);
        EXPECT_EQ(key.bias, k->tcb.bias);
        EXPECT_EQ(key.easeTo, k->tcb.ease_to);
        EXPECT_EQ(key.easeFrom, k->tcb.ease_from);
        // Ours is prepared: a non-negative angle below a turn plus spins, about
        // an axis negated with the angle.
        const float sign = k->angle < 0 ? -1.0f : 1.0f;
        // Our angle plus whole turns must equal lib3ds's angle without its sign. For example, -7.0
        // gives sign -1 and a whole of 7.0, which is 0.7168 plus one spin of 6.2832. The axis is
        // negated whenever lib3ds's angle is negative.
        const double whole = key.angle + key.spins * 2 * 3.14159265358979;
        EXPECT_NEAR(whole, std::fabs(k->angle), 1e-5) << "key " << i;
        EXPECT_EQ(key.axis.x, sign * k->axis[0]);
        EXPECT_EQ(key.axis.y, sign * k->axis[1]);
        EXPECT_EQ(key.axis.z, sign * k->axis[2]);
    }
}

// Depth-first search over siblings and their children for a node matching both type and node id.
// Returns null when none matches.
const Lib3dsNode* FindNode(const Lib3dsNode* node, int type, int id)
{
    for (; node; node = node->next) {
        if (int(node->type) == type && node->node_id == id) return node;
        if (const Lib3dsNode* child = FindNode(node->childs, type, id)) return child;
    }
    return nullptr;
}

TEST(FixtureTracks, AgreeWithLib3ds)
{
    REQUIRE_FIXTURES();
    // Reset so the floor checked at the end counts only the keys of this run.
    gKeysCompared = 0;
    for (const char* scene : kScenesWithTracks) {
        SCOPED_TRACE(scene);
        const std::string path = (FixturesDir() / "3ds" / scene).string();
        Lib3dsFile* file = lib3ds_file_load(path.c_str());
        ASSERT_TRUE(file);
        const auto nodes = ReadNodes(LoadFixture(scene));
        for (const Node& node : nodes) {
            SCOPED_TRACE(node.name);
            // Nodes are paired by type and node id, not by their order in the file.
            const Lib3dsNode* theirs = FindNode(file->nodes, node.type, node.id);
            ASSERT_TRUE(theirs);
            EXPECT_EQ(node.name, theirs->name);
            switch (node.type) {
            // The case numbers are the node types from ReadNodes: object, camera, target, light.
            case 2:
                ExpectSameTrack(theirs->data.object.pos_track, node.position.get());
                ExpectSameTrack(theirs->data.object.rot_track, node);
                break;
            case 3:
                ExpectSameTrack(theirs->data.camera.pos_track, node.position.get());
                ExpectSameTrack(theirs->data.camera.fov_track, node.fov.get());
                ExpectSameTrack(theirs->data.camera.roll_track, node.roll.get());
                break;
            case 4:
                ExpectSameTrack(theirs->data.target.pos_track, node.position.get());
                break;
            case 5:
                ExpectSameTrack(theirs->data.light.pos_track, node.position.get());
                break;
            }
        }
        lib3ds_file_free(file);
    }
    // A floor on the keys compared, so a walk that matches nothing cannot pass.
    EXPECT_GT(gKeysCompared, 300);
}

#else

// Without lib3ds the test still runs and is reported as skipped.
TEST(FixtureTracks, AgreeWithLib3ds)
{
    GTEST_SKIP() << "lib3ds is not installed";
}

#endif

}  // namespace
