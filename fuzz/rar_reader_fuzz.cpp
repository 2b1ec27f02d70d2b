// Fuzz target: the data archive reader on arbitrary bytes — the block walk,
// the cipher and the decompressor over every entry, with and without a
// password, and the look-ups by name that the data library runs: every name
// asked for twice, in an order drawn from the input, through one archive
// record that keeps what the look-ups before found (with a store of kept
// bytes that may be too small), each giving what a look-up of its own gives.
#include "datalib/archive.h"
#include "datalib/crc32.h"
#include "datalib/rar_reader.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

// Processes every entry as `miraveld unpack` does; returns the names.
std::vector<std::string> WalkAll(std::FILE* file, const char* password)
{
    std::vector<std::string> names;
    std::vector<std::uint8_t> out;
    RarReaderState reader;
    if (RarOpenArchive(reader, file, password, true)) {
        RarEntry entry;
        for (RarBlock block; (block = RarNextBlock(reader, entry)) != RarBlock::End;) {
            if (block != RarBlock::File) continue;
            names.push_back(entry.name);
            RarProcessEntry(reader, entry, &out);
        }
    }
    RarCloseArchive(reader);
    return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    std::vector<std::uint8_t> bytes(data, data + size);
    std::FILE* file = fmemopen(bytes.data(), bytes.size(), "rb");
    if (!file) return 0;
    WalkAll(file, "");
    std::vector<std::string> names = WalkAll(file, "0x12345678");
    names.push_back("script.txt");
    // Each name as far as the look-up of its own goes.
    struct Answer {
        int found;
        ArchiveMiss miss;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Answer> alone(names.size());
    for (std::size_t i = 0; i < names.size(); ++i)
        alone[i].found = RarExtractStream(file, names[i], "0x12345678", alone[i].bytes, &alone[i].miss);

    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < 2 * names.size(); ++i) order.push_back(i % names.size());
    std::mt19937 rng(Crc32(bytes));
    std::shuffle(order.begin(), order.end(), rng);
    RarArchive archive;
    archive.keptLimit = rng() % 2 ? kRarKeptBytesLimit : rng() % (size * 4 + 1);
    for (std::size_t i : order) {
        Answer answer;
        answer.found = RarArchiveRead(archive, file, names[i], "0x12345678", answer.bytes, &answer.miss);
        if (answer.found != alone[i].found || answer.miss != alone[i].miss || answer.bytes != alone[i].bytes)
            __builtin_trap();
    }
    if (archive.keptBytes > archive.keptLimit) __builtin_trap();
    std::fclose(file);
    return 0;
}
