// The texture table as the fuzz targets see it: names only. The real table
// reads images and belongs to media/, which calls GL and is not built here;
// this keeps its look-up-or-add contract and its capacity, which is what the
// scene readers rely on.
#pragma once

#include "media/textures.h"

#include <memory>
#include <string_view>

int AcquireTexture(TextureTable& textures, std::string_view name)
{
    for (std::int32_t i = 0; i < textures.count; ++i)
        if (textures.items[i]->name == name) return i;
    if (textures.count >= kMaxTextures) return -1;
    textures.items[textures.count] = std::make_unique<TextureEntry>();
    textures.items[textures.count]->name = name;
    return textures.count++;
}
