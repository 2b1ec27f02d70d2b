// The bounding-box frustum test: before an object is drawn, is any part of
// its axis-aligned box possibly on screen under the current GL matrices? The
// test is conservative: a box is rejected only when all eight corners lie
// outside the same clip plane.
#pragma once

#include <cstddef>
#include <optional>

#include "math/matrix4.h"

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

// The six clip-plane bits of a clip-space point: 1 X > W, 2 X < -W, 4 Y > W,
// 8 Y < -W, 16 Z > W, 32 Z < -W.
int ClipOutcode(float x, float y, float z, float w);

// True when the box may be visible through projection · modelview: false
// only when every corner has the same outcode bit set.
bool IsBoxInClipVolume(const Matrix4& projection, const Matrix4& modelview, const BoundingBox& box);

// IsBoxInClipVolume with the projection and modelview matrices GL holds now.
// Needs a current GL context.
bool IsBoxVisible(const BoundingBox& box);
