// Writing 3DS scene files: the editor chunks (ambient colour, materials,
// meshes, cameras, omni lights) and keyframer chunks (frame segment, object,
// camera, target and light nodes with their tracks) that the scene loader
// reads. Tests build exact fixtures with it, and show content can be made
// with it without a modelling program.
//
// Two layers: `SceneFile` describes a scene as the file holds it (file units,
// not divided by 50) and `WriteSceneFile` turns it into bytes; `ChunkWriter`
// appends raw chunks for files that the description cannot express (damaged
// or unusual ones).
#pragma once

#include "common/byte_writer.h"
#include "scene/chunk_ids.h"
#include "math/vector3.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Appends chunks to `out`. Begin opens a chunk whose length End writes
// once its contents are known; chunks nest. Contents are written with
// `out` itself, or with the 3DS helpers below.
struct ChunkWriter {
    ByteWriter out;

    void Begin(std::uint16_t id);
    void End();
    // A chunk holding exactly `contents`.
    void Whole(std::uint16_t id, std::span<const std::uint8_t> contents);

    // Three floats x, y, z.
    void Vector(const Vector3& value);
    // The text and its terminating zero.
    void Text(std::string_view text);

private:
    std::vector<std::size_t> open;  // start offsets of the chunks not yet ended
};

// One key of a track. `spline` holds tension, continuity, bias, ease to and
// ease from; a parameter is written (and its key flag bit set) when it is
// not 0. `value` holds 3 floats for positions, 1 for roll and field of view,
// and angle (radians), axis x, y, z for rotations.
struct SceneFileKey {
    std::int32_t frame = 0;
    std::array<float, 5> spline{};
    std::array<float, 4> value{};
};

struct SceneFileTrack {
    std::uint16_t flags = 0;  // the low two bits are the loop mode
    std::vector<SceneFileKey> keys;
};

enum class SceneFileNodeKind : std::uint16_t {
    Object = kChunkObjectNode,
    Camera = kChunkCameraNode,
    Target = kChunkTargetNode,
    Light = kChunkLightNode,
};

// One keyframer node; tracks are written in the order of the fields.
struct SceneFileNode {
    SceneFileNodeKind kind = SceneFileNodeKind::Object;
    std::string name;            // of the object, camera (also for a target) or light
    std::optional<Vector3> pivot;
    std::optional<SceneFileTrack> position;
    std::optional<SceneFileTrack> rotation;
    std::optional<SceneFileTrack> scale;
    std::optional<SceneFileTrack> fov;
    std::optional<SceneFileTrack> roll;
    std::optional<SceneFileTrack> colour;
};

struct SceneFileMaterial {
    std::optional<std::string> name;  // absent: no name chunk
    std::optional<std::uint16_t> transparency;
    std::optional<std::string> texture;
};

struct SceneFileFace {
    std::uint16_t a = 0, b = 0, c = 0, flags = 0;
};

struct SceneFileGroup {
    std::string material;
    std::vector<std::uint16_t> faces;
};

struct SceneFileMesh {
    std::vector<Vector3> vertices;
    std::vector<SceneFileFace> faces;
    std::optional<std::vector<std::array<float, 2>>> texCoords;  // absent: no mapping chunk
    std::vector<SceneFileGroup> groups;
    std::optional<std::array<Vector3, 4>> axes;  // x axis, y axis, z axis, origin
};

struct SceneFileCamera {
    Vector3 position;
    Vector3 target;
    float bank = 0.0f;
    float lens = 50.0f;
};

struct SceneFileLight {
    Vector3 position;
    std::optional<Vector3> colour;  // absent: no 0x0010 chunk
};

// A named object chunk; normally exactly one of the three is present.
struct SceneFileObject {
    std::string name;
    std::optional<SceneFileMesh> mesh;
    std::optional<SceneFileCamera> camera;
    std::optional<SceneFileLight> light;
};

struct SceneFile {
    bool editor = true;  // false: no editor block at all
    std::optional<Vector3> ambientFloats;                      // 0x2100 holding 0x0010
    std::optional<std::array<std::uint8_t, 3>> ambientBytes;  // 0x2100 holding 0x0011
    std::vector<SceneFileMaterial> materials;
    std::vector<SceneFileObject> objects;
    bool keyframer = false;  // write a keyframer block
    std::optional<std::array<std::int32_t, 2>> segment;  // start and end frame
    std::vector<SceneFileNode> nodes;                     // in file order
};

// The whole file: one kChunkMain chunk.
std::vector<std::uint8_t> WriteSceneFile(const SceneFile& scene);
