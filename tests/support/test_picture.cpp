#include "support/test_picture.h"

#include "media/textures.h"

#include <cstdint>
#include <memory>
#include <string>

int AddTestPicture(int size, const std::function<std::array<int, 3>(int x, int y)>& colour)
{
    auto entry = std::make_unique<TextureEntry>();
    entry->name = "picture" + std::to_string(gTextures.count);
    entry->width = entry->height = size;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const std::array<int, 3> c = colour(x, y);
            entry->pixels.insert(entry->pixels.end(),
                                 {std::uint8_t(c[0]), std::uint8_t(c[1]), std::uint8_t(c[2])});
        }
    const int index = gTextures.count++;
    gTextures.items[index] = std::move(entry);
    UploadTextureAt(index);
    return index;
}
