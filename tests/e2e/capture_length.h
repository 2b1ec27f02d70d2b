// How many frames a recording of a show that ends at `endHundredths` holds:
// the time steps by 0.04 in single precision, the frame whose time is past
// the end is still taken, and 20 s is the limit.
#pragma once

inline int CaptureLength(int endHundredths)
{
    float time = 0.0f;
    for (int frame = 0;; ++frame) {
        bool showOver = time * 100.0f >= static_cast<float>(endHundredths);
        time += 0.04f;
        if (showOver || time > 20.0f) return frame + 1;
    }
}
