// Scene assembly for the show's scene generator.
#include "scene_assembly.h"

#include "common/file_replacement.h"
#include "scene/scene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

SceneFileKey Key(std::int32_t frame, std::array<float, 4> value)
{
    SceneFileKey key;
    key.frame = frame;
    key.value = value;
    return key;
}

SceneFileKey PositionKey(std::int32_t frame, const Vector3& scene)
{
    // The position is scaled to the file's units, and the fourth component is set to 0.
    const Vector3 file = ToFile(scene);
    return Key(frame, {file.x, file.y, file.z, 0});
}

// 3DS cameras store a lens in millimetres; modelling programs show
// 2400 / lens degrees of field for it.
float LensFor(float fovDegrees)
{
    // A 60 degree field of view gives a 40 mm lens.
    return 2400.0f / fovDegrees;
}

}  // namespace

Vector3 ToFile(const Vector3& scene)
{
    return Scale(scene, kSceneScale);
}

void AddMeshObject(SceneFile& scene, const std::string& name, const MeshBuild& mesh, const Vector3& origin)
{
    SceneFileMesh file;
    file.vertices.reserve(mesh.vertices.size());
    for (const Vector3& v : mesh.vertices) file.vertices.push_back(ToFile(v));
    file.faces = mesh.faces;
    file.texCoords = mesh.texCoords;
    file.groups = mesh.groups;
    // The three world unit vectors followed by the origin in file units. The vertices were already
    // converted in the same way above.
    file.axes = std::array<Vector3, 4>{V(1, 0, 0), V(0, 1, 0), V(0, 0, 1), ToFile(origin)};
    SceneFileObject object;
    object.name = name;
    object.mesh = std::move(file);
    scene.objects.push_back(std::move(object));
}

void AddMeshObject(SceneFile& scene, const std::string& name, const MeshBuild& mesh)
{
    // The bounding box starts at the first vertex. With x spanning -1 to 3, the origin below gets
    // x = 1.
    Vector3 low = mesh.vertices.front(), high = low;
    for (const Vector3& v : mesh.vertices) {
        low = V(std::min(low.x, v.x), std::min(low.y, v.y), std::min(low.z, v.z));
        high = V(std::max(high.x, v.x), std::max(high.y, v.y), std::max(high.z, v.z));
    }
    AddMeshObject(scene, name, mesh, Mix(low, high, 0.5));
}

void AddOmniLight(SceneFile& scene, const std::string& name, const Vector3& position, const Vector3& colour)
{
    SceneFileObject object;
    object.name = name;
    object.light = SceneFileLight{ToFile(position), colour};
    scene.objects.push_back(std::move(object));
}

void AddCamera(SceneFile& scene, const std::string& name, std::span<const CameraKey> keys, float fovDegrees)
{
    SceneFileObject object;
    object.name = name;
    // The editor-block camera takes only the first key's origin and target. The motion comes from
    // the two nodes built below.
    object.camera = SceneFileCamera{ToFile(keys.front().origin), ToFile(keys.front().target), 0.0f, LensFor(fovDegrees)};
    scene.objects.push_back(std::move(object));

    SceneFileNode origin, target;
    origin.kind = SceneFileNodeKind::Camera;
    target.kind = SceneFileNodeKind::Target;
    origin.name = target.name = name;  // a target node is named after its camera
    // The position tracks must exist before the loop can push keys through ->.
    origin.position.emplace();
    target.position.emplace();
    for (const CameraKey& key : keys) {
        origin.position->keys.push_back(PositionKey(key.frame, key.origin));
        target.position->keys.push_back(PositionKey(key.frame, key.target));
    }
    // The field of view is held by a single key at frame 0 that plays once.
    origin.fov = SceneFileTrack{kTrackOnce, {Key(0, {fovDegrees, 0, 0, 0})}};
    scene.nodes.push_back(std::move(origin));
    scene.nodes.push_back(std::move(target));
}

void AddLightPath(SceneFile& scene, const std::string& name, std::span<const PathKey> keys, std::uint16_t loop)
{
    SceneFileNode node;
    node.kind = SceneFileNodeKind::Light;
    node.name = name;
    // The caller picks the loop mode; a closed path such as the stage's sun passes kTrackLoop.
    node.position = SceneFileTrack{loop, {}};
    for (const PathKey& key : keys) node.position->keys.push_back(PositionKey(key.frame, key.position));
    scene.nodes.push_back(std::move(node));
}

void AddTurningObject(SceneFile& scene, const std::string& name, const Vector3& origin, const Turning& turning)
{
    SceneFileNode node;
    node.kind = SceneFileNodeKind::Object;
    node.name = name;
    // With a zero pivot the object turns about the origin that its one-key position track places
    // it at.
    node.pivot = V(0, 0, 0);
    node.position = SceneFileTrack{kTrackOnce, {PositionKey(turning.firstFrame, origin)}};
    // Keys after the first hold the turn since the key before; a quarter
    // turn a key keeps every step well inside the half turn that the
    // quaternion interpolation can take without going the short way round.
    const Vector3 axis = Normalized(turning.axis);
    // Keys hold (angle, axis x, y, z). The first key sets the starting attitude: tilt radians
    // about the x axis.
    node.rotation = SceneFileTrack{turning.loop, {Key(turning.firstFrame, {float(turning.tilt), 1, 0, 0})}};
    for (int k = 1; k <= turning.quarterTurns; ++k) {
        const std::int32_t frame =
            turning.firstFrame + (turning.lastFrame - turning.firstFrame) * k / turning.quarterTurns;
        // Each of these keys adds a quarter turn about the normalised axis, counted from the
        // previous key.
        node.rotation->keys.push_back(Key(frame, {float(M_PI / 2), axis.x, axis.y, axis.z}));
    }
    scene.nodes.push_back(std::move(node));
}

std::vector<std::string> MeshNames(const SceneFile& scene, std::initializer_list<std::string_view> except)
{
    std::vector<std::string> names;
    for (const SceneFileObject& object : scene.objects)
        if (object.mesh && std::find(except.begin(), except.end(), object.name) == except.end())
            names.push_back(object.name);
    return names;
}

std::vector<std::uint8_t> ListFileBytes(std::span<const std::string> names)
{
    std::string text;
    // Every name, the last included, gets its CR LF; an empty span gives an empty file.
    for (const std::string& name : names) text += name + "\r\n";
    return {text.begin(), text.end()};
}

bool WriteOutputFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes)
{
    std::string error;
    if (WriteFileReplacing(path, bytes, error)) return true;
    // The reason from WriteFileReplacing is printed to standard error under the generator's name.
    std::fprintf(stderr, "make_show_scenes: %s\n", error.c_str());
    return false;
}
