// CRC-32 as the archive format uses it: the standard reflected CRC-32
// (polynomial 0xEDB88320). The table is also part of the archive cipher's key
// schedule, so it is exposed whole.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

// The 256-entry table of the reflected polynomial 0xEDB88320.
const std::array<std::uint32_t, 256>& Crc32Table();

// Continues a running CRC over `bytes`. A run starts from 0xFFFFFFFF and its
// result is complemented: Crc32(bytes) == ~Crc32Update(0xFFFFFFFF, bytes).
std::uint32_t Crc32Update(std::uint32_t crc, std::span<const std::uint8_t> bytes);

// The finished CRC-32 of `bytes`.
inline std::uint32_t Crc32(std::span<const std::uint8_t> bytes) { return ~Crc32Update(0xFFFFFFFFu, bytes); }
