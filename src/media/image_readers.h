// The texture manager's image readers. Each fills `entry` (size, format and
// pixels, bottom row first) from the named file of the data library and
// returns 1, or returns 0 with a log line and leaves the entry without an
// image. No input, however broken, ends the program.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

struct TextureEntry;

// Each reader is false when the file cannot be read or decoded: the entry
// then has no image, and the name's warning says why.

// Uncompressed 24- or 32-bit true-colour TGA, rows in file order.
bool LoadTgaTexture(TextureEntry& entry, std::string_view name);
// The same, from the bytes of a file already in memory.
bool ReadTgaImage(std::span<const std::uint8_t> file, std::string_view name, TextureEntry& entry);

// JPEG (colour or greyscale), decoded to RGB and flipped so that the bottom
// row comes first: by libjpeg through the data library's cursor
// (jpeg_reader.cpp), in the browser build by stb_image from the whole file
// (jpeg_reader_stb.cpp), with the same limit, refusals and warnings.
bool LoadJpegTexture(TextureEntry& entry, std::string_view name);
