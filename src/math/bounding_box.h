// Axis-aligned bounding boxes of prepared meshes: the frustum test reads them
// before an object is drawn.
#pragma once

#include "math/vector3.h"

#include <cstddef>
#include <optional>

struct BoundingBox {
    float minX = 0.0f, minY = 0.0f, minZ = 0.0f;
    float maxX = 0.0f, maxY = 0.0f, maxZ = 0.0f;
};

// The smallest box holding the `position` of each of `vertexCount` vertices;
// none when there are no vertices.
template <typename Vertex>
std::optional<BoundingBox> BuildBoundingBox(std::size_t vertexCount, const Vertex* vertices)
{
    if (vertexCount == 0) return std::nullopt;
    const Vector3& first = vertices[0].position;
    BoundingBox box{first.x, first.y, first.z, first.x, first.y, first.z};
    for (std::size_t i = 1; i < vertexCount; ++i) {
        const Vector3& p = vertices[i].position;
        if (box.minX > p.x) box.minX = p.x;
        if (box.minY > p.y) box.minY = p.y;
        if (box.minZ > p.z) box.minZ = p.z;
        if (box.maxX < p.x) box.maxX = p.x;
        if (box.maxY < p.y) box.maxY = p.y;
        if (box.maxZ < p.z) box.maxZ = p.z;
    }
    return box;
}
