// Fuzz target: the data archive reader on arbitrary bytes — the block walk,
// the cipher and the decompressor over every entry, with and without a
// password, and the look-up by name that the data library runs.
#include "datalib/archive.h"
#include "datalib/rar_reader.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Processes every entry as `miraveld unpack` does; returns the first name.
std::string WalkAll(std::FILE* file, const char* password)
{
    std::string first;
    std::vector<std::uint8_t> out;
    if (RarOpenArchive(file, password, true)) {
        RarEntry entry;
        for (RarBlock block; (block = RarNextBlock(entry)) != RarBlock::End;) {
            if (block != RarBlock::File) continue;
            if (first.empty()) first = entry.name;
            RarProcessEntry(entry, &out);
        }
    }
    RarCloseArchive();
    return first;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    std::vector<std::uint8_t> bytes(data, data + size);
    std::FILE* file = fmemopen(bytes.data(), bytes.size(), "rb");
    if (!file) return 0;
    std::string name = WalkAll(file, "");
    WalkAll(file, "0x12345678");
    std::vector<std::uint8_t> out;
    RarExtractStream(file, name.empty() ? "script.txt" : name, "0x12345678", out);
    std::fclose(file);
    return 0;
}
