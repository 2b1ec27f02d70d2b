// RAR 2.0 decompression. The bit reader takes bits most significant first
// from an 8 KiB input buffer that is refilled in the format's way (the last
// 32 bytes move to the front); the decoding loop reads them through a 64-bit
// register loaded once per symbol. Output is copied out of the window only
// when the unflushed part is about to be overwritten, and once at the end.
//
// Decoding never fails as such: damaged input gives wrong or short output,
// which the entry's CRC check rejects. It stops early, marked `damaged`, when
// the bits run out or a table cannot be read, so that garbage input ends
// instead of spinning over stale buffer contents.
#include "datalib/unpack20.h"

#include "datalib/crc32.h"
#include "datalib/rar_reader.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// No symbol produces more than 260 bytes, so a flush with this much room
// left never lets a match overwrite bytes that are not yet copied out.
constexpr std::uint32_t kFlushMargin = 270;

// Refill thresholds: enough input for one main-loop symbol, a table header,
// or one code-length symbol.
constexpr int kRefillMain = kRarInputSize - 30;
constexpr int kRefillTables = kRarInputSize - 25;
constexpr int kRefillLength = kRarInputSize - 5;

// The bit reader runs once or twice per output byte: keep it inline.
#define UNPACK_INLINE [[gnu::always_inline]] inline

// Tables and the bits between entries are read from the state itself, at
// (inAddr, inBit); the decoding loop reads through its LoopCursor below. The
// decoders take either.
UNPACK_INLINE std::uint32_t Peek16(const Unpack20State& u)
{
    const std::uint8_t* p = u.input + u.inAddr;
    std::uint32_t v = static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
                      static_cast<std::uint32_t>(p[2]) << 8 | p[3];
    return (v << u.inBit) >> 16;
}

UNPACK_INLINE void SkipBits(Unpack20State& u, int n)
{
    u.inAddr += (u.inBit + n) >> 3;
    u.inBit = (u.inBit + n) & 7;
}

// n = 0 to 16 bits; none takes nothing.
template <class Bits>
UNPACK_INLINE std::uint32_t GetBits(Bits& u, int n)
{
    std::uint32_t v = Peek16(u) >> (16 - n);
    SkipBits(u, n);
    return v;
}

// True once more bits were taken than the input holds.
UNPACK_INLINE bool InputExhausted(const Unpack20State& u)
{
    return u.inAddr > u.inTop || (u.inAddr == u.inTop && u.inBit > 0);
}

void ZeroInputTail(Unpack20State& u)
{
    std::memset(u.input + u.inTop, 0, sizeof(u.input) - static_cast<std::size_t>(u.inTop));
}

void FirstFill(Unpack20State& u)
{
    u.inTop = static_cast<int>(ReadEntryData(*u.reader, u.input, kRarInputSize));
    u.inAddr = 0;
    u.inBit = 0;
    ZeroInputTail(u);
}

void Refill(Unpack20State& u)
{
    // Refills happen only past the thresholds above, inside the last 32 bytes.
    if (u.inAddr < kRarInputSize - 32 || u.inAddr >= kRarInputSize) {
        u.damaged = true;
        return;
    }
    std::memmove(u.input, u.input + kRarInputSize - 32, 32);
    u.inAddr -= kRarInputSize - 32;
    int oldTop = u.inTop;
    int n = static_cast<int>(ReadEntryData(*u.reader, u.input + 32, kRarInputSize - 32));
    // The moved bytes stay valid input even when nothing more arrives.
    u.inTop = n > 0 ? 32 + n : std::max(0, oldTop - (kRarInputSize - 32));
    ZeroInputTail(u);
}

// A code longer than the quick table's: its symbol, and its length in `length`.
// (The bits come by value: a reader passed by address here would keep the
// decoding loop's cursor in memory instead of registers.)
unsigned DecodeSlow(const RarCodeTable& t, std::uint32_t bits, int& length)
{
    std::uint32_t n = bits & 0xFFFE;
    int i = 1;
    while (i < 15 && n >= t.limit[i]) ++i;
    length = i;
    std::uint32_t index = t.position[i] + ((n - t.limit[i - 1]) >> (16 - i));
    if (index >= t.symbolCount) index = 0;
    return t.symbols[index];
}

template <class Bits>
UNPACK_INLINE unsigned DecodeSymbol(Bits& u, const RarCodeTable& t)
{
    std::uint32_t bits = Peek16(u);
    std::uint32_t q = bits >> (16 - kRarQuickBits);
    int length = t.quickLength[q];
    unsigned symbol = length ? t.quickSymbol[q] : DecodeSlow(t, bits, length);
    SkipBits(u, length);
    return symbol;
}

// The length of a run symbol's run, from the extra bits behind it.
template <class Bits>
int LengthRun(Bits& u, const RarLengthRun& run)
{
    return run.min + static_cast<int>(GetBits(u, run.extraBits));
}

// Reads a table block; false (and `damaged`) when the input runs out or the
// block is invalid.
bool ReadTables(Unpack20State& u)
{
    if (u.inAddr > kRefillTables) Refill(u);
    if (u.damaged) return false;
    std::uint32_t bits = Peek16(u);
    u.stream.audioMode = (bits & kRarTablesAudio) != 0;
    if (!(bits & kRarTablesKeepLengths)) std::memset(u.previousLengths, 0, sizeof(u.previousLengths));
    SkipBits(u, 2);
    int count = kRarTableLengths;
    if (u.stream.audioMode) {
        u.stream.channels = static_cast<int>((bits >> 12) & 3) + 1;
        if (u.stream.currentChannel >= u.stream.channels) u.stream.currentChannel = 0;
        SkipBits(u, 2);
        count = kRarAudioSymbols * u.stream.channels;
    }
    std::uint8_t codeLengths[kRarLengthCodeSymbols];
    for (auto& length : codeLengths) length = static_cast<std::uint8_t>(GetBits(u, kRarCodeLengthBits));
    BuildCodeTable(u.lengthCodeTable, codeLengths, kRarLengthCodeSymbols);

    std::uint8_t* lengths = u.previousLengths;  // deltas apply in place
    for (int i = 0; i < count;) {
        if (u.inAddr > kRefillLength) Refill(u);
        if (u.damaged || InputExhausted(u)) {
            u.damaged = true;
            return false;
        }
        unsigned s = DecodeSymbol(u, u.lengthCodeTable);
        if (s < 16) {
            lengths[i] = static_cast<std::uint8_t>((s + lengths[i]) & 15);
            ++i;
        } else if (s == kRarRepeatPreviousLength.symbol) {
            // Repeating "the preceding length" before the first one: damaged data.
            if (i == 0) {
                u.damaged = true;
                return false;
            }
            int n = LengthRun(u, kRarRepeatPreviousLength);
            for (; n > 0 && i < count; --n, ++i) lengths[i] = lengths[i - 1];
        } else {
            int n = LengthRun(u, s == kRarFewZeroLengths.symbol ? kRarFewZeroLengths : kRarManyZeroLengths);
            for (; n > 0 && i < count; --n, ++i) lengths[i] = 0;
        }
    }
    if (InputExhausted(u)) {
        u.damaged = true;
        return false;
    }
    if (u.stream.audioMode) {
        for (int c = 0; c < u.stream.channels; ++c)
            BuildCodeTable(u.audioTables[c], lengths + c * kRarAudioSymbols, kRarAudioSymbols);
    } else {
        BuildCodeTable(u.mainTable, lengths, kRarMainSymbols);
        BuildCodeTable(u.distTable, lengths + kRarMainSymbols, kRarDistSymbols);
        BuildCodeTable(u.repeatTable, lengths + kRarMainSymbols + kRarDistSymbols, kRarRepeatSymbols);
    }
    return true;
}

// Hands the unflushed part of the window to the wanted entry's output or file.
void Flush(Unpack20State& u)
{
    RarReaderState& s = *u.reader;
    std::uint32_t from = u.flushedPos, to = u.writePos & kRarWindowMask;
    u.flushedPos = to;
    if (!s.output && !s.sink) return;
    std::uint32_t n = (to - from) & kRarWindowMask;
    if (s.produced + n > s.unpackedSize) {
        // More than the entry holds: the data is damaged. Ending the loop
        // loses the count of bytes written, so the whole window counts as
        // written.
        u.windowDirtyEnd = kRarWindowSize;
        u.toProduce = -1;
        return;
    }
    s.produced += n;
    auto emit = [&s](const std::uint8_t* bytes, std::size_t count) {
        if (s.output) {
            s.output->insert(s.output->end(), bytes, bytes + count);
        } else {
            s.sinkCrc = Crc32Update(s.sinkCrc, {bytes, count});
            if (std::fwrite(bytes, 1, count, s.sink) != count) s.sinkFailed = true;
        }
    };
    const std::uint8_t* w = u.window.data();
    if (from <= to) {
        emit(w + from, to - from);
    } else {
        emit(w + from, kRarWindowSize - from);
        emit(w, to);
    }
}

// The decoding loop's own copies of the fields it changes on every symbol.
// Window bytes are written through a byte pointer, which may alias any field
// of the state: kept there, they would be stored and reloaded around every
// byte. The loop hands them back before each call that reads the state.
//
// Its bits come from a 64-bit register, refilled by one 8-byte load at the
// top of each symbol to hold at least 56 bits: more than the most a symbol
// takes (a long match: 15 + 5 + 15 + 16 bits), so no decode in between
// reads memory or checks a count. The bytes loaded past the valid input are
// the buffer's zeroed tail, as the state's own reader sees them.
struct LoopCursor {
    const std::uint8_t* input;
    std::uint64_t bits;  // the next bits, most significant first
    int bitCount;        // how many of `bits` are loaded (those below are the next byte's first bits)
    int nextByte;        // the first input byte not yet in `bits`
    int inTop;
    std::uint32_t writePos;
    std::int64_t toProduce;

    explicit LoopCursor(const Unpack20State& u)
        : input(u.input), bits(0), bitCount(0), nextByte(u.inAddr), inTop(u.inTop), writePos(u.writePos),
          toProduce(u.toProduce)
    {
        Fill();
        bits <<= u.inBit;
        bitCount -= u.inBit;
    }
    // The read position in bits from the start of the buffer.
    int BitPosition() const { return nextByte * 8 - bitCount; }
    void Fill()
    {
        std::uint64_t next;
        std::memcpy(&next, input + nextByte, sizeof next);
        if constexpr (std::endian::native == std::endian::little) next = __builtin_bswap64(next);
        bits |= next >> bitCount;
        nextByte += (63 - bitCount) >> 3;
        bitCount |= 56;
    }
    void Store(Unpack20State& u) const
    {
        u.inAddr = BitPosition() >> 3;
        u.inBit = BitPosition() & 7;
        u.writePos = writePos;
        u.toProduce = toProduce;
    }
    void Load(const Unpack20State& u) { *this = LoopCursor(u); }
};

UNPACK_INLINE std::uint32_t Peek16(const LoopCursor& b) { return static_cast<std::uint32_t>(b.bits >> 48); }

UNPACK_INLINE void SkipBits(LoopCursor& b, int n)
{
    b.bits <<= n;
    b.bitCount -= n;
}

// memmove of at most 16 bytes without a call: most matches are a word long.
// Every load comes before the first store, as memmove's semantics need, and
// nothing past `n` is written (the window ahead of a match still holds the
// bytes of one window ago, which the longest distances read).
UNPACK_INLINE void MoveShort(std::uint8_t* to, const std::uint8_t* from, std::uint32_t n)
{
    if (n >= 8) {
        std::uint64_t head, tail;
        std::memcpy(&head, from, 8);
        std::memcpy(&tail, from + n - 8, 8);
        std::memcpy(to, &head, 8);
        std::memcpy(to + n - 8, &tail, 8);
    } else if (n >= 4) {
        std::uint32_t head, tail;
        std::memcpy(&head, from, 4);
        std::memcpy(&tail, from + n - 4, 4);
        std::memcpy(to, &head, 4);
        std::memcpy(to + n - 4, &tail, 4);
    } else {
        std::uint8_t bytes[3] = {};
        for (std::uint32_t i = 0; i < n; ++i) bytes[i] = from[i];
        for (std::uint32_t i = 0; i < n; ++i) to[i] = bytes[i];
    }
}

UNPACK_INLINE void CopyMatch(Unpack20State& u, LoopCursor& b, std::uint32_t length, std::uint32_t distance)
{
    u.stream.oldDist[u.stream.oldDistCount++ % kRarOldDistances] = distance;
    u.stream.lastDist = distance;
    u.stream.lastLength = length;
    b.toProduce -= length;
    std::uint8_t* w = u.window.data();
    std::uint32_t dst = b.writePos;
    std::uint32_t src = (dst - distance) & kRarWindowMask;
    if (dst + length < kRarWindowSize && src + length < kRarWindowSize) {
        if (src > dst || dst - src >= length) {
            // Reads stay ahead of writes: the same as a byte-by-byte copy.
            if (length <= 16)
                MoveShort(w + dst, w + src, length);
            else
                std::memmove(w + dst, w + src, length);
        } else {
            // Byte by byte: an overlapping copy repeats the pattern.
            for (std::uint32_t i = 0; i < length; ++i) w[dst + i] = w[src + i];
        }
    } else {
        for (std::uint32_t i = 0; i < length; ++i) w[(dst + i) & kRarWindowMask] = w[(src + i) & kRarWindowMask];
    }
    b.writePos = (dst + length) & kRarWindowMask;
}

void DecodeLoop(Unpack20State& u)
{
    std::uint8_t* w = u.window.data();
    LoopCursor b(u);
    while (b.toProduce >= 0) {
        b.writePos &= kRarWindowMask;
        if ((b.BitPosition() >> 3) > kRefillMain) {
            b.Store(u);
            Refill(u);
            b.Load(u);
        }
        if (u.damaged || b.BitPosition() > b.inTop * 8) {  // more bits taken than the input holds
            u.damaged = true;
            break;
        }
        if (((u.flushedPos - b.writePos) & kRarWindowMask) < kFlushMargin && u.flushedPos != b.writePos) {
            b.Store(u);
            Flush(u);
            b.Load(u);
            if (b.toProduce < 0) break;
        }
        b.Fill();

        if (u.stream.audioMode) {
            unsigned s = DecodeSymbol(b, u.audioTables[u.stream.currentChannel]);
            if (s == kRarAudioNewTables) {
                b.Store(u);
                bool read = ReadTables(u);
                b.Load(u);
                if (!read) break;
                continue;
            }
            w[b.writePos++] = RarAudioPredict(u.stream.audio[u.stream.currentChannel], u.stream.channelDelta, static_cast<std::uint8_t>(s));
            if (++u.stream.currentChannel == u.stream.channels) u.stream.currentChannel = 0;
            --b.toProduce;
            continue;
        }

        unsigned s = DecodeSymbol(b, u.mainTable);
        if (s < 256) {
            w[b.writePos++] = static_cast<std::uint8_t>(s);
            --b.toProduce;
        } else if (s >= kRarFirstLongMatch) {
            unsigned c = s - kRarFirstLongMatch;
            std::uint32_t length = kRarLengthBase[c] + kRarLongMatchMin + GetBits(b, kRarLengthBits[c]);
            unsigned d = DecodeSymbol(b, u.distTable);
            std::uint32_t distance = kRarDistBase[d] + 1 + GetBits(b, kRarDistBits[d]);
            CopyMatch(u, b, length + RarFarBonus(distance), distance);
        } else if (s == kRarNewTables) {
            b.Store(u);
            bool read = ReadTables(u);
            b.Load(u);
            if (!read) break;
        } else if (s == kRarRepeatLastMatch) {
            CopyMatch(u, b, u.stream.lastLength, u.stream.lastDist);
        } else if (s < kRarFirstShortMatch) {
            unsigned age = s - kRarFirstOldDistance + 1;
            std::uint32_t distance = u.stream.oldDist[(u.stream.oldDistCount - age) % kRarOldDistances];
            unsigned c = DecodeSymbol(b, u.repeatTable);
            std::uint32_t length = kRarLengthBase[c] + kRarRepeatMatchMin + GetBits(b, kRarLengthBits[c]);
            CopyMatch(u, b, length + RarRepeatBonus(distance), distance);
        } else {
            unsigned c = s - kRarFirstShortMatch;
            CopyMatch(u, b, kRarShortMatchLength, kRarShortBase[c] + 1 + GetBits(b, kRarShortBits[c]));
        }
    }
    b.Store(u);
}

}  // namespace

void BuildCodeTable(RarCodeTable& t, const std::uint8_t* lengths, int count)
{
    t.symbolCount = static_cast<std::uint16_t>(count);
    int lengthCount[16] = {};
    for (int i = 0; i < count; ++i) ++lengthCount[lengths[i] & 15];
    lengthCount[0] = 0;

    std::uint32_t next[16] = {};
    std::uint64_t n = 0;
    t.limit[0] = 0;
    t.position[0] = 0;
    for (int i = 1; i < 16; ++i) {
        n = 2 * (n + static_cast<std::uint64_t>(lengthCount[i]));
        std::uint64_t m = n << (15 - i);
        t.limit[i] = static_cast<std::uint32_t>(std::min<std::uint64_t>(m, 0xFFFF));
        t.position[i] = t.position[i - 1] + static_cast<std::uint32_t>(lengthCount[i - 1]);
        next[i] = t.position[i];
    }
    std::memset(t.symbols, 0, sizeof(t.symbols));
    for (int s = 0; s < count; ++s)
        if (int length = lengths[s] & 15) t.symbols[next[length]++] = static_cast<std::uint16_t>(s);

    // The quick table holds every top-bits pattern whose whole range of
    // 16-bit values falls into one code length of at most kRarQuickBits: the
    // bounds of those lengths are multiples of the range size, so the slow
    // decoder gives the same symbol for every value in it.
    constexpr int kLow = 16 - kRarQuickBits;
    constexpr std::uint32_t kLowMax = (1u << kLow) - 2;  // the lowest bit is ignored
    std::uint32_t q = 0;
    for (int i = 1; i <= kRarQuickBits; ++i) {
        for (; q < (1u << kRarQuickBits) && ((q << kLow) | kLowMax) < t.limit[i]; ++q) {
            std::uint32_t value = q << kLow;
            if (value < t.limit[i - 1]) {
                t.quickLength[q] = 0;
                continue;
            }
            std::uint32_t index = t.position[i] + ((value - t.limit[i - 1]) >> (16 - i));
            t.quickSymbol[q] = t.symbols[index < t.symbolCount ? index : 0];
            t.quickLength[q] = static_cast<std::uint8_t>(i);
        }
    }
    for (; q < (1u << kRarQuickBits); ++q) t.quickLength[q] = 0;
}

std::uint8_t RarAudioExpected(const RarAudioChannel& c, int channelDelta)
{
    // Weights apply to the deltas as they will be after this byte's shift.
    int d1 = c.lastDelta, d2 = c.lastDelta - c.d[0], d3 = c.d[1], d4 = c.d[2];
    int p = 8 * c.lastValue + c.k[0] * d1 + c.k[1] * d2 + c.k[2] * d3 + c.k[3] * d4 + c.k[4] * channelDelta;
    return static_cast<std::uint8_t>((p >> 3) & 0xFF);
}

std::uint8_t RarAudioPredict(RarAudioChannel& c, int& channelDelta, std::uint8_t delta)
{
    ++c.byteCount;
    c.d[3] = c.d[2];
    c.d[2] = c.d[1];
    c.d[1] = c.lastDelta - c.d[0];
    c.d[0] = c.lastDelta;
    int p = (8 * c.lastValue + c.k[0] * c.d[0] + c.k[1] * c.d[1] + c.k[2] * c.d[2] + c.k[3] * c.d[3] +
             c.k[4] * channelDelta) >> 3;
    p &= 0xFF;
    int v = p - delta;

    int i = static_cast<std::int8_t>(delta) * 8;
    const int terms[11] = {i,        i - c.d[0], i + c.d[0], i - c.d[1], i + c.d[1],   i - c.d[2],
                           i + c.d[2], i - c.d[3], i + c.d[3], i - channelDelta, i + channelDelta};
    for (int t = 0; t < 11; ++t) c.difference[t] += static_cast<std::uint32_t>(std::abs(terms[t]));

    c.lastDelta = channelDelta = static_cast<std::int8_t>(v - c.lastValue);
    c.lastValue = v;

    if ((c.byteCount & 0x1F) == 0) {
        int best = 0;
        for (int t = 1; t < 11; ++t)
            if (c.difference[t] < c.difference[best]) best = t;
        std::memset(c.difference, 0, sizeof(c.difference));
        if (best > 0) {
            int& k = c.k[(best - 1) / 2];
            if (best & 1) {
                if (k >= -16) --k;
            } else {
                if (k < 16) ++k;
            }
        }
    }
    return static_cast<std::uint8_t>(v & 0xFF);
}

namespace {

// Back to the state of a fresh, non-solid stream (window zeroed).
void ResetUnpackStream(Unpack20State& u)
{
    u.stream.currentChannel = 0;
    u.stream.channelDelta = 0;
    for (auto& a : u.stream.audio) a = RarAudioChannel{};
    std::memset(u.stream.oldDist, 0, sizeof(u.stream.oldDist));
    u.stream.oldDistCount = 0;
    u.stream.lastDist = 0;
    u.stream.lastLength = 0;
    u.writePos = 0;
    u.flushedPos = 0;
    ClearRarWindow(u);
    std::memset(u.previousLengths, 0, sizeof(u.previousLengths));
}

// Every byte written to the window takes one from the bytes still to
// produce: `count` bytes from `from` on hold new data.
void MarkWindowWritten(Unpack20State& u, std::uint32_t from, std::int64_t count)
{
    std::uint32_t end = count >= static_cast<std::int64_t>(kRarWindowSize - from)
                            ? kRarWindowSize
                            : from + static_cast<std::uint32_t>(std::max<std::int64_t>(count, 0));
    u.windowDirtyEnd = std::max(u.windowDirtyEnd, end);
}

}  // namespace

void ClearRarWindow(Unpack20State& u)
{
    std::memset(u.window.data(), 0, std::min<std::size_t>(u.windowDirtyEnd, u.window.size()));
    u.windowDirtyEnd = 0;
}

void RarDecompress(RarReaderState& reader, bool solidContinuation)
{
    Unpack20State& u = reader.unpack;
    u.reader = &reader;
    u.damaged = false;
    if (!solidContinuation) ResetUnpackStream(u);
    FirstFill(u);
    if (!solidContinuation) ReadTables(u);
    u.toProduce = static_cast<std::int64_t>(reader.unpackedSize) - 1;
    const std::uint32_t firstWrite = u.writePos;
    const std::int64_t budget = u.toProduce;
    if (!u.damaged) DecodeLoop(u);
    MarkWindowWritten(u, firstWrite, budget - u.toProduce);
    u.writePos &= kRarWindowMask;

    // A solid stream may carry the next entry's tables after this entry's
    // last symbol.
    if (!u.damaged && u.inTop >= u.inAddr + 5) {
        if (u.stream.audioMode) {
            if (DecodeSymbol(u, u.audioTables[u.stream.currentChannel]) == kRarAudioNewTables) ReadTables(u);
        } else if (DecodeSymbol(u, u.mainTable) == kRarNewTables) {
            ReadTables(u);
        }
    }
    Flush(u);
}
