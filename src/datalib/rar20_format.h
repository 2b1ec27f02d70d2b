// The numbers of the RAR 2.0 compressed stream, named once for the two sides
// that must agree on them bit for bit: the decompressor here and the packer
// of `miraveld pack`.
//
// A stream is a table block (Huffman code lengths for the symbol tables
// below), then symbols coded with those tables, each possibly followed by
// extra bits; a symbol can start a new table block. In the multimedia mode
// the symbols are per-channel deltas of a predictor instead.
#pragma once

#include <cstdint>

// LZ matches reach back at most one window.
constexpr std::uint32_t kRarWindowSize = 0x100000;
constexpr std::uint32_t kRarWindowMask = kRarWindowSize - 1;

// Symbol counts of the format's tables.
constexpr int kRarMainSymbols = 298;    // literals, repeats, short distances, new tables, long matches
constexpr int kRarDistSymbols = 48;     // distance codes of long matches
constexpr int kRarRepeatSymbols = 28;   // length codes of matches at an old distance
constexpr int kRarLengthCodeSymbols = 19;
constexpr int kRarAudioSymbols = 257;   // deltas 0-255, then kRarAudioNewTables
constexpr int kRarTableLengths = kRarMainSymbols + kRarDistSymbols + kRarRepeatSymbols;  // 374
constexpr int kRarMaxAudioChannels = 4;  // the table block gives the count in two bits
constexpr int kRarMaxLengths = kRarMaxAudioChannels * kRarAudioSymbols;                  // 1028

// Symbols of the main table; 0-255 are literal bytes.
constexpr unsigned kRarRepeatLastMatch = 256;   // the last match again, same length and distance
constexpr unsigned kRarFirstOldDistance = 257;  // 257-260: at the 1st to 4th latest distance, length from the repeat table
constexpr unsigned kRarFirstShortMatch = 261;   // 261-268: two bytes at a short distance
constexpr unsigned kRarNewTables = 269;         // a table block follows
constexpr unsigned kRarFirstLongMatch = 270;    // 270-297: length code, then a distance from the distance table
// The symbol of an audio table that starts a table block; 0-255 are deltas.
constexpr unsigned kRarAudioNewTables = 256;

// How many latest match distances the stream keeps for the old-distance symbols.
constexpr int kRarOldDistances = 4;

// The shortest match of each kind: its length code adds to this.
constexpr std::uint32_t kRarLongMatchMin = 3;
constexpr std::uint32_t kRarRepeatMatchMin = 2;
constexpr std::uint32_t kRarShortMatchLength = 2;  // short matches have no length code

// A table block starts with two flag bits (seen here as the top of 16 bits
// peeked), then in the multimedia mode two bits of channel count - 1.
constexpr std::uint32_t kRarTablesAudio = 0x8000;      // the block is multimedia data
constexpr std::uint32_t kRarTablesKeepLengths = 0x4000;  // lengths are deltas to the previous block's
// Then kRarLengthCodeSymbols code lengths of this many bits each.
constexpr int kRarCodeLengthBits = 4;

// The code-length symbols of a table block: 0-15 add (mod 16) to the length
// at the same position in the previous block; the other three are runs of
// `min` plus the value of the `extraBits` bits behind them.
struct RarLengthRun {
    unsigned symbol;
    int min;
    int extraBits;

    constexpr int Longest() const { return min + (1 << extraBits) - 1; }
};
inline constexpr RarLengthRun kRarRepeatPreviousLength{16, 3, 2};  // the length before the run, again
inline constexpr RarLengthRun kRarFewZeroLengths{17, 3, 3};
inline constexpr RarLengthRun kRarManyZeroLengths{18, 11, 7};

// The length and distance tables of the format: lengths of long matches and
// of matches at an old distance, distances of long matches, short distances.
inline constexpr std::uint8_t kRarLengthBase[28] = {0,  1,  2,  3,  4,  5,  6,  7,  8,   10,  12,  14,  16,  20,
                                         24, 28, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224};
inline constexpr std::uint8_t kRarLengthBits[28] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2,
                                         2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5};
inline constexpr std::uint32_t kRarDistBase[48] = {
    0,      1,      2,      3,      4,      6,      8,      12,     16,     24,     32,     48,
    64,     96,     128,    192,    256,    384,    512,    768,    1024,   1536,   2048,   3072,
    4096,   6144,   8192,   12288,  16384,  24576,  32768,  49152,  65536,  98304,  131072, 196608,
    262144, 327680, 393216, 458752, 524288, 589824, 655360, 720896, 786432, 851968, 917504, 983040};
inline constexpr std::uint8_t kRarDistBits[48] = {0,  0,  0,  0,  1,  1,  2,  2,  3,  3,  4,  4,  5,  5,  6,  6,
                                       7,  7,  8,  8,  9,  9,  10, 10, 11, 11, 12, 12, 13, 13, 14, 14,
                                       15, 15, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16};
inline constexpr std::uint8_t kRarShortBase[8] = {0, 4, 8, 16, 32, 64, 128, 192};
inline constexpr std::uint8_t kRarShortBits[8] = {2, 2, 3, 4, 5, 6, 6, 6};

// The largest value a length code and its extra bits give (the last base
// with all its bits set).
inline constexpr std::uint32_t kRarMaxLengthValue = kRarLengthBase[27] + (1u << kRarLengthBits[27]) - 1;
// The farthest short match: distances are coded minus one.
inline constexpr std::uint32_t kRarMaxShortDistance = kRarShortBase[7] + (1u << kRarShortBits[7]);

// Length adjustments of the format: far matches are at least one or two
// bytes longer than their code says, and a match at an old distance of 0x101
// or more one byte longer still.
inline constexpr std::uint32_t RarFarBonus(std::uint32_t distance)
{
    return (distance >= 0x2000 ? 1u : 0u) + (distance >= 0x40000 ? 1u : 0u);
}
inline constexpr std::uint32_t RarRepeatBonus(std::uint32_t distance)
{
    return RarFarBonus(distance) + (distance >= 0x101 ? 1u : 0u);
}
