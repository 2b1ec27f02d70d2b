// Reading the keyframer block: the frame segment and the object, camera,
// target and light nodes, each found by name in the scene already read.
#include "scene/keyframer.h"

#include "common/byte_reader.h"
#include "common/log.h"
#include "common/warnings.h"
#include "scene/chunk_ids.h"
#include "scene/scene.h"
#include "scene/scene_log.h"

namespace {

// The chunk header size, passed with the parent chunk to every chunk search in this file.
constexpr std::size_t kHeader = Chunk::kChunkHeaderSize;

// The name in the node's header chunk; false (with a log line) when
// the node has none.
bool NodeName(const Chunk& node, std::string_view& name)
{
    Chunk header;
    // The name comes from a header chunk among the node's children. A node without one cannot be
    // matched to any scene record, so every node reader stops when this returns false.
    if (!FindChunk(kChunkNodeHeader, node, kHeader, header)) {
        Log() << "WARNING : keyframer node without a name, ignored \n";
        return false;
    }
    name = ReadChunkText(header.Contents());
    return true;
}

}  // namespace

std::unique_ptr<VectorTrack> ReadPositionTrack(const Chunk& track)
{
    // The key count and flags are logged before `ok` is checked, so a damaged header is still
    // logged. On success the builder gets the header's count, flags and keys.
    TrackHeader header = ReadTrackHeader(track.Contents());
    Log() << "POS TRACK keys : " << header.keyCount << " , flag : " << header.flags << "\n";
    if (!header.ok) return nullptr;
    return CreateVectorTrack(header.keyCount, header.flags, header.keys);
}

// Both the field-of-view and the roll tracks are read with this, although its log line always says
// ROLL.
std::unique_ptr<ScalarTrack> ReadScalarTrack(const Chunk& track)
{
    TrackHeader header = ReadTrackHeader(track.Contents());
    Log() << "ROLL TRACK keys : " << header.keyCount << " , flag : " << header.flags << "\n";
    if (!header.ok) return nullptr;
    return CreateScalarTrack(header.keyCount, header.flags, header.keys);
}

void ReadObjectNode(Scene& scene, const Chunk& node)
{
    std::string_view name;
    if (!NodeName(node, name)) return;
    Log() << "Object " << name << " keyframes\n";
    // A negative index means the scene holds no object of this name, and the whole node is
    // skipped.
    int i = FindObject(scene, name);
    Log() << "Object Index " << i << "\n";
    if (i < 0) return;
    SceneObject& object = scene.objects[static_cast<std::size_t>(i)];

    // One Chunk is reused for every lookup below. Each successful FindChunk overwrites it.
    Chunk chunk;
    if (FindChunk(kChunkPivot, node, kHeader, chunk)) {
        ByteReader reader(chunk.Contents());
        Vector3 pivot = ReadChunkVector(reader);
        // A cut-off pivot leaves the object's earlier pivot in place and is noted as a data
        // defect. The node's tracks are still read.
        if (reader.failed) {
            Log() << "ERROR : pivot of object " << name << " cut off \n";
            NoteDataDefect("damaged: the pivot of object " + std::string(name) + " is cut off");
        } else {
            object.pivot = Divide(pivot, kSceneScale);
            Log() << "PIVOT=" << object.pivot << "\n";
        }
    } else {
        Log() << "WARNING : object node " << name << " has no pivot \n";
    }
    // The check comes before ReadPositionTrack, so a later node's position track for the same
    // object is never even parsed.
    if (FindChunk(kChunkPositionTrack, node, kHeader, chunk)) {
        Log() << "Object POSTrack found \n";
        // The first node's position track is the one that counts.
        if (!object.positionTrack) object.positionTrack = ReadPositionTrack(chunk);
    }
    if (FindChunk(kChunkRotationTrack, node, kHeader, chunk)) {
        Log() << "Object ROTTrack found \n";
        // A later node replaces the earlier rotation track. If the new one is null or has fewer
        // than two keys, the object ends up with no rotation track at all.
        object.rotationTrack = CreateRotationTrack(chunk.Contents());
        // One orientation is no motion: such a track is not kept.
        if (object.rotationTrack && object.rotationTrack->keyCount < 2) object.rotationTrack.reset();
    }
    // The scale track is only detected and logged. Its contents are not read.
    if (FindChunk(kChunkScaleTrack, node, kHeader, chunk)) Log() << "Object SCALETrack found \n";
}

void ReadCameraNode(Scene& scene, const Chunk& node)
{
    std::string_view name;
    if (!NodeName(node, name)) return;
    Log() << "Camera " << name << " ORIGIN keyframes \n";
    int i = FindCamera(scene, name);
    Log() << "CameraIndex " << i << "\n";
    if (i < 0) return;
    SceneCamera& camera = scene.cameras[static_cast<std::size_t>(i)];

    Chunk chunk;
    if (FindChunk(kChunkPositionTrack, node, kHeader, chunk)) {
        Log() << "Origin PosTrack found \n";
        // Unlike an object's, a camera's origin track is replaced by each later node that names
        // the same camera.
        camera.originTrack = ReadPositionTrack(chunk);
    }
    if (FindChunk(kChunkFovTrack, node, kHeader, chunk)) {
        Log() << "Origin FOVTrack found \n";
        camera.fovTrack = ReadScalarTrack(chunk);
        // For example, a track with a single key of 45 sets `fov` to 45 and leaves `fovTrack`
        // null. A track with two or more keys is kept, and `fov` is left as it was.
        if (camera.fovTrack && camera.fovTrack->keyCount == 1) {
            // A single key is a fixed field of view, not an animation.
            Log() << "Setting default FOV \n";
            camera.fov = camera.fovTrack->keys[0].value;
            camera.fovTrack.reset();
            Log() << "OriginFovTrack " << 0 << "\n" << "CamFov " << camera.fov << "\n";
        }
    }
    if (FindChunk(kChunkRollTrack, node, kHeader, chunk)) {
        Log() << "Origin ROLLTrack found \n";
        camera.rollTrack = ReadScalarTrack(chunk);
    }
}

void ReadTargetNode(Scene& scene, const Chunk& node)
{
    std::string_view name;
    if (!NodeName(node, name)) return;
    Log() << "Camera " << name << " TARGET keyframes \n";
    // Target nodes are looked up among the cameras by name, so a target carries its camera's name.
    // Only that camera's `targetTrack` is set.
    int i = FindCamera(scene, name);
    Log() << "CameraIndex " << i << "\n";
    if (i < 0) return;
    Chunk chunk;
    if (FindChunk(kChunkPositionTrack, node, kHeader, chunk)) {
        Log() << "Target POSTrack found \n";
        scene.cameras[static_cast<std::size_t>(i)].targetTrack = ReadPositionTrack(chunk);
    }
}

void ReadLightNode(Scene& scene, const Chunk& node)
{
    std::string_view name;
    if (!NodeName(node, name)) return;
    Log() << "OmniLight " << name << " keyframes\n";
    int i = FindLight(scene, name);
    Log() << "OmniLightIndex " << i << "\n";
    if (i < 0) return;
    Chunk chunk;
    if (FindChunk(kChunkPositionTrack, node, kHeader, chunk)) {
        Log() << "OmniLight POSTrack found \n";
        scene.lights[static_cast<std::size_t>(i)].positionTrack = ReadPositionTrack(chunk);
    }
    if (FindChunk(kChunkColourTrack, node, kHeader, chunk)) {
        Log() << "OmniLight COLORTrack found \n";
        ReadTrackHeader(chunk.Contents());  // taken, not kept: lights keep their editor colour
    }
}

void ReadKeyframer(Scene& scene, const Chunk& keyframer)
{
    // Without a frame segment the block holds nothing to read.
    Chunk segment;
    if (!FindChunk(kChunkFrameSegment, keyframer, kHeader, segment)) {
        Log() << "No FRAMES found \n";
        return;
    }
    ByteReader reader(segment.Contents());
    // Both values are read before the failure check. A short segment leaves `frameStart`,
    // `frameEnd` and `frameCount` unchanged, and the log line below still prints the old values.
    std::int32_t start = reader.Read<std::int32_t>();
    std::int32_t end = reader.Read<std::int32_t>();
    if (reader.failed) {
        Log() << "ERROR : frame segment cut off \n";
        NoteDataDefect("damaged: the frame segment is cut off");
    } else {
        // For example, start 0 and end 99 give a `frameCount` of 100. Start 10 and end 5 give -4,
        // which nothing here rejects.
        scene.frameStart = start;
        scene.frameEnd = end;
        // Wraps instead of overflowing for a segment spanning the whole range.
        scene.frameCount = static_cast<std::int32_t>(static_cast<std::int64_t>(end) - start + 1);
    }
    Log() << "Frame Start : " << scene.frameStart << " Frame End " << scene.frameEnd << "\n";

    int n = 0;
    // Each kind of node is gathered and read in its own pass, so every object node is handled
    // before any camera, target or light node.
    for (const Chunk& node : FindChunks(kChunkObjectNode, keyframer, kHeader)) {
        // `n` only numbers the object nodes in this log line.
        Log() << n++ << "Mesh info block \n";
        ReadObjectNode(scene, node);
    }
    // Camera nodes run before target nodes, but the two touch different tracks of the same camera
    // record, so the order between them changes nothing.
    for (const Chunk& node : FindChunks(kChunkCameraNode, keyframer, kHeader)) ReadCameraNode(scene, node);
    for (const Chunk& node : FindChunks(kChunkTargetNode, keyframer, kHeader)) ReadTargetNode(scene, node);
    for (const Chunk& node : FindChunks(kChunkLightNode, keyframer, kHeader)) ReadLightNode(scene, node);
}
