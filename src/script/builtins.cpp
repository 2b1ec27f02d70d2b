// Variables, arithmetic and oscillators.
// The oscillators keep the show format's exact float/double order of
// operations, so scripts animate the same on every build.
#include "script/builtins.h"

#include "script/show.h"

#include <cmath>
#include <cstring>
#include <numbers>

namespace {

// u = (t - S) / (E - S), rounded to float. S = E would divide by zero: the
// ramp is then at its end.
float RampParameter(double time, std::int32_t start, std::int32_t end)
{
    float s = static_cast<float>(start);
    float e = static_cast<float>(end);
    if (e == s) return 1.0f;
    return static_cast<float>((time - static_cast<double>(s)) /
                              (static_cast<double>(e) - static_cast<double>(s)));
}

std::uint32_t Bits(std::int32_t v) { return static_cast<std::uint32_t>(v); }

}  // namespace

void* ProcInt(ProcContext& ctx, ParamBlock* p)
{
    std::int32_t bits;
    std::memcpy(&bits, (*p)[0], 4);
    return NewIntCell(ctx.show.script, bits);
}

void* ProcFloat(ProcContext& ctx, ParamBlock* p)
{
    return ProcInt(ctx, p);
}

void* ProcAdd(ProcContext&, ParamBlock* p)
{
    IntParam(p, 0) = static_cast<std::int32_t>(Bits(IntParam(p, 1)) + Bits(IntParam(p, 2)));
    return nullptr;
}

void* ProcSub(ProcContext&, ParamBlock* p)
{
    IntParam(p, 0) = static_cast<std::int32_t>(Bits(IntParam(p, 1)) - Bits(IntParam(p, 2)));
    return nullptr;
}

void* ProcMul(ProcContext&, ParamBlock* p)
{
    IntParam(p, 0) = static_cast<std::int32_t>(Bits(IntParam(p, 1)) * Bits(IntParam(p, 2)));
    return nullptr;
}

void* ProcOsciLine(ProcContext& ctx, ParamBlock* p)
{
    float u = RampParameter(ctx.time, IntParam(p, 3), IntParam(p, 4));
    float from = static_cast<float>(IntParam(p, 1));
    float to = static_cast<float>(IntParam(p, 2));
    double value = (static_cast<double>(to) - static_cast<double>(from)) * u + static_cast<double>(from);
    IntParam(p, 0) = TruncateToInt(value);
    return nullptr;
}

void* ProcOsciFloat(ProcContext& ctx, ParamBlock* p)
{
    float u = RampParameter(ctx.time, IntParam(p, 3), IntParam(p, 4));
    double from = FloatParam(p, 1);
    double to = FloatParam(p, 2);
    FloatParam(p, 0) = static_cast<float>((to - from) * u + from);
    return nullptr;
}

void* ProcOsciSin(ProcContext& ctx, ParamBlock* p)
{
    float u = RampParameter(ctx.time, IntParam(p, 4), IntParam(p, 5));
    float period = static_cast<float>(IntParam(p, 1) / 100.0);
    float phase = static_cast<float>(IntParam(p, 3) / 100.0);
    float amplitude = static_cast<float>(IntParam(p, 2));
    double angle = (static_cast<double>(u) + u) * std::numbers::pi / period + phase;
    IntParam(p, 0) = TruncateToInt(std::sin(angle) * amplitude);
    return nullptr;
}

void* ProcNothing(ProcContext&, ParamBlock*)
{
    return nullptr;
}

void BindBuiltinProcedures(ScriptTables& script)
{
    BindProcedure(script, "int", ProcInt);
    BindProcedure(script, "float", ProcFloat);
    BindProcedure(script, "OsciLine", ProcOsciLine);
    BindProcedure(script, "OsciSin", ProcOsciSin);
    BindProcedure(script, "add", ProcAdd);
    BindProcedure(script, "sub", ProcSub);
    BindProcedure(script, "mul", ProcMul);
    BindProcedure(script, "OsciFloat", ProcOsciFloat);
    BindProcedure(script, "nothing", ProcNothing);
}

// Truncation toward zero into a 32-bit integer; values outside its range
// (an extrapolating ramp) saturate instead of being undefined.
std::int32_t TruncateToInt(double value)
{
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0) return 2147483647;
    if (value <= -2147483648.0) return -2147483647 - 1;
    return static_cast<std::int32_t>(value);
}
