// Fuzz target: the lightmap baker on arbitrary 3DS bytes, read by the scene
// loader as `miraveld bake` reads its scene, then baked small (a few texels
// a face, one atlas size, soft shadows from a few samples) so that a scene
// of a few kilobytes bakes in well under a millisecond. The first byte picks
// the falloff and whether shadows are cast; the rest is the file. Every face
// the renderer draws gets a record on an atlas that exists, its corners on
// the atlas.
#include "scene/scene.h"
#include "bake/lightmap_baker.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    auto scene = std::make_unique<Scene>();
    if (!ReadSceneData(*scene, std::vector<std::uint8_t>(data + 1, data + size))) return 0;
    PrepareSceneGroups(*scene);

    BakeSettings settings;
    settings.density = 2.0;
    settings.minSide = 1;
    settings.maxSide = 4;
    settings.atlasSize = 64;
    settings.falloff = static_cast<Falloff>(data[0] % 3);
    settings.shadows = (data[0] & 4) != 0;
    settings.samples = (data[0] & 8) ? 3 : 1;
    settings.lightRadius = 0.5;
    if (!CheckBakeSettings(settings).empty()) __builtin_trap();
    const BakedScene baked = BakeLightMaps(*scene, settings);

    for (const BakedFace& face : baked.faces) {
        if (face.atlas < 0 || static_cast<std::size_t>(face.atlas) >= baked.atlases.size()) __builtin_trap();
        for (const auto& corner : face.uv)
            for (float c : corner)
                if (!(c >= 0.0f && c <= 1.0f)) __builtin_trap();
    }
    for (const BakedAtlas& atlas : baked.atlases)
        if (atlas.rgb.size() != std::size_t(atlas.width) * std::size_t(atlas.height) * 3) __builtin_trap();
    return 0;
}
