// A bounding-volume hierarchy over triangles, for the shadow rays of the
// lightmap baker: a binary tree of axis-aligned boxes, each leaf holding a
// few triangles, built once over the whole posed scene and then only read,
// so any number of threads may query it at once.
//
// Triangles block rays from both sides. A query asks whether anything lies
// on the open segment between two points, and stops at the first hit.
#pragma once

#include "math/vector3.h"

#include <cstdint>
#include <span>
#include <vector>

struct BvhTriangle {
    Vector3 a, b, c;
};

struct Bvh {
    // A node's box; a leaf (count > 0) holds triangles [first, first +
    // count), an inner node (count 0) has its children at index + 1 and at
    // `first`.
    struct Node {
        float min[3], max[3];
        std::uint32_t first;
        std::uint32_t count;
    };
    // A triangle as the ray test reads it: a corner and the two edges from it.
    struct Triangle {
        float origin[3], edge1[3], edge2[3];
    };
    std::vector<Node> nodes;          // nodes[0] is the root; empty for no triangles
    std::vector<Triangle> triangles;  // in leaf order
};

// Builds the tree: each node is split where the surface-area heuristic puts
// the cheapest cut among evenly spaced planes across its longest extent of
// triangle centres. The same triangles always give the same tree. Every
// coordinate must be finite.
Bvh BuildBvh(std::span<const BvhTriangle> triangles);

// True when a triangle crosses the segment from `from` to `to`, ends
// excluded.
bool BvhBlocks(const Bvh& bvh, const Vector3& from, const Vector3& to);
