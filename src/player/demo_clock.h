// The show clock: seconds since show time zero on a monotonic
// high-resolution counter.
#pragma once

#include "player/record_module.h"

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

// Frames, one numbering for everything that names one (--frames,
// --start-at, --record-fps, the preview's HUD and its frame steps), at a
// rate of frames a second. At the show format's 25, frame N is drawn at the
// N-th step of kCaptureFrameStep from 0, added in single precision as a
// whole capture adds them, however long the frame took: the steps drift
// from N x 0.04 s (frame 50 falls a hair before 2 s, frame 44987 is the one
// nearest 1800 s). At any other rate frame N is drawn at N / rate, computed
// in double precision: single-precision steps of 1/60 s would be six frames
// off the music after ten minutes.
constexpr float kCaptureFrameStep = 0.04f;

// The rates --record-fps takes.
constexpr int kLowestFrameRate = 1, kHighestFrameRate = 240;

// The latest show time --start-at and a preview's seeks reach, in seconds:
// a day. (A script whose last call "never ends" would otherwise have its
// last frame counted out over hundreds of millions of steps.)
constexpr double kLatestShowTime = 86400.0;

// The highest frame number counted at `rate`: a day of frames.
constexpr int LatestFrame(int rate = kCaptureRate)
{
    return static_cast<int>(kLatestShowTime) * rate;
}

// The show time at which frame `frame` is drawn.
constexpr float CaptureFrameTime(int frame, int rate = kCaptureRate)
{
    if (rate != kCaptureRate) return static_cast<float>(static_cast<double>(frame) / rate);
    float time = 0.0f;
    for (int i = 0; i < frame; ++i) time += kCaptureFrameStep;
    return time;
}

// The show time of the frame after the one drawn at `time`, frame `frame`:
// at 25 one more single-precision step, as CaptureFrameTime counts them.
constexpr float NextCaptureFrameTime(float time, int frame, int rate = kCaptureRate)
{
    return rate == kCaptureRate ? time + kCaptureFrameStep : CaptureFrameTime(frame + 1, rate);
}

// The frame whose time (CaptureFrameTime) is nearest to `seconds` (the
// earlier of two as near), at most LatestFrame: where --start-at begins,
// and the frame the HUD names. At 25 counted out step by step: a few
// milliseconds for a day of show time.
int CaptureFrameAt(double seconds, int rate = kCaptureRate);

// A capture without a set length ends after the frame that takes the show
// time past this many seconds.
constexpr float kCaptureEndSeconds = 20.0f;

// True when the capture is over once the show time has been stepped to
// `nextTime` after a frame.
constexpr bool CaptureTimeOver(float nextTime)
{
    return nextTime > kCaptureEndSeconds;
}

// How many frames a capture without a set length takes: at 25 the float
// steps make the 500th frame the first past the end; at other rates 20
// seconds of frames.
constexpr int CaptureFrameTotal(int rate = kCaptureRate)
{
    if (rate != kCaptureRate) return static_cast<int>(kCaptureEndSeconds) * rate;
    float time = 0.0f;
    int frames = 0;
    do {
        time += kCaptureFrameStep;
        ++frames;
    } while (!CaptureTimeOver(time));
    return frames;
}
static_assert(CaptureFrameTotal() == 500);
