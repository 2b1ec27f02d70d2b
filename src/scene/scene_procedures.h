// The scene subsystem's script procedures.
#pragma once

struct ScriptTables;

// Binds the scene procedures into the procedure table. Call after
// RegisterAllProcedures.
void RegisterSceneProcedures(ScriptTables& script);
