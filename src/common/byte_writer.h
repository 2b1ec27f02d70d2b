// ByteWriter: the one little-endian writer that every producer of outside
// data (the archive writer, the 3DS writer, tests that build damaged files)
// appends its bytes with, the counterpart of ByteReader. It owns the bytes it
// appends to; formats that learn a length or checksum only at the end write a
// placeholder and patch it with WriteAt.
#pragma once

#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <type_traits>
#include <vector>

static_assert(std::endian::native == std::endian::little, "values are copied out in the host's byte order");

struct ByteWriter {
    std::vector<std::uint8_t> bytes;

    std::size_t Size() const { return bytes.size(); }

    // Appends a trivially copyable value, little-endian.
    template <typename T>
        requires std::is_trivially_copyable_v<T>
    void Write(T value)
    {
        std::uint8_t raw[sizeof(T)];
        std::memcpy(raw, &value, sizeof(T));
        bytes.insert(bytes.end(), raw, raw + sizeof(T));
    }

    // Overwrites sizeof(T) bytes at `offset`, which must already be written.
    template <typename T>
        requires std::is_trivially_copyable_v<T>
    void WriteAt(std::size_t offset, T value)
    {
        assert(offset <= bytes.size() && sizeof(T) <= bytes.size() - offset);
        std::memcpy(bytes.data() + offset, &value, sizeof(T));
    }

    void WriteBytes(std::span<const std::uint8_t> data) { bytes.insert(bytes.end(), data.begin(), data.end()); }

    // The characters of `text`, without a terminating zero.
    void WriteText(std::string_view text) { bytes.insert(bytes.end(), text.begin(), text.end()); }
};
