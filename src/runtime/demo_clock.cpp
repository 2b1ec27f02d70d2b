// The show clock on SDL's performance counter (a monotonic nanosecond clock
// on Linux).
#include "runtime/demo_clock.h"

#include <SDL.h>

// Starts the show clock by reading the SDL counter's frequency and its current value, so Seconds
// and Reset turn tick counts into seconds with one multiplication.
void DemoClock::Start()
{
    frequency = static_cast<std::int64_t>(SDL_GetPerformanceFrequency());
    secondsPerTick = 1.0 / static_cast<double>(frequency);
    startCount = static_cast<std::int64_t>(SDL_GetPerformanceCounter());
    elapsedCount = 0;
}

double DemoClock::Seconds()
{
    // Also keeps the raw tick count from this reading in elapsedCount.
    elapsedCount = static_cast<std::int64_t>(SDL_GetPerformanceCounter()) - startCount;
    return static_cast<double>(elapsedCount) * secondsPerTick;
}

void DemoClock::Reset(double offset)
{
    Start();
    // Moves time zero back by `offset` seconds' worth of ticks, e.g. 2.5 s at 1e9 ticks a second
    // is 2.5e9 ticks.
    startCount -= static_cast<std::int64_t>(static_cast<double>(frequency) * offset);
}

int CaptureFrameAt(double seconds)
{
    float time = 0.0f;
    int frame = 0;
    while (frame < kLatestFrame) {
        float next = time + kCaptureFrameStep;
        // The nearer of the two times wins, and a tie goes to the earlier frame: at 0.05 s, 0.08
        // is 0.03 away and 0.04 only 0.01, so the result is frame 1.
        if (next > seconds) return next - seconds < seconds - time ? frame + 1 : frame;
        time = next;
        ++frame;
    }
    return frame;
}
