// The effects' script procedures. The screen planes keep nothing between
// frames; effects with history keep it in their part of the show.
#pragma once

struct ScriptTables;

// Binds the effect procedures into the procedure table. Call after
// RegisterAllProcedures.
void RegisterFxProcedures(ScriptTables& script);
