// The RAR 2.0 compressor of `miraveld pack`: an LZ coder over the format's
// 1 MiB window (hash-chain match finder, lazy matching, the old-distance,
// repeat-last and short-distance symbols, new Huffman tables where the
// statistics change) and the multimedia mode for PCM audio. It writes the
// bit stream that the archive reader's decompressor reads back.
#pragma once

#include "datalib/unpack20.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

// What the decompressor will hold when it reaches the next entry of a solid
// stream; the compressor follows it symbol by symbol.
struct Pack20Model {
    Rar20StreamState stream;
    std::uint8_t lengths[kRarMaxLengths] = {};  // bit lengths of the last table block
    int lastTableCount = 0;                      // lengths it held; 0 before the first
};

struct Pack20MatchFinder;

// One compressed stream: a single entry, or all compressed entries of a
// solid archive in order.
struct Pack20Stream {
    Pack20Model model;
    std::unique_ptr<Pack20MatchFinder> finder;
    bool started = false;  // an entry was compressed: the next one continues the stream

    Pack20Stream();
    ~Pack20Stream();
};

struct Pack20Options {
    // Byte channels of the PCM audio in the data (1-4), or 0: LZ only. The
    // audio coding is kept only when it comes out smaller.
    int audioChannels = 0;
    // Follow the last symbol with one that does not start new tables: an
    // enciphered data area is padded to 16 bytes, and a reader that looks
    // past the entry's end must not mistake the padding for a table block.
    bool endMarker = false;
};

struct Pack20Result {
    std::vector<std::uint8_t> bytes;
    bool audio = false;       // the multimedia mode was chosen
    int tableBlocks = 0;      // table blocks written
    int keptTableBlocks = 0;  // of those, coded against the previous lengths
};

// Starts a fresh stream (as the decompressor does for a non-solid entry).
void Pack20Begin(Pack20Stream& stream);

// Compresses `data` as the next entry of the stream (the first entry after
// Pack20Begin starts with its tables; later ones continue the solid stream).
// Empty data continues a started stream with a repeat of its tables, and is
// not for a fresh stream (such entries are stored).
Pack20Result Pack20Compress(Pack20Stream& stream, std::span<const std::uint8_t> data, const Pack20Options& options);

// Byte channels of a WAV file of 8- or 16-bit PCM with at most four bytes per
// sample frame; 0 for anything else.
int Pack20AudioChannels(std::span<const std::uint8_t> data);
