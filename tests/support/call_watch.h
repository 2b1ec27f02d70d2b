// Counts the timed calls a show runs and notes the show time they run at,
// each call still doing its work: how a test sees whether the player drew a
// frame, and when.
#pragma once

struct Show;

struct WatchedCalls {
    int count = 0;            // calls run since the count was last set
    double lastTime = -1.0;   // the show time (hundredths) the last of them ran at
};

// From now on every timed call `show` holds is counted (until the show goes).
void WatchCalls(Show& show);
WatchedCalls& Watched();
