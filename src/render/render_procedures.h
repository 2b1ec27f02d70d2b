// The renderer's script procedures. Its state between frames is only what
// render_state.h holds, in the show.
#pragma once

struct ScriptTables;

// Binds SceneRender, SceneRenderLightMap, SceneFlightLightMap and
// SceneRenderObjGlenz into the procedure table. Call after
// RegisterAllProcedures.
void RegisterRenderProcedures(ScriptTables& script);
