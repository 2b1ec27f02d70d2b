#include "render/render_procedures.h"

#include "render/glenz.h"
#include "render/scene_renderer.h"

void RegisterRenderProcedures()
{
    BindProcedure("SceneRender", ProcSceneRender);
    BindProcedure("SceneRenderLightMap", ProcSceneRenderLightMap);
    BindProcedure("SceneFlightLightMap", ProcSceneFlightLightMap);
    BindProcedure("SceneRenderObjGlenz", ProcSceneRenderObjGlenz);
}
