// The recording's progress on the terminal: the video's frame rate, frames
// written of the total, the time taken, the frames recorded per second and
// the time left at that pace. On a terminal one line is
// redrawn in place; otherwise (a log file, a pipe) a few plain lines are
// printed, one at each quarter, and a last one at the end.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>

struct CaptureProgress {
    std::FILE* out = nullptr;  // standard error, or null when not started
    bool terminal = false;
    std::string path;
    int total = 0;  // frames the recording is to hold
    int rate = 25;  // the video's frames a second
    std::chrono::steady_clock::time_point start;
    std::chrono::steady_clock::time_point lastDrawn;
    int nextQuarter = 1;  // plain output: the next quarter to report
};

// Starts reporting on `out` the recording of `total` frames into `path`, a
// video of `rate` frames a second.
void StartCaptureProgress(CaptureProgress& progress, std::FILE* out, const std::string& path, int total, int rate);

// Reports that `written` frames are in the file.
void ShowCaptureProgress(CaptureProgress& progress, int written);

// Ends the report with a last line, "recorded PATH: N frames (X s of video)
// in Y s, Z frames/s"; nothing when never started.
void FinishCaptureProgress(CaptureProgress& progress, int written);

// Ends the report without a last line (the recording failed or holds
// nothing): a line redrawn on a terminal is cleared. Nothing when stopped.
void StopCaptureProgress(CaptureProgress& progress);

// The text of one report:
// "recording PATH (25 frames/s): 125/500 frames, 5.0 s, 25.0 frames/s, 15 s left".
std::string CaptureProgressLine(const std::string& path, int written, int total, int rate, double seconds);
