// The shelf packer.
#include "bake/atlas_packer.h"

#include <algorithm>
#include <bit>

// Rectangles are placed strictly in input order with no sorting, which is what keeps consecutive
// rectangles together in runs.
AtlasPacking PackShelves(std::span<const std::array<int, 2>> sizes, int side)
{
    AtlasPacking packing;
    if (sizes.empty()) return packing;
    int atlas = 0, x = 0, shelf = 0, shelfHeight = 0;
    // Every atlas is entered at the full side; only the last entry is cut down after the loop.
    packing.heights.push_back(side);
    for (const auto& [width, height] : sizes) {
        if (x + width > side) {
            shelf += shelfHeight;
            x = 0;
            shelfHeight = 0;
        }
        // This is tested after the shelf change, so a rectangle too wide and too tall opens the
        // next atlas at (0, 0).
        if (shelf + height > side) {
            ++atlas;
            packing.heights.push_back(side);
            x = shelf = shelfHeight = 0;
        }
        packing.places.push_back({atlas, x, shelf});
        x += width;
        shelfHeight = std::max(shelfHeight, height);
    }
    // For example, shelves of the last atlas ending at row 70 give bit_ceil(70) = 128 rows.
    packing.heights.back() = static_cast<int>(std::bit_ceil(static_cast<unsigned>(shelf + shelfHeight)));
    return packing;
}
