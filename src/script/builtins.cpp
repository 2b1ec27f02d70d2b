// Variables, arithmetic, oscillators and the `.init` configuration calls.
// The oscillators keep the show format's exact float/double order of
// operations, so scripts animate the same on every build.
#include "script/builtins.h"

#include "media/music_settings.h"
#include "runtime/runtime_state.h"
#include "script/timeline.h"

#include <cmath>
#include <cstring>
#include <numbers>

std::vector<MusicAnchor> gMusicAnchors;

namespace {

std::int32_t& IntAt(ParamBlock* p, int i) { return *static_cast<std::int32_t*>((*p)[i]); }
float& FloatAt(ParamBlock* p, int i) { return *static_cast<float*>((*p)[i]); }
bool Given(ParamBlock* p, int i) { return (*p)[i] != nullptr; }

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

// Truncation toward zero into a 32-bit integer; values outside its range
// (an extrapolating ramp) saturate instead of being undefined.
std::int32_t TruncateToInt(double value)
{
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0) return 2147483647;
    if (value <= -2147483648.0) return -2147483647 - 1;
    return static_cast<std::int32_t>(value);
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
    IntAt(p, 0) = static_cast<std::int32_t>(Bits(IntAt(p, 1)) + Bits(IntAt(p, 2)));
    return nullptr;
}

void* ProcSub(ParamBlock* p)
{
    IntAt(p, 0) = static_cast<std::int32_t>(Bits(IntAt(p, 1)) - Bits(IntAt(p, 2)));
    return nullptr;
}

void* ProcMul(ParamBlock* p)
{
    IntAt(p, 0) = static_cast<std::int32_t>(Bits(IntAt(p, 1)) * Bits(IntAt(p, 2)));
    return nullptr;
}

void* ProcOsciLine(ParamBlock* p)
{
    float u = RampParameter(IntAt(p, 3), IntAt(p, 4));
    float from = static_cast<float>(IntAt(p, 1));
    float to = static_cast<float>(IntAt(p, 2));
    double value = (static_cast<double>(to) - static_cast<double>(from)) * u + static_cast<double>(from);
    IntAt(p, 0) = TruncateToInt(value);
    return nullptr;
}

void* ProcOsciFloat(ParamBlock* p)
{
    float u = RampParameter(IntAt(p, 3), IntAt(p, 4));
    double from = FloatAt(p, 1);
    double to = FloatAt(p, 2);
    FloatAt(p, 0) = static_cast<float>((to - from) * u + from);
    return nullptr;
}

void* ProcOsciSin(ParamBlock* p)
{
    float u = RampParameter(IntAt(p, 4), IntAt(p, 5));
    float period = static_cast<float>(IntAt(p, 1) / 100.0);
    float phase = static_cast<float>(IntAt(p, 3) / 100.0);
    float amplitude = static_cast<float>(IntAt(p, 2));
    double angle = (static_cast<double>(u) + u) * std::numbers::pi / period + phase;
    IntAt(p, 0) = TruncateToInt(std::sin(angle) * amplitude);
    return nullptr;
}

void* ProcInitScr(ParamBlock* p)
{
    gRuntime.displayWidth = IntAt(p, 0);
    gRuntime.displayHeight = IntAt(p, 1);
    gRuntime.displayDepth = IntAt(p, 2);
    gRuntime.fullScreen = IntAt(p, 3);
    return nullptr;
}

void* ProcMusic(ParamBlock* p)
{
    const char* name = static_cast<const char*>((*p)[0]);
    gMusicSettings.enabled = true;
    gMusicSettings.fileName.assign(name, strnlen(name, 127));
    if (Given(p, 1)) gMusicSettings.volume = IntAt(p, 1);
    return nullptr;
}

void* ProcWind(ParamBlock* p)
{
    std::int32_t start = IntAt(p, 0);
    gRuntime.startSeconds = start / 100.0;
    gMusicSettings.startPosition =
        Given(p, 1) ? IntAt(p, 1) : static_cast<std::int32_t>(Bits(start) * 882u);
    return nullptr;
}

void* ProcAnchorAdd(ParamBlock* p)
{
    std::int32_t time = IntAt(p, 0);
    MusicAnchor anchor;
    anchor.seconds = static_cast<float>(time / 100.0);
    anchor.position = Given(p, 1) ? IntAt(p, 1) : TruncateToInt(static_cast<double>(anchor.seconds) * 44100 * 2);
    auto at = gMusicAnchors.begin();
    while (at != gMusicAnchors.end() && at->seconds < anchor.seconds) ++at;
    gMusicAnchors.insert(at, anchor);
    return nullptr;
}

void* ProcNothing(ParamBlock*)
{
    return nullptr;
}
