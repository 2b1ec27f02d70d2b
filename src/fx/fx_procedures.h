// The effects' script procedures. The screen planes keep nothing between
// frames; effects with history add a reset of their state here.
#pragma once

// Binds the effect procedures into the procedure table. Call after
// RegisterAllProcedures.
void RegisterFxProcedures();
