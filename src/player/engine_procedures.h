// The whole engine's procedure table and state, as start-up and tests see
// them: every subsystem binds its own procedures and resets its own tables.
#pragma once

// Fills the procedure table (RegisterAllProcedures) and lets each subsystem
// bind its handlers; names nothing binds keep "not available yet". Called by
// the player and by `check` before the script is compiled.
void RegisterEngineProcedures();

// Every subsystem's tables back to their start-up state: textures, music,
// scenes and visibility sets, the renderer's state, the effects (particle
// systems, their random sequence, the GoToHell mesh, the screen copy), the
// script's tables, compiler and timeline. The window and the data library
// are left as they are.
void ResetEngineState();
