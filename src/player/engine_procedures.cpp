#include "player/engine_procedures.h"

#include "fx/fx_procedures.h"
#include "media/media_procedures.h"
#include "render/render_procedures.h"
#include "render/render_state.h"
#include "player/runtime_procedures.h"
#include "scene/scene.h"
#include "scene/scene_procedures.h"
#include "script/compiler.h"
#include "script/procedures.h"
#include "script/timeline.h"

void RegisterEngineProcedures()
{
    RegisterAllProcedures();
    RegisterMediaProcedures();
    RegisterSceneProcedures();
    RegisterRenderProcedures();
    RegisterFxProcedures();
    RegisterRuntimeProcedures();
}

void ResetEngineState()
{
    ResetMedia();
    ResetScenes();
    ResetRenderState();
    ResetFx();
    ResetScriptTables();
    ResetCompiler();
    ResetTimeline();
}
