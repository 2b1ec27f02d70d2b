#include "scene/scene_procedures.h"

#include "scene/cameras.h"
#include "scene/lightmaps.h"
#include "scene/scene_motion.h"
#include "scene/scene_setup.h"
#include "scene/visibility.h"

void RegisterSceneProcedures()
{
    BindProcedure("SceneLoad", ProcSceneLoad);
    BindProcedure("SceneObjSetLocSys", ProcSceneObjSetLocSys);
    BindProcedure("SceneObjSetOrig", ProcSceneObjSetOrig);
    BindProcedure("SceneObjSetRotPoint", ProcSceneObjSetRotPoint);
    BindProcedure("SceneLoadTextures", ProcSceneLoadTextures);
    BindProcedure("FindCam", ProcFindCam);
    BindProcedure("FindSceneObj", ProcFindSceneObj);
    BindProcedure("SceneObjSetLightCol", ProcSceneObjSetLightCol);
    BindProcedure("SceneObjSetAllToCol", ProcSceneObjSetAllToCol);
    BindProcedure("SceneLoadLightMap", ProcSceneLoadLightMap);
    BindProcedure("SceneLoadLightMapNew", ProcSceneLoadLightMapNew);
    BindProcedure("VisibleCreate", ProcVisibleCreate);
    BindProcedure("VisibleLoad", ProcVisibleLoad);
    BindProcedure("Invisible", ProcInvisible);
    BindProcedure("Visible", ProcVisible);
    BindProcedure("Test", ProcTest);
    BindProcedure("CameraVis", ProcCameraVis);
    BindProcedure("CameraShad", ProcCameraShad);
    BindProcedure("CameraMirrorVis", ProcCameraMirrorVis);
    BindProcedure("SceneMotion", ProcSceneMotion);
    BindProcedure("SetCamView", ProcSetCamView);
    BindProcedure("ResetCam", ProcResetCam);
    BindProcedure("Nadhlad", ProcNadhlad);
    BindProcedure("SceneLightAmbient", ProcSceneLightAmbient);
}

