// Fuzz target: the 3DS scene loader on arbitrary bytes — the editor block,
// mesh preparation, the keyframer with its track readers, and the group
// arrays — as SceneLoad runs them after loading a file.
#include "scene/scene.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Scene scene;
    if (ReadSceneData(scene, std::vector<std::uint8_t>(data, data + size))) PrepareSceneGroups(scene);
    return 0;
}
