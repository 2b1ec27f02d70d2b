// Helpers of the archive tests: archives assembled block by block (to build
// the damaged and unusual ones the packer never writes), packed streams from
// the packer, generated test data and the extraction calls the tests share.
#pragma once

#include "datalib/archive.h"
#include "datalib/crc32.h"
#include "datalib/rar_cipher.h"
#include "tools/pack20.h"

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
    Bytes bytes;

    explicit TestArchive(bool solid = false, std::uint16_t mainHeaderSize = 13, std::string_view marker = "MIRAVEL")
    {
        bytes.assign(marker.begin(), marker.end());
        Header(0x73, solid ? 0x0008 : 0, mainHeaderSize);
        Put32(0);
        Put16(0);
        bytes.resize(7 + mainHeaderSize, 0);
    }

    // A stored entry, or one with a data area given by the test.
    TestArchive& Add(const TestEntry& e)
    {
        Bytes data = e.data.empty() ? e.content : e.data;
        std::size_t nameLength = e.name.size();
        Header(0x74, e.flags, static_cast<std::uint16_t>(e.headerSize >= 0 ? e.headerSize : 32 + nameLength));
        Put32(static_cast<std::uint32_t>(data.size()));
        Put32(static_cast<std::uint32_t>(e.unpackedSize >= 0 ? e.unpackedSize : e.content.size()));
        bytes.push_back(0);  // host OS
        Put32(Crc32(e.content));
        Put32(0x21000000);  // file time
        bytes.push_back(e.version);
        bytes.push_back(e.method);
        Put16(static_cast<std::uint16_t>(e.nameSize >= 0 ? e.nameSize : nameLength));
        Put32(0x20);
        bytes.insert(bytes.end(), e.name.begin(), e.name.end());
        bytes.insert(bytes.end(), data.begin(), data.end());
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
        if (dataSize) Put32(dataSize);
        bytes.resize(bytes.size() + headerSize - (dataSize ? 11 : 7) + dataSize, 0);
        return *this;
    }

private:
    void Put16(std::uint32_t v)
    {
        bytes.push_back(static_cast<std::uint8_t>(v));
        bytes.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    void Put32(std::uint32_t v)
    {
        Put16(v & 0xFFFF);
        Put16(v >> 16);
    }
    void Header(std::uint8_t type, std::uint16_t flags, std::uint16_t size)
    {
        Put16(0);  // header CRC: not checked by the reader
        bytes.push_back(type);
        Put16(flags);
        Put16(size);
    }
};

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
    Bytes pcm;
    for (std::size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c) {
            double v = 0.6 * std::sin(0.011 * (c + 1) * static_cast<double>(i)) + 0.2 * std::sin(0.13 * static_cast<double>(i)) +
                       (static_cast<int>(rng() % 200) - 100) / 10000.0;
            if (bits == 8) {
                pcm.push_back(static_cast<std::uint8_t>(128 + v * 100));
            } else {
                auto s = static_cast<std::int16_t>(v * 20000);
                pcm.push_back(static_cast<std::uint8_t>(s));
                pcm.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(s) >> 8));
            }
        }
    auto u32 = [](Bytes& b, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    auto u16 = [](Bytes& b, std::uint32_t v) {
        b.push_back(static_cast<std::uint8_t>(v));
        b.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    int align = channels * bits / 8;
    Bytes wav = ToBytes("RIFF");
    u32(wav, static_cast<std::uint32_t>(36 + pcm.size()));
    for (char c : std::string_view("WAVEfmt ")) wav.push_back(static_cast<std::uint8_t>(c));
    u32(wav, 16);
    u16(wav, 1);
    u16(wav, static_cast<std::uint32_t>(channels));
    u32(wav, 22050);
    u32(wav, static_cast<std::uint32_t>(22050 * align));
    u16(wav, static_cast<std::uint32_t>(align));
    u16(wav, static_cast<std::uint32_t>(bits));
    for (char c : std::string_view("data")) wav.push_back(static_cast<std::uint8_t>(c));
    u32(wav, static_cast<std::uint32_t>(pcm.size()));
    wav.insert(wav.end(), pcm.begin(), pcm.end());
    return wav;
}
