// The timeline: the show time cut into consecutive parts, each with the set
// of timed calls active throughout it, sorted once by order.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

struct ProcCall;
struct ProcContext;
struct Show;

constexpr int kMaxCallsPerPart = 64;
constexpr int kMaxParts = 1024;

struct Part {
    std::int32_t end = 0;
    std::int32_t callCount = 0;
    std::array<ProcCall*, kMaxCallsPerPart> calls{};
};

// Runs one timed call in place of the timeline's direct call of its handler;
// it must call the handler with the context and the call's parameters. Given
// only to measure each call (the player's --profile).
using TimelineCallRunner = void (*)(ProcContext& ctx, ProcCall& call);

struct TimelineState {
    std::vector<std::unique_ptr<Part>> parts;
    int activePart = 0;
    std::int32_t firstStart = 0;  // the smallest boundary: where part 0 begins
};
// Builds the parts from the compiled timed calls. True, or false (with a log
// line) when a part would hold more than 64 calls or there would be more than
// 1024 parts.
[[nodiscard]] bool BuildTimeline(Show& show);

// Runs the calls of the part that covers `time` (hundredths), each through
// `runner` when one is given. True if a part covers it, false once the time
// is at or after the end of the last part.
bool RunTimeline(Show& show, double time, TimelineCallRunner runner = nullptr);
