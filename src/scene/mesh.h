// Mesh preparation: a mesh object as read from a 3DS file is raw vertex
// positions, raw faces and raw texture coordinates inside the file's bytes.
// Each object with texture coordinates is prepared once, at load time, into
// per-face records (plane equation, room for lightmap data), per-vertex
// records with smoothed normals in the interleaved GL_T2F_N3F_V3F layout, the
// shared-edge list that stencil shadows walk, and a bounding box; after the
// whole file is read every material group gets its own flat triangle array
// in the same layout, drawable with one vertex-array call.
//
// Order: BuildFaces, BuildVertices, BuildEdges, BuildBounds (per object, while
// it is read), then BuildGroupTriangles (every object, after the file). Each
// step relies on the ones before. The loader has checked every face's vertex
// indices and every group's face indices before any of them runs.
#pragma once

#include "math/vector3.h"

#include <cstdint>

struct SceneObject;

// One prepared vertex: eight floats in GL_T2F_N3F_V3F order.
struct MeshVertex {
    float u = 0.0f;
    float v = 0.0f;
    Vector3 normal;    // unit; zero for a vertex that no face with an area uses
    Vector3 position;  // the file's position divided by 50
};
static_assert(sizeof(MeshVertex) == 8 * sizeof(float), "MeshVertex is the GL_T2F_N3F_V3F layout");

// The face index of "no face": a face side or edge that no second face shares.
inline constexpr std::int32_t kNoFace = -1;

struct MeshFace {
    std::uint16_t a = 0, b = 0, c = 0;  // vertex indices
    std::uint16_t flags = 0;            // the file's face flags, not interpreted
    Vector3 normal;                     // unit; zero for a face without area
    float planeD = 0.0f;                // the plane: dot(normal, p) + planeD = 0
    // Edge of side j (0 = a->b, 1 = b->c, 2 = c->a) in the object's edges.
    std::int32_t edgeIndex[3] = {-1, -1, -1};
    // Per side, the index of the face across that edge, or kNoFace: the
    // stencil shadows find silhouette sides by the neighbours' `lit`.
    std::int32_t neighbourFace[3] = {kNoFace, kNoFace, kNoFace};
    // Written by the stencil shadows: 1 when the face faces the light. A
    // scratch flag of each pass, so drawing a const scene may write it.
    mutable std::int32_t lit = 0;
    std::int32_t lightMap = -1;      // texture index of the face's lightmap, -1 = none
    float lightMapUV[3][2] = {};     // lightmap coordinates of corners a, b, c
    Vector3 colour{1.0f, 1.0f, 1.0f};
};

// One edge, shared by at most two faces (a third face along the same edge
// gets an edge of its own).
struct MeshEdge {
    std::int32_t vertexA = 0;  // in the order of the face that made the edge
    std::int32_t vertexB = 0;
    std::int32_t face = 0;             // the face that made the edge
    std::int32_t otherFace = kNoFace;  // the second face
};

// Face records with unit normals and plane constants.
void BuildFaces(SceneObject& object);
// Vertex records: scaled positions, texture coordinates, and normals that
// average the normals of every face using the vertex.
void BuildVertices(SceneObject& object);
// The shared-edge list. Two corners match when their scaled positions are
// equal in all three coordinates (so -0.0 matches 0.0 and a NaN coordinate
// matches nothing); each open side of a face is joined with the first open
// side, in face-then-side order, of a later face with the same two positions
// in either direction. Open sides are indexed by their position pair, so the
// search takes time close to linear in the face count.
void BuildEdges(SceneObject& object);
// The bounding box of the vertex positions; an object without vertices gets
// none.
void BuildBounds(SceneObject& object);
// Per material group, its faces' corners as one interleaved array. Copies:
// later changes to the vertex records do not reach it.
void BuildGroupTriangles(SceneObject& object);
