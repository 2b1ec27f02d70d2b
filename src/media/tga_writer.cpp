#include "media/tga_writer.h"

#include "common/byte_writer.h"

#include <stdexcept>

std::vector<std::uint8_t> TgaFileBytes(int width, int height, std::span<const std::uint8_t> rgb)
{
    if (width < 1 || width > 65535 || height < 1 || height > 65535 ||
        rgb.size() != std::size_t(width) * std::size_t(height) * 3)
        throw std::invalid_argument("TGA picture sides or pixel count out of range");
    ByteWriter out;
    out.bytes.reserve(18 + rgb.size());
    out.Write<std::uint8_t>(0);  // identification field length
    out.Write<std::uint8_t>(0);  // no colour map
    out.Write<std::uint8_t>(2);  // uncompressed true colour
    for (int i = 0; i < 5; ++i) out.Write<std::uint8_t>(0);  // colour map fields
    out.Write<std::uint16_t>(0);  // x origin
    out.Write<std::uint16_t>(0);  // y origin
    out.Write(static_cast<std::uint16_t>(width));
    out.Write(static_cast<std::uint16_t>(height));
    out.Write<std::uint8_t>(24);
    out.Write<std::uint8_t>(0);  // rows from the bottom up
    for (std::size_t i = 0; i < rgb.size(); i += 3) {
        out.Write(rgb[i + 2]);  // the file stores blue, green, red
        out.Write(rgb[i + 1]);
        out.Write(rgb[i]);
    }
    return std::move(out.bytes);
}
