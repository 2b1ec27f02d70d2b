// The show clock: seconds since show time zero on a monotonic
// high-resolution counter.
#pragma once

#include "runtime/record_module.h"

#include <cmath>
#include <cstdint>

struct DemoClock {
    std::int64_t frequency = 1;     // counter ticks per second
    double secondsPerTick = 1.0;
    std::int64_t startCount = 0;    // counter value of show time zero
    std::int64_t elapsedCount = 0;  // ticks between startCount and the last reading

    // Show time zero is now.
    void Start();
    // Seconds since show time zero.
    double Seconds();
    // Show time zero moves so that Seconds() now returns about `offset`.
    void Reset(double offset);
};

// Capture mode: every frame advances the show by exactly this step, added
// in single precision, however long the frame took.
constexpr float kCaptureFrameStep = 0.04f;

// The show time at which capture frame `frame` is drawn: `frame` steps of
// kCaptureFrameStep from 0, added in single precision as a whole capture
// adds them, so that a capture that starts later draws each frame at the
// very time a whole run draws it (frame 50 falls a hair before 2 s).
constexpr float CaptureFrameTime(int frame)
{
    float time = 0.0f;
    for (int i = 0; i < frame; ++i) time += kCaptureFrameStep;
    return time;
}

// The capture frame nearest to `seconds` of show time at 25 frames a
// second: where --start-at begins a capture.
inline int CaptureFrameAt(double seconds)
{
    return static_cast<int>(std::lround(seconds * kCaptureRate));
}

// The capture frame whose time (CaptureFrameTime) is nearest to `seconds`,
// at most `limit`: the frame a recording draws there, however far its
// single-precision steps have drifted from N x 0.04 s (over a minute after a
// few minutes of show). Counted out step by step: a few milliseconds for a
// day of show time.
int CaptureFrameNear(double seconds, int limit);

// The latest show time --start-at and a preview's seeks reach, in seconds:
// a day. (A script whose last call "never ends" would otherwise have its
// last frame counted out over hundreds of millions of steps.)
constexpr double kLatestShowTime = 86400.0;

// A capture without a set length ends after the frame that takes the show
// time past this many seconds.
constexpr float kCaptureEndSeconds = 20.0f;

// True when the capture is over once the show time has been stepped to
// `nextTime` after a frame.
constexpr bool CaptureTimeOver(float nextTime)
{
    return nextTime > kCaptureEndSeconds;
}

// How many frames a capture without a set length takes: the float steps make
// the 500th frame the first past the end.
constexpr int CaptureFrameTotal()
{
    float time = 0.0f;
    int frames = 0;
    do {
        time += kCaptureFrameStep;
        ++frames;
    } while (!CaptureTimeOver(time));
    return frames;
}
static_assert(CaptureFrameTotal() == 500);

