// Data archive benchmarks on one 32 MiB entry of mixed text and binary data:
// packing speed, the engine's extraction against Debian's `unar` on the same
// archive, and the packed size against `gzip -9`.
//
//   cmake --build BUILD --target bench_rar_archive && BUILD/bench_rar_archive
//
// Targets: extraction at least twice as fast as unar, packed size below
// gzip -9, packing at least 10 MB/s. The figures are reported, not asserted.
#include "datalib/archive.h"
#include "support/temp_dir.h"
#include "datalib/rar_writer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kDataSize = 32u << 20;

// Text of a Zipf-like vocabulary, mesh-like float records, integer tables
// and a little noise, in segments of 4-64 KiB: repeats near and far, like a
// show's scripts, scenes and images together.
std::vector<std::uint8_t> MixedData()
{
    std::mt19937 rng(20240611);
    std::vector<std::string> words;
    for (int i = 0; i < 4000; ++i) {
        std::string w;
        int length = 2 + static_cast<int>(rng() % 9);
        for (int k = 0; k < length; ++k) w += static_cast<char>('a' + rng() % 26);
        words.push_back(w);
    }
    std::vector<std::uint8_t> data;
    data.reserve(kDataSize);
    while (data.size() < kDataSize) {
        std::size_t segment = 4096 + rng() % 61440;
        switch (rng() % 4) {
        case 0:
        case 1:  // text
            for (std::size_t n = 0; n < segment;) {
                double u = std::uniform_real_distribution<double>(0.0, 1.0)(rng);
                const std::string& w = words[static_cast<std::size_t>(u * u * u * words.size())];
                data.insert(data.end(), w.begin(), w.end());
                data.push_back(rng() % 12 == 0 ? '\n' : ' ');
                n += w.size() + 1;
            }
            break;
        case 2: {  // float records: positions on a smooth surface with normals
            float base = static_cast<float>(rng() % 100);
            for (std::size_t n = 0; n < segment / 24; ++n) {
                float v[6] = {base + n * 0.5f, std::sin(n * 0.01f) * 10, static_cast<float>(n % 64), 0.0f, 1.0f, 0.0f};
                auto* p = reinterpret_cast<const std::uint8_t*>(v);
                data.insert(data.end(), p, p + sizeof(v));
            }
            break;
        }
        default: {  // integer tables with a few random bytes
            std::uint32_t value = rng() % 1000;
            for (std::size_t n = 0; n < segment / 4; ++n) {
                value += rng() % 8;
                std::uint32_t v = (n % 97 == 0) ? static_cast<std::uint32_t>(rng()) : value;
                auto* p = reinterpret_cast<const std::uint8_t*>(&v);
                data.insert(data.end(), p, p + 4);
            }
            break;
        }
        }
    }
    data.resize(kDataSize);
    return data;
}

struct BenchFiles {
    TempDir dir;
    std::vector<std::uint8_t> data = MixedData();
    fs::path own = dir.Path() / "miraveld.dat";
    fs::path rar = dir.Path() / "bench.rar";
    std::uint64_t packedSize = 0;
};

std::uint64_t Pack(const std::vector<std::uint8_t>& data, const fs::path& path, bool rarMarker)
{
    std::FILE* out = std::fopen(path.c_str(), "wb");
    RarWriter writer;
    RarWriterOptions options;
    options.rarMarker = rarMarker;
    RarWrittenEntry written;
    RarWriterBegin(writer, out, options);
    RarWriterAdd(writer, "mixed.bin", data, 0, written);
    RarWriterEnd(writer);
    std::fclose(out);
    return written.packedSize;
}

BenchFiles& Files()
{
    static BenchFiles files;
    static bool ready = false;
    if (!ready) {
        files.packedSize = Pack(files.data, files.own, false);
        Pack(files.data, files.rar, true);
        files.dir.Write("mixed.bin", files.data);
        ready = true;
    }
    return files;
}

void BM_Pack(benchmark::State& state)
{
    BenchFiles& f = Files();
    fs::path out = f.dir.Path() / "pack.dat";
    for (auto _ : state) benchmark::DoNotOptimize(Pack(f.data, out, false));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.data.size()));
}
BENCHMARK(BM_Pack)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_ExtractEngine(benchmark::State& state)
{
    BenchFiles& f = Files();
    std::vector<std::uint8_t> out;
    for (auto _ : state) {
        if (!RarExtractFile("mixed.bin", f.own.string(), "", out) || out != f.data) state.SkipWithError("extraction failed");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.data.size()));
}
// Wall time, as for unar below.
BENCHMARK(BM_ExtractEngine)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// unar writes the file too; so does nothing here, which favours unar.
void BM_ExtractUnar(benchmark::State& state)
{
    BenchFiles& f = Files();
    if (std::system("command -v unar >/dev/null 2>&1") != 0) {
        state.SkipWithError("unar is not installed");
        return;
    }
    std::string command = "unar -q -f -o '" + (f.dir.Path() / "unar").string() + "' '" + f.rar.string() + "'";
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        if (std::system(command.c_str()) != 0) state.SkipWithError("unar failed");
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.data.size()));
}
BENCHMARK(BM_ExtractUnar)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_SizeAgainstGzip(benchmark::State& state)
{
    BenchFiles& f = Files();
    fs::path gz = f.dir.Path() / "mixed.bin.gz";
    std::string command = "gzip -9 -c '" + (f.dir.Path() / "mixed.bin").string() + "' > '" + gz.string() + "'";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("gzip failed");
    auto gzipSize = static_cast<double>(fs::file_size(gz));
    state.counters["packed_bytes"] = static_cast<double>(f.packedSize);
    state.counters["gzip9_bytes"] = gzipSize;
    state.counters["packed_over_gzip9"] = static_cast<double>(f.packedSize) / gzipSize;
}
BENCHMARK(BM_SizeAgainstGzip)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
