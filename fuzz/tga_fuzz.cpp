// Fuzz target: the TGA reader on arbitrary bytes. A picture it takes holds
// exactly its width x height pixels of 3 or 4 bytes.
#include "media/image_readers.h"
#include "media/textures.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TextureEntry entry;
    if (!ReadTgaImage(std::span(data, size), "fuzz.tga", entry)) {
        if (!entry.pixels.empty()) __builtin_trap();
        return 0;
    }
    const std::size_t bytesPerPixel = entry.format == kTextureRgba ? 4 : 3;
    if (entry.width <= 0 || entry.height <= 0 || entry.bytesPerPixel != bytesPerPixel ||
        entry.pixels.size() != std::size_t(entry.width) * std::size_t(entry.height) * bytesPerPixel)
        __builtin_trap();
    return 0;
}
