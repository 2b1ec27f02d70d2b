/*
 * Builds the engine's procedure table in a fixed order: the general table is filled first, then
 * each subsystem binds its own handlers into it.
 */
#include "player/engine_procedures.h"

#include "fx/fx_procedures.h"
#include "media/media_procedures.h"
#include "player/runtime_procedures.h"
#include "render/render_procedures.h"
#include "scene/scene_procedures.h"
#include "script/procedures.h"

void RegisterEngineProcedures(ScriptTables& script)
{
    // Must come first, since it fills the table the later calls bind into.
    RegisterAllProcedures(script);
    RegisterMediaProcedures(script);
    RegisterSceneProcedures(script);
    RegisterRenderProcedures(script);
    RegisterFxProcedures(script);
    RegisterRuntimeProcedures(script);
}
