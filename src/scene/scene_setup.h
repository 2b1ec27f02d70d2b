// The script procedures of the scene slots: SceneLoad, and those that
// prepare a loaded scene — material textures, camera and object look-ups by
// name, flat face colours in place of lightmaps, and an object's local
// system, origin and rotation point.
//
// After SceneLoad, the first parameter is always the scene number it returned. Colour
// and coordinate parameters are integers in thousandths; coordinates are
// then divided by 50 like every position of a scene file, axes and colours
// are not. A scene, object or camera number that names nothing makes the
// call do nothing but log a line (a look-up then returns -1).
#pragma once

#include "scene/scene_params.h"  // SceneParam, the first check of every scene procedure
#include "script/procedures.h"

// (file name) -> new int cell holding the slot number, -1 when every slot
// is taken.
void* ProcSceneLoad(ProcContext& ctx, ParamBlock* params);
// (scene) every material's textureIndex = its texture map's entry in the
// texture table; a material without a map keeps -1.
void* ProcSceneLoadTextures(ProcContext& ctx, ParamBlock* params);
// (scene, camera name) -> new int cell: the camera's index or -1.
void* ProcFindCam(ProcContext& ctx, ParamBlock* params);
// (scene, object name) -> new int cell: the object's index or -1.
void* ProcFindSceneObj(ProcContext& ctx, ParamBlock* params);
// (scene, object name, r, g, b) every face: no lightmap, this colour.
void* ProcSceneObjSetLightCol(ProcContext& ctx, ParamBlock* params);
// (scene, object name) every face takes texture 0 as its lightmap.
void* ProcSceneObjSetAllToCol(ProcContext& ctx, ParamBlock* params);
// (scene, object number, x axis, y axis, z axis, origin: 12 ints)
void* ProcSceneObjSetLocSys(ProcContext& ctx, ParamBlock* params);
// (scene, object name, x, y, z) origin, rotation point and position.
void* ProcSceneObjSetOrig(ProcContext& ctx, ParamBlock* params);
// (scene, object name, x, y, z) rotation point only.
void* ProcSceneObjSetRotPoint(ProcContext& ctx, ParamBlock* params);
