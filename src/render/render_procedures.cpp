#include "render/render_procedures.h"

#include "render/scene_renderer.h"

void RegisterRenderProcedures()
{
    BindProcedure("SceneRender", ProcSceneRender);
    BindProcedure("SceneRenderLightMap", ProcSceneRenderLightMap);
    BindProcedure("SceneFlightLightMap", ProcSceneFlightLightMap);
}
