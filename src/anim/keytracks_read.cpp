// Reading of 3DS track chunk data: the header and the start of every key, and
// the checks that decide whether a track is built at all.
#include "anim/keytracks_read.h"

#include "common/log.h"
#include "common/warnings.h"

#include <string>

// Reads the 14-byte header: 2 bytes of flags, 8 skipped bytes and a 4-byte key count; the keys
// begin right behind it.
TrackHeader ReadTrackHeader(std::span<const std::uint8_t> trackData)
{
    ByteReader reader(trackData);
    TrackHeader header;
    header.flags = reader.Read<std::uint16_t>();
    reader.Skip(8);
    header.keyCount = reader.Read<std::uint32_t>();
    if (reader.failed) {
        Log() << "Track header cut short\n";
        NoteDataDefect("damaged: a key track's header is cut short");
        // The default header gives callers ok false, zero flags and an empty key span, so nothing
        // read before the shortfall is kept.
        header = TrackHeader{};
        return header;
    }
    header.keys = trackData.subspan(reader.position);
    header.ok = true;
    return header;
}

bool ReadKeyStart(ByteReader& reader, KeyStart& start)
{
    start.frame = reader.Read<std::int32_t>();
    const std::uint16_t keyFlags = reader.Read<std::uint16_t>();
    // Clearing first gives 0 for every parameter whose flag bit is unset, instead of a value left
    // from an earlier key.
    start.params = KeyParams{};
    float* const targets[5] = {&start.params.tension, &start.params.continuity, &start.params.bias,
                               &start.params.easeTo, &start.params.easeFrom};
    // A set bit above 4 still has its float in the data, so it is read and dropped to keep the
    // reader on the next field; flags 0x21, for example, read tension and then skip one float.
    for (int bit = 0; bit < 16; ++bit) {
        if (!(keyFlags & (1u << bit))) continue;
        const float value = reader.Read<float>();
        if (bit < 5) *targets[bit] = value;
    }
    // Any shortfall shows only in the reader's failed flag, so one check here covers every read
    // above.
    return !reader.failed;
}

void LogKeysCut(std::size_t count, std::uint32_t declared)
{
    Log() << "Track keys cut : " << count << " of " << declared << "\n";
    NoteDataDefect("damaged: a key track holds " + std::to_string(count) + " of its " + std::to_string(declared) +
                   " keys");
}

void LogFramesNotAscending()
{
    Log() << "Track refused : key frames not ascending\n";
    NoteDataDefect("damaged: a key track's frames are not ascending");
}
