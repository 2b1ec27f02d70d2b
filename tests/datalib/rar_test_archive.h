// Helpers of the archive tests: archives assembled block by block (to build
// the damaged and unusual ones the packer never writes), packed streams from
// the packer, generated test data and the extraction calls the tests share.
#pragma once

#include "common/byte_writer.h"
#include "datalib/archive.h"
#include "datalib/crc32.h"
#include "datalib/rar_cipher.h"
#include "datalib/pack20.h"
#include "datalib/rar_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

inline Bytes ToBytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

inline Bytes ReadFileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

inline void WriteFileBytes(const std::filesystem::path& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// One file block as the tests want it; fields left alone describe an
// intact entry of `content`.
struct TestEntry {
    TestEntry(std::string entryName, Bytes entryContent) : name(std::move(entryName)), content(std::move(entryContent)) {}

    std::string name;
    Bytes content;
    Bytes data;                 // the data area; empty = filled by the builder
    std::uint16_t flags = 0x8000;
    std::uint8_t method = 0x30;
    std::uint8_t version = 20;
    std::int64_t unpackedSize = -1;  // -1 = content size
    std::int64_t nameSize = -1;      // -1 = name length
    std::int64_t headerSize = -1;    // -1 = 32 + name length
};

// Builds archive bytes: marker, main header, then blocks.
class TestArchive {
public:
    ByteWriter out;

    explicit TestArchive(bool solid = false, std::uint16_t mainHeaderSize = 13, std::string_view marker = "MIRAVEL")
    {
        out.WriteText(marker);
        Header(0x73, solid ? 0x0008 : 0, mainHeaderSize);
        out.Write<std::uint32_t>(0);
        out.Write<std::uint16_t>(0);
        out.bytes.resize(7 + mainHeaderSize, 0);
    }

    // A stored entry, or one with a data area given by the test.
    TestArchive& Add(const TestEntry& e)
    {
        Bytes data = e.data.empty() ? e.content : e.data;
        std::size_t nameLength = e.name.size();
        Header(0x74, e.flags, static_cast<std::uint16_t>(e.headerSize >= 0 ? e.headerSize : 32 + nameLength));
        out.Write(static_cast<std::uint32_t>(data.size()));
        out.Write(static_cast<std::uint32_t>(e.unpackedSize >= 0 ? e.unpackedSize : e.content.size()));
        out.Write<std::uint8_t>(0);  // host OS
        out.Write(Crc32(e.content));
        out.Write<std::uint32_t>(0x21000000);  // file time
        out.Write(e.version);
        out.Write(e.method);
        out.Write(static_cast<std::uint16_t>(e.nameSize >= 0 ? e.nameSize : nameLength));
        out.Write<std::uint32_t>(0x20);
        out.WriteText(e.name);
        out.WriteBytes(data);
        return *this;
    }

    // A compressed entry made by the packer (a stream of its own).
    TestArchive& AddCompressed(const std::string& name, const Bytes& content)
    {
        Pack20Stream stream;
        Pack20Begin(stream);
        TestEntry e{name, content};
        e.data = Pack20Compress(stream, content, {}).bytes;
        e.method = 0x33;
        return Add(e);
    }

    // A block of another type with a data area of `dataSize` bytes.
    TestArchive& AddBlock(std::uint8_t type, std::uint16_t headerSize = 7, std::uint32_t dataSize = 0)
    {
        Header(type, dataSize ? 0x8000 : 0, headerSize);
        if (dataSize) out.Write(dataSize);
        out.bytes.resize(out.Size() + headerSize - (dataSize ? 11 : 7) + dataSize, 0);
        return *this;
    }

private:
    void Header(std::uint8_t type, std::uint16_t flags, std::uint16_t size)
    {
        out.Write<std::uint16_t>(0);  // header CRC: not checked by the reader
        out.Write(type);
        out.Write(flags);
        out.Write(size);
    }
};

// One entry for the packer: its stored name and bytes.
struct NamedData {
    std::string name;
    Bytes data;
};

// The archive the packer writes for `entries`.
inline Bytes Pack(const std::vector<NamedData>& entries, const RarWriterOptions& options,
                  std::vector<RarWrittenEntry>* written = nullptr)
{
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&buffer, &size);
    RarWriter writer;
    EXPECT_TRUE(RarWriterBegin(writer, out, options));
    for (const NamedData& e : entries) {
        RarWrittenEntry w;
        EXPECT_TRUE(RarWriterAdd(writer, e.name, e.data, 0, w));
        if (written) written->push_back(w);
    }
    RarWriterEnd(writer);
    std::fclose(out);
    Bytes bytes(buffer, buffer + size);
    std::free(buffer);
    return bytes;
}

// Looks `name` up in archive bytes; returns the bytes, or nothing on failure.
inline bool ExtractFromBytes(Bytes archive, std::string_view name, std::string_view password, Bytes& out)
{
    if (archive.empty()) archive.push_back(0);  // fmemopen needs a buffer
    std::FILE* file = fmemopen(archive.data(), archive.size(), "rb");
    if (!file) return false;
    int result = RarExtractStream(file, name, password, out);
    std::fclose(file);
    return result == 1;
}

// Generated data of the tests.
inline Bytes TextData(std::size_t size, unsigned seed = 1)
{
    std::mt19937 rng(seed);
    static const char* words[] = {"scene", "camera", "light", "texture", "lightmap", "object", "track",
                                  "spline", "frame", "glenz", "shadow", "particle", "blur", "the", "of", "and"};
    Bytes out;
    while (out.size() < size) {
        std::string_view w = words[rng() % 16];
        out.insert(out.end(), w.begin(), w.end());
        out.push_back(rng() % 9 ? ' ' : '\n');
        if (rng() % 50 == 0)
            for (int i = 0; i < 6; ++i) out.push_back(static_cast<std::uint8_t>('0' + rng() % 10));
    }
    out.resize(size);
    return out;
}

inline Bytes RandomData(std::size_t size, unsigned seed = 2)
{
    std::mt19937 rng(seed);
    Bytes out(size);
    for (auto& b : out) b = static_cast<std::uint8_t>(rng());
    return out;
}

// A WAV file of PCM: two mixed tones with a little noise per channel.
inline Bytes WavData(int channels, int bits, std::size_t frames, unsigned seed = 3)
{
    std::mt19937 rng(seed);
    ByteWriter pcm;
    for (std::size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c) {
            double v = 0.6 * std::sin(0.011 * (c + 1) * static_cast<double>(i)) + 0.2 * std::sin(0.13 * static_cast<double>(i)) +
                       (static_cast<int>(rng() % 200) - 100) / 10000.0;
            if (bits == 8)
                pcm.Write(static_cast<std::uint8_t>(128 + v * 100));
            else
                pcm.Write(static_cast<std::int16_t>(v * 20000));
        }
    int align = channels * bits / 8;
    ByteWriter wav;
    wav.WriteText("RIFF");
    wav.Write(static_cast<std::uint32_t>(36 + pcm.Size()));
    wav.WriteText("WAVEfmt ");
    wav.Write<std::uint32_t>(16);
    wav.Write<std::uint16_t>(1);
    wav.Write(static_cast<std::uint16_t>(channels));
    wav.Write<std::uint32_t>(22050);
    wav.Write(static_cast<std::uint32_t>(22050 * align));
    wav.Write(static_cast<std::uint16_t>(align));
    wav.Write(static_cast<std::uint16_t>(bits));
    wav.WriteText("data");
    wav.Write(static_cast<std::uint32_t>(pcm.Size()));
    wav.WriteBytes(pcm.bytes);
    return std::move(wav.bytes);
}
