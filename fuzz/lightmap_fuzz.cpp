// Fuzz target: lightmap files of both layouts applied to a loaded scene. The
// first byte picks the layout (bit 0) and the image name prefix (bit 1); the
// rest is the file.
#include "scene/lightmaps.h"
#include "scene/scene.h"
#include "scene/scene_writer.h"
#include "texture_table_stand_in.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace {

// Object 0 with 2 faces, object 1 without mapping coordinates (no prepared
// faces), object 2 with 1 face.
std::vector<std::uint8_t> SceneBytes()
{
    SceneFileMesh mesh;
    mesh.vertices = {Vector3{0, 0, 0}, Vector3{50, 0, 0}, Vector3{0, 50, 0}, Vector3{50, 50, 0}};
    mesh.faces = {{0, 1, 2, 0}, {1, 3, 2, 0}};
    mesh.texCoords = std::vector<std::array<float, 2>>{{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    mesh.groups.push_back({"mat", {0, 1}});
    SceneFileMesh bare = mesh;
    bare.texCoords.reset();
    bare.groups.clear();
    SceneFileMesh one = mesh;
    one.faces.resize(1);
    one.groups = {{"mat", {0}}};
    SceneFile file;
    file.materials.push_back({"mat", {}, "wall.tga"});
    file.objects = {{"quad", mesh, {}, {}}, {"bare", bare, {}, {}}, {"tri", one, {}, {}}};
    return WriteSceneFile(file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    static const std::vector<std::uint8_t> sceneBytes = SceneBytes();
    auto scene = std::make_unique<Scene>();
    if (!ReadSceneData(*scene, sceneBytes)) __builtin_trap();
    PrepareSceneGroups(*scene);
    const LightMapFormat format = (data[0] & 1) ? LightMapFormat::Named : LightMapFormat::Indexed;
    const char* prefix = (data[0] & 2) ? "maps/" : "";
    TextureTable textures;
    ApplyLightMapData(textures, *scene, std::span(data + 1, size - 1), prefix, format, "fuzz.lm");
    return 0;
}
