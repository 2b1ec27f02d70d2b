/*
 * Binds the scene subsystem's script procedure names to their handlers: loading and preparing
 * scenes, lightmaps, visibility sets, the camera procedures, scene motion and the light ambient
 * colour. RegisterSceneProcedures is the whole of it, with one BindProcedure call per name, so no
 * script can call any of these names until it has run.
 */
#include "scene/scene_procedures.h"

#include "scene/cameras.h"
#include "scene/lightmaps.h"
#include "scene/scene_motion.h"
#include "scene/scene_setup.h"
#include "scene/visibility.h"

void RegisterSceneProcedures(ScriptTables& script)
{
    // The quoted string is the name as scripts spell it, so changing it breaks every script that
    // calls the old name.
    BindProcedure(script, "SceneLoad", ProcSceneLoad);
    BindProcedure(script, "SceneObjSetLocSys", ProcSceneObjSetLocSys);
    BindProcedure(script, "SceneObjSetOrig", ProcSceneObjSetOrig);
    BindProcedure(script, "SceneObjSetRotPoint", ProcSceneObjSetRotPoint);
    BindProcedure(script, "SceneLoadTextures", ProcSceneLoadTextures);
    BindProcedure(script, "FindCam", ProcFindCam);
    BindProcedure(script, "FindSceneObj", ProcFindSceneObj);
    BindProcedure(script, "SceneObjSetLightCol", ProcSceneObjSetLightCol);
    BindProcedure(script, "SceneObjSetAllToCol", ProcSceneObjSetAllToCol);
    BindProcedure(script, "SceneLoadLightMap", ProcSceneLoadLightMap);
    BindProcedure(script, "SceneLoadLightMapNew", ProcSceneLoadLightMapNew);
    BindProcedure(script, "VisibleCreate", ProcVisibleCreate);
    BindProcedure(script, "VisibleLoad", ProcVisibleLoad);
    BindProcedure(script, "Invisible", ProcInvisible);
    BindProcedure(script, "Visible", ProcVisible);
    BindProcedure(script, "Test", ProcTest);
    BindProcedure(script, "CameraVis", ProcCameraVis);
    BindProcedure(script, "CameraShad", ProcCameraShad);
    BindProcedure(script, "CameraMirrorVis", ProcCameraMirrorVis);
    BindProcedure(script, "SceneMotion", ProcSceneMotion);
    BindProcedure(script, "SetCamView", ProcSetCamView);
    BindProcedure(script, "ResetCam", ProcResetCam);
    BindProcedure(script, "Nadhlad", ProcNadhlad);
    BindProcedure(script, "SceneLightAmbient", ProcSceneLightAmbient);
}

