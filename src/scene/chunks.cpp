// Walking the chunks of a 3DS file with every length checked against the
// parent that holds it.
#include "scene/chunks.h"

#include "common/byte_reader.h"
#include "common/log.h"
#include "common/warnings.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Formats an identifier as 0x and four uppercase hex digits; eight bytes hold those six characters
// and the zero.
std::string IdText(std::uint16_t id)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%04X", id);
    return text;
}

// Calls `visit` for each well-formed sub-chunk of `parent` from `start` on,
// until it returns false or the walk ends.
template <typename Visit>
void WalkChunks(const Chunk& parent, std::size_t start, Visit visit)
{
    std::size_t position = start;
    while (position < parent.bytes.size()) {
        ByteReader header(parent.bytes.subspan(position));
        auto id = header.Read<std::uint16_t>();
        auto length = header.Read<std::uint32_t>();
        if (header.failed) {
            Log() << "ERROR : chunk header cut off inside chunk " << IdText(parent.id) << "\n";
            NoteDataDefect("damaged: a chunk header is cut off inside chunk " + IdText(parent.id));
            return;
        }
        // The subtraction cannot wrap because position is below the size; a length under six would
        // leave position stuck, so length 0 would loop forever.
        if (length < Chunk::kChunkHeaderSize || length > parent.bytes.size() - position) {
            Log() << "ERROR : chunk " << IdText(id) << " of length " << length << " does not fit in chunk "
                  << IdText(parent.id) << "\n";
            NoteDataDefect("damaged: chunk " + IdText(id) + " of length " + std::to_string(length) +
                           " does not fit in chunk " + IdText(parent.id));
            return;
        }
        Chunk child{id, parent.bytes.subspan(position, length)};
        if (!visit(child)) return;
        position += length;
    }
}

}  // namespace

bool ReadTopChunk(std::span<const std::uint8_t> file, Chunk& top)
{
    ByteReader header(file);
    auto id = header.Read<std::uint16_t>();
    auto length = header.Read<std::uint32_t>();
    if (header.failed) return false;
    // A length below the header size is raised to six, so the top chunk always spans its whole
    // header; for example, length 2 in a 100-byte file gives 6 bytes.
    std::size_t size = std::max<std::size_t>(length, Chunk::kChunkHeaderSize);
    if (size > file.size()) {
        Log() << "ERROR : file holds " << file.size() << " of the " << length << " bytes its first chunk claims\n";
        NoteDataDefect("cut short: the file holds " + std::to_string(file.size()) + " of the " +
                       std::to_string(length) + " bytes its first chunk claims");
        // A truncated file keeps its claimed identifier but only the bytes present, so later walks
        // stop at the real end.
        size = file.size();
    }
    top = Chunk{id, file.first(size)};
    return true;
}

bool FindChunk(std::uint16_t id, const Chunk& parent, std::size_t start, Chunk& found)
{
    bool seen = false;
    // Ends the walk at the first match; a malformed chunk before any match ends it too, and the
    // search fails.
    WalkChunks(parent, start, [&](const Chunk& child) {
        if (child.id != id) return true;
        found = child;
        seen = true;
        return false;
    });
    return seen;
}

std::vector<Chunk> FindChunks(std::uint16_t id, const Chunk& parent, std::size_t start)
{
    std::vector<Chunk> list;
    // Collects every match; a malformed chunk ends the list there and keeps the matches found
    // before it.
    WalkChunks(parent, start, [&](const Chunk& child) {
        if (child.id == id) list.push_back(child);
        return true;
    });
    return list;
}

std::string_view ReadChunkText(std::span<const std::uint8_t> bytes, std::size_t* consumed)
{
    // memchr is skipped on an empty span; for example, bytes a, b, 0, c give the text "ab" with
    // consumed 3, while a, b with no zero give consumed 2.
    const void* zero = bytes.empty() ? nullptr : std::memchr(bytes.data(), 0, bytes.size());
    std::size_t length = zero ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - bytes.data())
                              : bytes.size();
    if (consumed) *consumed = zero ? length + 1 : length;
    return {reinterpret_cast<const char*>(bytes.data()), length};
}

// Reads x, y and z in file order; a cut-off read shows in the reader's failed flag, which the
// caller checks.
Vector3 ReadChunkVector(ByteReader& reader)
{
    Vector3 v;
    v.x = reader.Read<float>();
    v.y = reader.Read<float>();
    v.z = reader.Read<float>();
    return v;
}
