// Fuzz target: the JPEG reader on arbitrary bytes, read as the engine reads
// a picture: by name through the data library's cursor and the reader's own
// libjpeg source. A picture it takes holds exactly width x height RGB pixels.
#include "common/warnings.h"
#include "media/image_readers.h"
#include "media/textures.h"
#include "show_folder.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    InFuzzShowFolder inFolder;
    ResetDataWarnings();
    WriteShowFile("picture.jpg", std::span(data, size));
    TextureEntry entry;
    if (!LoadJpegTexture(entry, "picture.jpg")) {
        if (!entry.pixels.empty()) __builtin_trap();
        return 0;
    }
    if (entry.width <= 0 || entry.height <= 0 || entry.format != kTextureRgb ||
        entry.pixels.size() != std::size_t(entry.width) * std::size_t(entry.height) * 3)
        __builtin_trap();
    return 0;
}
