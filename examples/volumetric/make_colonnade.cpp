// Writes colonnade.3ds, the scene of the volumetric example: a gate of seven
// square pillars under a lintel, standing on a ground slab, seen from the
// front by one camera that first looks up into the empty sky, then tilts
// down onto the gate and drifts sideways and back, over 240 frames. Volumetric only draws the scene's
// silhouette, so the objects have one plain material and no lights.
//
// Run once with the show folder as its argument; the file it writes is kept
// in the repository, so the show plays without building this program. The
// output is the same on every run.
#include "scene/scene.h"
#include "scene/scene_writer.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

Vector3 File(double x, double y, double z)
{
    return Vector3{float(x * kSceneScale), float(y * kSceneScale), float(z * kSceneScale)};
}

// A box from (x0, y0, z0) to (x1, y1, z1) in scene units, all six sides
// facing outwards; the renderer draws only objects with mapping coordinates,
// so every corner gets one.
SceneFileObject Box(const std::string& name, double x0, double y0, double z0, double x1, double y1, double z1)
{
    SceneFileMesh mesh;
    mesh.texCoords.emplace();
    SceneFileGroup group{"Stone", {}};
    const double corners[8][3] = {{x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0},
                                  {x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}};
    for (const auto& c : corners) {
        mesh.vertices.push_back(File(c[0], c[1], c[2]));
        mesh.texCoords->push_back({float(c[0] == x1), float(c[2] == z1)});
    }
    // Counter-clockwise seen from outside.
    const std::uint16_t sides[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                                       {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    for (const auto& s : sides) {
        for (const SceneFileFace& face : {SceneFileFace{s[0], s[1], s[2], 0}, SceneFileFace{s[0], s[2], s[3], 0}}) {
            group.faces.push_back(static_cast<std::uint16_t>(mesh.faces.size()));
            mesh.faces.push_back(face);
        }
    }
    mesh.groups.push_back(group);
    SceneFileObject object;
    object.name = name;
    object.mesh = std::move(mesh);
    return object;
}

SceneFileKey Key(std::int32_t frame, double x, double y, double z)
{
    SceneFileKey key;
    key.frame = frame;
    const Vector3 file = File(x, y, z);
    key.value = {file.x, file.y, file.z, 0};
    return key;
}

constexpr std::int32_t kLastFrame = 240;
constexpr float kCameraFov = 60.0f;  // degrees; SetCamView shows three quarters of it vertically

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_example_volumetric SHOW_DIR\n");
        return 2;
    }
    SceneFile scene;
    scene.materials = {{"Stone", {}, {}}};
    // z is up; the gate stands across x at y = 10.
    scene.objects.push_back(Box("Ground", -30, -10, -1, 30, 40, 0));
    for (int i = 0; i < 7; ++i) {
        const double x = -6.0 + 2.0 * i;
        scene.objects.push_back(Box("Pillar" + std::to_string(i + 1), x - 0.35, 9.65, 0, x + 0.35, 10.35, 7));
    }
    scene.objects.push_back(Box("Lintel", -7, 9.3, 7, 7, 10.7, 8));

    SceneFileObject camera;
    camera.name = "Camera01";
    camera.camera = SceneFileCamera{File(-2, -10, 2), File(-2, -12, 20), 0.0f, 35.0f};
    scene.objects.push_back(camera);

    // The camera first looks up into the empty sky (it sees nothing of the
    // scene), tilts down onto the gate by frame 45, then drifts to the right
    // and back, its target a little behind it, so the gaps between the
    // pillars sweep across.
    scene.keyframer = true;
    scene.segment = std::array<std::int32_t, 2>{0, kLastFrame};
    SceneFileNode origin, target;
    origin.kind = SceneFileNodeKind::Camera;
    target.kind = SceneFileNodeKind::Target;
    origin.name = target.name = "Camera01";  // a target node is named after its camera
    origin.position = SceneFileTrack{
        0, {Key(0, -2, -10, 2), Key(45, -2, -10, 2), Key(140, 2, -10, 2), Key(kLastFrame, -2, -10, 2)}};
    target.position = SceneFileTrack{0,
                                     {Key(0, -2, -12, 20), Key(45, -0.5, 10, 4.5), Key(140, 0.5, 10, 4.5),
                                      Key(kLastFrame, -0.5, 10, 4.5)}};
    SceneFileKey fov;
    fov.value = {kCameraFov, 0, 0, 0};
    origin.fov = SceneFileTrack{0, {fov}};
    scene.nodes = {origin, target};

    const std::vector<std::uint8_t> bytes = WriteSceneFile(scene);
    const fs::path path = fs::path(argv[1]) / "colonnade.3ds";
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!file) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return 1;
    }
    return 0;
}
