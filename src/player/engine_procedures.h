// The whole engine's procedure table, as start-up, a reload and the tests
// see it: every subsystem binds its own procedures.
#pragma once

struct ScriptTables;

// Fills the procedure table (RegisterAllProcedures) and lets each subsystem
// bind its handlers; names nothing binds keep "not available yet". Called by
// the player and by `check` before the script is compiled.
void RegisterEngineProcedures(ScriptTables& script);
