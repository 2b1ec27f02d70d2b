// The TGA reader: uncompressed true-colour images of 24 or 32 bits. Pixels
// are copied in file order, which for the usual bottom-up files is the
// table's own row order; the descriptor's origin bit is not consulted.
#include "media/image_readers.h"

#include "common/byte_reader.h"
#include "datalib/datalib.h"
#include "media/textures.h"
#include "common/log.h"
#include "common/warnings.h"

#include <string>
#include <vector>

namespace {

constexpr std::uint8_t kTgaTrueColour = 2;

// A file that is no picture the reader takes: the log line, and the name's
// warning with the same reason.
bool RefuseTga(std::string_view name, const std::string& reason)
{
    Log() << "TGA " << name << " : " << reason << "\n";
    WarnData(name, reason);
    return false;
}

}  // namespace

bool ReadTgaImage(std::span<const std::uint8_t> file, std::string_view name, TextureEntry& entry)
{
    ByteReader in(file);
    auto idLength = in.Read<std::uint8_t>();
    auto colourMapType = in.Read<std::uint8_t>();
    auto imageType = in.Read<std::uint8_t>();
    in.Skip(2);  // first colour-map entry
    auto colourMapLength = in.Read<std::uint16_t>();
    auto colourMapBits = in.Read<std::uint8_t>();
    in.Skip(4);  // x and y origin
    auto width = in.Read<std::uint16_t>();
    auto height = in.Read<std::uint16_t>();
    auto depth = in.Read<std::uint8_t>();
    in.Skip(1);  // image descriptor
    if (in.failed) return RefuseTga(name, "file shorter than its header");
    if (imageType != kTgaTrueColour)
        return RefuseTga(name, "image type " + std::to_string(imageType) + " is not an uncompressed true-colour image");
    if (depth != 24 && depth != 32)
        return RefuseTga(name, "pixel depth " + std::to_string(depth) + " is not 24 or 32 bits");
    if (width == 0 || height == 0) return RefuseTga(name, "empty image");

    // A true-colour file may still carry an identification field and an
    // unused colour map before its pixels.
    std::size_t colourMapBytes = colourMapType ? std::size_t{colourMapLength} * ((colourMapBits + 7u) / 8u) : 0;
    in.Skip(idLength);
    in.Skip(colourMapBytes);
    const std::size_t bytesPerPixel = depth / 8u;
    const std::size_t pixelCount = std::size_t{width} * height;
    auto source = in.Take(pixelCount * bytesPerPixel);
    if (in.failed) return RefuseTga(name, "file holds fewer pixels than its header says");

    entry.pixels.resize(pixelCount * bytesPerPixel);
    std::uint8_t* out = entry.pixels.data();
    const std::uint8_t* s = source.data();
    // Files store blue, green, red (, alpha).
    for (std::size_t i = 0; i < pixelCount; ++i, s += bytesPerPixel, out += bytesPerPixel) {
        out[0] = s[2];
        out[1] = s[1];
        out[2] = s[0];
        if (bytesPerPixel == 4) out[3] = s[3];
    }
    entry.width = width;
    entry.height = height;
    entry.bytesPerPixel = static_cast<std::uint8_t>(bytesPerPixel);
    entry.format = bytesPerPixel == 4 ? kTextureRgba : kTextureRgb;
    return true;
}

bool LoadTgaTexture(TextureEntry& entry, std::string_view name)
{
    std::vector<std::uint8_t> file;
    if (!LibLoadFile(name, file)) return false;
    return ReadTgaImage(file, name, entry);
}
