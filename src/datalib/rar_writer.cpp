// Archive writer. Headers carry their CRC (low 16 bits of the CRC-32 of the
// header after the CRC field) as RAR tools expect, although the engine's
// reader does not check them.
#include "datalib/rar_writer.h"

#include "common/byte_writer.h"
#include "datalib/crc32.h"
#include "datalib/rar_reader.h"

#include <vector>

namespace {

constexpr std::uint8_t kMainBlock = 0x73;
constexpr std::uint16_t kWindow1M = 0x0080;  // dictionary-size bits of a file block
constexpr std::uint8_t kHostMsDos = 0;
constexpr std::uint8_t kUnpackVersion = 20;
constexpr std::uint8_t kMethodNormal = 0x33;
constexpr std::uint32_t kArchiveAttribute = 0x20;

// Fills in the header's CRC (its first two bytes) and writes it.
bool WriteHeader(std::FILE* out, ByteWriter& header)
{
    std::uint32_t crc = Crc32(std::span(header.bytes).subspan(2));
    header.WriteAt(0, static_cast<std::uint16_t>(crc));
    return std::fwrite(header.bytes.data(), 1, header.Size(), out) == header.Size();
}

// A block header up to its flags, with room for the CRC.
ByteWriter BlockHeader(std::uint8_t type, std::uint16_t flags)
{
    ByteWriter header;
    header.Write<std::uint16_t>(0);  // CRC, filled in by WriteHeader
    header.Write(type);
    header.Write(flags);
    return header;
}

}  // namespace

std::uint32_t RarDosTime(std::time_t time)
{
    std::tm t{};
    if (!localtime_r(&time, &t) || t.tm_year < 80) return (0u << 25) | (1u << 21) | (1u << 16);
    return static_cast<std::uint32_t>(t.tm_year - 80) << 25 | static_cast<std::uint32_t>(t.tm_mon + 1) << 21 |
           static_cast<std::uint32_t>(t.tm_mday) << 16 | static_cast<std::uint32_t>(t.tm_hour) << 11 |
           static_cast<std::uint32_t>(t.tm_min) << 5 | static_cast<std::uint32_t>(t.tm_sec / 2);
}

bool RarWriterBegin(RarWriter& writer, std::FILE* out, const RarWriterOptions& options)
{
    writer.out = out;
    writer.options = options;
    Pack20Begin(writer.stream);
    if (!options.password.empty()) CipherSetup(writer.keyed, options.password);
    const char* marker = options.rarMarker ? "Rar!\x1a\x07\x00" : "MIRAVEL";
    if (std::fwrite(marker, 1, 7, out) != 7) return false;
    ByteWriter header = BlockHeader(kMainBlock, options.solid ? kRarMainSolid : 0);
    header.Write<std::uint16_t>(13);  // header size
    header.Write<std::uint16_t>(0);   // two reserved fields
    header.Write<std::uint32_t>(0);
    return WriteHeader(out, header);
}

bool RarWriterAdd(RarWriter& writer, const std::string& name, std::span<const std::uint8_t> data,
                  std::time_t modified, RarWrittenEntry& written)
{
    const RarWriterOptions& o = writer.options;
    bool encrypt = !o.password.empty();
    written = RarWrittenEntry{};
    written.unpackedSize = static_cast<std::uint32_t>(data.size());

    // Empty files are stored, except inside a solid stream: RAR readers
    // follow a solid stream only through compressed entries.
    std::vector<std::uint8_t> packed;
    if (o.store || (data.empty() && !(o.solid && writer.stream.started))) {
        written.method = kRarMethodStored;
        packed.assign(data.begin(), data.end());
    } else {
        written.method = kMethodNormal;
        written.solid = o.solid && writer.stream.started;
        if (!o.solid) Pack20Begin(writer.stream);
        Pack20Options po;
        po.audioChannels = o.audioAuto ? Pack20AudioChannels(data) : 0;
        po.endMarker = encrypt;
        Pack20Result r = Pack20Compress(writer.stream, data, po);
        packed = std::move(r.bytes);
        written.audio = r.audio;
        // Data that does not compress is stored, unless a solid stream needs
        // it in its window.
        if (!o.solid && packed.size() >= data.size()) {
            written.method = kRarMethodStored;
            written.audio = false;
            packed.assign(data.begin(), data.end());
        }
    }
    if (encrypt) {
        packed.resize((packed.size() + 15) & ~std::size_t{15}, 0);
        RarCipher cipher = writer.keyed;
        for (std::size_t i = 0; i < packed.size(); i += 16) CipherEncryptBlock(cipher, packed.data() + i);
        CipherWipe(cipher);
    }
    written.packedSize = static_cast<std::uint32_t>(packed.size());

    std::uint16_t flags = kRarHasData | kWindow1M;
    if (encrypt) flags |= kRarEncrypted;
    if (written.solid) flags |= kRarSolidEntry;
    ByteWriter header = BlockHeader(kRarFileBlock, flags);
    header.Write(static_cast<std::uint16_t>(32 + name.size()));
    header.Write(written.packedSize);
    header.Write(written.unpackedSize);
    header.Write(kHostMsDos);
    header.Write(Crc32(data));
    header.Write(RarDosTime(modified));
    header.Write(kUnpackVersion);
    header.Write(written.method);
    header.Write(static_cast<std::uint16_t>(name.size()));
    header.Write(kArchiveAttribute);
    header.WriteText(name);
    if (!WriteHeader(writer.out, header)) return false;
    // An empty file has no data area, and its vector no buffer to pass.
    return packed.empty() || std::fwrite(packed.data(), 1, packed.size(), writer.out) == packed.size();
}

void RarWriterEnd(RarWriter& writer)
{
    SecureWipe(writer.options.password.data(), writer.options.password.size());
    writer.options.password.clear();
    CipherWipe(writer.keyed);
}
