// The script's own procedures: variables, integer arithmetic, the three
// oscillators and `nothing`. They touch nothing outside the script's cells.
#pragma once

#include "script/procedures.h"

#include <cstdint>

void* ProcInt(ProcContext& ctx, ParamBlock* p);        // new cell holding the 32 bits of parameter 0
void* ProcFloat(ProcContext& ctx, ParamBlock* p);      // the same; only the variable kind differs
void* ProcAdd(ProcContext& ctx, ParamBlock* p);        // target = a + b (wrapping)
void* ProcSub(ProcContext& ctx, ParamBlock* p);        // target = a - b
void* ProcMul(ProcContext& ctx, ParamBlock* p);        // target = a * b
void* ProcOsciLine(ProcContext& ctx, ParamBlock* p);   // integer ramp from F to T over [S, E)
void* ProcOsciSin(ProcContext& ctx, ParamBlock* p);    // integer sine of period P, amplitude A, phase
void* ProcOsciFloat(ProcContext& ctx, ParamBlock* p);  // float ramp from F to T over [S, E)
void* ProcNothing(ProcContext& ctx, ParamBlock* p);

// Binds the procedures above into the table (RegisterAllProcedures does).
void BindBuiltinProcedures(ScriptTables& script);

// Truncation toward zero into a 32-bit integer; values outside its range
// (an extrapolating ramp) saturate instead of being undefined.
std::int32_t TruncateToInt(double value);
