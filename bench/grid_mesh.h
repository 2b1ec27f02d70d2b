// The benchmarks' large scenes: flat grids of quads made with the 3DS writer.
#pragma once

#include "scene/scene_writer.h"

#include <cstdint>
#include <string>

// A grid of (columns x rows) quads, two triangles each, one file unit apart
// from `corner` (file units) in x and y, with a small z ripple, mapping
// coordinates across the whole grid and one group of `material` holding every
// face. Faces run counter-clockwise seen from +z.
inline SceneFileMesh GridMesh(int columns, int rows, Vector3 corner = {}, const std::string& material = "mat")
{
    SceneFileMesh mesh;
    mesh.texCoords.emplace();
    for (int y = 0; y <= rows; ++y) {
        for (int x = 0; x <= columns; ++x) {
            mesh.vertices.push_back(Vector3{corner.x + static_cast<float>(x), corner.y + static_cast<float>(y),
                                            corner.z + static_cast<float>((x * y) % 7)});
            mesh.texCoords->push_back({static_cast<float>(x) / columns, static_cast<float>(y) / rows});
        }
    }
    SceneFileGroup group{material, {}};
    auto at = [&](int x, int y) { return static_cast<std::uint16_t>(y * (columns + 1) + x); };
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < columns; ++x) {
            group.faces.push_back(static_cast<std::uint16_t>(mesh.faces.size()));
            mesh.faces.push_back({at(x, y), at(x + 1, y), at(x + 1, y + 1), 0});
            group.faces.push_back(static_cast<std::uint16_t>(mesh.faces.size()));
            mesh.faces.push_back({at(x, y), at(x + 1, y + 1), at(x, y + 1), 0});
        }
    }
    mesh.groups.push_back(group);
    return mesh;
}
