// Mesh preparation: face planes, smoothed vertex normals, the shared-edge
// list, bounds and the per-group triangle arrays.
#include "scene/mesh.h"

#include "math/bounding_box.h"
#include "scene/scene.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <tuple>

void BuildFaces(SceneObject& object)
{
    object.faces.assign(static_cast<std::size_t>(object.faceCount), MeshFace{});
    for (std::size_t f = 0; f < object.faces.size(); ++f) {
        MeshFace& face = object.faces[f];
        std::uint16_t raw[4];  // a, b, c, flags
        std::memcpy(raw, object.rawFaces.data() + 8 * f, sizeof raw);
        face.a = raw[0];
        face.b = raw[1];
        face.c = raw[2];
        face.flags = raw[3];
        Vector3 pa = object.ScaledVertex(face.a);
        Vector3 pb = object.ScaledVertex(face.b);
        Vector3 pc = object.ScaledVertex(face.c);
        // A face without area keeps a zero normal: Normalize leaves zero alone.
        face.normal = Cross(Subtract(pb, pa), Subtract(pc, pa));
        face.normal.Normalize();
        face.planeD = -Dot(face.normal, pa);
    }
}

void BuildVertices(SceneObject& object)
{
    object.vertices.assign(static_cast<std::size_t>(object.vertexCount), MeshVertex{});
    for (std::size_t i = 0; i < object.vertices.size(); ++i) {
        MeshVertex& vertex = object.vertices[i];
        vertex.position = object.ScaledVertex(i);
        // A shorter mapping list leaves the remaining vertices at (0, 0).
        if (i < static_cast<std::size_t>(object.texCoordCount)) {
            float uv[2];
            std::memcpy(uv, object.rawTexCoords.data() + 8 * i, sizeof uv);
            vertex.u = uv[0];
            vertex.v = uv[1];
        }
    }
    for (const MeshFace& face : object.faces) {
        for (std::uint16_t corner : {face.a, face.b, face.c}) {
            MeshVertex& vertex = object.vertices[corner];
            vertex.normal = Add(vertex.normal, face.normal);
        }
    }
    for (MeshVertex& vertex : object.vertices) vertex.normal.Normalize();
}

namespace {

// Numbers each vertex by its position, so that two vertices get the same
// number exactly when their positions compare equal: -0.0 is taken as 0.0,
// and a vertex with a NaN coordinate gets -1 (it matches nothing, not even
// itself).
std::vector<std::int32_t> PositionClasses(const std::vector<MeshVertex>& vertices)
{
    using Bits = std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>;
    // (memcpy, not std::bit_cast: the browser build's C++ library lacks it)
    auto bitsOf = [](float value) {
        value += 0.0f;
        std::uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        return bits;
    };
    std::vector<std::pair<Bits, std::int32_t>> keyed;
    keyed.reserve(vertices.size());
    std::vector<std::int32_t> classes(vertices.size(), -1);
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        const Vector3& p = vertices[i].position;
        if (std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z)) continue;
        keyed.push_back({Bits{bitsOf(p.x), bitsOf(p.y), bitsOf(p.z)}, static_cast<std::int32_t>(i)});
    }
    std::sort(keyed.begin(), keyed.end());
    std::int32_t next = -1;
    for (std::size_t n = 0; n < keyed.size(); ++n) {
        if (n == 0 || keyed[n].first != keyed[n - 1].first) ++next;
        classes[static_cast<std::size_t>(keyed[n].second)] = next;
    }
    return classes;
}

}  // namespace

void BuildEdges(SceneObject& object)
{
    std::vector<MeshFace>& faces = object.faces;
    const std::size_t sideCount = 3 * faces.size();
    object.edges.clear();
    object.edgeList.clear();
    object.edges.reserve(sideCount);
    object.edgeList.reserve(sideCount);

    // Side s = 3f + j runs from corner j to corner (j + 1) mod 3 of face f.
    // Two sides can join exactly when they have the same unordered pair of
    // position numbers; sorting (pair, side) brings the candidates of each
    // pair together in face-then-side order, which is the order the search
    // must try them in.
    auto corner = [&](std::size_t f, std::size_t j) -> std::uint16_t {
        const MeshFace& face = faces[f];
        return j == 0 ? face.a : j == 1 ? face.b : face.c;
    };
    std::vector<std::int32_t> classes = PositionClasses(object.vertices);
    std::vector<std::uint64_t> sorted;
    sorted.reserve(sideCount);
    for (std::size_t s = 0; s < sideCount; ++s) {
        std::int32_t p = classes[corner(s / 3, s % 3)];
        std::int32_t q = classes[corner(s / 3, (s % 3 + 1) % 3)];
        if (p < 0 || q < 0) continue;
        // Position numbers are below 65536 (vertex counts are 16-bit).
        std::uint64_t pair = (static_cast<std::uint64_t>(std::min(p, q)) << 16) | static_cast<std::uint64_t>(std::max(p, q));
        sorted.push_back((pair << 32) | s);
    }
    std::sort(sorted.begin(), sorted.end());

    // For each side, the group of sides sharing its pair; a group's head skips
    // lazily past sides that are joined or belong to faces already passed.
    std::vector<std::int32_t> groupOf(sideCount, -1);
    std::vector<std::size_t> head, end;
    for (std::size_t n = 0; n < sorted.size(); ++n) {
        if (n == 0 || (sorted[n] >> 32) != (sorted[n - 1] >> 32)) {
            head.push_back(n);
            end.push_back(n);
        }
        end.back() = n + 1;
        groupOf[sorted[n] & 0xFFFFFFFFu] = static_cast<std::int32_t>(head.size() - 1);
    }

    for (std::size_t i = 0; i < faces.size(); ++i) {
        for (std::size_t j = 0; j < 3; ++j) {
            if (faces[i].edgeIndex[j] != -1) continue;
            auto e = static_cast<std::int32_t>(object.edges.size());
            MeshEdge edge;
            edge.vertexA = corner(i, j);
            edge.vertexB = corner(i, (j + 1) % 3);
            edge.face = static_cast<std::int32_t>(i);
            faces[i].edgeIndex[j] = e;
            if (std::int32_t g = groupOf[3 * i + j]; g >= 0) {
                std::size_t& h = head[static_cast<std::size_t>(g)];
                for (; h < end[static_cast<std::size_t>(g)]; ++h) {
                    std::size_t s = sorted[h] & 0xFFFFFFFFu;
                    std::size_t k = s / 3, l = s % 3;
                    if (k <= i || faces[k].edgeIndex[l] != -1) continue;
                    edge.otherFace = static_cast<std::int32_t>(k);
                    faces[k].edgeIndex[l] = e;
                    faces[i].neighbourFace[j] = edge.otherFace;
                    faces[k].neighbourFace[l] = edge.face;
                    ++h;
                    break;
                }
            }
            object.edges.push_back(edge);
            object.edgeList.push_back(e);
        }
    }
    object.edgeCount = static_cast<std::int32_t>(object.edges.size());
    object.silhouetteCount = object.edgeCount;
}

void BuildBounds(SceneObject& object)
{
    object.bounds = BuildBoundingBox(object.vertices.size(), object.vertices.data());
}

void BuildGroupTriangles(SceneObject& object)
{
    constexpr std::size_t kFloats = sizeof(MeshVertex) / sizeof(float);
    object.groupTriangles.assign(object.groups.size(), {});
    for (std::size_t g = 0; g < object.groups.size(); ++g) {
        const MaterialGroup& group = object.groups[g];
        std::vector<float>& triangles = object.groupTriangles[g];
        triangles.resize(3 * kFloats * group.faceCount);
        float* out = triangles.data();
        for (std::size_t n = 0; n < group.faceCount; ++n) {
            const MeshFace& face = object.faces[group.FaceIndex(n)];
            for (std::uint16_t corner : {face.a, face.b, face.c}) {
                std::memcpy(out, &object.vertices[corner], sizeof(MeshVertex));
                out += kFloats;
            }
        }
    }
}
