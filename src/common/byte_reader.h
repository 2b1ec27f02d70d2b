// ByteReader: the one bounds-checked cursor that every reader of outside data
// (script, archive, 3DS, TGA, lightmap and list files) walks its bytes with.
// A read past the end never touches memory outside the span: it returns zero
// bytes, sets `failed` and leaves the position at the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>

struct ByteReader {
    std::span<const std::uint8_t> data;
    std::size_t position = 0;
    bool failed = false;

    ByteReader() = default;
    explicit ByteReader(std::span<const std::uint8_t> bytes) : data(bytes) {}
    ByteReader(const std::uint8_t* bytes, std::size_t size) : data(bytes, size) {}

    std::size_t Size() const { return data.size(); }
    std::size_t Remaining() const { return data.size() - position; }
    bool AtEnd() const { return position >= data.size(); }

    // Little-endian read of a trivially copyable value; zero and `failed`
    // when fewer than sizeof(T) bytes remain.
    template <typename T>
        requires std::is_trivially_copyable_v<T>
    T Read()
    {
        T value{};
        if (Remaining() < sizeof(T)) {
            failed = true;
            position = data.size();
            return value;
        }
        std::memcpy(&value, data.data() + position, sizeof(T));
        position += sizeof(T);
        return value;
    }

    // Copies `count` bytes; on a short read copies nothing and fails.
    bool ReadBytes(void* destination, std::size_t count)
    {
        if (Remaining() < count) {
            failed = true;
            position = data.size();
            return false;
        }
        if (count) std::memcpy(destination, data.data() + position, count);
        position += count;
        return true;
    }

    // A view of the next `count` bytes, or an empty span and `failed`.
    std::span<const std::uint8_t> Take(std::size_t count)
    {
        if (Remaining() < count) {
            failed = true;
            position = data.size();
            return {};
        }
        auto view = data.subspan(position, count);
        position += count;
        return view;
    }

    bool Skip(std::size_t count) { return !Take(count).empty() || count == 0; }

    // Moves to an absolute offset; an offset past the end fails.
    bool Seek(std::size_t offset)
    {
        if (offset > data.size()) {
            failed = true;
            position = data.size();
            return false;
        }
        position = offset;
        return true;
    }
};
