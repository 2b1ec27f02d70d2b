// The scene subsystem's script procedures. Its reset is ResetScenes
// (scene.h), which empties every slot and drops every visibility set.
#pragma once

// Binds the scene procedures into the procedure table. Call after
// RegisterAllProcedures.
void RegisterSceneProcedures();
