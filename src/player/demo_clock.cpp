// The show clock on the platform's counter (on the desktop, SDL's
// performance counter: a monotonic nanosecond clock on Linux).
#include "player/demo_clock.h"

#include "platform/platform.h"

#include <algorithm>
#include <cmath>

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

int CaptureFrameAt(double seconds, int rate)
{
    if (rate != kCaptureRate) {
        const double nearest = std::ceil(seconds * rate - 0.5);  // ties go to the earlier frame
        return static_cast<int>(std::clamp(nearest, 0.0, static_cast<double>(LatestFrame(rate))));
    }
    float time = 0.0f;
    int frame = 0;
    while (frame < LatestFrame()) {
        float next = time + kCaptureFrameStep;
        if (next > seconds) return next - seconds < seconds - time ? frame + 1 : frame;
        time = next;
        ++frame;
    }
    return frame;
}
