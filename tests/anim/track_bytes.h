// Writes 3DS track chunk data (what follows the 6-byte chunk header) for
// tests: the header, then keys with their parameter floats and values.
#pragma once

#include <cstdint>
#include <cstring>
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
        Put<std::uint16_t>(flags);
        for (int i = 0; i < 8; ++i) Put<std::uint8_t>(0);
        Put<std::uint32_t>(keyCount);
    }

    // A key carrying only its nonzero parameters.
    TrackBytes& Key(std::int32_t frame, std::initializer_list<float> value, TestKeyParams p = {})
    {
        const float params[5] = {p.tension, p.continuity, p.bias, p.easeTo, p.easeFrom};
        std::uint16_t flags = 0;
        for (int bit = 0; bit < 5; ++bit)
            if (params[bit] != 0) flags |= std::uint16_t(1u << bit);
        Put(frame);
        Put(flags);
        for (int bit = 0; bit < 5; ++bit)
            if (params[bit] != 0) Put(params[bit]);
        for (float v : value) Put(v);
        return *this;
    }

    // A key with raw key flags and the floats that follow them as given.
    TrackBytes& RawKey(std::int32_t frame, std::uint16_t keyFlags, std::initializer_list<float> floats)
    {
        Put(frame);
        Put(keyFlags);
        for (float v : floats) Put(v);
        return *this;
    }

    const std::vector<std::uint8_t>& Data() const { return bytes; }
    // The key data alone (behind the 14-byte header), as the vector and
    // scalar track builders take it.
    std::vector<std::uint8_t> Keys() const { return {bytes.begin() + 14, bytes.end()}; }

private:
    template <typename T>
    void Put(T value)
    {
        std::uint8_t raw[sizeof(T)];
        std::memcpy(raw, &value, sizeof(T));
        bytes.insert(bytes.end(), raw, raw + sizeof(T));
    }

    std::vector<std::uint8_t> bytes;
};
