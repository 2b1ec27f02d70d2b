// Fuzz target: the browser build's JPEG reader (stb_image) on arbitrary
// bytes, read as that build reads a picture: by name through the data
// library, then DecodeJpegStb. A picture it takes holds exactly width x
// height RGB pixels, neither side over the limit; one it refuses has no
// pixels and its warning.
#include "common/warnings.h"
#include "media/image_readers.h"
#include "media/jpeg_common.h"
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
        if (!entry.pixels.empty() || entry.width != 0 || entry.height != 0 || DataWarnings().empty()) __builtin_trap();
        return 0;
    }
    if (entry.width <= 0 || entry.height <= 0 || entry.width > kMaxJpegSide || entry.height > kMaxJpegSide ||
        entry.format != kTextureRgb ||
        entry.pixels.size() != std::size_t(entry.width) * std::size_t(entry.height) * 3)
        __builtin_trap();
    return 0;
}
