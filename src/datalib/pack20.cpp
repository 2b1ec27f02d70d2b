// RAR 2.0 compression. An entry is parsed into symbols in chunks of 64 KiB;
// chunks whose statistics are alike are joined into one block with one set
// of Huffman tables, and a new table block is written only where that saves
// bits. The compressor keeps a model of the decompressor's state (old
// distances, previous lengths, audio predictors, current tables) so that
// every symbol it writes means to the reader what it meant here.
#include "datalib/pack20.h"

#include "common/byte_reader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <queue>

namespace {

constexpr std::uint32_t kMaxDistance = kRarWindowSize - 1;
// The longest long match the format codes at any distance.
constexpr std::uint32_t kMaxMatch = kRarLongMatchMin + kRarMaxLengthValue;
constexpr std::uint32_t kNiceLength = 32;  // a match this long ends the search
constexpr std::uint32_t kLazyLimit = 16;   // shorter matches are weighed against the next position's
constexpr std::size_t kChunkBytes = 64 * 1024;
constexpr std::size_t kMaxBlockItems = 1 << 20;
// Positions are kept as 32-bit stream offsets; a longer stream starts over.
constexpr std::uint64_t kMaxStreamPosition = 0xF0000000u;

// Bit costs the parser weighs its choices with (the Huffman codes come later).
constexpr int kLiteralCost = 8;
constexpr int kLongSymbolCost = 8;
constexpr int kDistSymbolCost = 5;
constexpr int kRepeatSymbolCost = 6;
constexpr int kRepeatLengthCost = 3;
constexpr int kLastMatchCost = 5;
constexpr int kShortSymbolCost = 6;

// A symbol to write: its table and, after its code, extra bits.
struct Item {
    std::uint16_t symbol;
    std::uint8_t table;
    std::uint8_t extraBits;
    std::uint32_t extra;
};

// The tables of one mode, laid out as consecutive lengths.
struct Layout {
    bool audio = false;
    int channels = 1;
    int tables = 3;
    int size[kRarMaxAudioChannels] = {kRarMainSymbols, kRarDistSymbols, kRarRepeatSymbols, 0};
    int offset[kRarMaxAudioChannels] = {0, kRarMainSymbols, kRarMainSymbols + kRarDistSymbols, 0};
    int total = kRarTableLengths;
};

Layout AudioLayout(int channels)
{
    Layout l;
    l.audio = true;
    l.channels = channels;
    l.tables = channels;
    for (int c = 0; c < kRarMaxAudioChannels; ++c) {
        l.size[c] = c < channels ? kRarAudioSymbols : 0;
        l.offset[c] = c * kRarAudioSymbols;
    }
    l.total = channels * kRarAudioSymbols;
    return l;
}

class BitWriter {
public:
    std::vector<std::uint8_t> bytes;

    void Put(std::uint32_t value, int count)
    {
        if (count == 0) return;
        acc = (acc << count) | (value & ((1u << count) - 1));
        bits += count;
        while (bits >= 8) {
            bits -= 8;
            bytes.push_back(static_cast<std::uint8_t>(acc >> bits));
        }
    }
    // Pads the last byte, then adds two zero bytes: some readers peek up to
    // ten bits ahead of every code. Fewer than five bytes follow the last
    // symbol, so a reader that looks for a table block after the entry's end
    // does not look.
    void Finish()
    {
        if (bits > 0) bytes.push_back(static_cast<std::uint8_t>(acc << (8 - bits)));
        bytes.push_back(0);
        bytes.push_back(0);
        bits = 0;
        acc = 0;
    }

private:
    std::uint64_t acc = 0;
    int bits = 0;
};

// Huffman code lengths of at most 15 bits for `count` frequencies. A lone
// symbol gets one bit (the decoder reads one bit for it).
void HuffmanLengths(const std::uint32_t* freq, int count, std::uint8_t* lengths)
{
    std::fill(lengths, lengths + count, std::uint8_t{0});
    std::vector<std::uint32_t> f(freq, freq + count);
    for (;;) {
        struct Node {
            std::uint64_t weight;
            int left, right;
        };
        std::vector<Node> nodes;
        using Entry = std::pair<std::uint64_t, int>;
        std::priority_queue<Entry, std::vector<Entry>, std::greater<>> heap;
        for (int s = 0; s < count; ++s)
            if (f[s]) {
                nodes.push_back({f[s], -1, s});
                heap.push({f[s], static_cast<int>(nodes.size()) - 1});
            }
        if (nodes.empty()) return;
        if (nodes.size() == 1) {
            lengths[nodes[0].right] = 1;
            return;
        }
        while (heap.size() > 1) {
            auto [wa, a] = heap.top();
            heap.pop();
            auto [wb, b] = heap.top();
            heap.pop();
            nodes.push_back({wa + wb, a, b});
            heap.push({wa + wb, static_cast<int>(nodes.size()) - 1});
        }
        // Depths by walking down from the root.
        std::vector<int> depth(nodes.size(), 0);
        int maxDepth = 0;
        for (int n = static_cast<int>(nodes.size()) - 1; n >= 0; --n) {
            if (nodes[n].left < 0) {
                lengths[nodes[n].right] = static_cast<std::uint8_t>(std::min(depth[n], 255));
                maxDepth = std::max(maxDepth, depth[n]);
            } else {
                depth[nodes[n].left] = depth[n] + 1;
                depth[nodes[n].right] = depth[n] + 1;
            }
        }
        if (maxDepth <= 15) return;
        // Too deep: flatten the statistics and build again.
        for (auto& x : f)
            if (x) x = (x >> 1) | 1;
    }
}

// Canonical codes, as the decoder assigns them: by length, then by symbol.
void CanonicalCodes(const std::uint8_t* lengths, int count, std::uint16_t* codes)
{
    int lengthCount[16] = {};
    for (int i = 0; i < count; ++i) ++lengthCount[lengths[i]];
    lengthCount[0] = 0;
    std::uint32_t next[16] = {};
    std::uint32_t code = 0;
    for (int i = 1; i < 16; ++i) {
        code = (code + static_cast<std::uint32_t>(lengthCount[i - 1])) << 1;
        next[i] = code;
    }
    for (int s = 0; s < count; ++s)
        if (lengths[s]) codes[s] = static_cast<std::uint16_t>(next[lengths[s]]++);
}

// Code of a value under a table of bases (the last base not above it).
template <std::size_t N>
constexpr std::array<std::uint8_t, 256> CodesOfBases(const std::uint8_t (&bases)[N])
{
    std::array<std::uint8_t, 256> codes{};
    for (std::uint32_t v = 0, c = 0; v < 256; ++v) {
        while (c + 1 < N && bases[c + 1] <= v) ++c;
        codes[v] = static_cast<std::uint8_t>(c);
    }
    return codes;
}

constexpr auto kLengthCodes = CodesOfBases(kRarLengthBase);
constexpr auto kShortCodes = CodesOfBases(kRarShortBase);

int LengthCode(std::uint32_t value) { return kLengthCodes[value]; }
int ShortCode(std::uint32_t value) { return kShortCodes[value]; }

// Distance codes: two per power of two up to 2^18, then one per 2^16.
int DistCode(std::uint32_t value)
{
    if (value < 4) return static_cast<int>(value);
    if (value >= 0x40000) return 36 + static_cast<int>((value - 0x40000) >> 16);
    int top = std::bit_width(value) - 1;
    return 2 * top + static_cast<int>((value >> (top - 1)) & 1);
}

// ---------------------------------------------------------------------------
// Table blocks

struct LengthSymbol {
    std::uint8_t symbol, extraBits;
    std::uint8_t extra;
};

// Appends the run symbol for as much of a run of `available` lengths as it
// codes; returns the lengths it covers.
int PushRun(std::vector<LengthSymbol>& out, const RarLengthRun& run, int available)
{
    int n = std::min(available, run.Longest());
    out.push_back({static_cast<std::uint8_t>(run.symbol), static_cast<std::uint8_t>(run.extraBits),
                   static_cast<std::uint8_t>(n - run.min)});
    return n;
}

// Run-length codes for `target` lengths over `base` (the previous lengths
// when kept, zeros when forgotten).
std::vector<LengthSymbol> EncodeLengths(const std::uint8_t* target, const std::uint8_t* base, int count)
{
    std::vector<LengthSymbol> out;
    for (int i = 0; i < count;) {
        int run = 1;
        if (target[i] == 0) {
            while (i + run < count && target[i + run] == 0) ++run;
            if (run >= kRarManyZeroLengths.min) {
                i += PushRun(out, kRarManyZeroLengths, run);
                continue;
            }
            if (run >= kRarFewZeroLengths.min) {
                i += PushRun(out, kRarFewZeroLengths, run);
                continue;
            }
        } else if (i > 0) {
            run = 0;
            while (i + run < count && target[i + run] == target[i - 1]) ++run;
            if (run >= kRarRepeatPreviousLength.min) {
                i += PushRun(out, kRarRepeatPreviousLength, run);
                continue;
            }
        }
        out.push_back({static_cast<std::uint8_t>((target[i] - base[i]) & 15), 0, 0});
        ++i;
    }
    return out;
}

struct TableBlockPlan {
    std::vector<LengthSymbol> symbols;
    std::uint8_t codeLengths[kRarLengthCodeSymbols] = {};
    std::size_t bits = 0;
};

TableBlockPlan PlanTableBlock(const std::uint8_t* target, const std::uint8_t* base, int count, bool audio)
{
    TableBlockPlan plan;
    plan.symbols = EncodeLengths(target, base, count);
    std::uint32_t freq[kRarLengthCodeSymbols] = {};
    for (const auto& s : plan.symbols) ++freq[s.symbol];
    HuffmanLengths(freq, kRarLengthCodeSymbols, plan.codeLengths);
    plan.bits = 2 + (audio ? 2 : 0) + kRarCodeLengthBits * kRarLengthCodeSymbols;
    for (const auto& s : plan.symbols) plan.bits += plan.codeLengths[s.symbol] + s.extraBits;
    return plan;
}

std::size_t HeaderBits(const std::uint8_t* lengths, const Layout& layout)
{
    static const std::uint8_t kZeros[kRarMaxLengths] = {};
    return PlanTableBlock(lengths, kZeros, layout.total, layout.audio).bits;
}

// ---------------------------------------------------------------------------
// Blocks of symbols

struct Block {
    std::vector<Item> items;
    std::vector<std::uint32_t> freq;  // by layout offset + symbol
};

void Count(Block& b, const Layout& layout, const Item& item)
{
    ++b.freq[static_cast<std::size_t>(layout.offset[item.table] + item.symbol)];
}

// Lengths for a block; the symbol that starts new tables always gets a code,
// and so does one ordinary symbol of every audio channel.
void BlockLengths(const std::vector<std::uint32_t>& freq, const Layout& layout, std::uint8_t* lengths)
{
    std::vector<std::uint32_t> f = freq;
    if (layout.audio) {
        for (int c = 0; c < layout.channels; ++c) {
            std::uint32_t* t = f.data() + layout.offset[c];
            t[kRarAudioNewTables] = std::max<std::uint32_t>(t[kRarAudioNewTables], 1);
            if (std::all_of(t, t + 256, [](std::uint32_t x) { return x == 0; })) t[0] = 1;
        }
    } else {
        f[kRarNewTables] = std::max<std::uint32_t>(f[kRarNewTables], 1);
    }
    for (int t = 0; t < layout.tables; ++t)
        HuffmanLengths(f.data() + layout.offset[t], layout.size[t], lengths + layout.offset[t]);
}

std::size_t DataBits(const std::vector<std::uint32_t>& freq, const std::uint8_t* lengths, int total)
{
    std::size_t bits = 0;
    for (int i = 0; i < total; ++i) bits += static_cast<std::size_t>(freq[static_cast<std::size_t>(i)]) * lengths[i];
    return bits;
}

bool Codes(const std::vector<std::uint32_t>& freq, const std::uint8_t* lengths, int total)
{
    for (int i = 0; i < total; ++i)
        if (freq[static_cast<std::size_t>(i)] && !lengths[i]) return false;
    return true;
}

// Writes blocks for one entry, deciding where tables change.
class BlockWriter {
public:
    BlockWriter(Pack20Model& model, BitWriter& out, const Layout& layout, bool freshStream, Pack20Result& counts)
        : model(model), out(out), layout(layout), fresh(freshStream), counts(counts)
    {
        pending.freq.assign(static_cast<std::size_t>(layout.total), 0);
    }

    // Adds one chunk of symbols: it joins the pending block when one table
    // set for both costs fewer bits than two.
    void AddChunk(Block&& chunk)
    {
        if (chunk.items.empty()) return;
        if (pending.items.empty()) {
            pending = std::move(chunk);
            return;
        }
        std::vector<std::uint32_t> merged(pending.freq);
        for (std::size_t i = 0; i < merged.size(); ++i) merged[i] += chunk.freq[i];
        std::uint8_t lm[kRarMaxLengths] = {}, lp[kRarMaxLengths] = {}, lc[kRarMaxLengths] = {};
        BlockLengths(merged, layout, lm);
        BlockLengths(pending.freq, layout, lp);
        BlockLengths(chunk.freq, layout, lc);
        std::size_t joined = DataBits(merged, lm, layout.total) + HeaderBits(lm, layout);
        std::size_t split = DataBits(pending.freq, lp, layout.total) + HeaderBits(lp, layout) +
                            DataBits(chunk.freq, lc, layout.total) + HeaderBits(lc, layout);
        if (joined <= split && pending.items.size() + chunk.items.size() <= kMaxBlockItems) {
            pending.items.insert(pending.items.end(), chunk.items.begin(), chunk.items.end());
            pending.freq = std::move(merged);
        } else {
            Emit(pending);
            pending = std::move(chunk);
        }
    }

    void Finish(bool endMarker)
    {
        if (!pending.items.empty()) Emit(pending);
        pending.items.clear();
        if (endMarker) WriteEndMarker();
    }

    // The whole data of an empty entry inside a solid stream: the current
    // tables once more. A reader that finds no bytes to produce still looks
    // for a table block after the entry's end, and one that switches to the
    // next entry's data only after reading a symbol reads it as one; both
    // come out of the entry in the same state.
    void RepeatTables()
    {
        PutNewTablesSymbol();
        std::uint8_t lengths[kRarMaxLengths];
        std::memcpy(lengths, model.lengths, sizeof(lengths));
        WriteTableBlock(lengths);
    }

private:
    Pack20Model& model;
    BitWriter& out;
    Layout layout;
    bool fresh;  // the decoder reads tables before the first symbol
    Pack20Result& counts;
    Block pending;

    bool SameMode() const
    {
        return model.lastTableCount > 0 && model.stream.audioMode == layout.audio &&
               (!layout.audio || model.stream.channels == layout.channels);
    }

    void PutCode(const std::uint8_t* lengths, int count, int symbol)
    {
        std::uint16_t codes[kRarMainSymbols] = {};
        CanonicalCodes(lengths, count, codes);
        out.Put(codes[symbol], lengths[symbol]);
    }

    // The symbol that makes the decoder read a table block, in its current mode.
    void PutNewTablesSymbol()
    {
        if (model.stream.audioMode)
            PutCode(model.lengths + model.stream.currentChannel * kRarAudioSymbols, kRarAudioSymbols, kRarAudioNewTables);
        else
            PutCode(model.lengths, kRarMainSymbols, kRarNewTables);
    }

    void WriteTableBlock(const std::uint8_t* lengths)
    {
        static const std::uint8_t kZeros[kRarMaxLengths] = {};
        // Deltas against the previous lengths only where every reader holds
        // them: the positions the last table block wrote.
        bool canKeep = model.lastTableCount >= layout.total;
        TableBlockPlan plan = PlanTableBlock(lengths, kZeros, layout.total, layout.audio);
        bool keep = false;
        if (canKeep) {
            TableBlockPlan kept = PlanTableBlock(lengths, model.lengths, layout.total, layout.audio);
            if (kept.bits < plan.bits) {
                plan = std::move(kept);
                keep = true;
            }
        }
        ++counts.tableBlocks;
        if (keep) ++counts.keptTableBlocks;
        out.Put(layout.audio ? 1 : 0, 1);
        out.Put(keep ? 1 : 0, 1);
        if (layout.audio) out.Put(static_cast<std::uint32_t>(layout.channels - 1), 2);
        for (std::uint8_t l : plan.codeLengths) out.Put(l, kRarCodeLengthBits);
        std::uint16_t codes[kRarLengthCodeSymbols] = {};
        CanonicalCodes(plan.codeLengths, kRarLengthCodeSymbols, codes);
        for (const auto& s : plan.symbols) {
            out.Put(codes[s.symbol], plan.codeLengths[s.symbol]);
            out.Put(s.extra, s.extraBits);
        }
        std::memcpy(model.lengths, lengths, static_cast<std::size_t>(layout.total));
        model.lastTableCount = layout.total;
        model.stream.audioMode = layout.audio;
        if (layout.audio) {
            model.stream.channels = layout.channels;
            if (model.stream.currentChannel >= model.stream.channels) model.stream.currentChannel = 0;
        }
    }

    void Emit(const Block& block)
    {
        std::uint8_t lengths[kRarMaxLengths] = {};
        BlockLengths(block.freq, layout, lengths);
        bool reuse = false;
        if (!fresh && SameMode() && Codes(block.freq, model.lengths, layout.total)) {
            std::size_t kept = DataBits(block.freq, model.lengths, layout.total);
            std::size_t renewed = DataBits(block.freq, lengths, layout.total) + HeaderBits(lengths, layout) + 8;
            reuse = kept <= renewed;
        }
        if (!reuse) {
            if (!fresh) PutNewTablesSymbol();
            WriteTableBlock(lengths);
        }
        fresh = false;

        std::uint16_t codes[kRarMaxLengths] = {};
        for (int t = 0; t < layout.tables; ++t)
            CanonicalCodes(model.lengths + layout.offset[t], layout.size[t], codes + layout.offset[t]);
        for (const Item& item : block.items) {
            int index = layout.offset[item.table] + item.symbol;
            out.Put(codes[index], model.lengths[index]);
            out.Put(item.extra, item.extraBits);
        }
        if (layout.audio && !block.items.empty())
            model.stream.currentChannel = (block.items.back().table + 1) % layout.channels;
    }

    void WriteEndMarker()
    {
        if (fresh) return;  // nothing was written: no symbol follows
        const std::uint8_t* lengths = model.stream.audioMode ? model.lengths + model.stream.currentChannel * kRarAudioSymbols
                                                      : model.lengths;
        int count = model.stream.audioMode ? kRarAudioSymbols : kRarMainSymbols;
        int avoid = model.stream.audioMode ? kRarAudioNewTables : kRarNewTables;
        int best = -1;
        for (int s = 0; s < count; ++s)
            if (s != avoid && lengths[s] && (best < 0 || lengths[s] < lengths[best])) best = s;
        if (best >= 0) PutCode(lengths, count, best);
    }
};

}  // namespace

// ---------------------------------------------------------------------------
// Match finder

// Positions by the hash of their first three bytes: a bucket keeps the 32
// most recent positions of its hashes with an 8-bit tag of the rest of the
// hash, so that one search reads one bucket instead of chasing a chain
// through the window.
struct Pack20MatchFinder {
    static constexpr int kWays = 32;
    static constexpr int kBucketBits = 16;
    std::vector<std::uint8_t> history;  // stream bytes from `base` on
    std::uint64_t base = 0;
    std::vector<std::uint32_t> slots = std::vector<std::uint32_t>(kWays << kBucketBits);
    std::vector<std::uint8_t> tags = std::vector<std::uint8_t>(kWays << kBucketBits);
    std::vector<std::uint8_t> next = std::vector<std::uint8_t>(1u << kBucketBits);
    std::vector<std::uint32_t> head2 = std::vector<std::uint32_t>(1u << 16);

    void Clear()
    {
        history.clear();
        base = 0;
        std::fill(slots.begin(), slots.end(), 0u);
        std::fill(tags.begin(), tags.end(), 0);
        std::fill(next.begin(), next.end(), 0);
        std::fill(head2.begin(), head2.end(), 0u);
    }

    // Starts a fresh stream behind the positions indexed so far. The
    // searches pass over positions before a fresh stream's start, so the
    // tables keep them instead of clearing their 10 MiB for every file.
    void Restart()
    {
        base = End();
        history.clear();
    }

    std::uint64_t End() const { return base + history.size(); }
    const std::uint8_t* At(std::uint64_t position) const { return history.data() + (position - base); }

    static std::uint32_t Hash3(const std::uint8_t* p)
    {
        std::uint32_t v = p[0] | p[1] << 8 | static_cast<std::uint32_t>(p[2]) << 16;
        return (v * 2654435761u) >> (32 - kBucketBits - 8);
    }

    // Slots hold position + 1, so that 0 means empty.
    void Insert(std::uint64_t position)
    {
        const std::uint8_t* p = At(position);
        auto link = static_cast<std::uint32_t>(position + 1);
        std::uint32_t h = Hash3(p);
        std::uint32_t b = h >> 8;
        std::uint32_t i = (b * kWays) + (next[b]++ & (kWays - 1));
        slots[i] = link;
        tags[i] = static_cast<std::uint8_t>(h);
        head2[p[0] | p[1] << 8] = link;
    }
};

Pack20Stream::Pack20Stream() : finder(std::make_unique<Pack20MatchFinder>()) {}
Pack20Stream::~Pack20Stream() = default;

void Pack20Begin(Pack20Stream& stream)
{
    stream.model = Pack20Model{};
    stream.finder->Restart();
    stream.started = false;
}

namespace {

std::uint32_t MatchLength(const std::uint8_t* a, const std::uint8_t* b, std::uint32_t limit)
{
    std::uint32_t n = 0;
    while (n + 8 <= limit) {
        std::uint64_t x, y;
        std::memcpy(&x, a + n, 8);
        std::memcpy(&y, b + n, 8);
        if (x != y) return n + static_cast<std::uint32_t>(std::countr_zero(x ^ y) / 8);
        n += 8;
    }
    while (n < limit && a[n] == b[n]) ++n;
    return n;
}

int LengthExtraBits(std::uint32_t value) { return kRarLengthBits[LengthCode(value)]; }

enum class MatchKind : std::uint8_t { None, Long, Repeat, Last, Short };

struct Candidate {
    MatchKind kind = MatchKind::None;
    std::uint32_t length = 0;
    std::uint32_t distance = 0;
    int repeatIndex = 0;  // 1-4 for the old-distance symbols
    int gain = 0;         // bits saved against literals
};

// Parses one entry's bytes (already appended to the finder's history) into
// symbols, chunk by chunk.
class LzParser {
public:
    LzParser(Pack20MatchFinder& finder, Pack20Model& model, std::uint64_t streamStart)
        : f(finder), model(model), streamStart(streamStart)
    {
    }

    void Parse(std::uint64_t from, std::uint64_t to, BlockWriter& writer, const Layout& layout)
    {
        end = to;
        inserted = from;
        Block chunk;
        chunk.freq.assign(static_cast<std::size_t>(layout.total), 0);
        std::uint64_t chunkEnd = std::min(to, from + kChunkBytes);
        Candidate next;
        bool haveNext = false;
        for (std::uint64_t p = from; p < to;) {
            InsertUpTo(p);
            Candidate cur = haveNext ? next : Find(p);
            haveNext = false;
            InsertUpTo(p + 1);
            if (cur.kind != MatchKind::None && cur.length < kLazyLimit && p + 1 < to) {
                next = Find(p + 1);
                if (next.gain > cur.gain) {
                    Literal(chunk, layout, *f.At(p));
                    ++p;
                    haveNext = true;
                    continue;
                }
            }
            if (cur.kind == MatchKind::None) {
                Literal(chunk, layout, *f.At(p));
                ++p;
            } else {
                Match(chunk, layout, cur);
                p += cur.length;
            }
            if (p >= chunkEnd) {
                writer.AddChunk(std::move(chunk));
                chunk = Block{};
                chunk.freq.assign(static_cast<std::size_t>(layout.total), 0);
                chunkEnd = std::min(to, p + kChunkBytes);
            }
        }
        writer.AddChunk(std::move(chunk));
        InsertUpTo(to);  // the next entry of a solid stream matches into this one
    }

private:
    Pack20MatchFinder& f;
    Pack20Model& model;
    std::uint64_t streamStart;
    std::uint64_t end = 0;
    std::uint64_t inserted = 0;

    // Indexes every position before `position` that has three bytes after it.
    void InsertUpTo(std::uint64_t position)
    {
        std::uint64_t limit = std::min(position, f.End() >= 2 ? f.End() - 2 : 0);
        for (; inserted < limit; ++inserted) f.Insert(inserted);
    }

    static int DistanceCost(std::uint32_t distance) { return kDistSymbolCost + kRarDistBits[DistCode(distance - 1)]; }

    void Consider(Candidate& best, const Candidate& c)
    {
        if (c.gain > best.gain || (c.gain == best.gain && c.kind != MatchKind::None && c.length > best.length))
            best = c;
    }

    Candidate Find(std::uint64_t p)
    {
        Candidate best;
        std::uint64_t available = end - p;
        std::uint32_t limit = static_cast<std::uint32_t>(std::min<std::uint64_t>(available, kMaxMatch));
        if (limit < 2) return best;
        const std::uint8_t* here = f.At(p);
        std::uint64_t oldest = std::max(streamStart, f.base);

        // Matches at the old distances, and the repeat of the last match.
        for (int k = 1; k <= kRarOldDistances; ++k) {
            std::uint32_t d = model.stream.oldDist[(model.stream.oldDistCount - k) % kRarOldDistances];
            if (d == 0 || d > kMaxDistance || p < oldest + d) continue;
            std::uint32_t bonus = RarRepeatBonus(d);
            std::uint32_t maxLength = std::min<std::uint32_t>(limit, kRarRepeatMatchMin + kRarMaxLengthValue + bonus);
            std::uint32_t length = MatchLength(here, here - d, maxLength);
            if (k == 1 && model.stream.lastLength >= 2 && length >= model.stream.lastLength) {
                Consider(best, {MatchKind::Last, model.stream.lastLength, d, 0,
                                static_cast<int>(model.stream.lastLength) * kLiteralCost - kLastMatchCost});
            }
            if (length < kRarRepeatMatchMin + bonus) continue;
            int cost = kRepeatSymbolCost + kRepeatLengthCost + LengthExtraBits(length - kRarRepeatMatchMin - bonus);
            Consider(best, {MatchKind::Repeat, length, d, k, static_cast<int>(length) * kLiteralCost - cost});
        }

        // Two bytes close by.
        if (std::uint32_t link = f.head2[here[0] | here[1] << 8]) {
            std::uint64_t q = link - 1;
            if (q < p && q >= oldest && p - q <= kRarMaxShortDistance && f.At(q)[1] == here[1] && f.At(q)[0] == here[0]) {
                std::uint32_t d = static_cast<std::uint32_t>(p - q);
                int cost = kShortSymbolCost + kRarShortBits[ShortCode(d - 1)];
                Consider(best, {MatchKind::Short, kRarShortMatchLength, d, 0,
                                static_cast<int>(kRarShortMatchLength) * kLiteralCost - cost});
            }
        }

        // The bucket of the three bytes here, most recent first.
        if (limit >= 3) {
            std::uint32_t bestLength = 2;
            std::uint32_t h = Pack20MatchFinder::Hash3(here);
            std::uint32_t b = h >> 8;
            auto tag = static_cast<std::uint8_t>(h);
            const std::uint32_t* slots = f.slots.data() + b * Pack20MatchFinder::kWays;
            const std::uint8_t* tags = f.tags.data() + b * Pack20MatchFinder::kWays;
            unsigned newest = f.next[b];
            for (int k = 1; k <= Pack20MatchFinder::kWays; ++k) {
                unsigned i = (newest - k) & (Pack20MatchFinder::kWays - 1);
                std::uint32_t link = slots[i];
                if (!link) break;
                if (tags[i] != tag) continue;
                std::uint64_t q = link - 1;
                if (q >= p || q < oldest || p - q > kMaxDistance) continue;
                const std::uint8_t* there = f.At(q);
                if (there[bestLength] == here[bestLength] && there[0] == here[0]) {
                    std::uint32_t length = MatchLength(here, there, limit);
                    auto d = static_cast<std::uint32_t>(p - q);
                    if (length > bestLength && length >= kRarLongMatchMin + RarFarBonus(d)) {
                        bestLength = length;
                        int cost = kLongSymbolCost + LengthExtraBits(length - kRarLongMatchMin - RarFarBonus(d)) +
                                   DistanceCost(d);
                        Consider(best, {MatchKind::Long, length, d, 0, static_cast<int>(length) * kLiteralCost - cost});
                        if (length >= kNiceLength || length == limit) break;
                    }
                }
            }
        }
        if (best.gain <= 0) best = Candidate{};
        return best;
    }

    static void Push(Block& chunk, const Layout& layout, Item item)
    {
        chunk.items.push_back(item);
        Count(chunk, layout, item);
    }

    static void Literal(Block& chunk, const Layout& layout, std::uint8_t byte) { Push(chunk, layout, {byte, 0, 0, 0}); }

    void Match(Block& chunk, const Layout& layout, const Candidate& c)
    {
        std::uint32_t d = c.distance;
        std::uint32_t length = c.length;
        switch (c.kind) {
        case MatchKind::Last:
            Push(chunk, layout, {kRarRepeatLastMatch, 0, 0, 0});
            break;
        case MatchKind::Repeat: {
            Push(chunk, layout, {static_cast<std::uint16_t>(kRarFirstOldDistance + c.repeatIndex - 1), 0, 0, 0});
            std::uint32_t v = length - kRarRepeatMatchMin - RarRepeatBonus(d);
            int code = LengthCode(v);
            Push(chunk, layout, {static_cast<std::uint16_t>(code), 2, kRarLengthBits[code], v - kRarLengthBase[code]});
            break;
        }
        case MatchKind::Short: {
            int code = ShortCode(d - 1);
            Push(chunk, layout,
                 {static_cast<std::uint16_t>(kRarFirstShortMatch + code), 0, kRarShortBits[code], d - 1 - kRarShortBase[code]});
            break;
        }
        case MatchKind::Long: {
            std::uint32_t v = length - kRarLongMatchMin - RarFarBonus(d);
            int code = LengthCode(v);
            Push(chunk, layout,
                 {static_cast<std::uint16_t>(kRarFirstLongMatch + code), 0, kRarLengthBits[code], v - kRarLengthBase[code]});
            int dc = DistCode(d - 1);
            Push(chunk, layout, {static_cast<std::uint16_t>(dc), 1, kRarDistBits[dc], d - 1 - kRarDistBase[dc]});
            break;
        }
        case MatchKind::None:
            return;
        }
        model.stream.oldDist[model.stream.oldDistCount++ % kRarOldDistances] = d;
        model.stream.lastDist = d;
        model.stream.lastLength = length;
    }
};

// Audio mode: each byte becomes the delta from what the decoder's predictor
// expects on its channel.
void ParseAudio(std::span<const std::uint8_t> data, Pack20Model& model, BlockWriter& writer, const Layout& layout)
{
    // A table block for fewer channels sends the decoder back to channel 0.
    int channel = model.stream.currentChannel < layout.channels ? model.stream.currentChannel : 0;
    for (std::size_t start = 0; start < data.size(); start += kChunkBytes) {
        Block chunk;
        chunk.freq.assign(static_cast<std::size_t>(layout.total), 0);
        std::size_t stop = std::min(data.size(), start + kChunkBytes);
        chunk.items.reserve(stop - start);
        for (std::size_t i = start; i < stop; ++i) {
            RarAudioChannel& state = model.stream.audio[channel];
            auto delta = static_cast<std::uint8_t>(RarAudioExpected(state, model.stream.channelDelta) - data[i]);
            RarAudioPredict(state, model.stream.channelDelta, delta);
            Item item{delta, static_cast<std::uint8_t>(channel), 0, 0};
            chunk.items.push_back(item);
            Count(chunk, layout, item);
            if (++channel == layout.channels) channel = 0;
        }
        writer.AddChunk(std::move(chunk));
    }
}

}  // namespace

Pack20Result Pack20Compress(Pack20Stream& stream, std::span<const std::uint8_t> data, const Pack20Options& options)
{
    if (data.empty()) {
        Pack20Result result;
        if (!stream.started) return result;  // no stream to continue: the writer stores empty entries
        BitWriter bits;
        Layout layout = stream.model.stream.audioMode ? AudioLayout(stream.model.stream.channels) : Layout{};
        BlockWriter writer(stream.model, bits, layout, false, result);
        writer.RepeatTables();
        bits.Finish();
        result.bytes = std::move(bits.bytes);
        return result;
    }
    bool fresh = !stream.started;
    stream.started = true;
    Pack20MatchFinder& f = *stream.finder;

    Pack20Result audioResult;
    Pack20Model audioModel = stream.model;
    if (options.audioChannels >= 1 && options.audioChannels <= kRarMaxAudioChannels && !data.empty()) {
        BitWriter bits;
        Layout layout = AudioLayout(options.audioChannels);
        BlockWriter writer(audioModel, bits, layout, fresh, audioResult);
        ParseAudio(data, audioModel, writer, layout);
        writer.Finish(options.endMarker);
        bits.Finish();
        audioResult.bytes = std::move(bits.bytes);
        audioResult.audio = true;
    }

    // Keep the last window of the stream in front of the new bytes; the LZ
    // pass indexes them whichever coding wins, as the decoder's window holds
    // them either way.
    if (f.End() + data.size() > kMaxStreamPosition) f.Clear();
    if (f.history.size() > 2 * static_cast<std::size_t>(kRarWindowSize)) {
        std::size_t drop = f.history.size() - kRarWindowSize;
        f.history.erase(f.history.begin(), f.history.begin() + static_cast<std::ptrdiff_t>(drop));
        f.base += drop;
    }
    std::uint64_t from = f.End();
    std::uint64_t streamStart = fresh ? from : 0;
    f.history.insert(f.history.end(), data.begin(), data.end());

    Pack20Result result;
    {
        BitWriter bits;
        Layout layout;
        BlockWriter writer(stream.model, bits, layout, fresh, result);
        LzParser parser(f, stream.model, streamStart);
        parser.Parse(from, f.End(), writer, layout);
        writer.Finish(options.endMarker);
        bits.Finish();
        result.bytes = std::move(bits.bytes);
    }
    if (audioResult.audio && audioResult.bytes.size() < result.bytes.size()) {
        stream.model = audioModel;
        return audioResult;
    }
    return result;
}

int Pack20AudioChannels(std::span<const std::uint8_t> data)
{
    ByteReader r(data);
    std::uint8_t riff[4], wave[4];
    if (!r.ReadBytes(riff, 4)) return 0;
    r.Read<std::uint32_t>();
    if (!r.ReadBytes(wave, 4) || std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(wave, "WAVE", 4) != 0) return 0;
    while (!r.failed && r.Remaining() >= 8) {
        std::uint8_t id[4];
        r.ReadBytes(id, 4);
        std::uint32_t size = r.Read<std::uint32_t>();
        if (std::memcmp(id, "fmt ", 4) != 0) {
            if (!r.Skip(std::size_t{size} + (size & 1))) return 0;  // no 32-bit wrap for the pad byte
            continue;
        }
        if (size < 16) return 0;
        std::uint16_t format = r.Read<std::uint16_t>();
        std::uint16_t channels = r.Read<std::uint16_t>();
        r.Read<std::uint32_t>();  // sample rate
        r.Read<std::uint32_t>();  // byte rate
        std::uint16_t blockAlign = r.Read<std::uint16_t>();
        std::uint16_t bitsPerSample = r.Read<std::uint16_t>();
        if (r.failed || format != 1 || (bitsPerSample != 8 && bitsPerSample != 16)) return 0;
        if (blockAlign != channels * (bitsPerSample / 8) || blockAlign < 1 || blockAlign > 4) return 0;
        return blockAlign;
    }
    return 0;
}
