// What the two JPEG readers share (media/jpeg_common.h).
#include "media/jpeg_common.h"

#include "common/log.h"
#include "common/warnings.h"
#include "media/textures.h"

#include <algorithm>
#include <vector>

// Both sides are compared unsigned against the limit converted once, so 16384 x 16384 passes and
// 16385 on either side is refused.
bool JpegSidesAllowed(std::uint32_t width, std::uint32_t height)
{
    constexpr auto kMax = static_cast<std::uint32_t>(kMaxJpegSide);
    return width <= kMax && height <= kMax;
}

std::string JpegTooLargeReason(std::uint32_t width, std::uint32_t height)
{
    return "picture of " + std::to_string(width) + " x " + std::to_string(height) + " is too large";
}

void ReportJpegProblem(std::string_view name, std::string_view text)
{
    Log() << "JPEG " << name << " : " << text << "\n";
    WarnData(name, text);
}

// Swaps row i with row height-1-i for the first height/2 rows, 3 bytes a pixel; height 5 swaps
// rows 0 and 4, then 1 and 3, and leaves the middle row in place.
void PutJpegRowsBottomFirst(TextureEntry& entry)
{
    const auto rowSize = static_cast<std::ptrdiff_t>(entry.width) * 3;
    for (std::int32_t i = 0; i < entry.height / 2; ++i) {
        auto top = entry.pixels.begin() + rowSize * i;
        auto bottom = entry.pixels.begin() + rowSize * (entry.height - 1 - i);
        std::swap_ranges(top, top + rowSize, bottom);
    }
}

void ClearJpegImage(TextureEntry& entry)
{
    // Assigning a fresh vector, rather than clearing, also gives up the old storage.
    entry.pixels = std::vector<std::uint8_t>();
    entry.width = 0;
    entry.height = 0;
}
