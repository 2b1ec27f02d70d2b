// The start-up dialog: video mode, full screen, "Create AVI". Without a
// dialog to show (--no-dialog, --headless, --frames) the command line's
// presets are the answers.
#pragma once

#include "runtime/runtime_state.h"

#include <span>
#include <vector>

// The modes the dialog offers, from the modes a display reports: at least
// 640x480 and more than 8 bits per pixel, each width/height/depth once, in
// the order reported, at most kMaxDisplayModes.
std::vector<DisplayMode> FilterDisplayModes(std::span<const DisplayMode> reported);

// Fills gDisplay.modeList from the modes of the first display.
void EnumerateModes();

// Runs the dialog (or applies the presets) and stores the answers in the
// display settings and captureAvi; sets up video capture when recording was
// chosen. Cancel ends the process at once with exit code 0; a dialog that
// cannot be shown (no display, or no dialogs module) ends it with a message
// and exit code 1.
void RunStartupDialog();
