// Video capture of the show (recording mode). The recorder is not built yet:
// these are its call points in start-up, main loop and shutdown.
#pragma once

// Prepares the video file; called by the start-up dialog when recording was chosen.
void CaptureSetup();

// Appends the frame just drawn; false ends the main loop.
bool CaptureFrame();

// Finishes the video file; called at shutdown.
void CaptureClose();
