// The built-in procedures that draw nothing: variables, integer arithmetic,
// the three oscillators and the configuration calls of `.init`.
#pragma once

#include "script/procedures.h"

#include <vector>

void* ProcInt(ParamBlock* p);        // new cell holding the 32 bits of parameter 0
void* ProcFloat(ParamBlock* p);      // the same; only the variable kind differs
void* ProcAdd(ParamBlock* p);        // target = a + b (wrapping)
void* ProcSub(ParamBlock* p);        // target = a - b
void* ProcMul(ParamBlock* p);        // target = a * b
void* ProcOsciLine(ParamBlock* p);   // integer ramp from F to T over [S, E)
void* ProcOsciSin(ParamBlock* p);    // integer sine of period P, amplitude A, phase
void* ProcOsciFloat(ParamBlock* p);  // float ramp from F to T over [S, E)
void* ProcInitScr(ParamBlock* p);    // display width, height, depth, full screen
void* ProcMusic(ParamBlock* p);      // music file and optional volume
void* ProcWind(ParamBlock* p);       // start time and optional music byte position
void* ProcAnchorAdd(ParamBlock* p);  // music anchor (kept, read by nothing)
void* ProcNothing(ParamBlock* p);

struct MusicAnchor {
    float seconds;
    std::int32_t position;
};
// The music anchor table in ascending time order.
extern std::vector<MusicAnchor> gMusicAnchors;
