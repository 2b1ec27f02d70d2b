// Writes 3DS track chunk data (what follows the 6-byte chunk header) for
// tests: the header, then keys with their parameter floats and values.
#pragma once

#include "common/byte_writer.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

struct TestKeyParams {
    float tension = 0, continuity = 0, bias = 0, easeTo = 0, easeFrom = 0;
};

class TrackBytes {
public:
    // The track header; `keyCount` is what the header claims.
    TrackBytes(std::uint16_t flags, std::uint32_t keyCount)
    {
        out.Write(flags);
        for (int i = 0; i < 8; ++i) out.Write<std::uint8_t>(0);
        out.Write(keyCount);
    }

    // A key carrying only its nonzero parameters.
    TrackBytes& Key(std::int32_t frame, std::initializer_list<float> value, TestKeyParams p = {})
    {
        const float params[5] = {p.tension, p.continuity, p.bias, p.easeTo, p.easeFrom};
        std::uint16_t flags = 0;
        for (int bit = 0; bit < 5; ++bit)
            if (params[bit] != 0) flags |= std::uint16_t(1u << bit);
        out.Write(frame);
        out.Write(flags);
        for (int bit = 0; bit < 5; ++bit)
            if (params[bit] != 0) out.Write(params[bit]);
        for (float v : value) out.Write(v);
        return *this;
    }

    // A key with raw key flags and the floats that follow them as given.
    TrackBytes& RawKey(std::int32_t frame, std::uint16_t keyFlags, std::initializer_list<float> floats)
    {
        out.Write(frame);
        out.Write(keyFlags);
        for (float v : floats) out.Write(v);
        return *this;
    }

    const std::vector<std::uint8_t>& Data() const { return out.bytes; }
    // The key data alone (behind the 14-byte header), as the vector and
    // scalar track builders take it.
    std::vector<std::uint8_t> Keys() const { return {out.bytes.begin() + 14, out.bytes.end()}; }

private:
    ByteWriter out;
};
