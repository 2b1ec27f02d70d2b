// The show clock on the platform's counter (on the desktop, SDL's
// performance counter: a monotonic nanosecond clock on Linux).
#include "player/demo_clock.h"

#include "platform/platform.h"

void DemoClock::Start()
{
    frequency = gPlatform->clockFrequency();
    secondsPerTick = 1.0 / static_cast<double>(frequency);
    startCount = gPlatform->clockCount();
    elapsedCount = 0;
}

double DemoClock::Seconds()
{
    elapsedCount = gPlatform->clockCount() - startCount;
    return static_cast<double>(elapsedCount) * secondsPerTick;
}

void DemoClock::Reset(double offset)
{
    Start();
    startCount -= static_cast<std::int64_t>(static_cast<double>(frequency) * offset);
}

int CaptureFrameAt(double seconds)
{
    float time = 0.0f;
    int frame = 0;
    while (frame < kLatestFrame) {
        float next = time + kCaptureFrameStep;
        if (next > seconds) return next - seconds < seconds - time ? frame + 1 : frame;
        time = next;
        ++frame;
    }
    return frame;
}
