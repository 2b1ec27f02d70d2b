// Pictures for the texture table, made in memory by a test and uploaded at
// once: what the effects draw can then be predicted pixel by pixel.
#pragma once

#include <array>
#include <functional>

struct TextureTable;

// Adds a `size` x `size` RGB picture whose pixel (x, y), y = 0 at the bottom,
// is `colour(x, y)`, uploads it (needs a current GL context) and returns its
// index in `textures`.
int AddTestPicture(TextureTable& textures, int size, const std::function<std::array<int, 3>(int x, int y)>& colour);
