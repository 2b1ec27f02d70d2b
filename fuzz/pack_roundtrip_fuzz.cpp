// Fuzz target: pack -> unpack round trips of arbitrary file contents. The
// input gives the archive's settings (stored or compressed, solid,
// encrypted, which marker) and up to four files; with the audio setting
// every file is a PCM WAV file of 1 to 4 byte channels around the input's
// bytes, which the packer codes in the multimedia mode when that comes out
// smaller. The archive is written in memory as `miraveld pack` writes it and
// read back twice: every entry in order, as `miraveld unpack` reads them,
// and every entry by name, as the data library looks them up. What comes
// out must be byte for byte what went in.
#include "common/byte_writer.h"
#include "datalib/archive.h"
#include "datalib/rar_reader.h"
#include "datalib/rar_writer.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kMaxFiles = 4;
constexpr const char* kPassword = "0x12345678";

struct PackedFile {
    std::string name;
    std::vector<std::uint8_t> bytes;
};

// A PCM WAV file of `byteChannels` bytes per sample frame (1: 8-bit mono,
// 2: 16-bit mono, 3: 8-bit three channels, 4: 16-bit stereo) around `samples`.
std::vector<std::uint8_t> WavFile(int byteChannels, const std::vector<std::uint8_t>& samples)
{
    const std::uint16_t bits = byteChannels % 2 == 0 ? 16 : 8;
    const std::uint16_t channels = static_cast<std::uint16_t>(byteChannels / (bits / 8));
    ByteWriter w;
    w.WriteText("RIFF");
    w.Write<std::uint32_t>(static_cast<std::uint32_t>(36 + samples.size()));
    w.WriteText("WAVEfmt ");
    w.Write<std::uint32_t>(16);
    w.Write<std::uint16_t>(1);  // PCM
    w.Write(channels);
    w.Write<std::uint32_t>(22050);
    w.Write<std::uint32_t>(22050u * static_cast<std::uint32_t>(byteChannels));
    w.Write(static_cast<std::uint16_t>(byteChannels));
    w.Write(bits);
    w.WriteText("data");
    w.Write<std::uint32_t>(static_cast<std::uint32_t>(samples.size()));
    w.WriteBytes(samples);
    return w.bytes;
}

// The archive in memory; null when writing fails.
std::vector<std::uint8_t> PackInMemory(const RarWriterOptions& options, const std::vector<PackedFile>& files)
{
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&buffer, &size);
    if (!out) __builtin_trap();
    // One writer for the whole run: its match finder's tables are large,
    // and RarWriterBegin starts every archive afresh.
    static RarWriter writer;
    bool ok = RarWriterBegin(writer, out, options);
    for (const PackedFile& file : files) {
        RarWrittenEntry written;
        ok = ok && RarWriterAdd(writer, file.name, file.bytes, 0, written);
    }
    RarWriterEnd(writer);
    std::fclose(out);
    if (!ok) __builtin_trap();
    std::vector<std::uint8_t> archive(buffer, buffer + size);
    std::free(buffer);
    return archive;
}

// Every entry in archive order, as `miraveld unpack` reads them.
void CheckWalk(std::FILE* archive, const std::string& password, const std::vector<PackedFile>& files)
{
    RarReaderState reader;
    if (!RarOpenArchive(reader, archive, password, true)) __builtin_trap();
    RarEntry entry;
    std::vector<std::uint8_t> out;
    std::size_t seen = 0;
    for (RarBlock block; (block = RarNextBlock(reader, entry)) != RarBlock::End;) {
        if (block != RarBlock::File || seen >= files.size()) __builtin_trap();
        if (entry.name != files[seen].name) __builtin_trap();
        if (!RarProcessEntry(reader, entry, &out) || out != files[seen].bytes) __builtin_trap();
        ++seen;
    }
    if (seen != files.size() || reader.stop != RarStop::None) __builtin_trap();
    RarCloseArchive(reader);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    RarWriterOptions options;
    options.store = input.ConsumeBool();
    options.solid = input.ConsumeBool();
    options.rarMarker = input.ConsumeBool();
    if (input.ConsumeBool()) options.password = kPassword;
    const int audioChannels = input.ConsumeIntegralInRange(0, 4);
    const int fileCount = input.ConsumeIntegralInRange(1, kMaxFiles);

    std::vector<PackedFile> files;
    for (int i = 0; i < fileCount; ++i) {
        // The last file takes the rest of the input.
        std::string text = i + 1 < fileCount ? input.ConsumeRandomLengthString() : input.ConsumeRemainingBytesAsString();
        std::vector<std::uint8_t> bytes(text.begin(), text.end());
        if (audioChannels > 0) bytes = WavFile(audioChannels, bytes);
        files.push_back({"data\\file" + std::to_string(i), std::move(bytes)});
    }

    const std::string password = options.password;
    std::vector<std::uint8_t> archive = PackInMemory(options, files);
    std::FILE* file = fmemopen(archive.data(), archive.size(), "rb");
    if (!file) __builtin_trap();
    CheckWalk(file, password, files);
    if (!options.rarMarker) {
        std::vector<std::uint8_t> out;
        for (const PackedFile& packed : files)
            if (!RarExtractStream(file, packed.name, password, out) || out != packed.bytes) __builtin_trap();
    }
    std::fclose(file);
    return 0;
}
