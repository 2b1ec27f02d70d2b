// Shared pieces of the three track readers (vector, scalar and rotation keys
// start alike: frame, key flags, parameter floats).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "anim/keytracks.h"
#include "common/byte_reader.h"

// Smallest size of a key: frame, key flags and the value, no parameters.
constexpr std::size_t kKeyStartSize = 4 + 2;

struct KeyStart {
    std::int32_t frame = 0;
    KeyParams params;
};

// Reads the frame, the key flags and one float for each set flag bit (bits
// 0-4 into the parameters, higher bits skipped). False when the data ran out.
bool ReadKeyStart(ByteReader& reader, KeyStart& start);

// How many keys to make room for: the declared count, but never more than
// the data could hold with keys of at least `minKeySize` bytes.
inline std::size_t KeyCapacity(std::uint32_t declared, std::size_t bytes, std::size_t minKeySize)
{
    return std::min<std::size_t>(declared, bytes / minKeySize);
}

void LogKeysCut(std::size_t count, std::uint32_t declared);
void LogFramesNotAscending();

// Logs a cut key count, then accepts the keys read when there is at least one
// and their frames strictly ascend (logging the refusal otherwise): the
// searches of evaluation rely on ascending frames to stay inside the keys.
template <typename FrameOf>
bool AcceptKeys(std::size_t count, std::uint32_t declared, FrameOf frameOf)
{
    if (count < declared) LogKeysCut(count, declared);
    if (count == 0) return false;
    for (std::size_t i = 1; i < count; ++i) {
        if (frameOf(i) <= frameOf(i - 1)) {
            LogFramesNotAscending();
            return false;
        }
    }
    return true;
}
