// What the two JPEG readers share: the libjpeg one of the native build
// (jpeg_reader.cpp) and the stb_image one of the browser build
// (jpeg_reader_stb.cpp, jpeg_stb.h). Both take the same pictures up to the
// same size, report a problem with the same log line and warning, and keep
// the rows in the texture table's order.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct TextureEntry;

// A few bytes of JPEG can claim a picture of 65535 x 65535; nothing larger
// than the biggest texture a GL accepts is worth decoding. An int, as
// stb_image compares its STBI_MAX_DIMENSIONS.
constexpr int kMaxJpegSide = 16384;

// True when a picture of width x height may be decoded.
bool JpegSidesAllowed(std::uint32_t width, std::uint32_t height);
// Why one that may not is refused: "picture of 60000 x 60000 is too large".
std::string JpegTooLargeReason(std::uint32_t width, std::uint32_t height);

// A decoder's complaint about the file behind `name`, an error or a warning:
// the log line "JPEG NAME : TEXT" and the name's warning (common/warnings.h).
void ReportJpegProblem(std::string_view name, std::string_view text);

// Turns an RGB picture decoded top row first into the table's order, bottom
// row first, in place.
void PutJpegRowsBottomFirst(TextureEntry& entry);

// Leaves `entry` without an image, as a reader that failed must.
void ClearJpegImage(TextureEntry& entry);
