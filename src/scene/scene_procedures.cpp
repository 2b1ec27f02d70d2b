#include "scene/scene_procedures.h"

#include "scene/scene_setup.h"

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
}

