// Pictures for the texture table, made in memory by a test and uploaded at
// once: what the effects draw can then be predicted pixel by pixel.
#pragma once

#include <array>
#include <functional>

// Adds a `size` x `size` RGB picture whose pixel (x, y), y = 0 at the bottom,
// is `colour(x, y)`, uploads it (needs a current GL context) and returns its
// index in the texture table.
int AddTestPicture(int size, const std::function<std::array<int, 3>(int x, int y)>& colour);
