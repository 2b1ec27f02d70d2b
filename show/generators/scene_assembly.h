// Putting the show's scenes together: mesh objects, omni lights and cameras
// for the editor block, the keyframer nodes that move them, and the list
// files of object names. Everything is given in scene units and scaled to
// the file's units (kSceneScale) here.
#pragma once

#include "mesh_building.h"
#include "scene/scene_writer.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

Vector3 ToFile(const Vector3& scene);

// A mesh object whose local axes are the world's, with its origin (the
// point it is placed and turned about when animated) at `origin`.
void AddMeshObject(SceneFile& scene, const std::string& name, const MeshBuild& mesh, const Vector3& origin);
// The same with the origin at the middle of the mesh's bounding box, where
// a modelling program puts it.
void AddMeshObject(SceneFile& scene, const std::string& name, const MeshBuild& mesh);
void AddOmniLight(SceneFile& scene, const std::string& name, const Vector3& position, const Vector3& colour);

// Track loop modes (the low two bits of a track's flags).
constexpr std::uint16_t kTrackOnce = 0;
constexpr std::uint16_t kTrackRepeat = 2;
constexpr std::uint16_t kTrackLoop = 3;  // first and last key are one point of a closed path

struct CameraKey {
    std::int32_t frame;
    Vector3 origin, target;
};

// A camera at its first key, and its camera and target nodes with spline
// position tracks through `keys` and a one-key field-of-view track (the
// engine's cameras take their field of view from that track).
void AddCamera(SceneFile& scene, const std::string& name, std::span<const CameraKey> keys, float fovDegrees);

struct PathKey {
    std::int32_t frame;
    Vector3 position;
};

// An omni light node moving the light along `keys`.
void AddLightPath(SceneFile& scene, const std::string& name, std::span<const PathKey> keys, std::uint16_t loop);

// An object node turning the object about its origin: `quarterTurns`
// quarter turns about `axis`, evenly from `firstFrame` to
// `lastFrame`, starting from `tilt` radians about the x axis. The engine
// places an object by its track only when it has a position track, so the
// node holds a one-key track at the origin too.
struct Turning {
    std::int32_t firstFrame = 0, lastFrame = 0;
    int quarterTurns = 4;
    Vector3 axis{0, 0, 1};
    double tilt = 0;
    std::uint16_t loop = kTrackRepeat;
};
void AddTurningObject(SceneFile& scene, const std::string& name, const Vector3& origin, const Turning& turning);

// The names of the scene's mesh objects in file order, leaving out `except`.
std::vector<std::string> MeshNames(const SceneFile& scene, std::initializer_list<std::string_view> except = {});
// A list file of object names as the engine's list reader takes it: each
// name ends with CR LF.
std::vector<std::uint8_t> ListFileBytes(std::span<const std::string> names);

// Writes a whole file, replacing an old one only once the new one is
// complete. False, with the reason on standard error, when it cannot.
bool WriteOutputFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);
