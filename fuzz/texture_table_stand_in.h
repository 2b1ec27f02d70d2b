// The texture table as the fuzz targets see it: names only. The real table
// reads images and belongs to media/, which calls GL and is not built here;
// this keeps its look-up-or-add contract and its capacity, which is what the
// scene readers rely on.
#pragma once

#include "media/textures.h"

#include <string>
#include <string_view>
#include <vector>

int AcquireTexture(std::string_view name)
{
    static std::vector<std::string> names;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<int>(i);
    if (names.size() >= kMaxTextures) return -1;
    names.emplace_back(name);
    return static_cast<int>(names.size() - 1);
}
