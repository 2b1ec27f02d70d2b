// The player: start-up, the frame step and shutdown of a show. The native
// loop (RunPlayer) calls the step until the run is over; a platform that
// drives frames itself (a browser's animation frames) calls the same three.
#pragma once

#include "platform/platform.h"
#include "player/options.h"

// Plays the show of `options` and returns the process exit code: 0 after a
// normal run (and after Cancel in a dialog), 1 (with a message on standard
// error) when the script does not compile, no window was created, a frame
// could not be written, the start-up dialog could not be shown, or the
// capture ended before the first frame of --frames. Frames of --frames that
// the capture did not reach are named on standard error.
int RunPlayer(const PlayOptions& options);

// Start-up: the log, password, show folder, frame folder and profile of
// `options`, then DemoInit, the recording, the music, the font and the
// clock, in the show format's order. True when the first frame can be
// stepped; false when the run is over, with everything released and
// `exitCode` set (a quit request's code when Cancel in a dialog ended it).
bool PlayerStart(const PlayOptions& options, int& exitCode);

// One step: the events queued (a Quit ends the run at once, without a
// frame), then one frame at the show time the clock or the recording's step
// gives, shown with a swap. A paused preview takes no event after one that
// moved its time before that time's frame is drawn. False when the run is
// over: Escape (after its frame), the end of the show or of the recording,
// a frame that could not be written, or a quit request. PlayerEnd follows.
bool PlayerStep();

// True while a paused preview holds its picture: the next step redraws
// nothing new, and the native loop may wait for an event first.
bool PlayerIdle();

// Shutdown after the last step: the preview, music, font, recording, window
// and log, then the frames of --frames not reached and the profile. The
// process exit code (see RunPlayer).
int PlayerEnd();

// An event's part in the input state: the key table and whether the window
// is active (minimised windows get no frames).
void HandleInputEvent(const PlatformEvent& event);

// The first half of start-up, once the show is open (datalib/open_show.h):
// BuildShow and its log line.
[[nodiscard]] bool DemoInit();

// A fresh show from the script, in place of the run's show: its procedures,
// the script (which runs `.init`) and the timeline. True, or false when the script does
// not compile, its `.init` asked the run to end (RequestQuit), or its calls
// do not fit the timeline (kTimelineOverflow on standard error).
[[nodiscard]] bool BuildShow();
constexpr const char* kTimelineOverflow = "the script's timed calls do not fit the timeline";

// One frame at show time `time` (seconds; advanced by 0.04 in a recording's
// fixed steps). False ends the run.
bool RunFrame(float& time);
