// The browser player (make web) in headless Chromium on SwiftShader against
// the native player on OpenGL ES (llvmpipe). Counters:
//   SizeOfThePlayer       raw_kb, gzip_kb: miraveld.js + miraveld.wasm (the
//                         target is at most 1 MB compressed)
//   FirstFrame            ms from the page's start to the bundled show's
//                         first frame, served from loopback (target 2 s)
//   SegmentFrameTime/N    mean wall-clock ms per frame over segment N of the
//                         bundled show, in a capture (--frames) of the whole
//                         segment less one of its first frame (start-up and
//                         read-back alike on both): browser_ms, native_ms,
//                         ratio
#include <benchmark/benchmark.h>

#include "support/browser_page.h"
#include "support/temp_dir.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

const std::string kShow = MIRAVELD_SHOW_DIR;
const std::string kPassword = std::string(MIRAVELD_SOURCE_DIR) + "/show/password.txt";
// Where each segment of the bundled show begins, in seconds, and its end.
constexpr int kBounds[] = {0, 8, 24, 36, 48, 58, 68, 80};

// The site of the bundled show, published once.
const fs::path& Site()
{
    static TempDir dir;
    static const fs::path site = [] {
        const fs::path path = dir.Path() / "site";
        const RunResult published = Publish(kShow, path, "--password-file '" + kPassword + "'");
        if (published.exitCode != 0) std::fprintf(stderr, "publish failed: %s\n", published.err.c_str());
        return path;
    }();
    return site;
}

double Seconds(std::chrono::steady_clock::duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

void SizeOfThePlayer(benchmark::State& state)
{
    const fs::path dir = WebPlayerDir();
    for (auto _ : state) {
        const RunResult gzip = RunCommand("cat '" + (dir / "miraveld.js").string() + "' '" +
                                          (dir / "miraveld.wasm").string() + "' | gzip -9 | wc -c");
        state.counters["raw_kb"] =
            static_cast<double>(fs::file_size(dir / "miraveld.js") + fs::file_size(dir / "miraveld.wasm")) / 1024;
        state.counters["gzip_kb"] = std::stod(gzip.out) / 1024;
    }
}
BENCHMARK(SizeOfThePlayer)->Iterations(1)->Unit(benchmark::kMillisecond);

void FirstFrame(benchmark::State& state)
{
    for (auto _ : state) {
        const PageRun page = OpenPage(Site(), "frames=0-0&post=1");
        state.counters["ms"] = page.firstFrameMs;
    }
}
BENCHMARK(FirstFrame)->Iterations(3)->Unit(benchmark::kMillisecond);

// The browser's and the native player's milliseconds for a capture from
// `from` seconds up to frame `last`.
void CaptureMs(int from, int last, double& browser, double& native)
{
    const std::string frames = std::to_string(last) + "-" + std::to_string(last);
    browser = OpenPage(Site(), "frames=" + frames + "&start=" + std::to_string(from) + "&post=1", 900).runMs;
    TempDir dir;
    const auto start = std::chrono::steady_clock::now();
    RunMiraveld("--headless --gl es --start-at " + std::to_string(from) + " --frames " + frames + " --png-dir '" +
                dir.Path().string() + "' --password-file '" + kPassword + "' '" + kShow + "'");
    native = Seconds(std::chrono::steady_clock::now() - start) * 1000;
}

void SegmentFrameTime(benchmark::State& state)
{
    const int segment = static_cast<int>(state.range(0));
    const int from = kBounds[segment], first = from * 25, last = kBounds[segment + 1] * 25 - 1;
    for (auto _ : state) {
        double browserOne = 0, nativeOne = 0, browserAll = 0, nativeAll = 0;
        CaptureMs(from, first, browserOne, nativeOne);
        CaptureMs(from, last, browserAll, nativeAll);
        const double browser = (browserAll - browserOne) / (last - first);
        const double native = (nativeAll - nativeOne) / (last - first);
        state.counters["browser_ms"] = browser;
        state.counters["native_ms"] = native;
        state.counters["ratio"] = native > 0 ? browser / native : 0;
    }
}
BENCHMARK(SegmentFrameTime)->DenseRange(0, 6)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
