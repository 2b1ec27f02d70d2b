// Packing rectangles into square atlas images with a shelf packer: each
// rectangle, in the order given, goes right of the one before on the current
// shelf; one that does not fit beside it starts a new shelf above the
// shelf's tallest rectangle, and one that does not fit above that starts the
// next atlas. So rectangles that follow each other share an atlas in runs,
// and the same sizes always give the same places.
#pragma once

#include <array>
#include <span>
#include <vector>

struct AtlasPlace {
    int atlas = 0;
    int x = 0, y = 0;  // the rectangle's lowest column and row in its atlas
};

struct AtlasPacking {
    std::vector<AtlasPlace> places;  // one per rectangle, in order
    // Per atlas, the rows it needs: the side for all but the last; the last
    // is cut to the smallest power of two that holds its shelves.
    std::vector<int> heights;
};

// `sizes` holds width and height of each rectangle, each in 1..`side`;
// `side` is a power of two.
AtlasPacking PackShelves(std::span<const std::array<int, 2>> sizes, int side);
