// Building the meshes of the show's scenes in scene units: flat panels cut
// into cells, boxes, surfaces of revolution and other parametric surfaces,
// discs and single triangles, each face given texture coordinates (the
// engine neither draws nor shadows a mesh without them) and gathered into
// one material group per material.
//
// A face is front-facing when its corners run counter-clockwise seen from
// outside, as the renderer culls; every builder below takes or works out
// which side is the outside. Vertices are shared within one smooth surface
// (the engine averages the face normals at each vertex) and not between
// surfaces, so the edges of a box or the rim of a cap stay sharp.
#pragma once

#include "math/vector3.h"
#include "scene/scene_writer.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A mesh being built, in scene units (not yet scaled to the file's).
struct MeshBuild {
    std::string material;  // the group new faces join
    std::vector<Vector3> vertices{};
    std::vector<std::array<float, 2>> texCoords{};  // one pair per vertex
    std::vector<SceneFileFace> faces{};
    std::vector<SceneFileGroup> groups{};  // in order of first use
};

Vector3 V(double x, double y, double z);
// (1 − t)·p + t·q, exactly p at 0 and exactly q at 1, so that surfaces
// meeting along an edge compute the same corners there.
Vector3 Mix(const Vector3& p, const Vector3& q, double t);

// Appends a vertex and returns its index. A mesh holds at most 65535
// vertices (16-bit indices in the file); the generator stops with an error
// beyond that.
std::uint16_t AddVertex(MeshBuild& mesh, const Vector3& position, double u, double v);
// Appends the face a, b, c (counter-clockwise from its front) to the group
// of the current material.
void AddFace(MeshBuild& mesh, std::uint16_t a, std::uint16_t b, std::uint16_t c);
// The same turned so that its front faces along `outside` (for faces whose
// winding is easier to check than to work out).
void AddFaceFacing(MeshBuild& mesh, std::uint16_t a, std::uint16_t b, std::uint16_t c, const Vector3& outside);

// A parametric surface point(a, b), a and b running over 0..1, cut into
// cellsA × cellsB cells of two triangles each over shared vertices; the
// texture coordinates of each vertex are uv(a, b). The front is the side of
// ∂point/∂a × ∂point/∂b, or the other side when `flip` is set. With `wrapA`
// the surface closes on itself along a (a tube, a ring): the last column of
// vertices takes its positions from a = 0, so the seam's positions match
// exactly while its texture coordinates run on to a = 1.
struct Surface {
    std::function<Vector3(double a, double b)> point;
    std::function<std::array<double, 2>(double a, double b)> uv;
    int cellsA = 1, cellsB = 1;
    bool wrapA = false;
    bool flip = false;
};
void AddSurface(MeshBuild& mesh, const Surface& surface);

// The number of cells of about `cell` units along a length (at least one).
int CellsAlong(double length, double cell);

// A rectangle origin + a·u + b·v, front on the side of u × v, cut into
// cells of about `cell` units; its texture repeats every `tile` units from
// the origin.
void AddPanel(MeshBuild& mesh, const Vector3& origin, const Vector3& u, const Vector3& v, double cell, double tile);

// Which sides of a box to build; a side that rests on the floor or against
// another part is left out.
enum BoxSide : unsigned {
    kBoxBottom = 1,
    kBoxTop = 2,
    kBoxSouth = 4,  // facing -y
    kBoxEast = 8,   // facing +x
    kBoxNorth = 16,  // facing +y
    kBoxWest = 32,   // facing -x
    kBoxAll = 63,
};

// An upright box from `low` to `high`, turned by `turn` degrees about the
// upright line through (pivotX, pivotY); its sides face outwards, each cut
// into cells of about `cell` units and textured every `tile` units (a tile of
// 0 maps the picture once over each side).
struct Box {
    Vector3 low, high;
    double turn = 0, pivotX = 0, pivotY = 0;
    unsigned sides = kBoxAll;
    double cell = 1.0;
    double tile = 0.0;
};
void AddBox(MeshBuild& mesh, const Box& box);

// A surface of revolution about the upright line through (cx, cy): radius
// r0 at height z0 to radius r1 at height z1, `sides` around and `rings`
// cells up, facing away from the axis (`inward` for the inside of a bowl).
// The texture wraps `turnsU` times around and repeats every `tileV` units
// up.
struct Tube {
    double cx = 0, cy = 0, z0 = 0, z1 = 1, r0 = 1, r1 = 1;
    int sides = 12, rings = 1;
    bool inward = false;
    double turnsU = 1.0, tileV = 1.0;
};
void AddTube(MeshBuild& mesh, const Tube& tube);

// A flat ring about the upright line through (cx, cy) at height z from
// radius rInner to rOuter (a disc with a centre fan when rInner is 0),
// `sides` around and `rings` cells across, facing up or down. Texture
// coordinates are planar: (x − originU) / tile, (y − originV) / tile.
struct Ring {
    double cx = 0, cy = 0, z = 0, rInner = 0, rOuter = 1;
    int sides = 16, rings = 1;
    bool up = true;
    double originU = 0, originV = 0, tile = 1.0;
};
void AddRing(MeshBuild& mesh, const Ring& ring);

// A round column standing at (x, y) on the height `bottom`: a square base,
// the shaft narrowing from `radius` to `topRadius`, and a square capital
// closed on top. The picture wraps once round the shaft and keeps its
// proportions, on the shaft and on the blocks.
struct ColumnShape {
    double x = 0, y = 0, bottom = 0, height = 1;
    double radius = 0.5, topRadius = 0.5;
    double base = 0.6, baseHeight = 0.3;        // half side and height of the base
    double capital = 0.6, capitalHeight = 0.3;  // the same of the capital
    int sides = 12, rings = 1;
};
void AddColumn(MeshBuild& mesh, const ColumnShape& column);
