// Headless recording of the pictures example with MJPEG, the real player
// end to end: frames per second against real time (25 frames per second).
// The target is at least 4 times real time. Counters:
//   fps             frames per second while recording (the player's own
//                   last progress line: read-back, conversion, compression
//                   and writing, plus the show's drawing)
//   x_real_time     fps / 25
//   fps_whole_run   frames per second over the whole run, start-up included
//   cpu_ms_per_frame  CPU time of the player per frame (user + system, all
//                   threads), which does not depend on what else the
//                   machine is doing
// A rawvideo run gives the same figures without compression.
//
// PNG frames against the recording: 100 frames of the bundled show's hall
// (--start-at 8, frames 200-299) written as PNGs and recorded with the
// default codec, best wall time of 3 runs each. The target is PNGs in at
// most twice the recording's time (counter png_over_record).
#include <benchmark/benchmark.h>

#include "support/temp_dir.h"

#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

constexpr int kSeconds = 8;
constexpr int kFrames = kSeconds * 25;

double ChildCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void Recording(benchmark::State& state, const char* codec)
{
    TempDir work;
    const std::string err = (work.Path() / "err").string();
    const std::string command = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" + std::string(MIRAVELD_BINARY) +
                                "' --headless --record '" + (work.Path() / "out.avi").string() + "' --codec " + codec +
                                " --record-seconds " + std::to_string(kSeconds) + " '" + MIRAVELD_SOURCE_DIR +
                                "/examples/pictures' 2>'" + err + "'";
    double recordingFps = 0.0, wholeSeconds = 0.0, cpuSeconds = 0.0;
    for (auto _ : state) {
        double cpuBefore = ChildCpuSeconds();
        auto start = std::chrono::steady_clock::now();
        int status = std::system(command.c_str());
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the player failed");
            return;
        }
        state.SetIterationTime(seconds);
        wholeSeconds += seconds;
        cpuSeconds += ChildCpuSeconds() - cpuBefore;
        // "recorded PATH: N frames (... s of video) in X s, Y frames/s"
        std::ifstream in(err);
        std::string line, last;
        while (std::getline(in, line))
            if (line.rfind("recorded ", 0) == 0) last = line;
        std::size_t comma = last.rfind(", ");
        if (comma != std::string::npos) recordingFps += std::atof(last.c_str() + comma + 2);
    }
    double runs = static_cast<double>(state.iterations());
    state.counters["fps"] = recordingFps / runs;
    state.counters["x_real_time"] = recordingFps / runs / 25.0;
    state.counters["fps_whole_run"] = kFrames * runs / wholeSeconds;
    state.counters["cpu_ms_per_frame"] = cpuSeconds * 1000.0 / (kFrames * runs);
}

// Runs the player headless on the bundled show with `arguments`; the wall
// time in seconds, or a negative number when it fails.
double TimeBundledShow(const std::string& arguments)
{
    const std::string command = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" + std::string(MIRAVELD_BINARY) +
                                "' --headless --password-file '" + MIRAVELD_SOURCE_DIR + "/show/password.txt' " +
                                arguments + " '" + MIRAVELD_SHOW_DIR + "' 2>/dev/null";
    auto start = std::chrono::steady_clock::now();
    int status = std::system(command.c_str());
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1.0;
}

void BM_PngFramesAgainstRecording(benchmark::State& state)
{
    TempDir work;
    const std::string png = "--start-at 8 --frames 200-299 --png-dir '" + (work.Path() / "frames").string() + "'";
    const std::string record = "--start-at 8 --record-seconds 4 --record '" + (work.Path() / "hall.avi").string() + "'";
    double bestPng = 1e30, bestRecord = 1e30;
    for (auto _ : state) {
        for (int run = 0; run < 3; ++run) {
            double p = TimeBundledShow(png), r = TimeBundledShow(record);
            if (p < 0 || r < 0) return state.SkipWithError("the player failed");
            bestPng = std::min(bestPng, p);
            bestRecord = std::min(bestRecord, r);
        }
    }
    state.counters["png_s"] = bestPng;
    state.counters["record_s"] = bestRecord;
    state.counters["png_over_record"] = bestPng / bestRecord;
}
BENCHMARK(BM_PngFramesAgainstRecording)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(Recording, mjpeg, "mjpeg")->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Recording, rawvideo, "rawvideo")->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
