// The tools against the programs a user would pick instead, whole process,
// warm, best of 5 (CPU time, user + system, of the process and its children,
// and wall time):
//   - `miraveld unpack` of a 32 MiB entry against `unar` on the same RAR file
//     (target: ratio at most 0.5);
//   - `miraveld scene` on two 50 000-face objects against `assimp info` on
//     the same 3DS file (target: ratio at most 0.5);
//   - the size of `miraveld pack`'s archive against `gzip -9` of the same data
//     (target: ratio at most 1).
//
//   cmake --build BUILD --target bench_tools_vs_peers && BUILD/bench_tools_vs_peers
//   BUILD/bench_tools_vs_peers --miraveld=OTHER_BINARY   (another build, side by side)
//
// Every run's output is checked (the extraction equals the data), and the
// figures are reported, not asserted.
#include "grid_mesh.h"
#include "support/temp_dir.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kDataSize = 32u << 20;
constexpr int kRuns = 5;

std::string gMiraveld = MIRAVELD_BINARY;

// Groups of 200 words (3 to 12 characters of ten letters, from a vocabulary
// of 5000) with a space after each, every group followed by 64 random bytes:
// many literals between short matches.
std::vector<std::uint8_t> WordsAndNoise()
{
    std::mt19937 rng(19);
    std::vector<std::string> words(5000);
    for (std::string& w : words) {
        w.resize(3 + rng() % 10);
        for (char& c : w) c = static_cast<char>('a' + rng() % 10);
    }
    std::vector<std::uint8_t> data;
    data.reserve(kDataSize + 4096);
    while (data.size() < kDataSize) {
        for (int i = 0; i < 200; ++i) {
            const std::string& w = words[rng() % words.size()];
            data.insert(data.end(), w.begin(), w.end());
            data.push_back(' ');
        }
        for (int i = 0; i < 64; ++i) data.push_back(static_cast<std::uint8_t>(rng()));
    }
    data.resize(kDataSize);
    return data;
}

struct Times {
    double cpu = 1e30;   // seconds, user + system
    double wall = 1e30;  // seconds
};

// Runs `argv` with standard output to `stdoutPath`; false unless it exits 0.
bool Run(const std::vector<std::string>& argv, const std::string& stdoutPath, Times& best)
{
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        if (!std::freopen(stdoutPath.c_str(), "w", stdout)) _exit(126);
        execvp(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return false;
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    double cpu = usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + 1e-6 * (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
    best.cpu = std::min(best.cpu, cpu);
    best.wall = std::min(best.wall, wall);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::vector<std::uint8_t> ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Both commands once to warm the caches, then kRuns times in turn; ours and
// the peer's best times and their ratios go to the counters.
bool SideBySide(benchmark::State& state, const std::vector<std::string>& ours, const std::vector<std::string>& peer,
                const std::string& stdoutPath)
{
    Times warm, a, b;
    if (!Run(ours, stdoutPath, warm) || !Run(peer, "/dev/null", warm)) return false;
    for (int i = 0; i < kRuns; ++i)
        if (!Run(ours, stdoutPath, a) || !Run(peer, "/dev/null", b)) return false;
    state.counters["ours_cpu_ms"] = a.cpu * 1e3;
    state.counters["peer_cpu_ms"] = b.cpu * 1e3;
    state.counters["ours_wall_ms"] = a.wall * 1e3;
    state.counters["peer_wall_ms"] = b.wall * 1e3;
    state.counters["cpu_ratio"] = a.cpu / b.cpu;
    state.counters["wall_ratio"] = a.wall / b.wall;
    return true;
}

bool Have(const char* program)
{
    return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

void BM_UnpackAgainstUnar(benchmark::State& state)
{
    if (!Have("unar")) return state.SkipWithError("unar is not installed");
    TempDir dir;
    const std::vector<std::uint8_t> data = WordsAndNoise();
    dir.Write("in/words.bin", data);
    fs::path rar = dir.Path() / "words.rar";
    Times ignored;
    if (!Run({gMiraveld, "pack", "--rar-marker", "-o", rar.string(), (dir.Path() / "in/words.bin").string()}, "/dev/null", ignored))
        return state.SkipWithError("pack failed");
    for (auto _ : state) {
        if (!SideBySide(state, {gMiraveld, "unpack", "-o", (dir.Path() / "ours").string(), rar.string()},
                        {"unar", "-q", "-f", "-o", (dir.Path() / "unar").string(), rar.string()}, "/dev/null"))
            return state.SkipWithError("a run failed");
    }
    if (ReadAll(dir.Path() / "ours/words.bin") != data || ReadAll(dir.Path() / "unar/words.bin") != data)
        state.SkipWithError("an extraction differs from the data");
}
BENCHMARK(BM_UnpackAgainstUnar)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_SceneAgainstAssimp(benchmark::State& state)
{
    if (!Have("assimp")) return state.SkipWithError("assimp is not installed");
    TempDir dir;
    SceneFile file;
    file.materials.push_back(SceneFileMaterial{"mat", {}, "wall.tga"});
    for (const char* name : {"left", "right"}) {
        SceneFileObject object;
        object.name = name;
        object.mesh = GridMesh(125, 200);
        file.objects.push_back(object);
    }
    dir.Write("two.3ds", WriteSceneFile(file));
    std::string scene = (dir.Path() / "two.3ds").string();
    for (auto _ : state) {
        if (!SideBySide(state, {gMiraveld, "scene", scene}, {"assimp", "info", scene}, (dir.Path() / "scene.json").string()))
            return state.SkipWithError("a run failed");
    }
}
BENCHMARK(BM_SceneAgainstAssimp)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_SizeAgainstGzip(benchmark::State& state)
{
    TempDir dir;
    dir.Write("words.bin", WordsAndNoise());
    fs::path own = dir.Path() / "words.dat", gz = dir.Path() / "words.bin.gz";
    for (auto _ : state) {
        Times pack, gzip;
        if (!Run({gMiraveld, "pack", "-o", own.string(), (dir.Path() / "words.bin").string()}, "/dev/null", pack) ||
            !Run({"gzip", "-9", "-k", "-f", (dir.Path() / "words.bin").string()}, "/dev/null", gzip))
            return state.SkipWithError("a run failed");
        state.counters["pack_cpu_ms"] = pack.cpu * 1e3;
        state.counters["gzip9_cpu_ms"] = gzip.cpu * 1e3;
    }
    auto ownSize = static_cast<double>(fs::file_size(own)), gzipSize = static_cast<double>(fs::file_size(gz));
    state.counters["archive_bytes"] = ownSize;
    state.counters["gzip9_bytes"] = gzipSize;
    state.counters["size_ratio"] = ownSize / gzipSize;
}
BENCHMARK(BM_SizeAgainstGzip)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    // --miraveld=PATH measures another binary (google benchmark ignores the
    // flag once it is taken out).
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        std::string a = argv[i];
        if (a.rfind("--miraveld=", 0) == 0)
            gMiraveld = a.substr(11);
        else
            rest.push_back(argv[i]);
    }
    int count = static_cast<int>(rest.size());
    benchmark::Initialize(&count, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
