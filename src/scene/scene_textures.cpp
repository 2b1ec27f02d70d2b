// SceneLoadTextures: each material's texture map becomes an entry of the
// texture table (read once, however many materials and scenes name it).
#include "media/textures.h"
#include "runtime/log.h"
#include "scene/scene.h"
#include "scene/scene_setup.h"

void* ProcSceneLoadTextures(ParamBlock* p)
{
    Scene* scene = SceneAt(*static_cast<const std::int32_t*>((*p)[0]));
    if (!scene) {
        Log() << "ERROR : SceneLoadTextures: no scene " << *static_cast<const std::int32_t*>((*p)[0])
              << " is loaded\n";
        return nullptr;
    }
    for (Material& material : scene->materials) {
        if (!material.textureName) {
            // Drawn untextured: the renderer binds nothing for index -1.
            Log() << "Material " << material.name << " has no texture map \n";
            material.textureIndex = -1;
            continue;
        }
        Log() << "Searching for " << *material.textureName << "\n";
        material.textureIndex = AcquireTexture(*material.textureName);
        Log() << *material.textureName << " has index " << material.textureIndex << "\n";
    }
    return nullptr;
}
