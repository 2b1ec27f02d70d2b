// Writing pictures as TGA files in the form the engine's reader takes as it
// stands: uncompressed 24-bit true colour, no identification field, no
// colour map, rows from the bottom up. Content generators, the lightmap
// baker and the tests write their pictures with it.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

// `rgb` holds width × height pixels of red, green, blue bytes, bottom row
// first. Sides must lie in 1..65535 and `rgb` must hold exactly the pixels.
std::vector<std::uint8_t> TgaFileBytes(int width, int height, std::span<const std::uint8_t> rgb);
