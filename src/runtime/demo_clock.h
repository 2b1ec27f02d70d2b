// The show clock: seconds since show time zero on a monotonic
// high-resolution counter.
#pragma once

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
