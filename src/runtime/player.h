// The player: start-up, main loop and shutdown of a show.
#pragma once

#include "runtime/options.h"

// Plays the show of `options` and returns the process exit code: 0 after a
// normal run, 1 (with a message on standard error) when the script does not
// compile, no window was created, a frame could not be written, or the
// capture ended before the first frame of --frames. Frames of --frames that
// the capture did not reach are named on standard error.
int RunPlayer(const PlayOptions& options);

// The first half of start-up, once the show is open (datalib/open_show.h):
// BuildShow and its log line.
int DemoInit();

// The show from its script: procedures, texture table, render state, the
// script (which runs `.init`) and the timeline. 1, or 0 when the script does
// not compile or its calls do not fit the timeline (kTimelineOverflow on
// standard error).
int BuildShow();
constexpr const char* kTimelineOverflow = "the script's timed calls do not fit the timeline";

// One frame at show time `time` (seconds; advanced by 0.04 in capture mode).
// False ends the main loop.
bool RunFrame(float& time);
