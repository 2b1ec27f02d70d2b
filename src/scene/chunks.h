// Chunk access for 3DS scene files. A chunk is a 6-byte header (u16
// identifier, u32 length counting the header itself, little-endian) followed
// by its contents; sub-chunks lie one after another inside their parent.
//
// A scene file is outside input: every walk keeps its parent's end in view.
// A sub-chunk whose length is below 6 or runs past its parent is malformed;
// it ends the walk (with a log line), and nothing behind it is found.
#pragma once

#include "math/vector3.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

struct ByteReader;

struct Chunk {
    std::uint16_t id = 0;
    std::span<const std::uint8_t> bytes;  // the whole chunk, header included

    // The bytes behind the header.
    std::span<const std::uint8_t> Contents() const { return bytes.subspan(kChunkHeaderSize); }
    // The offset of the chunk's first byte in the buffer `whole` it lies in.
    std::size_t OffsetIn(std::span<const std::uint8_t> whole) const
    {
        return static_cast<std::size_t>(bytes.data() - whole.data());
    }

    static constexpr std::size_t kChunkHeaderSize = 6;
};

// The top chunk of a file: its identifier and length as the header gives
// them, cut to the bytes the file holds (a truncated file is read as far as
// it goes). Returns false when the file is shorter than a header.
bool ReadTopChunk(std::span<const std::uint8_t> file, Chunk& top);

// The first sub-chunk of `parent` with identifier `id`, walking from `start`
// (an offset inside the parent, usually kChunkHeaderSize). Returns false when
// there is none before the walk ends.
bool FindChunk(std::uint16_t id, const Chunk& parent, std::size_t start, Chunk& found);

// Every sub-chunk of `parent` with identifier `id`, in file order, walking the
// same way.
std::vector<Chunk> FindChunks(std::uint16_t id, const Chunk& parent, std::size_t start);

// A zero-terminated text at the start of `bytes`: the text without its zero,
// or everything up to the end when no zero follows. `consumed` receives the
// length of the text plus its zero (if present).
std::string_view ReadChunkText(std::span<const std::uint8_t> bytes, std::size_t* consumed = nullptr);

// Three floats, x, y and z, as stored; zero and the reader failed when they
// are cut off.
Vector3 ReadChunkVector(ByteReader& reader);
