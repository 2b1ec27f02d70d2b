// The archive container: marker, main header, the walk from block to block,
// and reading an entry's data area (deciphered on the way) into the
// decompressor or straight into the output.
//
// Every size in a header is checked against the archive file before it is
// used: a header or data area that runs past the end of the file ends the
// walk or fails the entry instead of reading what is not there.
#include "datalib/rar_reader.h"

#include "common/byte_reader.h"
#include "datalib/crc32.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

constexpr char kOwnMarker[7] = {'M', 'I', 'R', 'A', 'V', 'E', 'L'};
constexpr char kRarMarker[7] = {'R', 'a', 'r', '!', 0x1A, 0x07, 0x00};
constexpr std::size_t kMainHeaderSize = 13;
constexpr std::size_t kFileHeaderSize = 32;

// One symbol takes at least one bit and yields at most 260 bytes: more
// unpacked bytes than this per packed byte cannot come out of a data area.
constexpr std::uint64_t kMaxExpansion = 8 * 260;

bool ReadAt(RarReaderState& reader, std::uint64_t offset, void* destination, std::size_t count, std::size_t& got)
{
    got = 0;
    if (std::fseek(reader.archive, static_cast<long>(offset), SEEK_SET) != 0) return false;
    got = std::fread(destination, 1, count, reader.archive);
    return true;
}

// Ends the walk early, saying why.
RarBlock Stopped(RarReaderState& reader, RarStop why)
{
    reader.stop = why;
    return RarBlock::End;
}

// Keeps a name as the reader compares it: the first 259 bytes, up to a zero byte.
std::string_view ComparedName(std::string_view name)
{
    name = name.substr(0, std::min(name.size(), kRarMaxNameLength));
    return name.substr(0, std::min(name.size(), name.find('\0')));
}

// Back to the initial state, after wiping what RarCloseArchive wipes (the
// file itself is not closed; the window stays allocated).
void Restart(RarReaderState& reader)
{
    RarCloseArchive(reader);
    // The window outlives every archive; the next one starts it zeroed.
    std::vector<std::uint8_t> window = std::move(reader.unpack.window);
    const std::uint32_t dirtyEnd = reader.unpack.windowDirtyEnd;
    reader = RarReaderState{};
    reader.unpack.window = std::move(window);
    reader.unpack.windowDirtyEnd = dirtyEnd;
}

}  // namespace

bool RarOpenArchive(RarReaderState& reader, std::FILE* file, std::string_view password, bool acceptRarMarker)
{
    // A key schedule that RarSuspendArchive kept for this password goes on:
    // making it costs more than deciphering a small entry.
    const bool keepKey = reader.keyedReady && reader.password == password;
    RarCipher keyed{};
    if (keepKey) keyed = reader.keyed;
    Restart(reader);
    if (keepKey) {
        reader.keyed = keyed;
        reader.keyedReady = true;
        CipherWipe(keyed);
    }
    reader.archive = file;
    reader.password.assign(password.data(), password.size());
    if (!file || std::fseek(file, 0, SEEK_END) != 0) return false;
    long size = std::ftell(file);
    if (size < 0) return false;
    reader.archiveSize = static_cast<std::uint64_t>(size);

    std::uint8_t head[7 + kMainHeaderSize];
    std::size_t got = 0;
    if (!ReadAt(reader, 0, head, sizeof(head), got)) return false;
    std::size_t markerBytes = std::min<std::size_t>(got, 7);
    bool own = std::memcmp(head, kOwnMarker, markerBytes) == 0;
    bool rar = acceptRarMarker && std::memcmp(head, kRarMarker, markerBytes) == 0;
    if (!own && !rar) return false;
    // The start of an archive (an empty file too) that ends before its main header.
    if (got < sizeof(head)) {
        reader.stop = RarStop::CutShort;
        return false;
    }

    ByteReader main(head + 7, kMainHeaderSize);
    main.Read<std::uint16_t>();  // header CRC
    main.Read<std::uint8_t>();   // header type
    std::uint16_t flags = main.Read<std::uint16_t>();
    std::uint16_t headerSize = main.Read<std::uint16_t>();
    // A smaller main header would make the first block start inside it.
    if (headerSize < kMainHeaderSize) return false;
    reader.solid = (flags & kRarMainSolid) != 0;
    reader.nextBlock = 7 + static_cast<std::uint64_t>(headerSize);

    Unpack20State& u = reader.unpack;
    if (u.window.empty()) {
        try {
            u.window.assign(kRarWindowSize, 0);
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
    // No archive continues a stream of the one before it, not even through
    // an entry that claims to continue a solid stream.
    ClearRarWindow(u);
    return true;
}

RarBlock RarNextBlock(RarReaderState& reader, RarEntry& entry)
{
    for (;;) {
        std::uint64_t start = reader.nextBlock;
        if (!reader.archive) return RarBlock::End;
        if (start >= reader.archiveSize) {
            // Past the end: the previous block's data area ran beyond it.
            if (start > reader.archiveSize) reader.stop = RarStop::CutShort;
            return RarBlock::End;
        }
        std::uint8_t header[kFileHeaderSize];
        std::size_t got = 0;
        if (!ReadAt(reader, start, header, sizeof(header), got) || got == 0) return RarBlock::End;

        ByteReader r(header, got);
        r.Read<std::uint16_t>();  // header CRC
        std::uint8_t type = r.Read<std::uint8_t>();
        std::uint16_t flags = r.Read<std::uint16_t>();
        std::uint16_t headerSize = r.Read<std::uint16_t>();
        std::uint32_t packedSize = r.Read<std::uint32_t>();
        if (r.failed && (got < 7 || (flags & kRarHasData))) return Stopped(reader, RarStop::CutShort);
        if (headerSize < 7) return Stopped(reader, RarStop::Damaged);
        std::uint64_t dataSize = (flags & kRarHasData) ? packedSize : 0;
        reader.nextBlock = start + headerSize + dataSize;

        if (type == kRarSubBlock) return RarBlock::SubBlock;
        if (type != kRarFileBlock) continue;

        entry = RarEntry{};
        entry.blockStart = start;
        entry.dataStart = start + headerSize;
        entry.dataSize = dataSize;
        entry.flags = flags;
        entry.packedSize = packedSize;
        entry.unpackedSize = r.Read<std::uint32_t>();
        entry.hostOs = r.Read<std::uint8_t>();
        entry.fileCrc = r.Read<std::uint32_t>();
        entry.fileTime = r.Read<std::uint32_t>();
        entry.unpackVersion = r.Read<std::uint8_t>();
        entry.method = r.Read<std::uint8_t>();
        std::uint16_t nameSize = r.Read<std::uint16_t>();
        r.Read<std::uint32_t>();  // attributes
        // The name lies inside the header, and the header inside the file.
        if (r.failed || entry.dataStart > reader.archiveSize) return Stopped(reader, RarStop::CutShort);
        if (kFileHeaderSize + nameSize > headerSize) return Stopped(reader, RarStop::Damaged);

        std::size_t take = std::min<std::size_t>(nameSize, kRarMaxNameLength);
        entry.name.resize(take);
        if (!ReadAt(reader, start + kFileHeaderSize, entry.name.data(), take, got) || got != take)
            return Stopped(reader, RarStop::CutShort);
        entry.name.resize(ComparedName(entry.name).size());
        return RarBlock::File;
    }
}

std::size_t ReadEntryData(RarReaderState& reader, std::uint8_t* destination, std::size_t count)
{
    RarReaderState& s = reader;
    std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(count, s.packedLeft));
    if (n == 0 || !s.archive) return 0;
    std::size_t got = std::fread(destination, 1, n, s.archive);
    s.packedLeft -= got;
    // Only whole blocks are deciphered; a data area that is not a multiple
    // of 16 bytes is damaged and fails its CRC check.
    if (s.encryptionLevel >= 20) CipherDecrypt(s.cipher, destination, got);
    return got;
}

namespace {

// Decodes the current entry into `output` or `sink` (one of them, or neither
// to carry a solid stream on).
bool ProcessEntry(RarReaderState& reader, const RarEntry& entry, std::vector<std::uint8_t>* output, std::FILE* sink)
{
    RarReaderState& s = reader;
    if (output) output->clear();
    if (!RarCanProcessEntry(reader, entry)) return false;
    bool encrypted = !s.password.empty() && (entry.flags & kRarEncrypted);
    s.encryptionLevel = encrypted ? entry.unpackVersion : 0;
    if (encrypted) {
        // Every entry starts from the same key schedule; it is slow enough
        // to matter in a long solid archive, so it runs once.
        if (!s.keyedReady) CipherSetup(s.keyed, s.password);
        s.keyedReady = true;
        s.cipher = s.keyed;
    }
    s.packedLeft = entry.dataSize;
    s.unpackedSize = entry.unpackedSize;
    if (std::fseek(s.archive, static_cast<long>(entry.dataStart), SEEK_SET) != 0) return false;

    bool wanted = output || sink;
    bool stored = entry.method == kRarMethodStored;
    if (stored && !wanted) return true;  // a stored entry does not touch the solid stream
    std::uint64_t producible = stored ? entry.dataSize : entry.dataSize * kMaxExpansion;
    bool fits = entry.unpackedSize <= producible;
    // The whole entry's room up front: the decoder never writes past the
    // unpacked size, so no allocation can stop it half-way.
    if (fits && output && !stored) {
        try {
            output->reserve(entry.unpackedSize);
        } catch (const std::bad_alloc&) {
            fits = false;
        }
    }
    // An entry that cannot be whole fails, but the stream still passes over
    // it as over one not asked for, so that the entries after it decode as
    // they would.
    const bool refused = wanted && !fits;
    if (refused) {
        if (stored) return false;
        output = nullptr;
        sink = nullptr;
        wanted = false;
    }

    std::vector<std::uint8_t> storedBytes;
    if (stored && sink) output = &storedBytes;
    s.output = output;
    s.sink = output ? nullptr : sink;
    s.sinkCrc = 0xFFFFFFFFu;
    s.sinkFailed = false;
    s.produced = 0;
    try {
        if (stored) {
            // An encrypted entry is deciphered whole; its file is the first
            // unpacked-size bytes.
            output->resize(encrypted ? entry.dataSize : entry.unpackedSize);
            output->resize(ReadEntryData(reader, output->data(), output->size()));
            if (output->size() > entry.unpackedSize) output->resize(entry.unpackedSize);
        } else {
            RarDecompress(reader, (entry.flags & kRarSolidEntry) != 0);
        }
    } catch (const std::bad_alloc&) {
        s.output = nullptr;
        s.sink = nullptr;
        return false;
    }
    s.output = nullptr;
    s.sink = nullptr;
    if (!wanted) return !refused;
    if (output) {
        bool whole = output->size() == entry.unpackedSize && Crc32(*output) == entry.fileCrc;
        if (!whole || !sink) return whole;
        return std::fwrite(output->data(), 1, output->size(), sink) == output->size();
    }
    return !s.sinkFailed && s.produced == entry.unpackedSize && ~s.sinkCrc == entry.fileCrc;
}

}  // namespace

bool RarCanProcessEntry(RarReaderState& reader, const RarEntry& entry)
{
    return entry.unpackVersion >= 13 && entry.unpackVersion <= 20 &&
           entry.dataStart + entry.dataSize <= reader.archiveSize;
}

bool RarProcessEntry(RarReaderState& reader, const RarEntry& entry, std::vector<std::uint8_t>* output)
{
    return ProcessEntry(reader, entry, output, nullptr);
}

bool RarProcessEntryToFile(RarReaderState& reader, const RarEntry& entry, std::FILE* out)
{
    return ProcessEntry(reader, entry, nullptr, out);
}

void RarResumeArchive(RarReaderState& reader, std::FILE* file, std::string_view password)
{
    reader.archive = file;
    if (reader.password == password) return;
    RarForgetPassword(reader);
    reader.password.assign(password.data(), password.size());
}

void RarSuspendArchive(RarReaderState& reader)
{
    CipherWipe(reader.cipher);
    reader.encryptionLevel = 0;
    reader.output = nullptr;
    reader.sink = nullptr;
    reader.archive = nullptr;
}

void RarForgetPassword(RarReaderState& reader)
{
    SecureWipe(reader.password.data(), reader.password.size());
    reader.password.clear();
    CipherWipe(reader.keyed);
    reader.keyedReady = false;
}

void RarCloseArchive(RarReaderState& reader)
{
    RarSuspendArchive(reader);
    RarForgetPassword(reader);
}

bool RarNamesMatch(std::string_view a, std::string_view b)
{
    a = ComparedName(a);
    b = ComparedName(b);
    if (a.size() != b.size()) return false;
    auto fold = [](unsigned char c) -> unsigned char {
        if (c == '\\' || c == '/') return '_';
        return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 32) : c;
    };
    for (std::size_t i = 0; i < a.size(); ++i)
        if (fold(static_cast<unsigned char>(a[i])) != fold(static_cast<unsigned char>(b[i]))) return false;
    return true;
}
