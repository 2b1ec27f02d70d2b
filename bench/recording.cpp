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
#include <benchmark/benchmark.h>

#include "support/temp_dir.h"

#include <sys/resource.h>
#include <sys/wait.h>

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

BENCHMARK_CAPTURE(Recording, mjpeg, "mjpeg")->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Recording, rawvideo, "rawvideo")->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
