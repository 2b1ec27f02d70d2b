// The script procedures of the runtime: the display settings, the dialog and
// the window, called from `.init`, and the two frame procedures of `.code`.
#pragma once

#include "script/procedures.h"

struct ScriptTables;

void* ProcInitScr(ProcContext& ctx, ParamBlock* p);   // display width, height, depth, full screen
void* ProcDialog(ProcContext& ctx, ParamBlock* p);     // runs the start-up dialog (or applies the presets)
void* ProcCreateWin(ProcContext& ctx, ParamBlock* p);  // parameter 0: window title; sets windowReady to 1 or 0
void* ProcClear(ProcContext& ctx, ParamBlock* p);      // clears colour, depth and stencil of the whole window, bars included
void* ProcFlush(ProcContext& ctx, ParamBlock* p);      // swaps the buffers at once

// Binds the procedures above into the procedure table. Call after
// RegisterAllProcedures.
void RegisterRuntimeProcedures(ScriptTables& script);
