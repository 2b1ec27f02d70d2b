// Fuzz target: visibility list files. The input is a list file; its names
// make a new set, are added to and removed from it and from a full set.
#include "scene/scene.h"
#include "scene/scene_writer.h"
#include "scene/visibility.h"
#include "texture_table_stand_in.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace {

// Slot 0 with the objects A, B, "with space" and a camera.
void LoadListScene()
{
    SceneFileMesh mesh;
    mesh.vertices = {Vector3{0, 0, 0}, Vector3{50, 0, 0}, Vector3{0, 50, 0}};
    mesh.faces = {{0, 1, 2, 0}};
    mesh.texCoords = std::vector<std::array<float, 2>>{{0, 0}, {1, 0}, {0, 1}};
    SceneFile file;
    file.objects = {{"A", mesh, {}, {}}, {"B", mesh, {}, {}}, {"with space", mesh, {}, {}}, {"cam", {}, SceneFileCamera{}, {}}};
    ResetScenes();
    if (!ReadSceneData(gScenes.scenes[0], WriteSceneFile(file))) __builtin_trap();
    PrepareSceneGroups(gScenes.scenes[0]);
    gScenes.sceneCount = 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool loaded = (LoadListScene(), true);
    (void)loaded;
    ResetVisibilitySets();
    const auto names = SplitObjectList(std::span(data, size));
    const std::int32_t listed = LoadSet(0, names);
    const std::int32_t full = CreateFullSet(0);
    if (listed < 0 || full < 0) __builtin_trap();
    AddListed(*VisibilitySetAt(listed), names);
    RemoveListed(*VisibilitySetAt(full), names);
    RemoveListed(*VisibilitySetAt(listed), names);
    for (std::int32_t i : VisibilitySetAt(listed)->items)
        if (i < 0 || i >= 3) __builtin_trap();
    return 0;
}
