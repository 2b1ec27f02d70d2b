// RAR 2.0 decompression: LZ77 over a 1 MiB window with Huffman-coded
// symbols, and the multimedia mode, an adaptive delta predictor over one to
// four interleaved byte channels. The state lives from one entry to the next
// so that a solid entry continues where the one before it stopped.
#pragma once

#include "datalib/rar20_format.h"

#include <cstdint>
#include <vector>

// Codes of up to this many bits decode with a single table look-up.
constexpr int kRarQuickBits = 10;

// A canonical Huffman decoding table built from a list of bit lengths.
struct RarCodeTable {
    std::uint16_t symbolCount = 0;
    std::uint32_t limit[16] = {};     // left-justified 16-bit code bounds per code length, capped at 0xFFFF
    std::uint32_t position[16] = {};  // index of the first symbol of each code length
    std::uint16_t symbols[kRarMainSymbols] = {};
    std::uint16_t quickSymbol[1 << kRarQuickBits] = {};
    std::uint8_t quickLength[1 << kRarQuickBits] = {};  // 0: decode by the bounds
};

// The adaptive predictor of one audio channel.
struct RarAudioChannel {
    int k[5] = {};   // K1..K5
    int d[4] = {};   // D1..D4
    int lastDelta = 0;
    std::uint32_t difference[11] = {};
    std::uint32_t byteCount = 0;
    int lastValue = 0;
};

// What a RAR 2.0 stream carries from one symbol to the next, and from one
// entry to the next of a solid archive: the distance history and the audio
// channels. The packer keeps the same record to follow the decoder.
struct Rar20StreamState {
    std::uint32_t oldDist[kRarOldDistances] = {};
    std::uint32_t oldDistCount = 0;
    std::uint32_t lastDist = 0;
    std::uint32_t lastLength = 0;

    bool audioMode = false;
    int channels = 1;
    int currentChannel = 0;
    int channelDelta = 0;
    RarAudioChannel audio[kRarMaxAudioChannels];
};

constexpr int kRarInputSize = 8192;

struct RarReaderState;

struct Unpack20State {
    // The reader whose entry is being decoded: its input comes from there
    // and its output goes there.
    RarReaderState* reader = nullptr;
    // kRarWindowSize bytes, allocated by the reader's first archive and kept
    // as long as the reader: fresh pages for every archive cost more than
    // decoding a small entry.
    std::vector<std::uint8_t> window;
    // Window bytes from here on are zero. A clean start zeroes only what
    // was written before it.
    std::uint32_t windowDirtyEnd = 0;
    std::uint32_t writePos = 0;
    std::uint32_t flushedPos = 0;
    std::int64_t toProduce = 0;

    // Input buffer with a zeroed tail, so that peeking past the valid bytes
    // never leaves the array.
    std::uint8_t input[kRarInputSize + 64] = {};
    int inAddr = 0;
    int inBit = 0;
    int inTop = 0;  // valid bytes in `input`
    bool damaged = false;  // the input ran out or a table was invalid: stop decoding

    RarCodeTable mainTable, distTable, repeatTable, lengthCodeTable;
    RarCodeTable audioTables[kRarMaxAudioChannels];
    std::uint8_t previousLengths[kRarMaxLengths] = {};

    Rar20StreamState stream;
};

// Builds a decoding table from `count` bit lengths (0 = absent, 1-15). Any
// list, even an invalid or oversubscribed one, gives a table that decodes
// to symbols below `count`.
void BuildCodeTable(RarCodeTable& table, const std::uint8_t* lengths, int count);

// Predicts the next byte of an audio channel from the delta the stream
// carries, and adapts the channel's weights. `channelDelta` is shared by all
// channels. The packer runs the same function to choose its deltas.
std::uint8_t RarAudioPredict(RarAudioChannel& channel, int& channelDelta, std::uint8_t delta);

// The byte the predictor expects next; RarAudioPredict(delta) returns
// (expected - delta) & 255.
std::uint8_t RarAudioExpected(const RarAudioChannel& channel, int channelDelta);

// Zeroes the window as a fresh stream needs it (only the part written since
// it was last zeroed).
void ClearRarWindow(Unpack20State& state);

// Decompresses `reader`'s current entry (see rar_reader.h) with its
// decompressor: reads its data through ReadEntryData and appends its bytes to the reader's output
// when the entry is the wanted one. `solidContinuation` (the entry's flag
// 0x0010) keeps the window, tables and predictor of the entry before it.
// Damaged input gives short or wrong output, never a read or write outside
// the state's buffers.
void RarDecompress(RarReaderState& reader, bool solidContinuation);
