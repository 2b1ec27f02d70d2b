/*
 * Binds the renderer's four script procedures, by name, to their handlers in the script's
 * procedure table.
 */
#include "render/render_procedures.h"

#include "render/glenz.h"
#include "render/scene_renderer.h"

void RegisterRenderProcedures(ScriptTables& script)
{
    BindProcedure(script, "SceneRender", ProcSceneRender);
    BindProcedure(script, "SceneRenderLightMap", ProcSceneRenderLightMap);
    BindProcedure(script, "SceneFlightLightMap", ProcSceneFlightLightMap);
    BindProcedure(script, "SceneRenderObjGlenz", ProcSceneRenderObjGlenz);
}
