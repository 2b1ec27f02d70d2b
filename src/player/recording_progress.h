// The recording's progress on the terminal: frames written of the total,
// the time taken and the frames per second. On a terminal one line is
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
    std::chrono::steady_clock::time_point start;
    std::chrono::steady_clock::time_point lastDrawn;
    int nextQuarter = 1;  // plain output: the next quarter to report
};

// Starts reporting on `out` the recording of `total` frames into `path`.
void StartCaptureProgress(CaptureProgress& progress, std::FILE* out, const std::string& path, int total);

// Reports that `written` frames are in the file.
void ShowCaptureProgress(CaptureProgress& progress, int written);

// Ends the report with a last line, "recorded PATH: N frames (X s of video)
// in Y s, Z frames/s"; nothing when never started.
void FinishCaptureProgress(CaptureProgress& progress, int written);

// Ends the report without a last line (the recording failed or holds
// nothing): a line redrawn on a terminal is cleared. Nothing when stopped.
void StopCaptureProgress(CaptureProgress& progress);

// The text of one report: "recording PATH: 125/500 frames, 5.0 s, 25.0 frames/s".
std::string CaptureProgressLine(const std::string& path, int written, int total, double seconds);
