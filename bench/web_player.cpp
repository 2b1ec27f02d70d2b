// The browser player (make web) in headless Chromium on SwiftShader against
// the native player on OpenGL ES (llvmpipe). Counters:
//   SizeOfThePlayer       raw_kb, gzip_kb: miraveld.js + miraveld.wasm (the
//                         target is at most 1 MB compressed)
//   FirstFrame            ms from the page's start to the bundled show's
//                         first frame, served from loopback (target 2 s)
//   SegmentFrameTime/N    mean ms of a frame's timed calls (the --profile
//                         table of both players) over segment N of the
//                         bundled show: browser_ms, native_ms, ratio
#include <benchmark/benchmark.h>

#include "support/browser_page.h"
#include "support/temp_dir.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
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

// Mean CPU milliseconds per frame of a --profile table.
double MeanFrameMs(const std::string& csv)
{
    std::istringstream in(csv);
    std::string line;
    std::getline(in, line);  // the header
    std::set<int> frames;
    double ns = 0;
    while (std::getline(in, line)) {
        int frame = 0;
        double showTime = 0;
        if (std::sscanf(line.c_str(), "%d,%lf", &frame, &showTime) != 2) continue;
        frames.insert(frame);
        ns += std::stod(line.substr(line.find_last_of(',', line.rfind(',') - 1) + 1));
    }
    return frames.empty() ? 0.0 : ns / 1e6 / static_cast<double>(frames.size());
}

std::string ReadText(const fs::path& file)
{
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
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

void SegmentFrameTime(benchmark::State& state)
{
    const int segment = static_cast<int>(state.range(0));
    const int from = kBounds[segment], last = kBounds[segment + 1] * 25 - 1;
    const std::string frames = std::to_string(last) + "-" + std::to_string(last);
    for (auto _ : state) {
        const PageRun page = OpenPage(Site(), "frames=" + frames + "&start=" + std::to_string(from) +
                                                  "&post=1&profile=1",
                                      600, {"--disable-gpu-vsync", "--disable-frame-rate-limit"});
        TempDir native;
        const fs::path profile = native.Path() / "profile.csv";
        RunMiraveld("--headless --gl es --start-at " + std::to_string(from) + " --frames " + frames + " --png-dir '" +
                    native.Path().string() + "' --profile '" + profile.string() + "' --password-file '" + kPassword +
                    "' '" + kShow + "'");
        const double browser = MeanFrameMs(page.posts.count("profile") ? page.posts.at("profile") : "");
        const double nativeMs = MeanFrameMs(ReadText(profile));
        state.counters["browser_ms"] = browser;
        state.counters["native_ms"] = nativeMs;
        state.counters["ratio"] = nativeMs > 0 ? browser / nativeMs : 0;
    }
}
BENCHMARK(SegmentFrameTime)->DenseRange(0, 6)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
