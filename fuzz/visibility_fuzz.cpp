// Fuzz target: visibility list files. The input is a list file; its names
// make a new set, are added to and removed from it and from a full set.
#include "scene/scene.h"
#include "scene/scene_writer.h"
#include "scene/visibility.h"
#include "script/show.h"
#include "texture_table_stand_in.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace {

// The show every input edits the sets of: slot 0 holds the objects A, B,
// "with space" and a camera.
Show gListShow;

void LoadListScene()
{
    SceneFileMesh mesh;
    mesh.vertices = {Vector3{0, 0, 0}, Vector3{50, 0, 0}, Vector3{0, 50, 0}};
    mesh.faces = {{0, 1, 2, 0}};
    mesh.texCoords = std::vector<std::array<float, 2>>{{0, 0}, {1, 0}, {0, 1}};
    SceneFile file;
    file.objects = {{"A", mesh, {}, {}}, {"B", mesh, {}, {}}, {"with space", mesh, {}, {}}, {"cam", {}, SceneFileCamera{}, {}}};
    gListShow.scenes = MakeShowPart<SceneSlots>();
    SceneSlots& slots = *gListShow.scenes;
    if (!ReadSceneData(slots.scenes[0], WriteSceneFile(file))) __builtin_trap();
    PrepareSceneGroups(slots.scenes[0]);
    slots.sceneCount = 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool loaded = (LoadListScene(), true);
    (void)loaded;
    gListShow.visibility = MakeShowPart<VisibilitySets>();
    SceneSlots& slots = *gListShow.scenes;
    VisibilitySets& sets = *gListShow.visibility;
    const auto names = SplitObjectList(std::span(data, size));
    const std::int32_t listed = LoadSet(gListShow, 0, names);
    const std::int32_t full = CreateFullSet(gListShow, 0);
    if (listed < 0 || full < 0) __builtin_trap();
    AddListed(slots, *VisibilitySetAt(sets, listed), names);
    RemoveListed(slots, *VisibilitySetAt(sets, full), names);
    RemoveListed(slots, *VisibilitySetAt(sets, listed), names);
    for (std::int32_t i : VisibilitySetAt(sets, listed)->items)
        if (i < 0 || i >= 3) __builtin_trap();
    return 0;
}
