// Frames as pictures: reading back what was drawn and writing it as PNG.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Reads the lower-left width x height pixels of the buffer the show draws
// into (the back buffer, or the only buffer of a single-buffered surface) as
// RGB, top row first. Needs a current GL context.
void ReadFrameRGB(int width, int height, std::vector<std::uint8_t>& rgb);
// The same for the width x height pixels whose lower-left corner is (x, y).
void ReadFrameRGB(int x, int y, int width, int height, std::vector<std::uint8_t>& rgb);

// Writes width x height RGB pixels (top row first) as an 8-bit RGB PNG.
// Returns false with `error` set when the file cannot be written.
bool WritePngRGB(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgb,
                 std::string& error);
