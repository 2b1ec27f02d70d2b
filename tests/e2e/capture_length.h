// How many frames a recording of a show that ends at `endHundredths` holds:
// the frame whose time is past the end is still taken, and the capture's
// own end rule applies.
#pragma once

#include "player/demo_clock.h"

inline int CaptureLength(int endHundredths)
{
    float time = 0.0f;
    for (int frame = 0;; ++frame) {
        bool showOver = time * 100.0f >= static_cast<float>(endHundredths);
        time += kCaptureFrameStep;
        if (showOver || CaptureTimeOver(time)) return frame + 1;
    }
}
