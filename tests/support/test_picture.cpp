/*
 * Builds a square RGB picture in memory from a per-pixel colour function, appends it to the
 * texture table under a generated name and uploads it, recording a test failure rather than
 * stopping the test when the upload fails.
 */
#include "support/test_picture.h"

#include "media/textures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

int AddTestPicture(TextureTable& textures, int size, const std::function<std::array<int, 3>(int x, int y)>& colour)
{
    auto entry = std::make_unique<TextureEntry>();
    entry->name = "picture" + std::to_string(textures.count);
    entry->width = entry->height = size;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const std::array<int, 3> c = colour(x, y);
            entry->pixels.insert(entry->pixels.end(),
                                 {std::uint8_t(c[0]), std::uint8_t(c[1]), std::uint8_t(c[2])});
        }
    // The index is the count before adding, so the first picture in an empty table gets index 0
    // and the name picture0.
    const int index = textures.count++;
    textures.items[index] = std::move(entry);
    if (!UploadTextureAt(textures, index)) ADD_FAILURE() << "test picture " << index << " not uploaded (no GL context)";
    return index;
}
