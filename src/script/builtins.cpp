// Variables, arithmetic and oscillators.
// The oscillators keep the show format's exact float/double order of
// operations, so scripts animate the same on every build.
#include "script/builtins.h"

#include "script/timeline.h"

#include <cmath>
#include <cstring>
#include <numbers>

namespace {

// u = (t - S) / (E - S), rounded to float. S = E would divide by zero: the
// ramp is then at its end.
float RampParameter(std::int32_t start, std::int32_t end)
{
    float s = static_cast<float>(start);
    float e = static_cast<float>(end);
    if (e == s) return 1.0f;
    return static_cast<float>((gTimeline.showTime - static_cast<double>(s)) /
                              (static_cast<double>(e) - static_cast<double>(s)));
}

std::uint32_t Bits(std::int32_t v) { return static_cast<std::uint32_t>(v); }

}  // namespace

void* ProcInt(ParamBlock* p)
{
    std::int32_t bits;
    std::memcpy(&bits, (*p)[0], 4);
    return NewIntCell(bits);
}

void* ProcFloat(ParamBlock* p)
{
    return ProcInt(p);
}

void* ProcAdd(ParamBlock* p)
{
    IntParam(p, 0) = static_cast<std::int32_t>(Bits(IntParam(p, 1)) + Bits(IntParam(p, 2)));
    return nullptr;
}

void* ProcSub(ParamBlock* p)
{
    IntParam(p, 0) = static_cast<std::int32_t>(Bits(IntParam(p, 1)) - Bits(IntParam(p, 2)));
    return nullptr;
}

void* ProcMul(ParamBlock* p)
{
    IntParam(p, 0) = static_cast<std::int32_t>(Bits(IntParam(p, 1)) * Bits(IntParam(p, 2)));
    return nullptr;
}

void* ProcOsciLine(ParamBlock* p)
{
    float u = RampParameter(IntParam(p, 3), IntParam(p, 4));
    float from = static_cast<float>(IntParam(p, 1));
    float to = static_cast<float>(IntParam(p, 2));
    double value = (static_cast<double>(to) - static_cast<double>(from)) * u + static_cast<double>(from);
    IntParam(p, 0) = TruncateToInt(value);
    return nullptr;
}

void* ProcOsciFloat(ParamBlock* p)
{
    float u = RampParameter(IntParam(p, 3), IntParam(p, 4));
    double from = FloatParam(p, 1);
    double to = FloatParam(p, 2);
    FloatParam(p, 0) = static_cast<float>((to - from) * u + from);
    return nullptr;
}

void* ProcOsciSin(ParamBlock* p)
{
    float u = RampParameter(IntParam(p, 4), IntParam(p, 5));
    float period = static_cast<float>(IntParam(p, 1) / 100.0);
    float phase = static_cast<float>(IntParam(p, 3) / 100.0);
    float amplitude = static_cast<float>(IntParam(p, 2));
    double angle = (static_cast<double>(u) + u) * std::numbers::pi / period + phase;
    IntParam(p, 0) = TruncateToInt(std::sin(angle) * amplitude);
    return nullptr;
}

void* ProcNothing(ParamBlock*)
{
    return nullptr;
}

void BindBuiltinProcedures()
{
    BindProcedure("int", ProcInt);
    BindProcedure("float", ProcFloat);
    BindProcedure("OsciLine", ProcOsciLine);
    BindProcedure("OsciSin", ProcOsciSin);
    BindProcedure("add", ProcAdd);
    BindProcedure("sub", ProcSub);
    BindProcedure("mul", ProcMul);
    BindProcedure("OsciFloat", ProcOsciFloat);
    BindProcedure("nothing", ProcNothing);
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
