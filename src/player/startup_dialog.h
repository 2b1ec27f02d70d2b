// The start-up dialog: video mode, full screen, "Create AVI". Without a
// dialog to show (--no-dialog, --headless, --frames) the command line's
// presets are the answers.
#pragma once

#include "player/run.h"

#include <span>
#include <vector>

// The modes the dialog offers, from the modes a display reports: at least
// 640x480 and more than 8 bits per pixel, each width/height/depth once, in
// the order reported, at most kMaxDisplayModes.
std::vector<DisplayMode> FilterDisplayModes(std::span<const DisplayMode> reported);

// Fills gDisplay.modeList from the modes of the platform's first display.
void EnumerateModes();

// Runs the dialog (or applies the presets), stores the answers in the
// display settings and plans the recording from them (record_plan.h); sets
// up the video when one is recorded. Cancel requests the run's end with exit
// code 0 (RequestQuit: nothing after Dialog() runs); a dialog that cannot be
// shown (no display, or no dialogs module) requests it with a message and
// exit code 1.
void RunStartupDialog();
