// Building and querying the triangle hierarchy.
#include "bake/bvh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numeric>

namespace {

// Leaves hold at most this many triangles; splitting further costs more in
// box tests than it saves in triangle tests.
constexpr std::size_t kLeafSize = 4;
// Candidate cut planes per split.
constexpr int kBins = 12;
// Deep enough for any tree the splits make; a node deeper than this
// becomes a leaf.
constexpr int kMaxDepth = 60;

// An axis-aligned box that starts inverted, each min at the largest float and each max at its
// negative, so the first point grown into it sets both bounds.
struct Box {
    float min[3] = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                    std::numeric_limits<float>::max()};
    float max[3] = {-std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
                    -std::numeric_limits<float>::max()};

    void Grow(const float p[3])
    {
        for (int k = 0; k < 3; ++k) {
            min[k] = std::min(min[k], p[k]);
            max[k] = std::max(max[k], p[k]);
        }
    }
    void Grow(const Box& other)
    {
        Grow(other.min);
        Grow(other.max);
    }
    // Grow moves all three axes together, so testing x alone tells whether any point was added.
    bool Empty() const { return min[0] > max[0]; }
    // Half the surface area, since the split only compares costs; sides 1, 2, 3 give 2 + 6 + 3 =
    // 11.
    double HalfArea() const
    {
        if (Empty()) return 0.0;
        const double x = max[0] - min[0], y = max[1] - min[1], z = max[2] - min[2];
        return x * y + y * z + z * x;
    }
};

// One triangle while building: its box, the box's centre, and its position in the input, which
// survives reordering.
struct Item {
    Box box;
    float centre[3];
    std::uint32_t index;
};

// Items are reordered in place so that every node covers a contiguous range [begin, end) of them.
struct Builder {
    std::vector<Item> items;
    std::vector<Bvh::Node> nodes;

    void Build(std::size_t node, std::size_t begin, std::size_t end, int depth);
    // The index that splits items [begin, end) after reordering them, or
    // `end` when no cut is worth making.
    std::size_t Split(std::size_t begin, std::size_t end, const Box& centres);
};

std::size_t Builder::Split(std::size_t begin, std::size_t end, const Box& centres)
{
    // The cut axis is the one with the largest spread of centres; ties keep the lower axis.
    int axis = 0;
    for (int k = 1; k < 3; ++k)
        if (centres.max[k] - centres.min[k] > centres.max[axis] - centres.min[axis]) axis = k;
    const double low = centres.min[axis], extent = double(centres.max[axis]) - low;
    if (!(extent > 0.0)) return end;  // every centre in one place: no plane separates them
    // A centre's bin comes from its share of the extent: share 0.5 gives bin 6, and share 1 (the
    // highest centre) gives 12, clamped to 11.
    auto binOf = [&](const Item& item) {
        const double share = (item.centre[axis] - low) / extent;
        if (!(share > 0.0)) return 0;
        return std::min(kBins - 1, static_cast<int>(kBins * std::min(share, 1.0)));
    };
    std::array<Box, kBins> bins;
    std::array<std::size_t, kBins> counts{};
    for (std::size_t i = begin; i < end; ++i) {
        const int bin = binOf(items[i]);
        bins[bin].Grow(items[i].box);
        ++counts[bin];
    }
    // Cost of cutting after bin b: each side's box area times its count.
    std::array<double, kBins - 1> leftCost{};
    // leftCost[b] is the cost of bins 0..b on the left side, accumulated from the low end.
    Box left;
    std::size_t leftCount = 0;
    for (int b = 0; b < kBins - 1; ++b) {
        left.Grow(bins[b]);
        leftCount += counts[b];
        leftCost[b] = left.HalfArea() * static_cast<double>(leftCount);
    }
    Box right;
    std::size_t rightCount = 0;
    double best = std::numeric_limits<double>::max();
    int bestCut = -1;
    // Sweeping down from the top, bins b..11 form the right side, and the cut before bin b pairs
    // it with leftCost[b - 1].
    for (int b = kBins - 1; b > 0; --b) {
        right.Grow(bins[b]);
        rightCount += counts[b];
        const double cost = leftCost[b - 1] + right.HalfArea() * static_cast<double>(rightCount);
        // Both sides must keep at least one item, or the cut would not split the range.
        if (rightCount < end - begin && rightCount > 0 && cost < best) {
            best = cost;
            bestCut = b;
        }
    }
    if (bestCut < 0) return end;
    // This partitions by the same bin function as the counts, so the sides match what was costed;
    // the stable order keeps the tree the same for the same input.
    const auto middle = std::stable_partition(items.begin() + static_cast<std::ptrdiff_t>(begin),
                                              items.begin() + static_cast<std::ptrdiff_t>(end),
                                              [&](const Item& item) { return binOf(item) < bestCut; });
    return static_cast<std::size_t>(middle - items.begin());
}

void Builder::Build(std::size_t node, std::size_t begin, std::size_t end, int depth)
{
    Box box, centres;
    for (std::size_t i = begin; i < end; ++i) {
        box.Grow(items[i].box);
        centres.Grow(items[i].centre);
    }
    // The node's box covers all its triangles' boxes; until it is split, it is written as a leaf
    // over the whole range.
    Bvh::Node& n = nodes[node];
    std::copy(box.min, box.min + 3, n.min);
    std::copy(box.max, box.max + 3, n.max);
    n.first = static_cast<std::uint32_t>(begin);
    n.count = static_cast<std::uint32_t>(end - begin);
    if (end - begin <= kLeafSize || depth >= kMaxDepth) return;
    std::size_t middle = Split(begin, end, centres);
    if (middle == begin || middle == end) {
        // No useful plane: halve the list in the order it stands.
        middle = begin + (end - begin) / 2;
    }
    // Each child is pushed just before it is built, so the left child always lands at its parent's
    // index + 1, which the query relies on.
    const std::size_t leftChild = nodes.size();
    nodes.push_back({});
    Build(leftChild, begin, middle, depth + 1);
    const std::size_t rightChild = nodes.size();
    nodes.push_back({});
    Build(rightChild, middle, end, depth + 1);
    // Indexed afresh rather than through n, so this holds even if the pushes moved the vector's
    // storage; count 0 marks an inner node, and first now names the right child.
    nodes[node].first = static_cast<std::uint32_t>(rightChild);
    nodes[node].count = 0;
}

void Store(float out[3], const Vector3& v)
{
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

// The slab test: whether the segment's parameter range [0, tMax] meets the box.
bool SegmentMeetsBox(const Bvh::Node& node, const float origin[3], const float inverse[3], float tMax)
{
    // The segment's range of t, narrowed axis by axis to where it lies between the box's two
    // planes.
    float t0 = 0.0f, t1 = tMax;
    for (int k = 0; k < 3; ++k) {
        // A zero direction component gives an infinite inverse: near and far become ±infinity,
        // leaving the axis unconstrained when the origin lies between the planes and emptying the
        // range otherwise.
        float near = (node.min[k] - origin[k]) * inverse[k];
        float far = (node.max[k] - origin[k]) * inverse[k];
        if (near > far) std::swap(near, far);
        // NaN (a zero direction on the box's own face) compares false and
        // leaves the range as it was.
        t0 = near > t0 ? near : t0;
        t1 = far < t1 ? far : t1;
        if (t0 > t1) return false;
    }
    return true;
}

// Möller and Trumbore's test, both sides counting, hits at 0 < t < tMax.
bool SegmentHitsTriangle(const Bvh::Triangle& tri, const float origin[3], const float direction[3], float tMax)
{
    const float* e1 = tri.edge1;
    const float* e2 = tri.edge2;
    const float p[3] = {direction[1] * e2[2] - direction[2] * e2[1], direction[2] * e2[0] - direction[0] * e2[2],
                        direction[0] * e2[1] - direction[1] * e2[0]};
    const float det = e1[0] * p[0] + e1[1] * p[1] + e1[2] * p[2];
    if (std::fabs(det) < 1e-12f) return false;  // parallel to the plane, or a face of no area
    const float inv = 1.0f / det;
    const float s[3] = {origin[0] - tri.origin[0], origin[1] - tri.origin[1], origin[2] - tri.origin[2]};
    // u and v are the hit's barycentric weights along edge1 and edge2; it lies inside only when
    // both are at least 0 and their sum is at most 1.
    const float u = (s[0] * p[0] + s[1] * p[1] + s[2] * p[2]) * inv;
    if (u < 0.0f || u > 1.0f) return false;
    const float q[3] = {s[1] * e1[2] - s[2] * e1[1], s[2] * e1[0] - s[0] * e1[2], s[0] * e1[1] - s[1] * e1[0]};
    const float v = (direction[0] * q[0] + direction[1] * q[1] + direction[2] * q[2]) * inv;
    if (v < 0.0f || u + v > 1.0f) return false;
    const float t = (e2[0] * q[0] + e2[1] * q[1] + e2[2] * q[2]) * inv;
    // Strict comparisons leave out hits at the segment's ends.
    return t > 0.0f && t < tMax;
}

}  // namespace

Bvh BuildBvh(std::span<const BvhTriangle> triangles)
{
    Bvh bvh;
    if (triangles.empty()) return bvh;
    Builder builder;
    builder.items.resize(triangles.size());
    for (std::size_t i = 0; i < triangles.size(); ++i) {
        Item& item = builder.items[i];
        float corners[3][3];
        Store(corners[0], triangles[i].a);
        Store(corners[1], triangles[i].b);
        Store(corners[2], triangles[i].c);
        for (const auto& corner : corners) item.box.Grow(corner);
        for (int k = 0; k < 3; ++k) item.centre[k] = (item.box.min[k] + item.box.max[k]) * 0.5f;
        item.index = static_cast<std::uint32_t>(i);
    }
    // Every split leaves both children non-empty, so there are at most n leaves and 2n - 1 nodes.
    builder.nodes.reserve(2 * triangles.size());
    builder.nodes.push_back({});
    builder.Build(0, 0, builder.items.size(), 0);
    bvh.nodes = std::move(builder.nodes);
    bvh.triangles.reserve(triangles.size());
    // Triangles are stored in the final item order, so each leaf's range [first, first + count)
    // indexes them directly.
    for (const Item& item : builder.items) {
        const BvhTriangle& t = triangles[item.index];
        Bvh::Triangle stored;
        Store(stored.origin, t.a);
        Store(stored.edge1, Subtract(t.b, t.a));
        Store(stored.edge2, Subtract(t.c, t.a));
        bvh.triangles.push_back(stored);
    }
    return bvh;
}

bool BvhBlocks(const Bvh& bvh, const Vector3& from, const Vector3& to)
{
    if (bvh.nodes.empty()) return false;
    const float origin[3] = {from.x, from.y, from.z};
    // The segment is origin + t·direction for t in [0, 1].
    const float direction[3] = {to.x - from.x, to.y - from.y, to.z - from.z};
    const float inverse[3] = {1.0f / direction[0], 1.0f / direction[1], 1.0f / direction[2]};
    constexpr float kEnd = 1.0f;
    // Popping an inner node pushes its two children, so the stack holds at most one waiting
    // sibling per level above plus two, within kMaxDepth + 2.
    std::array<std::uint32_t, kMaxDepth + 2> stack;
    std::size_t top = 0;
    stack[top++] = 0;
    while (top > 0) {
        const Bvh::Node& node = bvh.nodes[stack[--top]];
        if (!SegmentMeetsBox(node, origin, inverse, kEnd)) continue;
        if (node.count > 0) {
            for (std::uint32_t i = node.first; i < node.first + node.count; ++i)
                if (SegmentHitsTriangle(bvh.triangles[i], origin, direction, kEnd)) return true;
            continue;
        }
        // The node's own index, recovered from its address in the vector, locates its left child
        // at index + 1.
        const auto self = static_cast<std::uint32_t>(&node - bvh.nodes.data());
        stack[top++] = node.first;
        // Pushed last, the left child is popped and tested first.
        stack[top++] = self + 1;
    }
    return false;
}
