// The scene procedures: loading, material textures, look-ups, face colours
// and object systems.
#include "scene/scene_setup.h"

#include "media/textures.h"
#include "common/log.h"
#include "scene/scene.h"
#include "scene/scene_log.h"
#include "script/show.h"

namespace {

// Parameters i, i + 1, i + 2 in thousandths, as a vector of units.
Vector3 ThousandthsAt(ParamBlock* p, int i)
{
    Vector3 v;
    v.Set(IntParam(p, i) / 1000.0, IntParam(p, i + 1) / 1000.0, IntParam(p, i + 2) / 1000.0);
    return v;
}

// The object named by parameter 1, or null (a name that matches nothing is
// not an error: the call just changes nothing).
SceneObject* ObjectByName(Scene& scene, ParamBlock* p)
{
    int i = FindObject(scene, TextParam(p, 1));
    return i < 0 ? nullptr : &scene.objects[static_cast<std::size_t>(i)];
}

}  // namespace

void* ProcSceneLoad(ProcContext& ctx, ParamBlock* p)
{
    return NewIntCell(ctx.show.script, LoadSceneSlot(*ctx.show.scenes, TextParam(p, 0)));
}

void* ProcSceneLoadTextures(ProcContext& ctx, ParamBlock* p)
{
    Scene* scene = SceneParam(ctx, p, "SceneLoadTextures");
    if (!scene) return nullptr;
    // Each texture map becomes a table entry, read once however many
    // materials and scenes name it.
    for (Material& material : scene->materials) {
        if (!material.textureName) {
            // Drawn untextured: the renderer binds nothing for index -1.
            Log() << "Material " << material.name << " has no texture map \n";
            material.textureIndex = -1;
            continue;
        }
        Log() << "Searching for " << *material.textureName << "\n";
        material.textureIndex = AcquireTexture(*ctx.show.textures, *material.textureName);
        Log() << *material.textureName << " has index " << material.textureIndex << "\n";
    }
    return nullptr;
}

void* ProcFindCam(ProcContext& ctx, ParamBlock* p)
{
    Scene* scene = SceneParam(ctx, p, "FindCam");
    return NewIntCell(ctx.show.script, scene ? FindCamera(*scene, TextParam(p, 1)) : -1);
}

void* ProcFindSceneObj(ProcContext& ctx, ParamBlock* p)
{
    Scene* scene = SceneParam(ctx, p, "FindSceneObj");
    return NewIntCell(ctx.show.script, scene ? FindObject(*scene, TextParam(p, 1)) : -1);
}

void* ProcSceneObjSetLightCol(ProcContext& ctx, ParamBlock* p)
{
    Scene* scene = SceneParam(ctx, p, "SceneObjSetLightCol");
    if (!scene) return nullptr;
    SceneObject* object = ObjectByName(*scene, p);
    if (!object) return nullptr;
    Vector3 colour = ThousandthsAt(p, 2);
    // Only prepared faces exist to colour: an object without mapping
    // coordinates has none.
    for (MeshFace& face : object->faces) {
        face.lightMap = -1;
        face.colour = colour;
    }
    Log() << "Seting col " << object->name << "Faces " << object->faceCount << "col " << colour << "\n";
    return nullptr;
}

void* ProcSceneObjSetAllToCol(ProcContext& ctx, ParamBlock* p)
{
    Scene* scene = SceneParam(ctx, p, "SceneObjSetAllToCol");
    if (!scene) return nullptr;
    SceneObject* object = ObjectByName(*scene, p);
    if (!object) return nullptr;
    for (MeshFace& face : object->faces) face.lightMap = 0;
    return nullptr;
}

void* ProcSceneObjSetLocSys(ProcContext& ctx, ParamBlock* p)
{
    Scene* scene = SceneParam(ctx, p, "SceneObjSetLocSys");
    if (!scene) return nullptr;
    std::int32_t number = IntParam(p, 1);
    if (number < 0 || static_cast<std::size_t>(number) >= scene->objects.size()) {
        Log() << "ERROR : SceneObjSetLocSys: scene " << IntParam(p, 0) << " has no object " << number << "\n";
        return nullptr;
    }
    SceneObject& object = scene->objects[static_cast<std::size_t>(number)];
    // Axes as given (their length is kept); only the origin is a position.
    object.SetLocalSystem(ThousandthsAt(p, 2), ThousandthsAt(p, 5), ThousandthsAt(p, 8),
                          Divide(ThousandthsAt(p, 11), kSceneScale));
    object.rotationPoint = object.origin;
    return nullptr;
}

void* ProcSceneObjSetOrig(ProcContext& ctx, ParamBlock* p)
{
    Scene* scene = SceneParam(ctx, p, "SceneObjSetOrig");
    if (!scene) return nullptr;
    int i = FindObject(*scene, TextParam(p, 1));
    Vector3 origin = Divide(ThousandthsAt(p, 2), kSceneScale);
    Log() << "Orig ObjIndex" << i << "\n" << origin << "\n";
    if (i < 0) return nullptr;
    SceneObject& object = scene->objects[static_cast<std::size_t>(i)];
    object.origin = origin;
    object.rotationPoint = origin;
    object.position = origin;
    return nullptr;
}

void* ProcSceneObjSetRotPoint(ProcContext& ctx, ParamBlock* p)
{
    Scene* scene = SceneParam(ctx, p, "SceneObjSetRotPoint");
    if (!scene) return nullptr;
    int i = FindObject(*scene, TextParam(p, 1));
    Vector3 point = Divide(ThousandthsAt(p, 2), kSceneScale);
    Log() << "RotPoint ObjIndex" << i << "\n" << point << "\n";
    if (i < 0) return nullptr;
    scene->objects[static_cast<std::size_t>(i)].rotationPoint = point;
    return nullptr;
}
