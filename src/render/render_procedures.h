// The renderer's script procedures. Its state between frames is only what
// render_state.h holds, reset there.
#pragma once

// Binds SceneRender, SceneRenderLightMap, SceneFlightLightMap and
// SceneRenderObjGlenz into the procedure table. Call after
// RegisterAllProcedures.
void RegisterRenderProcedures();
