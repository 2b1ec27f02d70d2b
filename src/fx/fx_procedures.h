// The effects' script procedures. The screen planes keep nothing between
// frames; effects with history add a reset of their state here.
#pragma once

// Binds the effect procedures into the procedure table. Call after
// RegisterAllProcedures.
void RegisterFxProcedures();

// Back to the start-up state of every effect: no GoToHell mesh, no screen-copy
// texture, no particle systems and the particles' random sequence at its
// start. Forgets GL names without deleting them (the context they belong
// to may be gone).
void ResetFx();
